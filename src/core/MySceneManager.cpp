// Screen switches with their fade, the scene's keys, the leave question and
// the control trail.
#include "core/MySceneManager.h"

#include "core/AppStage.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/GpuLayer.h"
#include "core/MyKeyboardManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/gpu/DisplayObjectContainer.h"

// Runs screen switches, key routing, the leave question and the control trail on shared static
// state. setScene attaches the new screen and leads to finishSwitch, at once or when the fade
// ends; that destroys the old scene, stores the new one and builds its key manager. Keys then
// reach onKeyBoardF, which tries the scene, Fun_keyboard and the leave question in that order,
// after an open alert for the back key.
pf::Value MySceneManager::Effect(false);
pf::Value MySceneManager::Fun_keyboard = pf::Value::null();
pf::Value MySceneManager::FunAlertLeave = pf::Value::null();
pf::Value MySceneManager::nowScene = pf::Value::null();
std::unique_ptr<MyKeyboardManager> MySceneManager::mkm;
bool MySceneManager::isAlerting = false;
std::deque<std::string> MySceneManager::Arr_controll;
unsigned MySceneManager::questionId = 0;

namespace {

std::string shortName(const pf::Value& v) { return Tool_Function::getLastClassName(v).toString(); }

}  // namespace

pf::Value MySceneManager::Scene() { return nowScene; }

void MySceneManager::setScene(const pf::Value& t) {
    addControllMess("进入Scene：" + shortName(t));
    const std::shared_ptr<pf::gpu::DisplayObject> next = t.asHost<pf::gpu::DisplayObject>();
    const std::shared_ptr<pf::gpu::DisplayObjectContainer> view =
        CoreHooks::gpuViewLayer ? CoreHooks::gpuViewLayer() : nullptr;
    // A screen that already has a parent stays where it is; without a view layer the switch goes
    // on with nothing attached.
    if (next && !next->parent() && view) view->addChild(next);

    if (!Effect.toBoolean() || !CoreHooks::fadeTo) {
        finishSwitch(t);
        return;
    }
    const std::shared_ptr<pf::gpu::DisplayObject> old = nowScene.asHost<pf::gpu::DisplayObject>();
    // The old scene moves to the front, so that it fades out over the new one.
    if (old && view && old->parent() == view.get()) view->setChildIndex(old.get(), view->numChildren() - 1);
    if (!nowScene.isNullish()) CoreHooks::fadeTo(nowScene, kFadeSeconds, kFadeOutAlpha, {});
    // Only the new screen's fade ends the switch. When fadeTo returns false, the switch is
    // finished here instead of waiting for a callback.
    if (!CoreHooks::fadeTo(t, kFadeSeconds, 1, [t] { finishSwitch(t); })) finishSwitch(t);
}

void MySceneManager::finishSwitch(const pf::Value& t) {
    // The copy holds the old scene while nowScene is already null, so code run by its destruction
    // finds no current scene.
    const pf::Value old = nowScene;
    nowScene = pf::Value::null();
    Tool_ObjUtils::destroyF_One(old);
    mkm.reset();

    nowScene = t;
    Fun_keyboard = pf::Value::null();
    Config::Log("当前渠道：", Config::Platform);
    // On a platform whose name contains "_TV" mkm stays null after the reset above.
    if (Config::Platform.find("_TV") != std::string::npos) return;
    Config::Log("添加键盘提示");
    mkm = std::make_unique<MyKeyboardManager>(Config::mStage);
    mkm->stopEventMop(pf::Value(kBackKey));
    mkm->addFunctionListener(pf::Value::null(), keyHandler());
}

const pf::Fn& MySceneManager::keyHandler() {
    static const pf::Fn f = pf::Fn::make([](int key) { onKeyBoardF(key); });
    return f;
}

void MySceneManager::onKeyBoardF(int key) {
    // An alert on show is the window the child is looking at: the back key
    // answers it (Cancel, when it has one) rather than the screen below.
    if (key == kBackKey && CoreHooks::keyToAlert && CoreHooks::keyToAlert(key)) return;
    // A scene with its own handler takes every key that gets this far, the back key included, so
    // the leave question never comes up by key there.
    if (Tool_ObjUtils::hasFunction(nowScene, "onKeyBoardF")) {
        // The shared pointer holds the scene through the call, since its handler may switch
        // screens and so clear nowScene.
        if (const std::shared_ptr<pf::Host> scene = nowScene.asHost()) {
            const pf::Value member = scene->getProperty("onKeyBoardF");
            const pf::Value arg(key);
            if (member.isFunction())
                Tool_Function::onRunFunction(member, arg);
            else
                scene->callMethod("onKeyBoardF", std::span<const pf::Value>(&arg, 1));
        }
        return;
    }
    if (!Fun_keyboard.isNullish()) {
        Tool_Function::onRunFunction(Fun_keyboard, key);
        return;
    }
    if (key == kBackKey) {
        alertForLeave();
        return;
    }
#ifndef NDEBUG
    // A developer's way to try the context recovery; a user's Home key (a
    // desktop keyboard, a TV remote) must not throw every texture away.
    if (key == kHomeKey && Config::NowGpu) Config::NowGpu->disposeContextForRebuild();
#endif
}

// ----- leave question -----

const pf::Fn& MySceneManager::closeQuestion() {
    // One function object serves both adding and removing. The inner closeQuestion() runs only
    // when the function is called, after f is initialised.
    static const pf::Fn f = pf::Fn::make([] {
        isAlerting = false;
        Config::removeActiveFun(closeQuestion());
    });
    return f;
}

void MySceneManager::alertForLeave() {
    if (isAlerting) return;
    isAlerting = true;
    const unsigned id = ++questionId;

    if (!FunAlertLeave.isNullish()) {
        Tool_Function::onRunFunction(FunAlertLeave, pf::Value(pf::Fn::make([id] {
                                         // If question 2 has been asked since, a late call of the
                                         // closer of question 1 compares 1 with 2 and leaves
                                         // isAlerting set.
                                         if (id == questionId) isAlerting = false;
                                     })));
        return;
    }

    bool platformShowed = false;
    if (const std::shared_ptr<pf::Host> platform = Config::PF.asHost()) {
        try {
            if (platform->hasProperty("_关闭F")) platformShowed = platform->callMethod("_关闭F", {}).toBoolean();
        } catch (...) {
            // An exception counts as no dialog shown, so the app's own alert below asks instead.
            platformShowed = false;
        }
    }
    if (platformShowed) {
        // The platform's own dialog does not say when it closes; the app
        // comes back to the foreground after it at the latest, and from then
        // on the back key must ask again.
        Config::addActiveFun(closeQuestion());
        return;
    }

    if (!CoreHooks::askAlert) {
        // Nothing could answer without the hook; a flag left set would block each later question.
        isAlerting = false;
        return;
    }
    CoreHooks::askAlert(kLeaveQuestion, [id](bool ok) {
        if (id != questionId) return;
        realLeave(ok);
    });
}

void MySceneManager::realLeave(bool leave) {
    isAlerting = false;
    if (leave) Config::onCloseProgram();
}

// ----- control trail -----

void MySceneManager::addControllMess(const std::string& text) {
    Arr_controll.push_back(text);
    // The 31st entry pushes out the oldest, so 30 remain.
    if (Arr_controll.size() > kTrailLength) Arr_controll.pop_front();
}

std::string MySceneManager::getControllMess() {
    std::string out;
    for (std::size_t i = 0; i < Arr_controll.size(); ++i) {
        if (i > 0) out += ">";
        out += Arr_controll[i];
    }
    Arr_controll.clear();
    // Entries "a" and "b" with the note "x" give "a>b[x]"; an empty trail gives "[x]" alone.
    if (Config::nowErrorMessage) {
        out += "[" + *Config::nowErrorMessage + "]";
        Config::clearErrorMessage();
    }
    return out;
}

// Both layers are read from the last child down. With Tip on the top layer, and Home below Dialog
// on the view layer, the scene Home gives "Tip>Dialog>[Home]".
std::string MySceneManager::getSceneInfo() {
    std::string out;
    if (const auto top = CoreHooks::gpuTopLayer ? CoreHooks::gpuTopLayer() : nullptr)
        for (int i = top->numChildren() - 1; i >= 0; --i) out += shortName(pf::Value(top->getChildAt(i))) + ">";
    const std::string current = nowScene.isNullish() ? std::string() : shortName(nowScene);
    if (const auto view = CoreHooks::gpuViewLayer ? CoreHooks::gpuViewLayer() : nullptr)
        for (int i = view->numChildren() - 1; i >= 0; --i) {
            const std::string name = shortName(pf::Value(view->getChildAt(i)));
            // The scene is recognised by class name, so the walk ends at the first child of that
            // class; without a scene the whole layer is listed.
            if (!nowScene.isNullish() && name == current) break;
            out += name + ">";
        }
    if (!nowScene.isNullish()) out += "[" + current + "]";
    return out;
}

// ----- module life -----

void MySceneManager::restoreDefaults() {
    // questionId keeps counting, so an answer from before the reset cannot match a question asked
    // after it.
    Effect = pf::Value(false);
    Fun_keyboard = FunAlertLeave = nowScene = pf::Value::null();
    mkm.reset();
    isAlerting = false;
    Arr_controll.clear();
}

void MySceneManager::registerClass(pf::ModuleClasses& module) {
    using pf::Fn;
    using pf::StaticMember;
    using pf::Value;
    pf::ClassRecord& c = module.add("com.MyClass.MySceneManager");
    // Scene is an accessor, so assigning it from a script runs the whole switch.
    c.staticMember("Scene", StaticMember{[] { return nowScene; }, [](const Value& v) { setScene(v); }, Fn()})
        .staticVar("Effect", Effect)
        .staticVar("Fun_keyboard", Fun_keyboard)
        .staticVar("FunAlertLeave", FunAlertLeave)
        .staticMethod("addControllMess", Fn::make([](const std::string& text) { addControllMess(text); }))
        .staticMethod("getControllMess", Fn::make([] { return getControllMess(); }))
        .staticMethod("getSceneInfo", Fn::make([] { return getSceneInfo(); }))
        .staticMethod("alertForLeave", Fn::make([] { alertForLeave(); }));
}
