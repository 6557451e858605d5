#pragma once
// MySceneManager: owns the current screen (the scene). Every screen switch
// goes through `setScene`: the new screen goes onto the GPU view layer, the
// old one is destroyed, after a fade of half a second when `Effect` is set,
// and each new screen gets a fresh key manager that routes keys to it and
// turns the back key into the leave question. It also keeps the control
// trail (the last screen switches and control messages) that error reports
// carry.
#include <deque>
#include <memory>
#include <string>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

namespace pf {
class ModuleClasses;
}
class MyKeyboardManager;

class MySceneManager {
public:
    MySceneManager() = delete;

    // The current scene; during a fade still the old one.
    static pf::Value Scene();
    // Switches to `t`, which must not be the current scene.
    static void setScene(const pf::Value& t);

    // A true value makes the following switches fade.
    static pf::Value Effect;
    // Key handler (a callback value taking the key code) for a scene without
    // `onKeyBoardF`; every finished switch clears it.
    static pf::Value Fun_keyboard;
    // Replaces the leave question; called with a function that closes it.
    static pf::Value FunAlertLeave;

    static void addControllMess(const std::string& text);
    // The trail joined by ">", with the pending error note in square
    // brackets; empties the trail and clears the note.
    static std::string getControllMess();
    // The classes on the top layer and above the scene, then "[scene]".
    static std::string getSceneInfo();
    static void alertForLeave();

    // Back to a fresh module: no scene, no key manager, empty trail.
    static void restoreDefaults();
    static void registerClass(pf::ModuleClasses& module);

    static constexpr int kBackKey = 16777238;
    static constexpr int kHomeKey = 36;
    static constexpr std::size_t kTrailLength = 30;
    static constexpr double kFadeSeconds = 0.5;
    // The old scene fades only this far: it is destroyed at the end anyway,
    // and a little of it showing keeps the cross-fade from flashing black.
    static constexpr double kFadeOutAlpha = 0.1;
    static constexpr const char* kLeaveQuestion = "确定要离开吗？";

private:
    static void finishSwitch(const pf::Value& t);
    static void onKeyBoardF(int key);
    static const pf::Fn& keyHandler();
    static void realLeave(bool leave);
    static const pf::Fn& closeQuestion();

    static pf::Value nowScene;
    static std::unique_ptr<MyKeyboardManager> mkm;
    static bool isAlerting;
    static std::deque<std::string> Arr_controll;
    // Counts the questions asked, so that a late answer of an earlier one
    // does not close a later one.
    static unsigned questionId;
};
