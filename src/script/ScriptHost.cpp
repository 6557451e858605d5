/*
 * Decides which registered host classes a script may reach, and answers look-ups against that
 * list. Names are brought to the registry's normal form before they are stored or compared, so two
 * spellings it treats alike meet one entry. A look-up goes from the syntax check to the registry
 * and then to the list, with the record's own qualified name. The list's version rises when the
 * list changes, and nowMillis is the clock for time bounds.
 */
#include "script/ScriptHost.h"

#include <algorithm>
#include <chrono>

#include "platform/dyn/ClassRegistry.h"

namespace {

constexpr std::string_view kPackageWildcard = ".*";

bool isIdentifierStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}

bool isIdentifierPart(unsigned char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

ScriptHost& ScriptHost::instance() {
    static ScriptHost host;
    return host;
}

bool ScriptHost::isIdentifier(std::string_view name) {
    if (name.empty() || !isIdentifierStart(static_cast<unsigned char>(name.front()))) return false;
    return std::all_of(name.begin() + 1, name.end(),
                       [](char c) { return isIdentifierPart(static_cast<unsigned char>(c)); });
}

bool ScriptHost::isQualifiedName(std::string_view name) {
    std::string normal = pf::ClassRegistry::normalizeName(name);
    std::string_view rest = normal;
    while (true) {
        std::size_t dot = rest.find('.');
        if (!isIdentifier(rest.substr(0, dot))) return false;
        if (dot == std::string_view::npos) return true;
        rest.remove_prefix(dot + 1);
    }
}

// A package entry is checked without its ".*", since "*" cannot stand in an identifier, and gets
// it back after normalizing. A duplicate returns true but leaves the version alone.
bool ScriptHost::allow(std::string_view entry) {
    std::string_view name = entry;
    bool package = name.size() > kPackageWildcard.size() && name.ends_with(kPackageWildcard);
    if (package) name.remove_suffix(kPackageWildcard.size());
    if (!isQualifiedName(name)) return false;
    std::string normal = pf::ClassRegistry::normalizeName(name);
    if (package) normal += kPackageWildcard;
    if (std::find(allowList_.begin(), allowList_.end(), normal) == allowList_.end()) {
        allowList_.push_back(normal);
        ++allowListVersion_;
    }
    return true;
}

int ScriptHost::setAllowList(const std::vector<std::string>& entries) {
    allowList_.clear();
    ++allowListVersion_;
    int refused = 0;
    for (const std::string& entry : entries) refused += allow(entry) ? 0 : 1;
    return refused;
}

void ScriptHost::clearAllowList() {
    allowList_.clear();
    ++allowListVersion_;
}

bool ScriptHost::allowed(std::string_view qualifiedName) const {
    std::string name = pf::ClassRegistry::normalizeName(qualifiedName);
    // For "a.b.C" the package is "a.b", so "a.b.*" matches and "a.*" does not. Without a dot, min
    // turns npos into the whole length, and the dot test below keeps such a name from matching a
    // package entry.
    std::string_view package = std::string_view(name).substr(0, std::min(name.size(), name.rfind('.')));
    for (const std::string& entry : allowList_) {
        if (entry == name) return true;
        if (entry.ends_with(kPackageWildcard) && name.rfind('.') != std::string::npos &&
            std::string_view(entry).substr(0, entry.size() - kPackageWildcard.size()) == package)
            return true;
    }
    return false;
}

const pf::ClassRecord* ScriptHost::findClass(std::string_view name) const {
    if (!isQualifiedName(name)) return nullptr;
    const pf::ClassRecord* record = pf::ClassRegistry::instance().find(name);
    if (record == nullptr || !allowed(record->qualifiedName())) return nullptr;
    return record;
}

double ScriptHost::nowMillis() const {
    if (clock_) return clock_();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
