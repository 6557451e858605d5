#include "platform/dyn/Json.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "platform/dyn/Array.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"

namespace pf {

namespace {

// A key its object is known to lack: it equals no key, so the object's set
// appends it without comparing it to the keys before it.
struct NewKey {
    std::string_view text;
    operator std::string_view() const noexcept { return text; }
    friend bool operator==(const std::string&, const NewKey&) noexcept { return false; }
};

// Builds values from simdjson's document, which holds the members of every
// object in text order (duplicates included: setting them again keeps the
// first place and the last value).
class DocumentReader {
public:
    // A text of `textBytes` bytes is read: a short one gets fewer slots for
    // the texts it repeats.
    explicit DocumentReader(std::size_t textBytes) {
        while (sharedSlots_ < kSharedSlotsMax && sharedSlots_ * 64 < textBytes) sharedSlots_ *= 2;
    }

    Value read(const simdjson::dom::element& e) {
        using T = simdjson::dom::element_type;
        switch (e.type()) {
            case T::OBJECT: {
                simdjson::dom::object members = e.get_object().value_unsafe();
                auto o = Object::withRoom(members.size());
                Object::Props& props = o->props();
                // One bit per length and end bytes of the keys met so far: a
                // key whose bit is still clear repeats none of them.
                std::uint64_t met = 0;
                for (const simdjson::dom::key_value_pair& m : members) {
                    const std::uint64_t bit = keyBit(m.key);
                    if (met & bit) {
                        props.set(m.key, read(m.value));
                    } else {
                        met |= bit;
                        props.set(NewKey{m.key}, read(m.value));
                    }
                }
                return Value(std::move(o));
            }
            case T::ARRAY: {
                simdjson::dom::array items = e.get_array().value_unsafe();
                std::vector<Value> list;
                list.reserve(items.size());
                for (simdjson::dom::element item : items) list.push_back(read(item));
                return Value::array(std::move(list));
            }
            case T::STRING: return text(e.get_string().value_unsafe());
            case T::INT64: return Value(e.get_int64().value_unsafe());
            case T::UINT64: return Value(e.get_uint64().value_unsafe());
            case T::DOUBLE: return Value(e.get_double().value_unsafe());
            case T::BOOL: return Value(e.get_bool().value_unsafe());
            case T::NULL_VALUE: break;
        }
        return Value(nullptr);
    }

private:
    static std::uint64_t keyBit(std::string_view key) noexcept {
        const std::size_t n = key.size();
        if (n == 0) return 1;
        const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(key[i])}; };
        const std::uint64_t mix = (std::uint64_t{n} << 24) | (byte(0) << 16) | (byte(n / 2) << 8) | byte(n - 1);
        return std::uint64_t{1} << ((mix * 0x9E3779B97F4A7C15ull) >> 58);
    }

    // Texts that repeat in tables and descriptions (a font, a sound's name,
    // a path) and are too long to live in the value itself: the last value
    // made for each of a few hundred of them is kept, so a text met again
    // shares its block instead of another one.
    static constexpr std::size_t kSharedTextMax = 32;
    static constexpr std::size_t kSharedSlotsMax = 512;

    Value text(std::string_view s) {
        if (s.size() > kSharedTextMax || s.size() <= detail::Text::kInline) return Value(s);
        if (recent_.empty()) recent_.resize(sharedSlots_);
        const std::size_t hash = std::hash<std::string_view>{}(s);
        Recent& slot = recent_[hash & (sharedSlots_ - 1)];
        // The hash first: a text of another hash is not read at all.
        if (slot.hash == hash && slot.value.asText() == s) return slot.value;
        slot.hash = hash;
        slot.value = Value(s);
        return slot.value;
    }

    struct Recent {
        std::size_t hash = 0;
        Value value;
    };
    std::size_t sharedSlots_ = 8;  // a power of two
    std::vector<Recent> recent_;
};

// Texts up to this size keep the thread's parser buffers for the next parse;
// a larger one gets a parser of its own, freed after it.
constexpr std::size_t kKeptParserBytes = 4u << 20;

// The document parse: nullopt for every text simdjson refuses. simdjson
// accepts a subset of what the event reader below accepts and reads it to the
// same values; the rest (numbers past 64 bits, a byte order mark, every error)
// goes to the event reader, which gives the result or the error text.
std::optional<Value> parseDocument(std::string_view text) {
    auto parseWith = [&](simdjson::dom::parser& parser) -> std::optional<Value> {
        simdjson::dom::element root;
        if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return std::nullopt;
        return DocumentReader(text.size()).read(root);
    };
    if (text.size() > kKeptParserBytes) {
        simdjson::dom::parser parser(simdjson::SIMDJSON_MAXSIZE_BYTES);
        if (parser.allocate(text.size(), Json::kMaxDepth) != simdjson::SUCCESS) return std::nullopt;
        return parseWith(parser);
    }
    thread_local simdjson::dom::parser parser(kKeptParserBytes);
    thread_local bool sized = parser.allocate(0, Json::kMaxDepth) == simdjson::SUCCESS;
    if (!sized) return std::nullopt;
    return parseWith(parser);
}

// Builds values straight from nlohmann's event parser, which keeps key order
// and needs no intermediate document.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    Value result;
    std::string error;

    bool null() override { return add(Value(nullptr)); }
    bool boolean(bool v) override { return add(Value(v)); }
    bool number_integer(number_integer_t v) override { return add(Value(v)); }
    bool number_unsigned(number_unsigned_t v) override { return add(Value(v)); }
    bool number_float(number_float_t v, const string_t&) override { return add(Value(v)); }
    bool string(string_t& v) override { return add(Value(v)); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) override { return open(Value::object()); }
    bool key(string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        error = "JSON parse error at byte " + std::to_string(position) + ": " + ex.what();
        return false;
    }

private:
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }
    bool add(Value v) {
        if (stack_.empty()) {
            result = std::move(v);
            return true;
        }
        Value& top = stack_.back();
        if (auto a = top.asArray())
            a->push(std::move(v));
        else
            top.asObject()->set(key_, std::move(v));
        return true;
    }
    bool open(Value container) {
        if (static_cast<int>(stack_.size()) >= Json::kMaxDepth) return fail("JSON nesting too deep");
        Value copy = container;
        if (!add(std::move(copy))) return false;
        stack_.push_back(std::move(container));
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    std::vector<Value> stack_;
    std::string key_;
};

class Writer {
public:
    std::string out;

    // False when the value has no JSON form here (undefined, a function).
    bool write(const Value& v) {
        switch (v.kind()) {
            case Kind::Undefined:
            case Kind::Function: return false;
            case Kind::Null: out += "null"; return true;
            case Kind::Boolean: out += v.toBoolean() ? "true" : "false"; return true;
            case Kind::Int: out += std::to_string(v.toInt32()); return true;
            case Kind::Number: {
                double d = v.toNumber();
                out += std::isfinite(d) ? numberToString(d) : "null";
                return true;
            }
            case Kind::String: Json::quote(out, *v.asText()); return true;
            default: break;
        }
        // A cycle, or nesting deeper than a reader takes, has no JSON form.
        if (open_.size() >= static_cast<std::size_t>(Json::kMaxDepth) || !open_.insert(v.identity()).second) {
            cyclic = true;
            return false;
        }
        bool ok = true;
        switch (v.kind()) {
            case Kind::Array: writeArray(*v.asArray()); break;
            case Kind::Object: writeObject(*v.asObject()); break;
            case Kind::Dictionary: writeDictionary(*v.asDictionary()); break;
            case Kind::Host: {
                Value j = v.asHost()->toJsonValue();
                if (j.isUndefined())
                    out += "{}";
                else
                    ok = write(j);
                break;
            }
            default: out += "{}"; break;
        }
        open_.erase(v.identity());
        return ok;
    }

    bool cyclic = false;

private:
    void writeArray(const Array& a) {
        out += '[';
        for (std::size_t i = 0; i < a.length(); ++i) {
            if (i) out += ',';
            if (!write(a.items()[i])) out += "null";
        }
        out += ']';
    }
    template <class Entries, class KeyText>
    void writeMembers(const Entries& entries, KeyText keyText) {
        out += '{';
        bool first = true;
        for (const auto& [k, val] : entries) {
            if (val.isUndefined() || val.isFunction()) continue;
            std::size_t mark = out.size();
            if (!first) out += ',';
            Json::quote(out, keyText(k));
            out += ':';
            if (!write(val)) {
                out.resize(mark);
                continue;
            }
            first = false;
        }
        out += '}';
    }
    void writeObject(const Object& o) {
        writeMembers(o.props(), [](const std::string& k) -> const std::string& { return k; });
    }
    void writeDictionary(const Dictionary& d) {
        writeMembers(d.entries(), [](const Value& k) { return k.toString(); });
    }

    std::unordered_set<const void*> open_;
};

}  // namespace

std::optional<Value> Json::parse(std::string_view text, std::string* error) {
    if (text.find('\0') == std::string_view::npos)
        if (auto value = parseDocument(text)) return value;
    return parseByEvents(text, error);
}

std::optional<Value> Json::parseByEvents(std::string_view text, std::string* error) {
    // A raw NUL byte is never valid JSON (inside strings it must be escaped),
    // and the parser underneath would take it for the end of the text.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        if (error) *error = "JSON parse error at byte " + std::to_string(nul) + ": NUL byte";
        return std::nullopt;
    }
    ValueBuilder builder;
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                        true, false);
    if (!ok) {
        if (error) *error = builder.error.empty() ? "JSON parse error" : builder.error;
        return std::nullopt;
    }
    return std::move(builder.result);
}

Value Json::parseOrNull(std::string_view text) {
    auto v = parse(text);
    return v ? std::move(*v) : Value(nullptr);
}

std::optional<std::string> Json::stringify(const Value& value) {
    Writer w;
    if (!w.write(value) || w.cyclic) return std::nullopt;
    return std::move(w.out);
}

void Json::quote(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

}  // namespace pf
