#pragma once
// MyKeyboardManager: follows the keys of a stage. It knows which keys are
// down, calls listeners per key and for every key, translates key codes,
// fires key combinations and keeps the runtime from its default handling of
// chosen keys (the back key would otherwise leave the app). A held key with
// repeating key-down events fires once.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

class AppStage;

class MyKeyboardManager {
public:
    // Follows the stage's key events; nothing with a null stage.
    explicit MyKeyboardManager(std::shared_ptr<AppStage> stage);
    ~MyKeyboardManager();
    MyKeyboardManager(const MyKeyboardManager&) = delete;
    MyKeyboardManager& operator=(const MyKeyboardManager&) = delete;

    // `key` is a key code, a key name ("space", "A"), or null for every key;
    // `type` is "down" or "up". A null function or another type raises
    // "错误的参数". Every-key listeners get the key; the others nothing.
    void addFunctionListener(const pf::Value& key, const pf::Fn& f, const std::string& type = "down");
    void removeFunctionListener(const pf::Value& key, const pf::Fn& f, const std::string& type = "down");
    void onForceDown(int key);
    void onForceUp(int key);
    // Marks every known key up without calling anyone.
    void onUpAll();
    bool isDown(int key) const;
    void add转换Key(int keyCode, int key);
    // Calls `f` when the last key of `keys` goes down while the others are
    // down; "ctrl" stands for the control key.
    void add组合按键监听(const std::vector<pf::Value>& keys, const pf::Fn& f);
    // Prevents (true) or allows the runtime's default handling of `key`, a
    // key code or "all".
    void stopEventMop(const pf::Value& key, bool val = true);
    void destroyF();

    // The runtime's code of a key name, or -1 for a name it lacks.
    static int keyCodeOf(const std::string& name);

    static constexpr int kControlKey = 17;

    bool pause = false;
    bool noKeyEvent = false;

private:
    using Listeners = std::vector<pf::Fn>;
    struct Combination {
        std::vector<pf::Value> keys;
        pf::Fn f;
    };

    void onStageKey(bool down, int keyCode, bool& preventDefault);
    void fire(bool down, int key);
    Listeners& listenersOf(const pf::Value& key, const std::string& type, bool& every);
    void onCombinationTrigger(int trigger);

    std::shared_ptr<AppStage> S;
    std::map<int, bool> Dic;
    std::map<int, Listeners> Funs_Down, Funs_Up;
    Listeners everyDown_, everyUp_;
    std::map<int, int> Dic转换;
    std::map<int, bool> Dic_stop冒泡;
    bool stopAll_ = false;
    std::map<int, std::vector<Combination>> Funs_组合键;
    std::map<int, pf::Fn> comboTriggers_;
    // Cleared when the manager goes: a listener may destroy it (a screen
    // switch from a key handler) while its lists are being called.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::uint64_t downListener_ = 0;
    std::uint64_t upListener_ = 0;
};
