// Tool_Function: callbacks, classes by name, type tests and conversions,
// properties from a dictionary and the display-tree helpers.
#include "core/tools/Tool_Function.h"

#include <algorithm>
#include <exception>
#include <numbers>
#include <unordered_set>
#include <vector>

#include "core/Config.h"
#include "core/tools/ClassValue.h"
#include "core/tools/GpuDisplayHooks.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"

namespace {

pf::ModuleId programModuleId = pf::kCoreModule;

// The record of exactly this qualified name among the program's classes.
const pf::ClassRecord* programClass(const std::string& qualifiedName) {
    const pf::ClassRecord* r = pf::ClassRegistry::instance().find(qualifiedName);
    if (!r || r->qualifiedName() != qualifiedName || r->module() != programModuleId) return nullptr;
    return r;
}

// The package of a qualified name in either form ("a.b::C" or "a.b.C").
std::string packageOf(std::string_view qualified) {
    if (auto colon = qualified.find(':'); colon != std::string_view::npos) return std::string(qualified.substr(0, colon));
    auto dot = qualified.rfind('.');
    return dot == std::string_view::npos ? std::string(qualified) : std::string(qualified.substr(0, dot));
}

// A host that reports only its short name stands for the program class of
// that name, if there is one.
std::string qualifiedNameForContext(const pf::Value& context) {
    std::string name = Tool_Function::qualifiedClassName(context);
    if (name.find(':') != std::string::npos || name.find('.') != std::string::npos) return name;
    for (const pf::ClassRecord* r : pf::ClassRegistry::instance().classesOf(programModuleId))
        if (r->shortName() == name) return r->qualifiedName();
    return name;
}

GpuDisplayHooks* gpuNode(const pf::Value& v, pf::Host*& host) {
    host = v.asHost().get();
    GpuDisplayHooks* hooks = GpuDisplayHooks::current();
    if (!host || !hooks || hooks->kindOf(*host) == GpuDisplayHooks::Kind::None) return nullptr;
    return hooks;
}

}  // namespace

// ----- callbacks -----

pf::Value Tool_Function::onRunFunction(const pf::Value& f, std::span<const pf::Value> args) {
    if (f.isNullish()) return pf::Value::null();
    if (f.isFunction()) return f.call(args);
    const pf::Value list[] = {pf::Value::array(std::vector<pf::Value>(args.begin(), args.end()))};
    if (auto host = f.asHost()) return host->callMethod("runWith", list);
    if (f.isObject()) {
        pf::Value runWith = f.get("runWith");
        if (runWith.isFunction()) return runWith.call(list);
    }
    throw pf::ScriptError("不能使用该方法");
}

// ----- classes by name -----

void Tool_Function::setProgramModule(pf::ModuleId module) { programModuleId = module; }
pf::ModuleId Tool_Function::programModule() { return programModuleId; }

std::string Tool_Function::qualifiedClassName(const pf::Value& value) {
    switch (value.kind()) {
        case pf::Kind::Dictionary: return "flash.utils::Dictionary";
        case pf::Kind::ByteArray: return "flash.utils::ByteArray";
        case pf::Kind::Host:
            if (auto cls = value.asHost<ClassValue>()) return cls->runtimeName();
            return std::string(value.asHost()->className());
        default: return value.kindName();
    }
}

pf::Value Tool_Function::getLastClassName(const pf::Value& value) {
    if (value.isString()) return pf::Value::null();
    std::string name = qualifiedClassName(value);
    auto colons = name.find("::", 1);
    if (colons != std::string::npos) return pf::Value(name.substr(name.rfind(':') + 1));
    auto dot = name.find('.', 1);
    if (dot != std::string::npos) return pf::Value(name.substr(name.rfind('.') + 1));
    return pf::Value(name);
}

pf::Value Tool_Function::getDefinationByName(const pf::Value& nameValue, const pf::Value& context) {
    if (nameValue.isNullish()) return pf::Value::null();
    const std::string name = nameValue.toString();
    std::string full = name;
    if (name.find(':') == std::string::npos && name.find('.') == std::string::npos) {
        if (context.isString()) {
            std::string prefix = context.toString();
            full = prefix.empty() || prefix.back() != '.' ? prefix + "." + name : prefix + name;
        } else if (!context.isNullish()) {
            full = packageOf(qualifiedNameForContext(context)) + "." + name;
        }
        if (!programClass(pf::ClassRegistry::normalizeName(full))) {
            std::unordered_set<std::string> tried;
            for (const pf::ClassRecord* r : pf::ClassRegistry::instance().classesOf(programModuleId)) {
                std::string package(r->packageName());
                if (!tried.insert(package).second) continue;
                full = package.empty() ? name : package + "." + name;
                if (programClass(full)) break;
            }
        }
    }
    const pf::ClassRecord* found = programClass(pf::ClassRegistry::normalizeName(full));
    return found ? ClassValue::of(*found) : pf::Value::null();
}

pf::Value Tool_Function::onNewClass(const pf::Value& cl, std::span<const pf::Value> args) {
    if (cl.isString() && FunNewScriptClass && getDefinationByName(cl).isNull()) {
        pf::Value made = FunNewScriptClass(*cl.asText(), args);
        if (!made.isNullish()) return made;
    }
    return onNewClass_NoVer(cl, pf::Value::array(std::vector<pf::Value>(args.begin(), args.end())));
}

pf::Value Tool_Function::onNewClass_NoVer(const pf::Value& cl, const pf::Value& args) {
    pf::Value cls;
    if (cl.isString())
        cls = getDefinationByName(cl);
    else if (cl.asHost<ClassValue>())
        cls = cl;
    auto classValue = cls.asHost<ClassValue>();
    if (!classValue) return pf::Value::null();

    std::vector<pf::Value> list;
    if (auto a = args.asArray()) list = a->items();
    if (list.size() > kMaxConstructorArgs) return pf::Value::null();
    try {
        return classValue->construct(list);
    } catch (const std::exception& e) {
        Config::Log("初始化【" + cl.toString() + "】类失败！" + e.what());
        return pf::Value::null();
    }
}

// ----- types -----

bool Tool_Function::isTypeOf(const pf::Value& value, const pf::Value& type) {
    if (value.isNullish()) return false;
    if (!type.isString()) {
        auto cls = type.asHost<ClassValue>();
        return cls && cls->isInstance(value);
    }
    const std::string_view word = *type.asText();
    if (word == "int") return value.isIntegral();
    if (word == "num") return value.isNumber();
    if (word == "str") return value.isString();
    if (word == "arr") return value.isArray();
    if (word == "obj") return !(value.isString() || value.isNumber() || value.isArray() || value.isBoolean());
    if (word == "img" || word == "spr") {
        pf::Host* host = nullptr;
        GpuDisplayHooks* hooks = gpuNode(value, host);
        if (!hooks) return false;
        auto kind = hooks->kindOf(*host);
        return word == "img" ? kind == GpuDisplayHooks::Kind::Image : kind == GpuDisplayHooks::Kind::Sprite;
    }
    return false;
}

pf::Value Tool_Function::onForceConvertType(const pf::Value& value, std::string_view type) {
    if (type == "int") {
        if (value.isNullish()) return pf::Value(0);
        if (value.isString()) {
            if (*value.asText() == "true") return pf::Value(1);
            if (*value.asText() == "false") return pf::Value(0);
        }
        return pf::Value(value.toInt32());
    }
    if (type == "num") return value.isNullish() ? pf::Value(0) : pf::Value(value.toNumber());
    if (type == "str") return value.isNullish() ? pf::Value("null") : pf::Value(value.toString());
    Config::Log("强制转化位置类型：" + std::string(type));
    return value;
}

// ----- properties and display objects -----

void Tool_Function::onChangeValuesByDic(const pf::Value& target, const pf::Value& dic) {
    if (target.isNullish() || dic.isNullish()) return;
    std::vector<std::pair<pf::Value, pf::Value>> entries;
    if (auto o = dic.asObject())
        for (const auto& [k, v] : *o) entries.emplace_back(pf::Value(k), v);
    else if (auto d = dic.asDictionary())
        for (const auto& [k, v] : *d) entries.emplace_back(k, v);
    else
        return;

    for (const auto& [key, value] : entries) {
        bool assigned = false;
        try {
            if (auto host = target.asHost()) {
                assigned = host->setProperty(key.toString(), value);
            } else if (target.isObject() || target.isDictionary() || target.isArray()) {
                target.set(key, value);
                assigned = true;
            }
        } catch (const std::exception&) {
            assigned = false;
        }
        if (assigned) continue;
        bool recovered = false;
        if (Tool_ObjUtils::hasFunction(target, "setValue")) {
            try {
                const pf::Value args[] = {key, value};
                if (auto host = target.asHost())
                    host->callMethod("setValue", args);
                else
                    target.get("setValue").call(args);
                recovered = true;
            } catch (const std::exception&) {
                recovered = false;
            }
        }
        if (!recovered) Config::Log(target, "执行【on修改属性ByDic】出错：" + key.toString());
    }
}

void Tool_Function::addChildF(const pf::Value& parent, const pf::Value& child) {
    if (parent.isNullish() || child.isNullish()) return;
    pf::Host* host = nullptr;
    GpuDisplayHooks* hooks = gpuNode(parent, host);
    if (!hooks) return;
    pf::Value shown = getLastClassName(child) == pf::Value("DY") ? child.get("base") : child;
    if (shown.isNullish()) return;
    hooks->addChild(*host, shown);
}

void Tool_Function::onTouchable(const pf::Value& target, bool needParent, bool needChild) {
    pf::Host* host = nullptr;
    GpuDisplayHooks* hooks = gpuNode(target, host);
    if (!hooks) return;
    hooks->setTouchable(*host, true);
    if (needParent) {
        pf::Value parent;
        try {
            parent = hooks->parentOf(*host);
        } catch (const std::exception&) {
            parent = pf::Value::null();
        }
        pf::Host* parentHost = parent.asHost().get();
        if (parentHost && hooks->kindOf(*parentHost) != GpuDisplayHooks::Kind::None && !hooks->touchable(*parentHost))
            onTouchable(parent, true, false);
    }
    if (!needChild || hooks->kindOf(*host) == GpuDisplayHooks::Kind::TextField) return;
    for (const pf::Value& child : hooks->heldChildren(*host)) onTouchable(child, false);
}

void Tool_Function::onRotationF(const pf::Value& target, double angle, std::string_view type) {
    pf::Host* host = nullptr;
    GpuDisplayHooks* hooks = gpuNode(target, host);
    if (!hooks) return;
    hooks->setRotation(*host, type == "deg" ? angle * std::numbers::pi / 180.0 : angle);
}

void Tool_Function::onWindowFitScreen(const pf::Value& window, double modeValue) {
    if (window.isNullish() || !std::isfinite(modeValue)) return;
    const int mode = static_cast<int>(std::trunc(modeValue));
    const double W = Config::stageW, H = Config::stageH;
    // Without a visible-area record (fit types other than 2) the visible area
    // is the design stage itself, which leaves the window as it is.
    const auto [w, h] = Config::visibleSize();
    const double realW = Config::stageRealW, realH = Config::stageRealH;

    auto num = [&window](const char* key) { return window.get(key).toNumber(); };
    auto put = [](const pf::Value& target, const char* key, double v) { target.set(key, pf::Value(v)); };
    auto firstChild = [&window]() -> pf::Value {
        pf::Host* host = nullptr;
        GpuDisplayHooks* hooks = gpuNode(window, host);
        if (!hooks || hooks->numChildren(*host) == 0) return pf::Value::null();
        return hooks->childAt(*host, 0);
    };

    switch (mode) {
        case 0:
            put(window, "scaleX", num("scaleX") * w / W);
            put(window, "scaleY", num("scaleY") * h / H);
            break;
        case 1: {
            const double k = w / W;
            put(window, "scaleX", num("scaleX") * k);
            put(window, "scaleY", num("scaleY") * k);
            put(window, "y", num("y") + (H - H * k) / 2 + (h - H));
            break;
        }
        case 2:
            put(window, "x", w / 2);
            put(window, "y", h / 2);
            break;
        case 3: {
            put(window, "x", w / 2);
            put(window, "y", h / 2);
            const double k = std::min(w / W, h / H);
            put(window, "scaleX", num("scaleX") * k);
            put(window, "scaleY", num("scaleY") * k);
            break;
        }
        case 4: {
            const double dx = W - realW, dy = H - realH;
            if (dx == dy) break;
            pf::Value child = firstChild();
            if (dx > dy) {
                const double scale = (W - dx) / W;
                put(window, "scaleX", scale);
                put(window, "scaleY", scale);
                const double y = H * (1 - scale) / 2;
                put(window, "y", y);
                if (!child.isNullish()) {
                    put(child, "y", -y / scale);
                    put(child, "scaleY", child.get("scaleY").toNumber() / scale);
                }
            } else {
                const double scale = (H - dy) / H;
                put(window, "scaleX", scale);
                put(window, "scaleY", scale);
                const double x = W * (1 - scale) / 2;
                put(window, "x", x);
                if (!child.isNullish()) {
                    put(child, "x", -x / scale);
                    put(child, "scaleX", child.get("scaleX").toNumber() / scale);
                }
            }
            break;
        }
        default: break;
    }
}
