// The text form rules of log values.
#include "core/ValueTextForm.h"

#include "core/LogRedaction.h"
#include "core/tools/ClassValue.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Object.h"

// Builds the log text of values: line joins them with two blanks, and of picks the form by kind,
// calling itself for array items and, through entry, for keyed members. Strings pass through
// LogRedaction on the way. open_ holds the containers being written at the moment, which stops
// endless recursion.
std::string ValueTextForm::line(std::span<const pf::Value> values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) text += "  ";
        text += of(values[i]);
    }
    return text;
}

std::string ValueTextForm::entry(const pf::Value& key, const pf::Value& value) {
    const auto keyText = key.asText();
    // Only a key with a text form can be secret. The value under a secret key is never formatted,
    // so nothing nested in it shows either.
    const bool secret = keyText && LogRedaction::isSecretKey(*keyText);
    return of(key) + "::" + (secret ? std::string(LogRedaction::kMask) : of(value));
}

std::string ValueTextForm::of(const pf::Value& v) {
    switch (v.kind()) {
        case pf::Kind::Undefined:
        case pf::Kind::Null: return "null";
        case pf::Kind::Boolean:
        case pf::Kind::Int:
        case pf::Kind::Number: return v.toString();
        case pf::Kind::String: return LogRedaction::redactText(*v.asText());
        case pf::Kind::Function: return "实例::Function-->" + v.toString();
        // Its bytes are no text to put in a log.
        case pf::Kind::ByteArray: return "实例::ByteArray-->[object ByteArray]";
        case pf::Kind::Host: return ofHost(*v.asHost());
        default: break;
    }
    const void* id = v.identity();
    // An array a holding 1 and itself gives "[1, ...]": the inner visit finds a's identity already
    // in open_.
    if (!open_.insert(id).second) return "...";
    std::string out;
    if (auto a = v.asArray()) {
        out = "[";
        for (std::size_t i = 0; i < a->items().size(); ++i) {
            if (i) out += ", ";
            out += of(a->items()[i]);
        }
        out += "]";
    } else if (auto o = v.asObject()) {
        out = "{";
        bool first = true;
        for (const auto& [k, value] : *o) {
            if (!first) out += ", ";
            first = false;
            out += entry(pf::Value(k), value);
        }
        out += "}";
    } else if (auto d = v.asDictionary()) {
        out = "{";
        bool first = true;
        for (const auto& [k, value] : *d) {
            if (!first) out += ", ";
            first = false;
            out += entry(k, value);
        }
        out += "}";
    }
    // Taken out again once written, so a container that appears twice side by side is written in
    // full both times; only nesting inside itself gives "...".
    open_.erase(id);
    return out;
}

std::string ValueTextForm::ofHost(const pf::Host& host) {
    // Tested before the class name, since a class value is written by the name of the class it
    // stands for.
    if (const auto* cls = dynamic_cast<const ClassValue*>(&host)) return "-CLASS::" + cls->runtimeName() + "-";
    const std::string name(host.className());
    if (name == "Rectangle")
        return "RECT::{x=" + host.getProperty("x").toString() + ",y=" + host.getProperty("y").toString() +
               ",w=" + host.getProperty("width").toString() + ",h=" + host.getProperty("height").toString() + "}";
    if (name == "Point")
        return "POINT::{x=" + host.getProperty("x").toString() + ",y=" + host.getProperty("y").toString() + "}";
    const std::string text = host.toString();
    const std::string defaultText = "[object " + name + "]";
    // A host with its own text is shown by it, redacted like a string; one with the default
    // "[object Name]" gets the instance form below.
    if (text != defaultText) return name + "->" + LogRedaction::redactText(text);
    return "实例::" + name + "-->" + defaultText;
}
