#pragma once
// pf::Amf3Reader: decodes AMF 3 values from bytes into pf::Value.
//
// The input comes from files and sockets, so nothing in it is trusted: every
// count is checked against the bytes that remain before anything is
// allocated, references must name entries already read, nesting is capped,
// and what references can multiply (copies of texts, holes in arrays) draws
// on a memory budget proportional to the input. A failure leaves an error
// text, never a crash or an exception, and the partly built values are
// emptied so that no cycle among them outlives the reader.
//
// Each top-level readValue starts fresh reference tables, as each readObject
// of the source runtime did; externalizable handlers call readValue from
// inside and share the tables of the value being read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"

namespace pf {

struct ClassTraits;

class Amf3Reader {
public:
    // Deep enough for any record the system stores; shallow enough that
    // decoding and freeing the result cannot exhaust the stack.
    static constexpr int kMaxDepth = 512;
    // Copies that references make (texts, sealed member names, array holes)
    // may take this much, plus kBudgetPerInputByte for every input byte.
    static constexpr std::size_t kBudgetFloor = std::size_t{64} << 20;
    static constexpr std::size_t kBudgetPerInputByte = 64;

    explicit Amf3Reader(std::span<const std::uint8_t> bytes);
    Amf3Reader(const Amf3Reader&) = delete;
    Amf3Reader& operator=(const Amf3Reader&) = delete;

    // The next value, or nothing when the bytes do not hold one (see error()).
    // Bytes after the value are left for the next read.
    std::optional<Value> readValue();
    // The next `count` raw bytes, for externalizable handlers.
    std::optional<std::span<const std::uint8_t>> readRaw(std::size_t count);

    // Empties every array, object, dictionary and object vector reachable
    // from the value. A decoded graph may be cyclic (the format allows it);
    // a caller that drops one instead of handing it to an owner releases it
    // this way, or it is never freed.
    static void release(const Value& value);
    // The same for a value cut out of a decoded graph (a member replaced or
    // removed): empties what `value` reaches and `kept` no longer does, and
    // leaves alone whatever `kept` still holds.
    static void release(const Value& value, const Value& kept);

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return in_.size() - pos_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    struct Failure {};

    [[noreturn]] void fail(std::string message);
    [[noreturn]] void failEndOfFile();
    void charge(std::size_t bytes);

    const std::uint8_t* need(std::size_t count);
    std::uint8_t u8() { return *need(1); }
    std::uint32_t u29();
    double f64();
    std::uint32_t u32();

    Value value();
    std::string string();
    // The same as a String value; a text met again shares the first one's.
    Value stringValue();
    // The entry of the text table a text header names (an empty text for
    // the empty one).
    const Value& text();
    // For a header whose low bit is clear: the referenced entry of the object table.
    bool objectReference(std::uint32_t header, Value& out);
    Value date();
    Value xml(bool document);
    Value array();
    Value object();
    Value byteArray();
    Value vector(std::uint8_t marker);
    Value dictionary();
    std::shared_ptr<const ClassTraits> traits(std::uint32_t header);

    void resetTables();
    void breakCycles();
    // Empties what the tables hold but the value does not reach: a later
    // member of the same name can cut a cycle loose from the result.
    void breakOrphans(const Value& result);
    // Marks that a value read was replaced or dropped, so that the orphan
    // walk has work to do; a value where nothing was dropped skips it.
    void dropped() { dropped_ = true; }

    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::size_t budget_;
    std::vector<Value> strings_;  // String values
    std::vector<Value> objects_;
    std::vector<std::shared_ptr<const ClassTraits>> traits_;
    std::string error_;
    bool failed_ = false;
    bool dropped_ = false;
    // The dynamic members of the object being read, before they move into
    // it at their exact count (one per nesting level, reused).
    std::vector<std::vector<std::pair<std::string, Value>>> members_;
};

}  // namespace pf
