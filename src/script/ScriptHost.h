#pragma once
// ScriptHost: what scripts of both languages may reach of the host. Script
// text arrives with content (server popups, downloaded class sources, frame
// scripts of movie libraries), so it sees host classes only through the
// class registry, and only those the app has put on the allow-list; a class
// outside the list is as absent as one that was never registered. A name
// taken from content is checked as an identifier before any look-up, so it
// can never turn into a path or a pattern.
//
// Every entry from the host into a script runs under `ScriptLimits`: a
// script can fail with a script error, but never hang the frame or exhaust
// the native stack.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {
class ClassRecord;
}

struct ScriptLimits {
    // Evaluation steps (statements and calls, or VM instructions) one entry
    // from the host may take; past it the entry fails with a script error.
    std::int64_t steps = 10'000'000;
    // Nested script calls one entry may make; well below what the native
    // stack of a tree-walking evaluator survives.
    int callDepth = 200;
    // Bytes one entry of the class-source language may grow texts, arrays,
    // objects and instances by; past it the entry fails with a script error.
    std::int64_t memoryBytes = std::int64_t(256) << 20;
    // Milliseconds one entry of the class-source language may run: a frame's
    // worth (the frame loop runs 30 frames a second), so a runaway loop ends
    // within the frame it started in. 0: no bound.
    double callMillis = 1000.0 / 30;
};

class ScriptHost {
public:
    static ScriptHost& instance();

    // An entry is a qualified class name ("com.MyClass.Config") or a
    // package followed by ".*" ("com.MyClass.Tools.*", every class of that
    // package but not of its sub-packages). Entries that are not such names
    // are refused (false) and not added.
    bool allow(std::string_view entry);
    // Replaces the list; returns the number of entries refused.
    int setAllowList(const std::vector<std::string>& entries);
    void clearAllowList();
    const std::vector<std::string>& allowList() const { return allowList_; }
    // Counts changes of the list, so callers may keep what they found.
    std::uint64_t allowListVersion() const { return allowListVersion_; }

    // Whether a class of this qualified name may be reached from scripts.
    bool allowed(std::string_view qualifiedName) const;

    // The registered class of that name when the name is a well-formed
    // (qualified) identifier and the class is on the allow-list; else null.
    // Either qualified form ("a.b.C", "a.b::C") and a short name serve, as
    // the registry finds them.
    const pf::ClassRecord* findClass(std::string_view name) const;

    // ECMAScript identifier: a letter (any non-ASCII code point counts, so
    // Chinese names serve), "_" or "$", then those or digits.
    static bool isIdentifier(std::string_view name);
    // Identifiers joined by "." or "::" ("com.MyClass.Config").
    static bool isQualifiedName(std::string_view name);

    const ScriptLimits& limits() const { return limits_; }
    void setLimits(ScriptLimits limits) { limits_ = limits; }

    // The clock the time bound reads, in milliseconds: the process's
    // monotonic clock unless a test sets its own; null restores it.
    void setClock(std::function<double()> millis) { clock_ = std::move(millis); }
    double nowMillis() const;

private:
    ScriptHost() = default;

    std::vector<std::string> allowList_;
    std::uint64_t allowListVersion_ = 0;
    ScriptLimits limits_;
    std::function<double()> clock_;
};
