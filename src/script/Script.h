#pragma once
// Script: the entry to the class-source language. It keeps the host root,
// the default API every class sees, the global class "____globalclass" and
// its one instance (`vm`, holding global functions and variables); callers
// load class sources, make instances, and evaluate texts on the global
// instance. Host classes are reached only through ScriptHost, so a script
// sees exactly the classes the app has put on its allow-list.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/dyn/OrderedMap.h"
#include "platform/dyn/Value.h"
#include "script/DY.h"
#include "script/GenTree.h"

namespace parser {

class Script {
public:
    static void init(const pf::Value& root, std::string_view globalSource = {});
    // Initialises with no root when nothing has initialised the facade yet.
    static void ensureInit();
    static bool initialised() { return static_cast<bool>(vm); }
    static void addAPI(const std::string& name, const pf::Value& value);
    // The host class of that (qualified) name when the allow-list admits it;
    // undefined otherwise.
    static pf::Value getDef(const std::string& name);

    static ClassRef LoadFromString(std::string_view source);
    static std::shared_ptr<DY> New(const std::string& className, std::span<const pf::Value> args = {});
    static pf::Value declare(std::string_view text, const std::string& className = "____globalclass");
    static pf::Value eval(std::string_view expression, std::span<const pf::Value> args = {});
    static pf::Value execute(std::string_view text, std::span<const pf::Value> args = {});
    static pf::Value getFunc(const std::string& name);

    // The data-text format: literals only. decode reads numbers, texts,
    // Booleans, null, arrays and objects and never runs anything.
    static std::string encode(const pf::Value& value);
    static pf::Value decode(std::string_view text);

    // The frame scripts of engine clips: the class source a frame-script
    // text becomes (class KscriptClass with the fields kmc, kobj, exec,
    // gobj, pluginObj), parsed once per distinct text.
    static std::string frameScriptSource(std::string_view frameScript);
    static std::shared_ptr<DY> newFrameScript(const std::string& frameScript, std::span<const pf::Value> five);

    // The engine's full reset: parsed classes, parse caches, method caches.
    static void resetCaches();

    static inline ClassRef ____globalclass;
    static inline std::shared_ptr<DY> vm;
    static inline pf::Value _root;
    static inline const std::string scriptdir = "script/";
    static inline pf::OrderedMap<std::string, pf::Value> defaults;
    // Counts changes of `defaults` and `_root` (init, addAPI).
    static inline std::uint64_t defaultsVersion = 1;
    // Parsed texts of eval and execute, by the exact text parsed.
    static inline std::unordered_map<std::string, std::shared_ptr<GNode>> treecach;
    // Frame-script classes, by frame-script text.
    static inline std::unordered_map<std::string, ClassRef> frameClasses;
};

}  // namespace parser
