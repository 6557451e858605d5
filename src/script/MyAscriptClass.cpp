// The class runner of server popups and its reflection operations.
#include "script/MyAscriptClass.h"

#include "core/tools/ClassValue.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/ScriptError.h"
#include "script/DY.h"
#include "script/Log.h"
#include "script/Script.h"
#include "script/ScriptHost.h"

namespace {

const pf::ClassRecord& classNamed(const std::string& className) {
    const pf::ClassRecord* record = ScriptHost::instance().findClass(className);
    if (!record) throw pf::ScriptError("找不到类=" + className);
    return *record;
}

// What the instance holds as MAC: the runner, weakly. The runner owns the
// instance, so a strong reference back would keep both alive for good.
class RunnerRef : public pf::Host {
public:
    explicit RunnerRef(std::weak_ptr<MyAscriptClass> runner) : runner_(std::move(runner)) {}
    std::string_view className() const override { return "MyAscriptClass"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override {
        auto runner = runner_.lock();
        if (!runner) throw pf::ScriptError("MyAscriptClass已销毁>不存在此方法=" + std::string(name));
        return runner->callMethod(name, args);
    }

private:
    std::weak_ptr<MyAscriptClass> runner_;
};

std::string argText(std::span<const pf::Value> args, std::size_t i) {
    return i < args.size() ? args[i].toString() : std::string();
}

}  // namespace

std::shared_ptr<MyAscriptClass> MyAscriptClass::create(const std::string& className, const pf::Value& v,
                                                       std::span<const pf::Value> args) {
    // The name comes with the popup and names a stored file: an identifier only.
    if (!ScriptHost::isIdentifier(className)) throw pf::ScriptError("脚本类名无效=" + className);
    std::shared_ptr<MyAscriptClass> runner(new MyAscriptClass());
    runner->classType = "ascript";
    parser::Script::ensureInit();
    const pf::Value self(std::make_shared<RunnerRef>(runner));
    const pf::Value list = pf::Value::array(std::vector<pf::Value>(args.begin(), args.end()));
    const double version = codeStore ? codeStore->getVertion(className) : 0;
    if (version == 0) {
        parser::Log::debug(v.toString());
        parser::Script::LoadFromString(v.toString());
        runner->ascriptIns = parser::Script::New(className);
        runner->ascriptIns->setProperty("MAC", self);
        runner->ascriptIns->callMethod("init", std::span<const pf::Value>(&list, 1));
        return runner;
    }
    std::optional<std::string> stored = codeStore->get代码资源(className);
    if (!stored) throw pf::ScriptError("代码资源不存在=" + className);
    parser::Script::LoadFromString(*stored);
    runner->ascriptIns = parser::Script::New(className);
    const pf::Value initArgs[] = {v, list};
    runner->ascriptIns->callMethod("init", initArgs);
    runner->ascriptIns->setProperty("MAC", self);
    return runner;
}

pf::Value MyAscriptClass::runFunction(const std::string& name, std::span<const pf::Value> args) {
    if (!ascriptIns) return pf::Value();
    const pf::Value call[] = {pf::Value(name), pf::Value::array(std::vector<pf::Value>(args.begin(), args.end()))};
    return ascriptIns->callMethod("runFunction", call);
}

void MyAscriptClass::destroyF() {
    if (ascriptIns) {
        std::shared_ptr<parser::DY> ins = std::move(ascriptIns);
        ins->callMethod("destroyF", {});

    }
    Tool_ObjUtils::destroyF_One(Dic_Value);
    Dic_Value = pf::Value::object();
}

pf::Value MyAscriptClass::getFunReturn(const std::string& funName) const {
    if (!ascriptIns) return pf::Value();
    return ascriptIns->getProperty("Dic_returnType").get(std::string_view(funName));
}

bool MyAscriptClass::hasFunction(const std::string& name) const { return !getFunReturn(name).isNullish(); }

pf::Value MyAscriptClass::runStaticFun(const std::string& className, const std::string& funName,
                                       std::span<const pf::Value> args) {
    const pf::ClassRecord& record = classNamed(className);
    if (args.size() > kMaxStaticArgs) return pf::Value();
    return record.callStatic(funName, args);
}

pf::Value MyAscriptClass::getStaticValue(const std::string& className, const std::string& funName) {
    return classNamed(className).getStatic(funName);
}

void MyAscriptClass::setStaticValue(const std::string& className, const std::string& funName, const pf::Value& val) {
    classNamed(className).setStatic(funName, val);
}

pf::Value MyAscriptClass::getObjByClass(const std::string& className, std::span<const pf::Value> args) {
    const pf::ClassRecord& record = classNamed(className);
    if (args.size() > kMaxConstructorArgs) return pf::Value();
    return record.construct(args);
}

pf::Value MyAscriptClass::getClass(const std::string& className) { return ClassValue::of(classNamed(className)); }

void MyAscriptClass::onSendHttp(const std::string& url, const pf::Value& data) {
    if (!httpSender) {
        parser::Log::debug("onSendHttp未开放=" + url);
        return;
    }
    httpSender(url, data);
}

void MyAscriptClass::onCreatValByClass(const std::string& valName, const std::string& className,
                                       std::span<const pf::Value> args) {
    parser::Log::debug(valName + " " + className);
    if (args.size() > kMaxConstructorArgs) return;
    Dic_Value.set(std::string_view(valName), getObjByClass(className, args));
}

pf::Value MyAscriptClass::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto rest = [&](std::size_t from) { return args.size() > from ? args.subspan(from) : std::span<const pf::Value>(); };
    if (name == "runStaticFun") return runStaticFun(argText(args, 0), argText(args, 1), rest(2));
    if (name == "getStaticValue") return getStaticValue(argText(args, 0), argText(args, 1));
    if (name == "setStaticValue") {
        setStaticValue(argText(args, 0), argText(args, 1), args.size() > 2 ? args[2] : pf::Value());
        return pf::Value();
    }
    if (name == "getObjByClass") return getObjByClass(argText(args, 0), rest(1));
    if (name == "getClass") return getClass(argText(args, 0));
    if (name == "onSendHttp") {
        onSendHttp(argText(args, 0), args.size() > 1 ? args[1] : pf::Value());
        return pf::Value();
    }
    if (name == "onCreatValByClass") {
        onCreatValByClass(argText(args, 0), argText(args, 1), rest(2));
        return pf::Value();
    }
    if (name == "runFunction") return runFunction(argText(args, 0), rest(1));
    if (name == "getFunReturn") return getFunReturn(argText(args, 0));
    if (name == "hasFunction") return pf::Value(hasFunction(argText(args, 0)));
    return pf::Host::callMethod(name, args);
}
