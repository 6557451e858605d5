#pragma once
// ValueTextForm: the text form of values that log lines and the pending error
// note are made of (`Config.toStringF`). The first rule that matches wins:
//
//   text, number, Boolean, missing    its plain text ("null" when missing)
//   list                              "[" elements joined by ", " "]"
//   class                             "-CLASS::" qualified name "-"
//   rectangle                         "RECT::{x=..,y=..,w=..,h=..}"
//   point                             "POINT::{x=..,y=..}"
//   dictionary, plain object          "{" key "::" value, joined by ", " "}"
//   object with a text of its own     short class name "->" its text
//   anything else                     "实例::" short class name "-->" default text
//
// Secrets are masked on the way (LogRedaction): the value under a secret key,
// and JSON values under such keys inside texts. A container met again inside
// itself prints as "...", so a cycle ends instead of recursing for ever.
#include <span>
#include <string>
#include <unordered_set>

#include "platform/dyn/Value.h"

namespace pf {
class Host;
}

class ValueTextForm {
public:
    std::string of(const pf::Value& value);
    // The text forms of the values joined by two blanks: one log line.
    std::string line(std::span<const pf::Value> values);

private:
    std::string ofHost(const pf::Host& host);
    std::string entry(const pf::Value& key, const pf::Value& value);

    // Containers being printed.
    std::unordered_set<const void*> open_;
};
