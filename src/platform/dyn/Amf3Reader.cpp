// Decoding AMF 3: markers, variable-length integers, the three reference
// tables and the bounds that keep hostile input cheap.
#include "platform/dyn/Amf3Reader.h"

#include <bit>
#include <exception>
#include <unordered_set>
#include <utility>

#include "platform/dyn/Amf3Externalizable.h"
#include "platform/dyn/Amf3Marker.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Date.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/TextEncoding.h"
#include "platform/dyn/TypedVector.h"
#include "platform/dyn/XmlDocument.h"

namespace pf {

namespace {

constexpr const char* kEndOfFile = "End of file was encountered.";

// An anonymous dynamic object without sealed members; object() leaves `traits` unset for it.
bool isPlainObject(const ClassTraits& t) {
    return t.className.empty() && t.sealedNames.empty() && t.dynamic && !t.externalizable;
}

}  // namespace

// The budget is set once from the input's length. resetTables() does not refill it, so successive
// values read by one reader draw on the same amount.
Amf3Reader::Amf3Reader(std::span<const std::uint8_t> bytes)
    : in_(bytes), budget_(kBudgetFloor + kBudgetPerInputByte * bytes.size()) {}

// The first message wins, and `failed_` stays set so that later reads are refused. The throw
// unwinds through the nested reads to the nearest readValue().
void Amf3Reader::fail(std::string message) {
    if (!failed_) error_ = std::move(message);
    failed_ = true;
    throw Failure{};
}

void Amf3Reader::failEndOfFile() { fail(kEndOfFile); }

void Amf3Reader::charge(std::size_t bytes) {
    // Compared before subtracting, since the unsigned budget would otherwise wrap round to a huge
    // value.
    if (bytes > budget_) fail("AMF 3 data expands beyond its memory bound.");
    budget_ -= bytes;
}

// Comparing with what remains, rather than adding `count` to `pos_`, cannot overflow. The position
// moves only on success, and the pointer returned views the input itself.
const std::uint8_t* Amf3Reader::need(std::size_t count) {
    if (count > remaining()) failEndOfFile();
    const std::uint8_t* p = in_.data() + pos_;
    pos_ += count;
    return p;
}

// Up to three bytes give 7 bits each, with the high bit meaning that another follows; a fourth
// gives all 8, which makes 29. The bytes 0x81 0x00 give (1 << 7) | 0 = 128.
std::uint32_t Amf3Reader::u29() {
    std::uint32_t v = 0;
    for (int i = 0; i < 3; ++i) {
        std::uint8_t b = u8();
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return v;
    }
    return (v << 8) | u8();
}

std::uint32_t Amf3Reader::u32() {
    const std::uint8_t* p = need(4);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

double Amf3Reader::f64() {
    const std::uint8_t* p = need(8);
    std::uint64_t bits = 0;
    // Big-endian whatever the host's order: the first byte ends up in the top eight bits, so 3F F0
    // and six zero bytes give 1.0.
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | p[i];
    return std::bit_cast<double>(bits);
}

// Serves outside callers and also externalizable handlers in the middle of a read. Only the
// outermost call, where `depth_` is 0, clears the tables; a nested call must leave them, because
// references count across the whole outer value.
std::optional<Value> Amf3Reader::readValue() {
    if (failed_) return std::nullopt;
    bool top = depth_ == 0;
    if (top) resetTables();
    try {
        Value v = value();
        if (top) {
            // Must come before the tables are cleared, as it finds the abandoned containers
            // through `objects_`.
            breakOrphans(v);
            resetTables();
        }
        return v;
    } catch (const Failure&) {
    } catch (const std::exception& e) {
        // A handler's own exception, or memory running out.
        if (!failed_) error_ = std::string("AMF 3 data could not be read: ") + e.what();
        failed_ = true;
    }
    if (top) {
        // Nothing is returned, yet containers read so far may hold each other in a ring of shared
        // pointers. Emptying them lets them go when the table is cleared.
        breakCycles();
        resetTables();
    }
    return std::nullopt;
}

// Records a failure in the reader's state and returns nothing instead of throwing Failure. The
// span views the input without copying, so it is valid only as long as the input bytes are.
std::optional<std::span<const std::uint8_t>> Amf3Reader::readRaw(std::size_t count) {
    if (failed_) return std::nullopt;
    if (count > remaining()) {
        error_ = kEndOfFile;
        failed_ = true;
        return std::nullopt;
    }
    auto out = in_.subspan(pos_, count);
    pos_ += count;
    return out;
}

Value Amf3Reader::value() {
    // The destructor takes the level back on a throw as well as on a return, so `depth_` returns
    // to 0 after a failure and the next outermost call is recognised as such.
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(++depth) {}
        ~Depth() { --d; }
    } depth(depth_);
    // Nested values recurse through this method, so the limit also bounds the call stack.
    if (depth_ > kMaxDepth) fail("AMF 3 values are nested too deeply.");
    std::uint8_t marker = u8();
    switch (static_cast<Amf3Marker>(marker)) {
        case Amf3Marker::Undefined: return Value();
        case Amf3Marker::Null: return Value(nullptr);
        case Amf3Marker::False: return Value(false);
        case Amf3Marker::True: return Value(true);
        case Amf3Marker::Integer: {
            // Shifting left by 3 puts bit 28 in the sign position, and the signed shift back
            // copies it down: 0x1FFFFFFF becomes 0xFFFFFFF8, which is -8, and then -1.
            std::uint32_t v = u29();
            // 29-bit two's complement.
            return Value(static_cast<std::int32_t>(v << 3) >> 3);
        }
        case Amf3Marker::Double: return Value(f64());
        case Amf3Marker::String: return stringValue();
        case Amf3Marker::XmlDocument: return xml(true);
        case Amf3Marker::Date: return date();
        case Amf3Marker::Array: return array();
        case Amf3Marker::Object: return object();
        case Amf3Marker::Xml: return xml(false);
        case Amf3Marker::ByteArray: return byteArray();
        case Amf3Marker::VectorInt:
        case Amf3Marker::VectorUint:
        case Amf3Marker::VectorDouble:
        case Amf3Marker::VectorObject: return vector(marker);
        case Amf3Marker::Dictionary: return dictionary();
    }
    // Reached when the byte matches no case. The marker has already been consumed, hence `pos_ -
    // 1` for its position.
    fail("AMF 3 data holds an unknown type marker " + std::to_string(marker) + " at byte " +
         std::to_string(pos_ - 1) + ".");
}

std::string Amf3Reader::string() { return std::string(*text().asText()); }

Value Amf3Reader::stringValue() { return text(); }

// The header's low bit tells the forms apart: 7 means three bytes of text follow, 6 refers to
// entry 3 of the table. The result may refer into that table, so callers copy it before reading
// on.
const Value& Amf3Reader::text() {
    static const Value empty{std::string()};
    std::uint32_t header = u29();
    if (!(header & 1)) {
        std::uint32_t index = header >> 1;
        if (index >= strings_.size()) fail("AMF 3 data refers to a text that was not read before.");
        // A reference takes a few input bytes but may be copied into a full string, so each one
        // pays for the whole text: 1000 references to a 1000-byte text charge 1,000,000 bytes.
        charge(strings_[index].asText()->size());
        return strings_[index];
    }
    std::size_t length = header >> 1;
    // An empty text is not entered in the table, so it takes up no index and later references must
    // not count it.
    if (length == 0) return empty;
    const std::uint8_t* p = need(length);
    strings_.push_back(Value(TextEncoding::utf8FromBytes({p, length})));
    return strings_.back();
}

// On an inline value this returns false and leaves `out` alone, and the caller decodes the rest of
// the header itself. Header 4 refers to object 2; header 5 is inline with 2 in the upper bits.
bool Amf3Reader::objectReference(std::uint32_t header, Value& out) {
    if (header & 1) return false;
    std::uint32_t index = header >> 1;
    if (index >= objects_.size()) fail("AMF 3 data refers to an object that was not read before.");
    out = objects_[index];
    return true;
}

Value Amf3Reader::date() {
    Value out;
    if (objectReference(u29(), out)) return out;
    out = Value(std::make_shared<Date>(f64()));
    // Dates, XML and byte arrays take an index in the same table as containers; leaving one out
    // would shift every later object reference.
    objects_.push_back(out);
    return out;
}

Value Amf3Reader::xml(bool document) {
    Value out;
    std::uint32_t header = u29();
    if (objectReference(header, out)) return out;
    std::size_t length = header >> 1;
    const std::uint8_t* p = need(length);
    out = Value(std::make_shared<XmlDocument>(TextEncoding::utf8FromBytes({p, length}),
                                              document ? XmlKind::Document : XmlKind::Xml));
    objects_.push_back(out);
    return out;
}

Value Amf3Reader::byteArray() {
    Value out;
    std::uint32_t header = u29();
    if (objectReference(header, out)) return out;
    std::size_t length = header >> 1;
    const std::uint8_t* p = need(length);
    out = Value(std::make_shared<ByteArray>(std::span<const std::uint8_t>(p, length)));
    objects_.push_back(out);
    return out;
}

Value Amf3Reader::array() {
    Value out;
    std::uint32_t header = u29();
    if (objectReference(header, out)) return out;
    std::size_t denseCount = header >> 1;
    auto arr = std::make_shared<Array>();
    out = Value(arr);
    // Entered before any element is read, so that an element can refer back to the array and the
    // indices follow the order in which objects begin.
    objects_.push_back(out);

    // The named part comes first in the data and ends at an empty name. Its items wait here until
    // the dense elements are in place, because those are appended from index 0.
    std::vector<std::pair<std::string, Value>> named;
    while (true) {
        std::string key = string();
        if (key.empty()) break;
        Value item = value();
        named.emplace_back(std::move(key), std::move(item));
    }
    // Every element takes at least one byte.
    if (denseCount > remaining()) failEndOfFile();
    auto& items = arr->items();
    // The check above bounds this reservation by the bytes left, so a large count in a short input
    // cannot claim much memory.
    items.reserve(denseCount);
    for (std::size_t i = 0; i < denseCount; ++i) items.push_back(value());

    // Index-like names past the dense part become elements, as the source
    // runtime's arrays took them; the dense part read later wins over them.
    if (!named.empty()) dropped();  // a later name may replace an earlier one
    for (auto& [key, item] : named) {
        auto index = Array::indexFromKey(key);
        // With two dense elements, the name "1" is passed over here, while "5" grows the array by
        // 5 + 1 - 2 = 4 slots; slots 2 to 4 hold default values unless other names fill them.
        if (index && *index < denseCount) continue;
        if (index) {
            std::size_t grow = *index >= items.size() ? *index + 1 - items.size() : 0;
            // A short name can carry a very large index. When the budget does not cover the gap,
            // the item stays under its name instead of failing the read.
            if (grow * sizeof(Value) <= budget_) {
                charge(grow * sizeof(Value));
                if (grow) items.resize(*index + 1);
                items[*index] = std::move(item);
                continue;
            }
        }
        arr->named().set(key, std::move(item));
    }
    return out;
}

// Bit 0 is already known to be set. Bit 1 marks inline traits, bit 2 externalizable, bit 3
// dynamic, and the rest count the sealed names. So 0x0B is dynamic with none, 0x23 is not dynamic
// and has two, and 0x01 refers to traits entry 0.
std::shared_ptr<const ClassTraits> Amf3Reader::traits(std::uint32_t header) {
    if ((header & 3) == 1) {
        std::uint32_t index = header >> 2;
        if (index >= traits_.size()) fail("AMF 3 data refers to class traits that were not read before.");
        return traits_[index];
    }
    auto t = std::make_shared<ClassTraits>();
    t->externalizable = (header & 4) != 0;
    t->dynamic = !t->externalizable && (header & 8) != 0;
    t->className = string();
    if (!t->externalizable) {
        std::size_t count = header >> 4;
        // Each sealed member takes a name here and a value in every object.
        if (count > remaining() / 2) failEndOfFile();
        t->sealedNames.reserve(count);
        for (std::size_t i = 0; i < count; ++i) t->sealedNames.push_back(string());
    }
    traits_.push_back(t);
    return t;
}

Value Amf3Reader::object() {
    Value out;
    std::uint32_t header = u29();
    if (objectReference(header, out)) return out;
    auto obj = std::make_shared<Object>();
    out = Value(obj);
    // Entered before the traits and members are read, so that a member, or the handler of an
    // externalizable class, can refer to this object.
    objects_.push_back(out);
    std::shared_ptr<const ClassTraits> t = traits(header);
    if (!isPlainObject(*t)) obj->traits = t;

    if (t->externalizable) {
        const Amf3Externalizable* found = amf3::findExternalizable(t->className);
        if (!found || !found->read)
            fail("AMF 3 data holds an object of the externalizable class \"" + t->className +
                 "\", which has no reader here.");
        Amf3Externalizable handler = *found;  // the handler may unregister itself
        dropped();                            // it may read values it does not keep
        // `failed_` is tested too, because a handler may ignore a failed nested read and still
        // return true. The first error message is then kept.
        if (!handler.read(*this, *obj) || failed_)
            fail(failed_ ? error_ : "AMF 3 data of the class \"" + t->className + "\" could not be read.");
        return out;
    }

    // Traits taken by reference bypass the count check made when they were first read, so each
    // object checks again that every sealed member can have at least one byte.
    if (t->sealedNames.size() > remaining()) failEndOfFile();
    Object::Props& props = obj->props();
    // depth_ counts this object's own level; the members of nested objects
    // gather one level further down.
    // (Looked up again after each member: a nested read may grow members_.)
    const std::size_t level = static_cast<std::size_t>(depth_) - 1;
    if (members_.size() <= level) members_.resize(level + 1);
    members_[level].clear();
    for (const std::string& name : t->sealedNames) {
        // The names come from shared traits and cost no input in later objects, yet each object
        // stores its own copies, so every copy is charged.
        charge(name.size());
        Value member = value();
        members_[level].emplace_back(name, std::move(member));
    }
    if (t->dynamic) {
        while (true) {
            std::string key = string();
            if (key.empty()) break;
            Value member = value();
            members_[level].emplace_back(std::move(key), std::move(member));
        }
    }
    // Read whole first, so the members take their exact room.
    std::vector<std::pair<std::string, Value>>& done = members_[level];
    props.reserve(done.size());
    for (auto& [key, member] : done) props.set(std::move(key), std::move(member));
    if (props.size() != done.size()) dropped();  // a name given twice keeps its last value
    // Clearing keeps the buffer's capacity for the next object at this depth.
    done.clear();
    return out;
}

Value Amf3Reader::vector(std::uint8_t marker) {
    Value out;
    std::uint32_t header = u29();
    if (objectReference(header, out)) return out;
    std::size_t count = header >> 1;
    bool fixed = u8() != 0;
    switch (static_cast<Amf3Marker>(marker)) {
        case Amf3Marker::VectorInt:
        case Amf3Marker::VectorUint: {
            // Dividing the bytes left avoids overflow in a multiplication. Three elements need 12
            // bytes; with 11 left, 11 / 4 = 2 and the read fails before anything is reserved.
            if (count > remaining() / 4) failEndOfFile();
            bool isInt = static_cast<Amf3Marker>(marker) == Amf3Marker::VectorInt;
            auto vec = std::make_shared<TypedVector>(isInt ? VectorKind::Int : VectorKind::Uint, fixed);
            out = Value(vec);
            objects_.push_back(out);
            if (isInt) {
                auto& items = vec->ints();
                items.reserve(count);
                for (std::size_t i = 0; i < count; ++i) items.push_back(static_cast<std::int32_t>(u32()));
            } else {
                auto& items = vec->uints();
                items.reserve(count);
                for (std::size_t i = 0; i < count; ++i) items.push_back(u32());
            }
            return out;
        }
        case Amf3Marker::VectorDouble: {
            if (count > remaining() / 8) failEndOfFile();
            auto vec = std::make_shared<TypedVector>(VectorKind::Double, fixed);
            out = Value(vec);
            objects_.push_back(out);
            auto& items = vec->doubles();
            items.reserve(count);
            for (std::size_t i = 0; i < count; ++i) items.push_back(f64());
            return out;
        }
        // Object vectors go on below the switch: they carry a type name before their elements, and
        // each element is a full value with its own marker.
        default: break;
    }
    std::string typeName = string();
    // Each element needs at least its marker byte.
    if (count > remaining()) failEndOfFile();
    auto vec = std::make_shared<TypedVector>(VectorKind::Object, fixed, std::move(typeName));
    out = Value(vec);
    objects_.push_back(out);
    auto& items = vec->objects();
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) items.push_back(value());
    return out;
}

Value Amf3Reader::dictionary() {
    Value out;
    std::uint32_t header = u29();
    if (objectReference(header, out)) return out;
    std::size_t count = header >> 1;
    bool weakKeys = u8() != 0;
    // A key and a value per entry, a byte each at the least.
    if (count > remaining() / 2) failEndOfFile();
    auto dict = std::make_shared<Dictionary>(weakKeys);
    out = Value(dict);
    objects_.push_back(out);
    for (std::size_t i = 0; i < count; ++i) {
        Value key = value();
        Value item = value();
        std::size_t before = dict->size();
        dict->set(key, std::move(item));
        // An unchanged size means that the key was already present, so a value just read may have
        // been displaced and no longer be reachable from the result.
        if (dict->size() == before) dropped();
    }
    return out;
}

// Clears the `dropped_` flag along with the tables, since it describes only the value whose
// objects they list.
void Amf3Reader::resetTables() {
    dropped_ = false;
    strings_.clear();
    objects_.clear();
    traits_.clear();
}

namespace {

// The array, object, dictionary or object vector a value refers to; null for
// anything else.
const void* container(const Value& v) {
    if (auto a = v.asArray()) return a.get();
    if (auto o = v.asObject()) return o.get();
    if (auto d = v.asDictionary()) return d.get();
    // Numeric vectors hold no values that could lead back to them, so they cannot be part of a
    // cycle and are not walked.
    if (auto vec = v.asHost<TypedVector>()) return vec->elementKind() == VectorKind::Object ? vec.get() : nullptr;
    return nullptr;
}

// Removes the contents but leaves the container itself alive for whoever still holds it, who will
// then find it empty.
void emptyContainer(const Value& v) {
    if (auto a = v.asArray()) {
        a->items().clear();
        a->named().clear();
    } else if (auto o = v.asObject()) {
        o->props().clear();
    } else if (auto d = v.asDictionary()) {
        d->entries().clear();
    } else if (auto vec = v.asHost<TypedVector>()) {
        if (vec->elementKind() == VectorKind::Object) vec->objects().clear();
    }
}

// Every container reachable from the value, each once, without recursion.
std::vector<Value> reachable(const Value& value, std::unordered_set<const void*>& seen) {
    std::vector<Value> pending{value};
    std::vector<Value> found;
    while (!pending.empty()) {
        // Taken out of the stack first, because the pushes below may reallocate it while `v` is
        // still in use.
        const Value v = std::move(pending.back());
        pending.pop_back();
        const void* identity = container(v);
        // A container seen before is not walked again, which is what ends the walk on a cycle.
        // Containers that the caller put into `seen` beforehand are left out of the result the
        // same way.
        if (!identity || !seen.insert(identity).second) continue;
        found.push_back(v);
        if (auto a = v.asArray()) {
            for (const Value& item : a->items()) pending.push_back(item);
            for (const auto& entry : a->named()) pending.push_back(entry.second);
        } else if (auto o = v.asObject()) {
            for (const auto& entry : o->props()) pending.push_back(entry.second);
        } else if (auto d = v.asDictionary()) {
            for (const auto& entry : d->entries()) {
                pending.push_back(entry.first);
                pending.push_back(entry.second);
            }
        } else if (auto vec = v.asHost<TypedVector>()) {
            for (const Value& item : vec->objects()) pending.push_back(item);
        }
    }
    return found;
}

}  // namespace

// The table holds a reference to each container meanwhile, so emptying one does not free another
// that is still to be visited.
void Amf3Reader::breakCycles() {
    for (const Value& v : objects_) emptyContainer(v);
}

// If a dictionary gives a key twice and the first item was an array containing itself, that array
// is lost to the result but keeps itself alive. Emptying it breaks the ring.
void Amf3Reader::breakOrphans(const Value& result) {
    // Every container read is reachable from the result unless a value was
    // dropped on the way.
    if (objects_.empty() || !dropped_) return;
    std::unordered_set<const void*> seen;
    (void)reachable(result, seen);
    for (const Value& v : objects_)
        if (const void* identity = container(v); identity && !seen.contains(identity)) emptyContainer(v);
}

// Empties everything the value reaches, including containers that other holders share, so it is
// for a graph that nobody needs any longer.
void Amf3Reader::release(const Value& value) {
    // Collected first and emptied after, so that no container is freed
    // while the walk still stands in it.
    std::unordered_set<const void*> seen;
    for (const Value& v : reachable(value, seen)) emptyContainer(v);
}

// If `value` is an array of A and B and `kept` reaches A, the array and B are emptied while A
// keeps its contents. If `kept` reaches `value` itself, nothing is emptied. Other holders are not
// considered.
void Amf3Reader::release(const Value& value, const Value& kept) {
    if (!container(value)) return;
    // What `kept` reaches is marked seen first, so the walk from `value`
    // stops at it and finds only what nothing kept holds any more.
    std::unordered_set<const void*> seen;
    (void)reachable(kept, seen);
    for (const Value& v : reachable(value, seen)) emptyContainer(v);
}

}  // namespace pf
