#pragma once
// JSON text to and from pf::Value, as the source runtime's JSON class read and
// wrote it: keys keep their order, output has no spaces, numbers print by
// ECMAScript's rules, and a failed parse is reported, never thrown.
#include <optional>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf {

class Json {
public:
    // Nesting deeper than this is refused, so that neither parsing nor freeing
    // the result can exhaust the stack.
    static constexpr int kMaxDepth = 512;

    // Integral numbers within the int32 range become ints, the rest Numbers.
    // Duplicate keys keep the first position and the last value.
    // Numbers past the 64-bit range are read as the nearest double, as
    // ECMAScript reads them. The error text names the byte where the text
    // stops being JSON.
    static std::optional<Value> parse(std::string_view text, std::string* error = nullptr);
    // The same results from an event reader: slower, but it finds where a text
    // fails, so parse hands it every text the fast document parse refuses.
    static std::optional<Value> parseByEvents(std::string_view text, std::string* error = nullptr);
    // The parse result, or null when the text is not JSON.
    static Value parseOrNull(std::string_view text);

    // Undefined, functions and cycles have no JSON form: at the top level (or
    // on a cycle) the result is empty; inside objects such members are left
    // out and inside arrays they become null, as JSON.stringify does. Nesting
    // deeper than kMaxDepth, which no reader would take back, is refused like
    // a cycle: the result is empty.
    static std::optional<std::string> stringify(const Value& value);
    // Appends the quoted, escaped form of a text.
    static void quote(std::string& out, std::string_view text);
};

}  // namespace pf
