// The debug agent and its commands.
#include "debuglink/DebugUDP.h"

#include <memory>
#include <vector>

#include "core/Config.h"
#include "debuglink/DebugLinkSettings.h"
#include "engine/foundation/DebugWindow.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClip.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/io/LocalStore.h"

namespace {

std::unique_ptr<DebugUDP>& agent() {
    static std::unique_ptr<DebugUDP> one;
    return one;
}

// The words of a text split at blanks, empty ones left out.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool isOff(const std::string& text) { return text == "0" || text == "false" || text == "off"; }

}  // namespace

DebugUDP& DebugUDP::getInstance() {
    if (!agent()) agent().reset(new DebugUDP());
    return *agent();
}

DebugUDP* DebugUDP::instance() { return agent().get(); }

void DebugUDP::dispose() { agent().reset(); }

DebugUDP::~DebugUDP() {
    if (appendLogId_) Log::removeAppendLogFun(appendLogId_);
}

template <class F>
void DebugUDP::addCommend(std::string_view name, std::string_view desc, std::string_view parameter, F fun) {
    commends.set(name, pf::Value::object({{"fun", pf::Value(pf::Fn::make(std::move(fun)))},
                                          {"desc", pf::Value(std::string(desc))},
                                          {"parameter", pf::Value(std::string(parameter))},
                                          {"parameterArr", pf::Value::array()},
                                          {"checkParameter", pf::Value(false)}}));
}

bool DebugUDP::allowed(std::string_view name, const std::string& parameter) {
    if (!DebugLinkSettings::debugCommands) {
        Config::Log("调试命令未开启，拒绝:", std::string(name), parameter);
        return false;
    }
    Config::Log("调试命令:", std::string(name), parameter);
    return true;
}

DebugUDP::DebugUDP() {
    using pf::Value;
    addCommend("testclass", "测试类", "类名 参数", [](const Value& p, const Value&) {
        Util::test(p.toString());
        return Value::null();
    });
    commends.get("testclass").set("parameterArr", Util::testParameterArr);

    addCommend("memorydebug", "内存调试", "", [](const Value&, const Value&) {
        const KSetTimeout* timeouts = KSetTimeout::instance();
        const std::string lines[] = {
            "movieclip个数:" + std::to_string(KMovieClip::memoryDebugCatch().size()),
            "timeout个数:" + std::to_string(timeouts ? timeouts->timeoutLen() : 0),
            "turnStage个数:" + std::to_string(Util::turnStageObjLen()),
        };
        std::string text;
        for (const std::string& line : lines) {
            Log::debug(line, Log::TIP);
            text += line + "\n";
        }
        return Value(text);
    });

    addCommend("imglevel", "图片等级", "0-10", [](const Value& p, const Value&) {
        Util::imglevel(Value(p.toString()).toInt32());
        return Value(Util::imglevel());
    });

    addCommend("autoskipmovieclip", "动画跳帧", "true/false", [](const Value& p, const Value&) {
        // Off is kept as the key's presence: setStage turns skipping off
        // whenever "config" holds it.
        const bool on = !isOff(p.toString());
        KMovieClip::isAutoSkip(on);
        if (std::shared_ptr<pf::io::LocalStore> config = pf::io::LocalStore::open("config")) {
            if (on)
                config->remove("isAutoSkip");
            else
                config->set("isAutoSkip", Value(false));
            config->flush();
        }
        return Value(on);
    });

    addCommend("runscript", "调试脚本", "函数名 参数", [](const Value& p, const Value&) {
        const std::string text = p.toString();
        if (!allowed("runscript", text)) return Value::null();
        const std::vector<std::string> words = wordsOf(text);
        if (words.empty()) return Value::null();
        const Value fun = ExecKScript::gobj().get(std::string_view(words[0]));
        if (!fun.isFunction()) return Value::null();
        std::vector<Value> args(words.begin() + 1, words.end());
        return fun.call(args);
    });

    addCommend("syncserverurl", "同步服务器地址", "downloadURL clientURL", [](const Value& p, const Value&) {
        const std::string text = p.toString();
        if (!allowed("syncserverurl", text)) return Value::null();
        const std::vector<std::string> words = wordsOf(text);
        if (words.empty()) return Value::null();
        SaveLogic& save = SaveLogic::getInstance();
        save.saveObject("downloadURL", Value(words[0]));
        save.saveObject("clientURL", Value(words.size() > 1 ? words[1] : words[0]));
        Util::updateSaveServerURL("clientURL");
        return Util::clientURLArr;
    });

    addCommend("showclientdebugwindow", "显示客户端调试窗口", "", [](const Value&, const Value&) {
        DebugWindow::getInstance().show();
        return Value(DebugWindow::getInstance().isShown());
    });

    addCommend("showlog", "显示日志", "", [this](const Value&, const Value& peerName) { return showLog(peerName); });

    addCommend("logout", "退出登录", "", [](const Value&, const Value&) {
        SaveLogic::getInstance().logout();
        if (Util::exit) Util::exit();
        return Value::null();
    });

    addCommend("模拟纹理丢失", "模拟纹理丢失", "", [](const Value&, const Value&) {
        pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current();
        if (!gpu || !gpu->hasContext()) return Value(false);
        gpu->simulateContextLoss();
        return Value(true);
    });

    addCommend("showdebugarea", "显示碰撞区域", "", [](const Value&, const Value&) {
        // The fight layer registers the game sprite class with its statics.
        const pf::ClassRecord* record = pf::ClassRegistry::instance().find(kGameSpriteClass);
        if (!record || !record->setStatic("isDebugArea", Value(true))) return Value::null();
        return Value("显示成功");
    });
}

pf::Value DebugUDP::showLog(const pf::Value& peerName) {
    if (!peerName.isNullish()) logPeer_ = peerName;
    if (!appendLogId_) {
        appendLogId_ = Log::addAppendLogFun([this](const Log::Entry& entry) {
            if (Util::udpSend && !logPeer_.isNullish())
                Util::udpSend(pf::Value::object({{"type", pf::Value("log")}, {"str", pf::Value(entry.str)}}),
                              logPeer_.toString());
        });
    }
    return pf::Value(Log::getDebugString());
}
