// Encoding AMF 3: markers, variable-length integers and the three reference
// tables, mirroring what the reader accepts.
#include "platform/dyn/Amf3Writer.h"

#include <algorithm>
#include <bit>

#include "platform/dyn/Amf3Externalizable.h"
#include "platform/dyn/Amf3Marker.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Date.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"
#include "platform/dyn/TypedVector.h"
#include "platform/dyn/XmlDocument.h"

namespace pf {

namespace {

constexpr std::uint32_t kU29Max = 0x1FFFFFFF;
// Lengths travel as (length << 1) | 1 in 29 bits.
constexpr std::size_t kMaxLength = kU29Max >> 1;
// The range of a signed 29-bit integer, -268435456 to 268435455; an Int outside it is written as a
// double, which holds every 32-bit integer exactly.
constexpr std::int32_t kMinInteger = -(1 << 28);
constexpr std::int32_t kMaxInteger = (1 << 28) - 1;

void mark(std::vector<std::uint8_t>& out, Amf3Marker m) { out.push_back(static_cast<std::uint8_t>(m)); }

// True for traits that say no more than having no traits at all, so traits() can give both the
// same table entry.
bool isPlainTraits(const ClassTraits& t) {
    return t.className.empty() && t.sealedNames.empty() && t.dynamic && !t.externalizable;
}

// Traits that would read back the same share one key.
std::string traitsKey(const ClassTraits& t, bool dynamic) {
    std::string key;
    key.push_back(t.externalizable ? 'e' : dynamic ? 'd' : 's');
    // Each text goes in behind its length, so that sealed names "ab", "c" and "a", "bc" give
    // different keys although their letters run together the same.
    auto add = [&key](std::string_view s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        key.append(reinterpret_cast<const char*>(&n), sizeof n);
        key.append(s);
    };
    add(t.className);
    for (const auto& name : t.sealedNames) add(name);
    return key;
}

}  // namespace

void Amf3Writer::writeValue(const Value& v) {
    // A depth above zero means a handler is calling from inside a value being written; clearing
    // the tables then would make later references point at the wrong entries.
    if (depth_ > 0) {
        value(v);
        return;
    }
    resetTables();
    try {
        value(v);
    } catch (...) {
        // The tables hold raw addresses that mean nothing once the call is over, so they go on
        // failure too. Bytes appended before the throw stay in the output.
        resetTables();
        throw;
    }
    resetTables();
}

void Amf3Writer::writeRaw(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

void Amf3Writer::resetTables() {
    strings_.clear();
    objects_.clear();
    traitsByContent_.clear();
    traitsByAddress_.clear();
    plainTraits_.reset();
    traitsCount_ = 0;
    keepAlive_.clear();
}

// Seven bits go in each byte, highest first, with the top bit set while more bytes follow. 300
// becomes 0x82 0x2C: 300 >> 7 is 2, and the low seven bits are 44.
void Amf3Writer::u29(std::uint32_t v) {
    if (v > kU29Max) throw ScriptError("AMF 3 cannot write the number " + std::to_string(v) + " in 29 bits.");
    if (v < 0x80) {
        u8(static_cast<std::uint8_t>(v));
    } else if (v < 0x4000) {
        u8(static_cast<std::uint8_t>((v >> 7) | 0x80));
        u8(static_cast<std::uint8_t>(v & 0x7F));
    } else if (v < 0x200000) {
        u8(static_cast<std::uint8_t>((v >> 14) | 0x80));
        u8(static_cast<std::uint8_t>(((v >> 7) & 0x7F) | 0x80));
        u8(static_cast<std::uint8_t>(v & 0x7F));
    } else {
        // A fourth byte needs no continuation flag and carries eight bits, which is why the shifts
        // are 22, 15 and 8 instead of multiples of 7. 0x200000 becomes 80 C0 80 00.
        u8(static_cast<std::uint8_t>((v >> 22) | 0x80));
        u8(static_cast<std::uint8_t>(((v >> 15) & 0x7F) | 0x80));
        u8(static_cast<std::uint8_t>(((v >> 8) & 0x7F) | 0x80));
        u8(static_cast<std::uint8_t>(v & 0xFF));
    }
}

void Amf3Writer::u32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) u8(static_cast<std::uint8_t>(v >> shift));
}

// Sends the bit pattern unchanged, highest byte first, so 1.0 starts with 3F F0.
void Amf3Writer::f64(double d) {
    auto bits = std::bit_cast<std::uint64_t>(d);
    for (int shift = 56; shift >= 0; shift -= 8) u8(static_cast<std::uint8_t>(bits >> shift));
}

void Amf3Writer::inlineLength(std::size_t length) {
    // Checked before the shift, since the narrowing cast below would silently drop high bits. A
    // length of 5 goes out as 11; the set low bit tells it from a reference, whose low bit is
    // clear.
    if (length > kMaxLength) throw ScriptError("AMF 3 cannot write something of " + std::to_string(length) + " items or bytes.");
    u29(static_cast<std::uint32_t>(length << 1) | 1);
}

void Amf3Writer::string(std::string_view s) {
    // The empty text is never sent by reference.
    if (s.empty()) {
        u8(0x01);
        return;
    }
    // The size is taken before the insertion, so the first text gets index 0. A repeat of the
    // second text, index 1, is written as 2.
    auto [it, added] = strings_.try_emplace(std::string(s), static_cast<std::uint32_t>(strings_.size()));
    if (!added) {
        u29(it->second << 1);
        return;
    }
    inlineLength(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
}

// The identity is recorded before the caller writes any contents, so a cycle leading back here
// finds the entry and ends in a reference. Arrays, objects, dictionaries, byte arrays and hosts
// share this one numbering, so each must pass through here exactly when its marker is written.
bool Amf3Writer::objectReference(const void* identity) {
    auto [it, added] = objects_.try_emplace(identity, static_cast<std::uint32_t>(objects_.size()));
    if (added) return false;
    u29(it->second << 1);
    return true;
}

void Amf3Writer::value(const Value& v) {
    // The destructor lowers the count on a throw as well, including the one just below. writeValue
    // relies on the count being zero again to recognise a top-level call.
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(++depth) {}
        ~Depth() { --d; }
    } depth(depth_);
    if (depth_ > kMaxDepth) throw ScriptError("AMF 3 cannot write values nested deeper than 512.");

    switch (v.kind()) {
        case Kind::Undefined:
        case Kind::Function: mark(out_, Amf3Marker::Undefined); return;
        case Kind::Null: mark(out_, Amf3Marker::Null); return;
        case Kind::Boolean: mark(out_, v.toBoolean() ? Amf3Marker::True : Amf3Marker::False); return;
        case Kind::Int: {
            std::int32_t i = v.toInt32();
            if (i < kMinInteger || i > kMaxInteger) {
                mark(out_, Amf3Marker::Double);
                f64(i);
                return;
            }
            mark(out_, Amf3Marker::Integer);
            // The mask keeps the low 29 bits of the two's complement form: -1 becomes 0x1FFFFFFF,
            // written as FF FF FF FF.
            u29(static_cast<std::uint32_t>(i) & kU29Max);
            return;
        }
        case Kind::Number:
            // Whole numbers stay doubles here too, so a Number holding 3 is not turned into an Int
            // on the way back.
            mark(out_, Amf3Marker::Double);
            f64(v.toNumber());
            return;
        case Kind::String:
            mark(out_, Amf3Marker::String);
            string(*v.asText());
            return;
        case Kind::Array: {
            mark(out_, Amf3Marker::Array);
            if (objectReference(v.identity())) return;
            auto arr = v.asArray();
            // The count covers the dense items only. The named pairs come between it and the
            // items, and the empty name after them marks where the items begin.
            inlineLength(arr->length());
            for (const auto& [key, item] : arr->named()) {
                if (key.empty()) continue;
                string(key);
                value(item);
            }
            string("");
            for (const Value& item : arr->items()) value(item);
            return;
        }
        case Kind::Object:
            mark(out_, Amf3Marker::Object);
            if (objectReference(v.identity())) return;
            object(*v.asObject());
            return;
        case Kind::Dictionary: {
            mark(out_, Amf3Marker::Dictionary);
            if (objectReference(v.identity())) return;
            auto dict = v.asDictionary();
            inlineLength(dict->size());
            u8(dict->weakKeys() ? 1 : 0);
            for (const auto& [key, item] : *dict) {
                value(key);
                value(item);
            }
            return;
        }
        case Kind::ByteArray: {
            mark(out_, Amf3Marker::ByteArray);
            if (objectReference(v.identity())) return;
            const auto& bytes = v.asByteArray()->bytes();
            inlineLength(bytes.size());
            writeRaw(bytes);
            return;
        }
        case Kind::Host: host(v); return;
    }
}

// Writes the header that follows an object marker, as a reference if these traits were written
// before. A traits reference is (index << 2) | 1: the low bit says the object is inline, the clear
// second bit that its traits are not. Index 2 gives 9.
void Amf3Writer::traits(const Object&, const ClassTraits* t, bool dynamic) {
    if (!t || isPlainTraits(*t)) {
        if (plainTraits_) {
            u29((*plainTraits_ << 2) | 1);
            return;
        }
        // Plain traits draw their index from the same counter as named classes, because the reader
        // keeps one table for both.
        plainTraits_ = traitsCount_++;
        u29(0x0B);  // inline, dynamic, no sealed members
        string("");
        return;
    }
    // The address shortcut holds only for the declared form. The same ClassTraits may also be
    // written as dynamic for an object with extra members, and that form has its own index.
    bool asDeclared = dynamic == t->dynamic;
    if (asDeclared) {
        if (auto it = traitsByAddress_.find(t); it != traitsByAddress_.end()) {
            u29((it->second << 2) | 1);
            return;
        }
    }
    std::string key = traitsKey(*t, dynamic);
    // Separate ClassTraits with equal content share an index; remembering the address spares
    // building the key next time.
    if (auto it = traitsByContent_.find(key); it != traitsByContent_.end()) {
        if (asDeclared) traitsByAddress_.emplace(t, it->second);
        u29((it->second << 2) | 1);
        return;
    }
    std::uint32_t index = traitsCount_++;
    traitsByContent_.emplace(std::move(key), index);
    if (asDeclared) traitsByAddress_.emplace(t, index);
    if (t->externalizable) {
        // Bits for inline object, inline traits and externalizable. Only the class name follows,
        // as the handler decides the layout of the body.
        u29(0x07);
        string(t->className);
        return;
    }
    std::size_t count = t->sealedNames.size();
    // The member count sits above four flag bits, leaving it 25 bits. Two sealed names in a
    // dynamic class give 32 + 8 + 3 = 43.
    if (count > (kU29Max >> 4)) throw ScriptError("AMF 3 cannot write a class of so many members.");
    u29((static_cast<std::uint32_t>(count) << 4) | (dynamic ? 0x08 : 0x00) | 0x03);
    string(t->className);
    for (const auto& name : t->sealedNames) string(name);
}

void Amf3Writer::object(const Object& obj) {
    const ClassTraits* t = obj.traits.get();
    if (t && t->externalizable) {
        // Looked up before the traits are written, so a class without a writer throws before it
        // enters the traits table.
        const Amf3Externalizable* found = amf3::findExternalizable(t->className);
        if (!found || !found->write)
            throw ScriptError("AMF 3 cannot write an object of the externalizable class \"" + t->className +
                              "\", which has no writer here.");
        Amf3Externalizable handler = *found;
        traits(obj, t, false);
        // The handler runs at a depth above zero, so the values it writes through writeValue share
        // this call's tables.
        handler.write(*this, obj);
        return;
    }
    static const std::vector<std::string> kNoNames;
    const std::vector<std::string>& sealed = t ? t->sealedNames : kNoNames;
    auto isSealed = [&sealed](const std::string& key) {
        return !sealed.empty() && std::find(sealed.begin(), sealed.end(), key) != sealed.end();
    };
    // Members that a sealed class does not declare would be lost; such an
    // object is written as dynamic instead.
    bool dynamic = !t || t->dynamic;
    if (!dynamic)
        dynamic = std::any_of(obj.begin(), obj.end(),
                              [&](const auto& entry) { return !entry.first.empty() && !isSealed(entry.first); });
    traits(obj, t, dynamic);
    // Sealed values carry no names and are matched by position, so an absent member still needs a
    // value in its place or the later ones would shift.
    for (const auto& name : sealed) {
        const Value* member = obj.props().find(name);
        value(member ? *member : Value());
    }
    if (!dynamic) return;
    for (const auto& [key, member] : obj) {
        // Sealed members were written above and would otherwise appear twice.
        if (key.empty() || isSealed(key)) continue;
        string(key);
        value(member);
    }
    string("");
}

void Amf3Writer::host(const Value& v) {
    auto h = v.asHost();
    if (auto* date = dynamic_cast<const Date*>(h.get())) {
        mark(out_, Amf3Marker::Date);
        if (objectReference(v.identity())) return;
        // Just the inline flag: a date has a fixed size, so the remaining bits carry no length.
        u29(0x01);
        f64(date->time());
        return;
    }
    if (auto* xml = dynamic_cast<const XmlDocument*>(h.get())) {
        mark(out_, xml->kind() == XmlKind::Document ? Amf3Marker::XmlDocument : Amf3Marker::Xml);
        if (objectReference(v.identity())) return;
        // The text bypasses the string table and takes no index there; a repeated document is
        // shared through the object table instead.
        inlineLength(xml->text().size());
        out_.insert(out_.end(), xml->text().begin(), xml->text().end());
        return;
    }
    if (auto* vec = dynamic_cast<const TypedVector*>(h.get())) {
        // Indexed by the numeric value of VectorKind, so the order here must follow that enum.
        static constexpr Amf3Marker kMarkers[] = {Amf3Marker::VectorInt, Amf3Marker::VectorUint,
                                                  Amf3Marker::VectorDouble, Amf3Marker::VectorObject};
        mark(out_, kMarkers[static_cast<int>(vec->elementKind())]);
        if (objectReference(v.identity())) return;
        inlineLength(vec->length());
        u8(vec->fixed() ? 1 : 0);
        switch (vec->elementKind()) {
            case VectorKind::Int:
                for (std::int32_t i : vec->ints()) u32(static_cast<std::uint32_t>(i));
                return;
            case VectorKind::Uint:
                for (std::uint32_t i : vec->uints()) u32(i);
                return;
            case VectorKind::Double:
                for (double d : vec->doubles()) f64(d);
                return;
            case VectorKind::Object:
                // The type name goes through the string table and must precede the items, which
                // are full values with their own markers.
                string(vec->typeName());
                for (const Value& item : vec->objects()) value(item);
                return;
        }
        return;
    }
    Value form = h->toJsonValue();
    if (form.isUndefined()) form = Value::object();
    keepAlive_.push_back(form);
    // The form is what enters the object table, not the host. The call adds a nesting level, so
    // hosts whose forms are again hosts stop at the depth cap.
    value(form);
}

}  // namespace pf
