// The text and window classes' hooks into the core, and their names.
#include "ui/TextWindowHooks.h"

#include "bundle/tools/Tool_Textfield.h"
#include "core/CoreHooks.h"
#include "core/tools/ScriptArgs.h"
#include "platform/classic/Sprite.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "ui/AlertSmall.h"
#include "ui/AlertWindow.h"
#include "ui/ClassicClips.h"
#include "ui/LoadingSmall.h"
#include "ui/MyTextInput.h"
#include "ui/MyTextfield.h"

// Connects the core to the text and window classes and publishes three of those classes to
// scripts. install fills function slots that the core calls without knowing the classes behind
// them, so it has to run before a slot is used. registerClasses adds records whose static members
// and methods forward to the same C++ classes, so native callers and scripts share one set of
// windows.
void TextWindowHooks::install() {
    CoreHooks::showAlert = [](const std::string& text, std::function<void()> ok) {
        AlertWindow::showF(text, pf::Value::null(), pf::Value(pf::Fn::make([ok] {
                               // Calling an empty std::function throws, so a caller that passes no
                               // handler gets a button that does nothing more.
                               if (ok) ok();
                           })));
    };
    CoreHooks::askAlert = [](const std::string& text, std::function<void(bool)> answer) {
        // Builds one callback for each button with its answer fixed inside: the first one passed
        // to showF reports true, the last one false.
        auto reply = [answer](bool ok) {
            return pf::Value(pf::Fn::make([answer, ok] {
                if (answer) answer(ok);
            }));
        };
        AlertWindow::showF(text, pf::Value::null(), reply(true), pf::Value::null(), true, reply(false));
    };
    CoreHooks::keyToAlert = [](int key) {
        // The local pointer keeps the window alive while it handles the key, even if that closes
        // it and clears Instance.
        const auto alert = AlertWindow::Instance;
        if (!alert) return false;
        alert->onKeyDownF(key);
        // True means that an alert was open and was given the key, whatever it did with it; false
        // leaves the key to the caller.
        return true;
    };
    CoreHooks::recoverAlert = [] { AlertWindow::onRecoverF(); };
    CoreHooks::removeLoadingSmall = [] { LoadingSmall::removeF(); };
    CoreHooks::destroyTextInputs = [] { MyTextInput::DestroyALL(); };
    CoreHooks::destroyTextGlyphs = [] { MyTextfield::destroyAll(); };
    // This slot belongs to Tool_Textfield: text fields created through it become MyTextfield
    // objects, handed back as the base type.
    Tool_Textfield::FunNewMyTextfield = [](int width, int height, const std::string& text,
                                           const pf::gpu::TextFormat& format) -> std::shared_ptr<pf::gpu::TextField> {
        return MyTextfield::create(width, height, text, format);
    };
    CoreHooks::showLossOverlay = [](const pf::Value& overlayClass) -> pf::Value {
        auto top = ClassicClips::topLayer();
        auto clip = ClassicClips::make(overlayClass);
        // Null tells the caller that no overlay was put up, either for want of a top layer or
        // because the class gave no clip.
        if (!top || !clip) return pf::Value::null();
        top->addChild(clip);
        // The caller keeps this value and passes it to removeLossOverlay to take the same clip
        // down.
        return pf::Value(std::static_pointer_cast<pf::Host>(clip));
    };
    CoreHooks::removeLossOverlay = [](const pf::Value& overlay) {
        auto clip = overlay.asHost<pf::classic::DisplayObject>();
        // The null result of a failed showLossOverlay ends here, and a clip that has already left
        // its parent is left alone, so removing twice does no harm.
        if (!clip) return;
        if (auto* parent = clip->parent()) parent->removeChild(clip.get());
    };
}

namespace {

// Maps script arguments to request fields by position, for showF and showSimpleF alike. A change
// in the order of the fields must be matched here, or callbacks and options land in the wrong
// place.
AlertWindow::Request requestOf(const ScriptArgs& a) {
    return AlertWindow::Request{a.text(0), a.value(1), a.value(2), a.value(3), a.flag(4), a.value(5), a.value(6), 0};
}

void registerAlertWindow(pf::ClassRecord& c) {
    c.staticVar("classOrg", AlertWindow::classOrg)
        .staticVar("STR_DefaultSWF", AlertWindow::STR_DefaultSWF)
        .staticVar("STR_UrlWindow", AlertWindow::STR_UrlWindow)
        .staticVar("STR_Default_OK", AlertWindow::STR_Default_OK)
        .staticVar("STR_Default_NO", AlertWindow::STR_Default_NO)
        .staticVar("强制org", AlertWindow::强制org)
        .staticVar("FunInitWin", AlertWindow::FunInitWin)
        .staticMember("Instance", pf::StaticMember{[] {
                                                       return AlertWindow::Instance
                                                                  ? pf::Value(std::static_pointer_cast<pf::Host>(
                                                                        AlertWindow::Instance))
                                                                  : pf::Value::null();
                                                   },
                                                   nullptr, pf::Fn()});
    ScriptArgs::action(c, "showF", [](const ScriptArgs& a) { AlertWindow::showF(requestOf(a)); });
    ScriptArgs::method(c, "showSimpleF", [](const ScriptArgs& a) {
        // Arguments 0 to 6 fill the request, and the two flags after them go to showSimpleF
        // directly.
        return pf::Value(std::static_pointer_cast<pf::Host>(AlertWindow::showSimpleF(requestOf(a), a.flag(7), a.flag(8))));
    });
    ScriptArgs::action(c, "onRecoverF", [](const ScriptArgs&) { AlertWindow::onRecoverF(); });
    ScriptArgs::action(c, "clearF", [](const ScriptArgs&) { AlertWindow::clearF(); });
}

void registerAlertSmall(pf::ClassRecord& c) {
    c.staticVar("stayTime", AlertSmall::stayTime).staticVar("Class_AlertMc", AlertSmall::Class_AlertMc);
    // The second argument counts as true when the script leaves it out.
    ScriptArgs::action(c, "showF", [](const ScriptArgs& a) { AlertSmall::showF(a.value(0), a.flag(1, true)); });
    ScriptArgs::action(c, "clearAllF", [](const ScriptArgs&) { AlertSmall::clearAllF(); });
}

void registerLoadingSmall(pf::ClassRecord& c) {
    c.staticVar("class_org", LoadingSmall::class_org)
        .staticVar("countNum", LoadingSmall::countNum)
        .staticMember("One", pf::StaticMember{[] {
                                                  return LoadingSmall::One ? pf::Value(std::static_pointer_cast<pf::Host>(
                                                                                 LoadingSmall::One))
                                                                           : pf::Value::null();
                                              },
                                              nullptr, pf::Fn()});
    ScriptArgs::action(c, "showF", [](const ScriptArgs& a) { LoadingSmall::showF(a.value(0), a.flag(1)); });
    ScriptArgs::action(c, "removeF", [](const ScriptArgs& a) {
        // Without an argument the count falls back to kRemoveAll; a number from the script is cut
        // to a whole one.
        LoadingSmall::removeF(static_cast<int>(a.number(0, LoadingSmall::kRemoveAll)));
    });
}

}  // namespace

// Each class is added once per name, and the same function fills both records, so the long and the
// short name offer the same members. A new member belongs in the register function, where both
// names pick it up.
void TextWindowHooks::registerClasses(pf::ModuleClasses& module) {
    // The script components reach these three by their short global names too.
    for (const char* name : {"com.MyClass.Tools.AlertWindow", "AlertWindow"}) registerAlertWindow(module.add(name));
    for (const char* name : {"com.MyClass.Tools.AlertSmall", "AlertSmall"}) registerAlertSmall(module.add(name));
    for (const char* name : {"com.MyClass.MyView.LoadingSmall", "LoadingSmall"}) registerLoadingSmall(module.add(name));
}
