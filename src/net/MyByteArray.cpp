// Writing and reading tagged values.
#include "net/MyByteArray.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "core/Config.h"
#include "core/tools/ClassValue.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"
#include "platform/dyn/TextEncoding.h"

namespace {

// Turns script values into a run of tagged big-endian bytes and back again. writeF hands values to
// a Writer, which picks a tag by kind, recurses into containers and fills a scratch buffer that is
// then appended to what earlier calls wrote. readF runs a Reader over a copy of its input,
// dispatching on each tag byte and recursing the same way. The Reader's methods share one cursor
// and the ended_ flag: once a value is cut short, the containers around it give up as well and the
// loop in readF stops.
constexpr std::int64_t kInt8Limit = 127;
constexpr std::int64_t kInt16Limit = 32767;
constexpr std::int64_t kInt32Limit = 2147483647;

// Holds only a reference, so the target buffer must outlive the writer. Bytes written before a
// throw stay in that buffer, which is why writeF gives it a scratch one.
class Writer {
public:
    explicit Writer(pf::ByteArray& out) : out_(out) {}

    void value(const pf::Value& v) {
        switch (v.kind()) {
            case pf::Kind::Int:
            case pf::Kind::Number: return number(v);
            case pf::Kind::String:
                out_.writeByte(MyByteArray::kText);
                out_.writeUTF(*v.asText());
                return;
            case pf::Kind::Boolean:
                out_.writeByte(MyByteArray::kBoolean);
                out_.writeByte(v.toBoolean() ? 1 : 0);
                return;
            case pf::Kind::Array: return array(*v.asArray());
            case pf::Kind::ByteArray: return bytes(*v.asByteArray());
            case pf::Kind::Object: return object(*v.asObject());
            case pf::Kind::Dictionary: return dictionary(*v.asDictionary());
            case pf::Kind::Host:
                if (v.asHost<ClassValue>()) {
                    out_.writeByte(MyByteArray::kText);
                    out_.writeUTF(Tool_Function::qualifiedClassName(v));
                    return;
                }
                break;
            default: break;
        }
        // An unsupported value still takes one tag byte, so an array or map holding it keeps as
        // many elements as its count announces.
        out_.writeByte(MyByteArray::kNull);
    }

    void count(std::size_t n) { number(pf::Value(static_cast<double>(n))); }

private:
    // Picks the smallest tag whose limit lies strictly above the magnitude. 126 goes out as tag 1
    // and one byte, while 127 and -128 already take tag 2, and -200 becomes 2, FF, 38.
    void number(const pf::Value& v) {
        if (!v.isIntegral()) return real(v.toNumber());
        const std::int64_t n = v.toInt32();
        // Taken in 64 bits because the magnitude of the lowest int32, 2147483648, does not fit in
        // 32; that number fails all three limits and is written as a double.
        const std::int64_t magnitude = std::llabs(n);
        if (magnitude < kInt8Limit) {
            out_.writeByte(MyByteArray::kInt8);
            out_.writeByte(static_cast<std::int32_t>(n));
        } else if (magnitude < kInt16Limit) {
            out_.writeByte(MyByteArray::kInt16);
            out_.writeShort(static_cast<std::int32_t>(n));
        } else if (magnitude < kInt32Limit) {
            out_.writeByte(MyByteArray::kInt32);
            out_.writeInt(static_cast<std::int32_t>(n));
        } else {
            real(static_cast<double>(n));
        }
    }

    void real(double d) {
        out_.writeByte(MyByteArray::kDouble);
        out_.writeDouble(d);
    }

    void array(const pf::Array& a) {
        out_.writeByte(MyByteArray::kArray);
        count(a.length());
        for (const auto& item : a.items()) value(item);
    }

    void bytes(const pf::ByteArray& b) {
        out_.writeByte(MyByteArray::kBytes);
        count(b.length());
        out_.writeBytes(b.span());
    }

    void object(const pf::Object& o) {
        out_.writeByte(MyByteArray::kMap);
        count(o.size());
        for (const auto& [key, item] : o) {
            value(pf::Value(key));
            value(item);
        }
    }

    void dictionary(const pf::Dictionary& d) {
        // Keys are checked in a pass of their own, so a bad key throws before the map's tag and
        // count are written.
        for (const auto& [key, item] : d)
            if (!key.isString() && !key.isNumber()) throw pf::ScriptError("dic中只能用字符串做key");
        out_.writeByte(MyByteArray::kMap);
        count(d.size());
        for (const auto& [key, item] : d) {
            value(key);
            value(item);
        }
    }

    pf::ByteArray& out_;
};

// Reads values from a byte span. A value cut short by the end of the data
// (or nested too deeply) sets `ended`, after which everything reads null.
class Reader {
public:
    Reader(std::span<const std::uint8_t> data, int cmd) : data_(data), cmd_(cmd) {}

    // True both when the bytes are used up and after a cut. Exhaustion alone is no error, so code
    // that still needs a byte must test this first: value() at the end returns null without
    // setting ended_.
    bool atEnd() const { return ended_ || at_ >= data_.size(); }

    pf::Value value(int depth = 0) {
        if (atEnd()) return pf::Value::null();
        const std::uint8_t tag = data_[at_++];
        switch (tag) {
            case MyByteArray::kInt8:
            case MyByteArray::kInt16:
            case MyByteArray::kInt32: {
                auto n = integer(tag);
                return n ? pf::Value(*n) : cutShort();
            }
            case MyByteArray::kText: return text();
            case MyByteArray::kDouble: {
                auto bits = unsignedOf(8);
                if (!bits) return cutShort();
                double d;
                static_assert(sizeof d == sizeof *bits);
                // The bits were assembled by shifting, so copying them into a double of the same
                // size gives the number without a pointer cast that would break aliasing rules.
                std::memcpy(&d, &*bits, sizeof d);
                return pf::Value(d);
            }
            case MyByteArray::kArray: return array(depth);
            case MyByteArray::kBoolean: {
                auto b = unsignedOf(1);
                return b ? pf::Value(*b != 0) : cutShort();
            }
            case MyByteArray::kNull: return pf::Value::null();
            case MyByteArray::kMap: return map(depth);
            case MyByteArray::kBytes: return bytes(depth);
            default:
                Config::Log("Unkownd Type In MyByteArray's readF!CMD==" + std::to_string(cmd_) +
                            ",n==" + std::to_string(tag));
                // Only the tag byte has been consumed, since an unknown tag gives no payload
                // width. Reading goes on with the next byte taken as a tag.
                return pf::Value::null();
        }
    }

private:
    pf::Value cutShort() {
        ended_ = true;
        return pf::Value::null();
    }

    // Reads a big-endian number, so 01 00 with width 2 gives 256. When too few bytes remain the
    // cursor stays put and the caller decides to end the reading.
    std::optional<std::uint64_t> unsignedOf(std::size_t width) {
        if (data_.size() - at_ < width) return std::nullopt;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) v = (v << 8) | data_[at_ + i];
        at_ += width;
        return v;
    }

    std::optional<std::int32_t> integer(std::uint8_t tag) {
        const std::size_t width = tag == MyByteArray::kInt8 ? 1 : tag == MyByteArray::kInt16 ? 2 : 4;
        auto u = unsignedOf(width);
        if (!u) return std::nullopt;
        // The narrowing cast restores the sign: FF in one byte reads as -1, and FF 38 in two bytes
        // as -200.
        if (width == 1) return static_cast<std::int8_t>(*u);
        if (width == 2) return static_cast<std::int16_t>(*u);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*u));
    }

    // An element count: a tagged integer; another tag counts 0. Null when the
    // data ends inside it.
    std::optional<std::size_t> count() {
        if (atEnd()) return std::nullopt;
        const std::uint8_t tag = data_[at_++];
        if (tag != MyByteArray::kInt8 && tag != MyByteArray::kInt16 && tag != MyByteArray::kInt32)
            return std::size_t{0};
        auto n = integer(tag);
        if (!n) return std::nullopt;
        // A negative count becomes 0, so the container reads as empty instead of turning into a
        // huge unsigned number.
        return *n > 0 ? static_cast<std::size_t>(*n) : 0;
    }

    pf::Value text() {
        auto n = unsignedOf(2);
        // The first test must come first, as *n is valid only then. The remaining length is
        // measured after the two count bytes have been consumed.
        if (!n || data_.size() - at_ < *n) return cutShort();
        std::string s = pf::TextEncoding::utf8FromBytes(data_.subspan(at_, static_cast<std::size_t>(*n)));
        at_ += static_cast<std::size_t>(*n);
        // Senders escape line breaks as a backslash and "n".
        std::string out;
        out.reserve(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            // The bound check leaves a lone backslash at the end of the text as it is.
            if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
                out.push_back('\n');
                ++i;
            } else {
                out.push_back(s[i]);
            }
        }
        return pf::Value(std::move(out));
    }

    pf::Value array(int depth) {
        // Top-level values have depth 0, so 256 nested containers are accepted and the next one
        // inside them ends the reading.
        if (depth >= MyByteArray::kMaxDepth) return cutShort();
        auto n = count();
        if (!n) return cutShort();
        auto list = std::make_shared<pf::Array>();
        for (std::size_t i = 0; i < *n; ++i) {
            // Checked per element: a hostile count must not outrun the data.
            if (atEnd()) return cutShort();
            pf::Value item = value(depth + 1);
            // Tests ended_ and not atEnd(), because the last element may finish exactly at the end
            // of the data. A cut element discards the whole array, not just itself.
            if (ended_) return pf::Value::null();
            list->push(std::move(item));
        }
        return pf::Value(list);
    }

    pf::Value map(int depth) {
        if (depth >= MyByteArray::kMaxDepth) return cutShort();
        auto n = count();
        if (!n) return cutShort();
        auto object = std::make_shared<pf::Object>();
        for (std::size_t i = 0; i < *n; ++i) {
            if (atEnd()) return cutShort();
            pf::Value key = value(depth + 1);
            // Here atEnd() is the right test: a key must be followed by a value, so data that
            // stops right after the key is as broken as a key cut short.
            if (atEnd()) return cutShort();
            pf::Value item = value(depth + 1);
            if (ended_) return pf::Value::null();
            // Keys become text, so a number key written from a dictionary comes back as a text
            // key.
            object->set(key.toString(), std::move(item));
        }
        return pf::Value(object);
    }

    pf::Value bytes(int depth) {
        if (atEnd()) return cutShort();
        const pf::Value length = value(depth + 1);
        if (ended_) return pf::Value::null();
        const double n = length.toNumber();
        // Compared as a double first: converting a length beyond what a size
        // holds (a hostile 2.4e24) would be undefined.
        const double left = static_cast<double>(data_.size() - at_);
        if (n > left) return cutShort();
        // A negative or NaN length passes the check above, since it is not greater than what is
        // left, and becomes 0 here. A fraction is cut off.
        const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
        auto out = std::make_shared<pf::ByteArray>(data_.subspan(at_, size));
        at_ += size;
        return pf::Value(out);
    }

    std::span<const std::uint8_t> data_;
    // Never exceeds data_.size(); the subtractions that work out the remaining bytes are unsigned
    // and would wrap around otherwise.
    std::size_t at_ = 0;
    int cmd_;
    bool ended_ = false;
};

}  // namespace

void MyByteArray::writeF(const pf::Value& value) {
    // Into a scratch buffer first, so that a value that throws leaves nothing behind.
    pf::ByteArray scratch;
    Writer writer(scratch);
    // Only the outermost array loses its tag and count. The list [5, [6]] is written as 1 5, 6 1
    // 1, 1 6, and readF then yields two entries, 5 and an array. An empty list adds nothing.
    if (auto list = value.asArray())
        for (const auto& item : list->items()) writer.value(item);
    else
        writer.value(value);
    writeBuffer_.setPosition(writeBuffer_.length());
    writeBuffer_.writeBytes(scratch.span());
    // Replaces the whole content, so bytes put into this object by other means are lost at the
    // next writeF.
    bytes() = writeBuffer_.bytes();
    setPosition(length());
}

void MyByteArray::readF(const pf::ByteArray& buf) {
    // Copy first: `buf` may be this object, whose list is about to change.
    const std::vector<std::uint8_t> data = buf.bytes();
    Arr_val.clear();
    // The reader keeps a span into the local copy, which therefore has to live until the loop is
    // done.
    Reader reader(data, cmd_);
    while (!reader.atEnd()) {
        pf::Value v = reader.value();
        // A value cut short still adds its null as the last entry: 1 5 2 1 gives 5 and null,
        // because the int16 lacks a byte.
        Arr_val.push_back(std::move(v));
    }
}
