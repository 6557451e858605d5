// AMF 3 against byte sequences built from the format's definition, round trips
// of every marker with shared and cyclic structures, and hostile input.
#include "platform/dyn/Amf3.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>
#include <unordered_set>
#include <string>
#include <vector>

#include "platform/dyn/Amf3Externalizable.h"
#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/Amf3Writer.h"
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

using Bytes = std::vector<std::uint8_t>;

// Compares encoded values with hand-written AMF 3 bytes and then turns to sharing, cycles, damaged
// input and limits. Small builders make typed objects, hosts and vectors, and the Everything
// record combines them for the round-trip, truncation and corruption tests. A failed decode
// returns no value and fills an error string, whereas the writer throws a ScriptError. Cycles are
// held by shared ownership, so a test that receives one has to break it before it ends. Bytes are
// compared as hex text to make a mismatch readable.
std::string hex(const Bytes& b) {
    std::string out;
    char buf[4];
    for (auto x : b) {
        std::snprintf(buf, sizeof buf, "%02X ", x);
        out += buf;
    }
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

Value typed(std::string className, std::vector<std::string> sealed, bool dynamic,
            std::initializer_list<std::pair<std::string_view, Value>> props) {
    // Each call makes its own traits object, even for the same class. The cases that expect a
    // trait reference for a second "P" therefore need the writer to match traits by content, not
    // by pointer.
    auto o = std::make_shared<Object>();
    o->traits = std::make_shared<ClassTraits>(ClassTraits{std::move(className), std::move(sealed), dynamic, false});
    for (const auto& [k, v] : props) o->set(k, v);
    return Value(o);
}

template <class T>
Value host(std::shared_ptr<T> h) {
    return Value(std::move(h));
}

std::shared_ptr<TypedVector> vectorOf(VectorKind kind, bool fixed, std::initializer_list<Value> items,
                                      std::string typeName = {}) {
    // The vector starts out growable and is fixed only after the items are pushed, so that a fixed
    // one can be filled at all.
    auto v = std::make_shared<TypedVector>(kind, false, std::move(typeName));
    for (const auto& item : items) v->push(item);
    v->setFixed(fixed);
    return v;
}

// One value and its exact encoding, used in both directions: the value must give these bytes, and
// these bytes must give the value.
struct WireCase {
    const char* name;
    Value value;
    Bytes bytes;
};

TEST(Amf3Test, valuesEncodeToTheFormatsBytesAndDecodeBack) {
    auto dict = std::make_shared<Dictionary>(true);
    dict->set(Value(1), Value("a"));
    // Lengths and counts are shifted left with the low bit set, and a clear low bit means a
    // reference: "hello" has 5 << 1 | 1 = 0x0B. Object headers add flag bits, so two sealed
    // members give 2 << 4 | 3 = 0x23 and one with dynamic members 1 << 4 | 0x0B = 0x1B. Integers
    // take 7 bits a byte, but a fourth byte carries 8: 2097152 has only bit 21 set, which lands in
    // the second byte as 0xC0.
    const std::vector<WireCase> cases = {
        {"undefined", Value(), {0x00}},
        {"null", Value(nullptr), {0x01}},
        {"false", Value(false), {0x02}},
        {"true", Value(true), {0x03}},
        {"int 0", Value(0), {0x04, 0x00}},
        {"int 127", Value(127), {0x04, 0x7F}},
        {"int 128", Value(128), {0x04, 0x81, 0x00}},
        {"int 16383", Value(16383), {0x04, 0xFF, 0x7F}},
        {"int 16384", Value(16384), {0x04, 0x81, 0x80, 0x00}},
        {"int 2097151", Value(2097151), {0x04, 0xFF, 0xFF, 0x7F}},
        {"int 2097152", Value(2097152), {0x04, 0x80, 0xC0, 0x80, 0x00}},
        {"int 268435455", Value(268435455), {0x04, 0xBF, 0xFF, 0xFF, 0xFF}},
        {"int -1", Value(-1), {0x04, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"int -268435456", Value(-268435456), {0x04, 0xC0, 0x80, 0x80, 0x00}},
        {"double 1.5", Value(1.5), {0x05, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
        {"double 1.0 stays double", Value(1.0), {0x05, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"empty string", Value(""), {0x06, 0x01}},
        {"string", Value("hello"), cat({{0x06, 0x0B}, text("hello")})},
        {"chinese string", Value("拼"), {0x06, 0x07, 0xE6, 0x8B, 0xBC}},
        {"repeated string by reference", Value::array({"ab", "ab"}),
         cat({{0x09, 0x05, 0x01, 0x06, 0x05}, text("ab"), {0x06, 0x00}})},
        {"empty string never by reference", Value::array({"", ""}), {0x09, 0x05, 0x01, 0x06, 0x01, 0x06, 0x01}},
        {"key and value share one string entry", Value::object({{"ab", "ab"}}),
         cat({{0x0A, 0x0B, 0x01, 0x05}, text("ab"), {0x06, 0x00, 0x01}})},
        {"anonymous object", Value::object({{"a", 1}}), {0x0A, 0x0B, 0x01, 0x03, 'a', 0x04, 0x01, 0x01}},
        {"second anonymous object by trait reference",
         Value::array({Value::object({{"a", 1}}), Value::object({{"a", 2}})}),
         {0x09, 0x05, 0x01, 0x0A, 0x0B, 0x01, 0x03, 'a', 0x04, 0x01, 0x01, 0x0A, 0x01, 0x00, 0x04, 0x02, 0x01}},
        {"sealed typed object", typed("P", {"x", "y"}, false, {{"x", 1}, {"y", 2}}),
         {0x0A, 0x23, 0x03, 'P', 0x03, 'x', 0x03, 'y', 0x04, 0x01, 0x04, 0x02}},
        {"dynamic typed object", typed("P", {"x"}, true, {{"x", 1}, {"z", 3}}),
         {0x0A, 0x1B, 0x03, 'P', 0x03, 'x', 0x04, 0x01, 0x03, 'z', 0x04, 0x03, 0x01}},
        {"second typed object by trait reference",
         Value::array({typed("P", {"x"}, false, {{"x", 1}}), typed("P", {"x"}, false, {{"x", 2}})}),
         {0x09, 0x05, 0x01, 0x0A, 0x13, 0x03, 'P', 0x03, 'x', 0x04, 0x01, 0x0A, 0x01, 0x04, 0x02}},
        {"array with named part", [] {
             // On the wire the named part comes between the dense count and the dense elements:
             // count 1, then k with true, the empty name that ends the pairs, and last the int 1.
             Value a = Value::array({1});
             a.asArray()->named().set("k", Value(true));
             return a;
         }(),
         {0x09, 0x03, 0x03, 'k', 0x03, 0x01, 0x04, 0x01}},
        {"date", host(std::make_shared<Date>(0.0)), {0x08, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"xml", host(std::make_shared<XmlDocument>("<a/>")), cat({{0x0B, 0x09}, text("<a/>")})},
        {"xml document", host(std::make_shared<XmlDocument>("<a/>", XmlKind::Document)),
         cat({{0x07, 0x09}, text("<a/>")})},
        {"byte array", Value(std::make_shared<ByteArray>(Bytes{1, 2, 3})), {0x0C, 0x07, 0x01, 0x02, 0x03}},
        {"int vector", host(vectorOf(VectorKind::Int, false, {1, -1})),
         {0x0D, 0x05, 0x00, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"fixed uint vector", host(vectorOf(VectorKind::Uint, true, {4294967295.0})),
         {0x0E, 0x03, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"double vector", host(vectorOf(VectorKind::Double, false, {0.5})),
         {0x0F, 0x03, 0x00, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0}},
        {"object vector", host(vectorOf(VectorKind::Object, false, {"x"}, "String")),
         cat({{0x10, 0x03, 0x00, 0x0D}, text("String"), {0x06, 0x03, 'x'}})},
        {"weak dictionary", Value(dict), {0x11, 0x03, 0x01, 0x04, 0x01, 0x06, 0x03, 'a'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes encoded = amf3::encode(c.value);
        EXPECT_EQ(hex(encoded), hex(c.bytes));
        std::string error;
        // The decoder gets the hand-written bytes, not the encoder's output, so a mistake shared
        // by both sides cannot hide.
        auto decoded = amf3::decode(c.bytes, &error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_TRUE(deepEquals(*decoded, c.value));
        // Encoding again also catches a changed kind: a double 1.0 that came back as an int would
        // start with 0x04 instead of 0x05.
        EXPECT_EQ(hex(amf3::encode(*decoded)), hex(c.bytes));
    }
}

TEST(Amf3Test, intsBeyond29BitsTravelAsDoubles) {
    // Signed 29-bit integers run from -268435456 to 268435455. The first two values are one step
    // outside on either side, the third is the largest 32-bit one.
    for (std::int32_t i : {268435456, -268435457, std::numeric_limits<std::int32_t>::max()}) {
        Bytes b = amf3::encode(Value(i));
        ASSERT_EQ(b[0], 0x05);
        auto back = amf3::decode(b);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->toNumber(), static_cast<double>(i));
    }
    // The marker alone decides the kind: the same number 1 is an Int after 0x04 and a Number after
    // 0x05.
    EXPECT_EQ(amf3::decode(Bytes{0x04, 0x01})->kind(), Kind::Int);
    EXPECT_EQ(amf3::decode(Bytes{0x05, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0})->kind(), Kind::Number);
}

TEST(Amf3Test, doublesKeepTheirExactBits) {
    Bytes negativeZero = {0x05, 0x80, 0, 0, 0, 0, 0, 0, 0};
    Bytes nanPayload = {0x05, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0x2A};
    // The bytes are compared because the values cannot be: -0.0 equals 0.0, and a NaN does not
    // equal itself.
    for (const Bytes& b : {negativeZero, nanPayload}) EXPECT_EQ(amf3::encode(*amf3::decode(b)), b);
}

// A record holding every kind of value, with one object reached twice and a
// cycle through an array.
struct Everything {
    Value root;
    Value shared;
    Value loop;

    Everything() {
        shared = Value::object({{"id", 7}});
        loop = Value::array({});
        // The array now owns itself, so its count cannot reach zero until the destructor clears
        // it.
        loop.asArray()->push(loop);
        auto dict = std::make_shared<Dictionary>();
        // The object itself is the key, so a decoded dictionary must hold the very object that
        // shared1 and shared2 point to.
        dict->set(shared, Value("by identity"));
        dict->set(Value("k"), Value(2.25));
        root = Value::object({
            {"undef", Value()},
            {"nul", nullptr},
            {"yes", true},
            {"no", false},
            {"int", -5},
            {"num", 3.75},
            {"text", "课程"},
            {"again", "课程"},
            {"shared1", shared},
            {"shared2", shared},
            {"loop", loop},
            {"typed", typed("com.MyClass.Rec", {"a", "b"}, true, {{"a", shared}, {"b", "x"}, {"c", 1}})},
            {"typed2", typed("com.MyClass.Rec", {"a", "b"}, true, {{"a", 1}, {"b", 2}})},
            {"date", host(std::make_shared<Date>(1.7e12))},
            {"xml", host(std::make_shared<XmlDocument>("<atlas/>"))},
            {"xmldoc", host(std::make_shared<XmlDocument>("<d/>", XmlKind::Document))},
            {"bytes", Value(std::make_shared<ByteArray>(Bytes{0, 255, 7}))},
            {"ints", host(vectorOf(VectorKind::Int, false, {1, 2, 3}))},
            {"uints", host(vectorOf(VectorKind::Uint, true, {0, 4000000000.0}))},
            {"doubles", host(vectorOf(VectorKind::Double, false, {0.25, -1e300}))},
            {"objects", host(vectorOf(VectorKind::Object, false, {shared, Value()}, "Object"))},
            {"dict", Value(dict)},
        });
    }
    // Clearing the items drops the array's reference to itself. Without this each record would
    // leak its loop.
    ~Everything() { loop.asArray()->items().clear(); }
};

TEST(Amf3Test, everyMarkerRoundTripsWithSharingAndCyclesPreserved) {
    Everything e;
    Bytes bytes = amf3::encode(e.root);
    std::string error;
    auto decoded = amf3::decode(bytes, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_TRUE(deepEquals(*decoded, e.root));
    EXPECT_EQ(hex(amf3::encode(*decoded)), hex(bytes));

    const Value& d = *decoded;
    // Equal contents would not be enough here: identity shows that the members, the vector and the
    // dictionary key all lead to one decoded object.
    EXPECT_EQ(d.get("shared1").identity(), d.get("shared2").identity());
    EXPECT_EQ(d.get("typed").get("a").identity(), d.get("shared1").identity());
    EXPECT_EQ(d.get("objects").asHost<TypedVector>()->objects()[0].identity(), d.get("shared1").identity());
    EXPECT_EQ(d.get("dict").asDictionary()->entries().at(0).first.identity(), d.get("shared1").identity());
    Value loop = d.get("loop");
    EXPECT_EQ(loop.at(0).identity(), loop.identity());
    // The second record names its class by trait reference, so both decoded objects share a single
    // traits object.
    EXPECT_EQ(d.get("typed").asObject()->traits, d.get("typed2").asObject()->traits);
    EXPECT_EQ(d.get("typed").asObject()->className(), "com.MyClass.Rec");
    // The decoded loop is a separate array from the one in e, whose destructor does not reach it.
    loop.asArray()->items().clear();
}

TEST(Amf3Test, sealedObjectWithUndeclaredMembersKeepsThem) {
    // The class declares only x and is not dynamic. The test leaves open how the writer carries
    // "extra", but neither the member nor the class name may get lost.
    Value o = typed("P", {"x"}, false, {{"x", 1}, {"extra", 2}});
    auto back = amf3::decode(amf3::encode(o));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get("extra").toInt32(), 2);
    EXPECT_EQ(back->asObject()->className(), "P");
}

TEST(Amf3Test, indexNamesBeyondTheDensePartBecomeElements) {
    // Dense part [10], named part {"2": 30, "0": 99}: the dense element wins.
    Bytes b = {0x09, 0x03, 0x03, '2', 0x04, 0x1E, 0x03, '0', 0x04, 0x63, 0x01, 0x04, 0x0A};
    auto v = amf3::decode(b);
    ASSERT_TRUE(v);
    // The name "2" extends the array to length 3 and leaves a hole at 1. The name "0" is read
    // before the dense 10 but must not replace it.
    EXPECT_EQ(v->length(), 3u);
    EXPECT_EQ(v->at(0).toInt32(), 10);
    EXPECT_TRUE(v->at(1).isUndefined());
    EXPECT_EQ(v->at(2).toInt32(), 30);
}

TEST(Amf3Test, bytesAfterTheValueAreIgnored) {
    auto v = amf3::decode(Bytes{0x04, 0x05, 0xFF, 0xFF});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->toInt32(), 5);
}

TEST(Amf3Test, aStreamCutAtAnyByteFailsCleanly) {
    Everything e;
    Bytes bytes = amf3::encode(e.root);
    // Even the last byte counts: it is the empty name that ends the root object's members, so a
    // stream one byte short is still incomplete.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        std::string error;
        EXPECT_FALSE(amf3::decode(cut, &error)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
}

// Empties every container reachable from `v`, so that cycles a decode built
// do not outlive the test.
void dismantle(const Value& v) {
    // The walk uses its own stack instead of recursion, so nesting depth does not use up the call
    // stack. The second list keeps each container alive until the clearing starts.
    std::vector<Value> pending{v}, containers;
    std::unordered_set<const void*> seen;
    while (!pending.empty()) {
        Value x = pending.back();
        pending.pop_back();
        // Values without an identity hold nothing to follow, and a container seen before is
        // skipped, which ends the walk on cycles.
        if (!x.identity() || !seen.insert(x.identity()).second) continue;
        containers.push_back(x);
        if (auto a = x.asArray()) {
            for (const auto& item : a->items()) pending.push_back(item);
            for (const auto& [k, item] : a->named()) pending.push_back(item);
        } else if (auto o = x.asObject()) {
            for (const auto& [k, item] : *o) pending.push_back(item);
        } else if (auto d = x.asDictionary()) {
            for (const auto& [k, item] : *d) pending.push_back(k), pending.push_back(item);
        } else if (auto vec = x.asHost<TypedVector>(); vec && vec->elementKind() == VectorKind::Object) {
            for (const auto& item : vec->objects()) pending.push_back(item);
        }
    }
    // Clearing waits until the walk is over, because an emptied container would hide the ones
    // behind it.
    for (const Value& x : containers) {
        if (auto a = x.asArray()) a->items().clear(), a->named().clear();
        if (auto o = x.asObject()) o->props().clear();
        if (auto d = x.asDictionary()) d->entries().clear();
        if (auto vec = x.asHost<TypedVector>(); vec && vec->elementKind() == VectorKind::Object) vec->objects().clear();
    }
}

TEST(Amf3Test, corruptedStreamsNeverCrashAndDecodeOrFail) {
    Everything e;
    const Bytes valid = amf3::encode(e.root);
    // The fixed seed gives the same damaged streams on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(20240601);
    for (int round = 0; round < 3000; ++round) {
        Bytes b = valid;
        int flips = 1 + static_cast<int>(rng() % 4);
        // One to four bytes are overwritten. A round may hit the same place twice or write the
        // value already there, so a successful decode is an allowed outcome.
        for (int i = 0; i < flips; ++i) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        std::string error;
        auto v = amf3::decode(b, &error);
        if (v) {
            // Whatever decodes must encode again.
            EXPECT_NO_THROW(amf3::encode(*v));
            dismantle(*v);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(Amf3Test, malformedInputFailsWithAReason) {
    // Some cases with their numbers: 0A 05 asks for trait entry 5 >> 2 = 1 while the table is
    // empty. The int vector's 81 01 is 129, so it announces 64 items or 256 bytes, and only 4
    // follow. The double vector announces two items and holds one. Header 07 marks an
    // externalizable class, whose body cannot be read without a handler.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty input", {}},
        {"unknown marker", {0x12}},
        {"string reference to nothing", {0x06, 0x02}},
        {"object reference to nothing", {0x0A, 0x00}},
        {"array referring to itself before it is read", {0x09, 0x00}},
        {"date reference to nothing", {0x08, 0x04}},
        {"traits reference to nothing", {0x0A, 0x05}},
        {"object using its own traits before they exist", {0x0A, 0x01}},
        {"string longer than the input", {0x06, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
        {"array count beyond the input", {0x09, 0xBF, 0xFF, 0xFF, 0xFF, 0x01, 0x01}},
        {"sealed member count beyond the input", {0x0A, 0xBF, 0xFF, 0xFF, 0xF3, 0x01, 0x01}},
        {"byte array longer than the input", {0x0C, 0x83, 0xFF, 0xFF, 0xFF, 0x00}},
        {"int vector longer than the input", {0x0D, 0x81, 0x01, 0x00, 0, 0, 0, 0}},
        {"double vector longer than the input", {0x0F, 0x05, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"object vector longer than the input", {0x10, 0xBF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x01}},
        {"dictionary longer than the input", {0x11, 0xBF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x01}},
        {"u29 cut short", {0x04, 0x80, 0x80}},
        {"unterminated dynamic members", {0x0A, 0x0B, 0x01, 0x03, 'a', 0x01}},
        {"externalizable class without a reader", cat({{0x0A, 0x07, 0x33}, text("flex.messaging.io.Unknown")})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(amf3::decode(bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Amf3Test, countsBeyondTheInputFailAsEndOfFile) {
    std::string error;
    // The header BF FF FF FF is 268435455 and announces 134217727 elements. The reader reports it
    // with the same message as a plain read past the end.
    EXPECT_FALSE(amf3::decode(Bytes{0x09, 0xBF, 0xFF, 0xFF, 0xFF, 0x01}, &error));
    EXPECT_EQ(error, "End of file was encountered.");
}

Bytes nestedArrays(int depth) {
    Bytes b;
    // Each level is an array of one element with no named part; the final 01 is the null marker,
    // not another empty name.
    for (int i = 0; i < depth; ++i) b.insert(b.end(), {0x09, 0x03, 0x01});
    b.push_back(0x01);
    return b;
}

TEST(Amf3Test, nestingIsCappedOnBothSides) {
    // `depth` arrays and the null inside them make depth + 1 nested values.
    const int cap = Amf3Reader::kMaxDepth;
    // With cap - 1 arrays the null is value number cap and still fits; one more array puts it past
    // the limit.
    EXPECT_TRUE(amf3::decode(nestedArrays(cap - 1)));
    std::string error;
    EXPECT_FALSE(amf3::decode(nestedArrays(cap), &error));
    EXPECT_NE(error.find("nested"), std::string::npos);
    // A depth far above the cap must fail the same way, without the reader recursing through all
    // of it.
    EXPECT_FALSE(amf3::decode(nestedArrays(100000)));

    Value deep = Value(nullptr);
    // The writer is held to the same limit, so whatever it produces can be read back. One level
    // more makes it throw.
    for (int i = 0; i < cap - 1; ++i) deep = Value::array({deep});
    EXPECT_EQ(amf3::encode(deep), nestedArrays(cap - 1));
    deep = Value::array({deep});
    EXPECT_THROW(amf3::encode(deep), ScriptError);
}

TEST(Amf3Test, referencesCannotMultiplyTextBeyondTheMemoryBound) {
    // One 60 KB text, then thousands of two-byte references to it: a few
    // hundred kilobytes of input asking for gigabytes of copies.
    const std::size_t textSize = 60000, refs = 40000;
    Bytes b = {0x09};
    // Writes the one-, two- and three-byte forms only, which is enough below 2097152. The largest
    // number passed is 60000 << 1 | 1 = 120001.
    auto u29 = [&b](std::uint32_t v) {
        if (v < 0x80) {
            b.push_back(static_cast<std::uint8_t>(v));
        } else if (v < 0x4000) {
            b.push_back(static_cast<std::uint8_t>((v >> 7) | 0x80));
            b.push_back(static_cast<std::uint8_t>(v & 0x7F));
        } else {
            b.push_back(static_cast<std::uint8_t>((v >> 14) | 0x80));
            b.push_back(static_cast<std::uint8_t>(((v >> 7) & 0x7F) | 0x80));
            b.push_back(static_cast<std::uint8_t>(v & 0x7F));
        }
    };
    // The array holds the text itself and 40000 references to it. If each element were a copy,
    // that would be 40001 * 60000 bytes, about 2.4 GB, from an input of roughly 140 KB.
    u29(static_cast<std::uint32_t>((refs + 1) << 1 | 1));
    b.push_back(0x01);
    b.push_back(0x06);
    u29(static_cast<std::uint32_t>(textSize << 1 | 1));
    b.insert(b.end(), textSize, 'x');
    // Empty strings do not enter the string table, so the text is entry 0 and 06 00 refers to it.
    for (std::size_t i = 0; i < refs; ++i) b.insert(b.end(), {0x06, 0x00});
    std::string error;
    EXPECT_FALSE(amf3::decode(b, &error));
    EXPECT_NE(error.find("memory"), std::string::npos);
}

TEST(Amf3Test, aFailedDecodeLeavesNoCycleBehind) {
    // {a: <itself>, then the stream ends before the member list does. The
    // leak checker of the sanitizer build sees any cycle left alive.
    Bytes b = {0x0A, 0x0B, 0x01, 0x03, 'a', 0x0A, 0x00, 0x03, 'b', 0x09, 0x03, 0x01, 0x0A, 0x00};
    // The object reaches itself directly through a and again through the array in b. The caller
    // gets no value it could take apart, so the reader has to break these cycles on failure.
    EXPECT_FALSE(amf3::decode(b));
}

TEST(Amf3Test, aCycleALaterMemberCutsLooseIsNotLeaked) {
    // An array holding itself, then replaced under the same key by 1: the
    // result no longer reaches the cycle. The sanitizer build's leak checker
    // sees it if it stays alive.
    struct Case {
        const char* what;
        Bytes bytes;
        Bytes result;  // the value left, encoded again
    };
    // In the first stream the object is entry 0 and its array entry 1, so 0A 02 inside the array
    // points back to the array. The following 00 is the name "a" by reference, and 04 01 replaces
    // the array with 1. The dictionary does the same with two entries under the key undefined,
    // which end up as one.
    const Case cases[] = {
        {"object member",
         {0x0A, 0x0B, 0x01, 0x03, 'a', 0x09, 0x03, 0x01, 0x0A, 0x02, 0x00, 0x04, 0x01, 0x01},
         {0x0A, 0x0B, 0x01, 0x03, 'a', 0x04, 0x01, 0x01}},
        {"dictionary key",
         {0x11, 0x05, 0x00, 0x00, 0x09, 0x03, 0x01, 0x0A, 0x02, 0x00, 0x04, 0x01},
         {0x11, 0x03, 0x00, 0x00, 0x04, 0x01}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto decoded = amf3::decode(c.bytes, &error);
        ASSERT_TRUE(decoded) << c.what << ": " << error;
        // Encoding the result shows that the later value won and the duplicate left no second
        // entry.
        EXPECT_EQ(hex(amf3::encode(*decoded)), hex(c.result)) << c.what;
    }
}

TEST(Amf3Test, releaseFreesADecodedCycleOnceDropped) {
    // [7, <itself>] inside {o: [<the array>], d: dictionary of the array}: one
    // cycle reached through every kind of container.
    const Value holder = *amf3::decode(Bytes{0x0A, 0x0B, 0x01, 0x03, 'o', 0x09, 0x05, 0x01, 0x04, 0x07, 0x0A, 0x02,
                                             0x03, 'd', 0x11, 0x03, 0x00, 0x0A, 0x02, 0x0A, 0x02, 0x01});
    // A weak pointer watches the array without keeping it alive, so the last check can tell
    // whether it was freed.
    std::weak_ptr<Array> loop = holder.get("o").asArray();
    ASSERT_FALSE(loop.expired());
    ASSERT_EQ(loop.lock()->items().at(1).identity(), holder.get("o").identity());
    // The holder is still usable after the call but has been emptied, which is why o then reads as
    // undefined.
    Amf3Reader::release(holder);
    EXPECT_TRUE(holder.get("o").isUndefined());
    // What the holder no longer reaches is gone.
    EXPECT_TRUE(loop.expired());
}

TEST(Amf3Test, externalizableClassesUseTheirRegisteredHandler) {
    const std::string name = "flex.messaging.io.ArrayCollection";
    // Handlers are registered under the class name and stay until removed, so the test takes its
    // own away at the end. The read half returns false to fail the whole decode; the write half
    // must put out just what the read half takes in.
    amf3::registerExternalizable(name, Amf3Externalizable{
                                           [](Amf3Reader& r, Object& target) {
                                               auto source = r.readValue();
                                               if (!source) return false;
                                               target.set("source", *source);
                                               return true;
                                           },
                                           [](Amf3Writer& w, const Object& source) { w.writeValue(source.get("source")); },
                                       });
    // Header 07 marks externalizable traits, and 43 is the name's length, 33 << 1 | 1. What
    // follows is whatever the handler reads, here an array holding the int 1.
    Bytes wire = cat({{0x0A, 0x07, 0x43}, text(name), {0x09, 0x03, 0x01, 0x04, 0x01}});
    auto v = amf3::decode(wire);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->asObject()->className(), name);
    EXPECT_EQ(v->get("source").at(0).toInt32(), 1);
    EXPECT_EQ(hex(amf3::encode(*v)), hex(wire));

    // Data the handler cannot read fails the whole decode.
    Bytes broken = cat({{0x0A, 0x07, 0x43}, text(name), {0x09, 0x03}});
    std::string error;
    EXPECT_FALSE(amf3::decode(broken, &error));
    // The message comes from the failed readValue inside the handler and reaches the caller
    // unchanged.
    EXPECT_EQ(error, "End of file was encountered.");

    amf3::unregisterExternalizable(name);
    // The decoded object keeps its externalizable class, so without the handler neither direction
    // works: reading returns nothing and writing throws.
    EXPECT_FALSE(amf3::decode(wire));
    EXPECT_THROW(amf3::encode(*v), ScriptError);
}

TEST(Amf3Test, hostsWithoutAnAmfFormTravelAsTheirJsonForm) {
    struct Point : Host {
        std::string_view className() const override { return "Point"; }
        Value toJsonValue() const override { return Value::object({{"x", 1}}); }
    };
    struct Opaque : Host {
        std::string_view className() const override { return "Opaque"; }
    };
    // Point supplies its own JSON form, while Opaque relies on what Host gives by default and
    // arrives as an object with no members.
    auto v = amf3::decode(amf3::encode(Value::array({Value(std::make_shared<Point>()), Value(std::make_shared<Opaque>())})));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->at(0).get("x").toInt32(), 1);
    EXPECT_TRUE(v->at(1).isObject());
    EXPECT_EQ(v->at(1).length(), 0u);
}

TEST(Amf3Test, functionsAreWrittenAsUndefined) {
    Value f(Fn::make([] { return 1; }));
    // A lone function becomes the one-byte undefined marker; the writer does not throw.
    EXPECT_EQ(amf3::encode(f), Bytes{0x00});
}

TEST(Amf3Test, malformedUtf8InTextsIsRepaired) {
    // Header 05 announces two bytes. The stray FF is replaced by U+FFFD, so the decoded text is
    // longer in bytes than the input's.
    auto v = amf3::decode(Bytes{0x06, 0x05, 'a', 0xFF});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->toString(), "a\uFFFD");
}

}  // namespace
}  // namespace pf
