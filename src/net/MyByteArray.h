#pragma once
// MyByteArray: the tagged-value encoding of command bodies, used by the
// channel's modes other than WebSocket with JSON and by the stand-alone TCP
// command socket. A body is a run of values, each a one-byte tag and a
// big-endian payload:
//
//   1 int8   2 int16   3 int32   (whole numbers by magnitude: below 127,
//                                 below 32767, below 2147483647)
//   4 text   uint16 byte count + UTF-8 (a class as its qualified name)
//   5 double every other number
//   6 array  count as a tagged integer, then the elements
//   7 Boolean one byte, any non-zero byte reads true
//   8 null   also undefined and anything not listed here
//   9 map    pair count as a tagged integer, then key and value per pair
//   10 bytes length as a tagged integer, then the raw bytes
//
// The reader takes array and map counts as full tagged integers, so that
// everything the writer writes (it uses tag 3 for counts from 32767 on)
// reads back. Input from the network is never trusted: a value cut short
// reads null and ends the reading, counts never reserve memory ahead of the
// bytes that are really there, and nesting deeper than kMaxDepth ends the
// reading instead of exhausting the stack.
#include <string_view>

#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Value.h"

class MyByteArray : public pf::ByteArray {
public:
    enum Tag : std::uint8_t {
        kInt8 = 1,
        kInt16 = 2,
        kInt32 = 3,
        kText = 4,
        kDouble = 5,
        kArray = 6,
        kBoolean = 7,
        kNull = 8,
        kMap = 9,
        kBytes = 10,
    };

    // Arrays and maps nested deeper than this end the reading, like a value
    // cut short; no body of this system comes near it.
    static constexpr int kMaxDepth = 256;

    explicit MyByteArray(int cmd = -1) : cmd_(cmd) {}

    // Appends the value to the write buffer (a top-level array as its
    // elements one after another) and makes this object's content the whole
    // buffer. A map key that is neither text nor number throws
    // pf::ScriptError("dic中只能用字符串做key"); a text over 65535 bytes throws
    // too. Nothing of a value that throws is written.
    void writeF(const pf::Value& value);
    // Reads `buf` from its start to its end into Arr_val, one entry per
    // top-level value. `buf` may be this object.
    void readF(const pf::ByteArray& buf);

    // The values of the last readF.
    pf::ValueList Arr_val;

    int cmd() const { return cmd_; }

private:
    int cmd_;
    pf::ByteArray writeBuffer_;
};
