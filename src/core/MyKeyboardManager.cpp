// Keys of the stage: down state, listeners, translation, combinations.
#include "core/MyKeyboardManager.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "core/AppStage.h"
#include "platform/dyn/ScriptError.h"

namespace {

// Turns the stage's key events into listener calls. onStageKey translates the code and settles the
// default handling, onForceDown and onForceUp drop events that don't change the state in Dic, and
// fire calls the every-key listeners before the key's own. Combinations use the same path: one
// internal listener per trigger key sits in Funs_Down and tests the other keys with isDown. Since
// a listener may destroy the manager, code that calls out checks a shared alive flag before it
// touches members again.
const char* const kBadArgument = "错误的参数";

}  // namespace

// Case is ignored by raising the name to upper case before the lookup, so "space" finds SPACE and
// "a" finds A, 65.
int MyKeyboardManager::keyCodeOf(const std::string& name) {
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> t{
            {"BACKSPACE", 8}, {"TAB", 9},     {"ENTER", 13},     {"SHIFT", 16},     {"CONTROL", 17},
            {"ALTERNATE", 18}, {"CAPS_LOCK", 20}, {"ESCAPE", 27}, {"SPACE", 32},    {"PAGE_UP", 33},
            {"PAGE_DOWN", 34}, {"END", 35},   {"HOME", 36},      {"LEFT", 37},      {"UP", 38},
            {"RIGHT", 39},    {"DOWN", 40},    {"INSERT", 45},    {"DELETE", 46},    {"BACK", 16777238},
            {"MENU", 16777234}, {"SEARCH", 16777247},
        };
        for (char c = 'A'; c <= 'Z'; ++c) t[std::string(1, c)] = c;
        for (int d = 0; d <= 9; ++d) {
            // The digit rows differ: NUMBER_5 is 53 and NUMPAD_5 is 101. The function keys below
            // run from F1 at 112 to F15 at 126.
            t["NUMBER_" + std::to_string(d)] = '0' + d;
            t["NUMPAD_" + std::to_string(d)] = 96 + d;
        }
        for (int f = 1; f <= 15; ++f) t["F" + std::to_string(f)] = 111 + f;
        return t;
    }();
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    const auto it = table.find(upper);
    return it == table.end() ? -1 : it->second;
}

MyKeyboardManager::MyKeyboardManager(std::shared_ptr<AppStage> stage) : S(std::move(stage)) {
    if (!S) return;
    // The lambdas hold a bare this, so the ids are kept for destroyF to take both listeners off
    // the stage before the manager goes.
    downListener_ = S->addKeyListener(true, [this](AppStage::KeyEvent& e) {
        bool prevent = false;
        onStageKey(true, e.keyCode, prevent);
        if (prevent) e.preventDefault();
    });
    upListener_ = S->addKeyListener(false, [this](AppStage::KeyEvent& e) {
        bool prevent = false;
        onStageKey(false, e.keyCode, prevent);
        if (prevent) e.preventDefault();
    });
}

MyKeyboardManager::~MyKeyboardManager() {
    *alive_ = false;
    destroyF();
}

void MyKeyboardManager::destroyF() {
    if (!S) return;
    S->removeKeyListener(downListener_);
    S->removeKeyListener(upListener_);
    // Makes a second call return at once, as when the destructor follows an explicit destroyF.
    S = nullptr;
}

// The reference points into the manager's own lists, and a code without a list gets an empty one.
// A string is looked up as a name, never read as a number: 65 means A, while "65" is no known name
// and raises the error.
MyKeyboardManager::Listeners& MyKeyboardManager::listenersOf(const pf::Value& key, const std::string& type,
                                                           bool& every) {
    if (type != "down" && type != "up") throw pf::ScriptError(kBadArgument);
    const bool down = type == "down";
    every = key.isNullish();
    if (every) return down ? everyDown_ : everyUp_;
    const int code = key.isString() ? keyCodeOf(key.toString()) : static_cast<int>(key.toNumber());
    if (code < 0) throw pf::ScriptError(kBadArgument);
    return (down ? Funs_Down : Funs_Up)[code];
}

void MyKeyboardManager::addFunctionListener(const pf::Value& key, const pf::Fn& f, const std::string& type) {
    if (!f) throw pf::ScriptError(kBadArgument);
    bool every = false;
    Listeners& list = listenersOf(key, type, every);
    // A function already listed for this key and type is not added again, so one press calls it
    // once.
    if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
}

void MyKeyboardManager::removeFunctionListener(const pf::Value& key, const pf::Fn& f, const std::string& type) {
    if (!f) throw pf::ScriptError(kBadArgument);
    bool every = false;
    Listeners& list = listenersOf(key, type, every);
    list.erase(std::remove(list.begin(), list.end(), f), list.end());
}

void MyKeyboardManager::onStageKey(bool down, int keyCode, bool& preventDefault) {
    if (noKeyEvent) return;
    // Translated once and first, so the default handling, the down state and the listeners all go
    // by the new code. With 65 mapped to 37, stopEventMop(37) also covers the A key.
    if (const auto it = Dic转换.find(keyCode); it != Dic转换.end()) keyCode = it->second;
    const auto stop = Dic_stop冒泡.find(keyCode);
    if (stopAll_ || (stop != Dic_stop冒泡.end() && stop->second)) preventDefault = true;
    if (down)
        onForceDown(keyCode);
    else
        onForceUp(keyCode);
}

void MyKeyboardManager::onForceDown(int key) {
    if (pause) return;
    const auto it = Dic.find(key);
    // Repeated key-down events of a held key end here.
    if (it != Dic.end() && it->second) return;
    // Stored before the listeners run, so isDown already answers true inside them; combinations
    // also read this state.
    Dic[key] = true;
    fire(true, key);
}

void MyKeyboardManager::onForceUp(int key) {
    if (pause) return;
    const auto it = Dic.find(key);
    // A key with no entry yet still fires its release; one already marked up does not.
    if (it != Dic.end() && !it->second) return;
    Dic[key] = false;
    fire(false, key);
}

// Copies of the lists: a listener may add or remove listeners.
void MyKeyboardManager::fire(bool down, int key) {
    // A copy of the pointer, which outlives the manager. After each call the flag is read through
    // it, before any member is used.
    const std::shared_ptr<bool> alive = alive_;
    const Listeners every = down ? everyDown_ : everyUp_;
    for (const pf::Fn& f : every) {
        f(pf::Value(key));
        if (!*alive) return;
    }
    auto& table = down ? Funs_Down : Funs_Up;
    // Looked up after the every-key listeners have run, so a listener they add for this key is
    // called for the same event.
    const auto it = table.find(key);
    if (it == table.end()) return;
    const Listeners own = it->second;
    for (const pf::Fn& f : own) {
        f();
        if (!*alive) return;
    }
}

void MyKeyboardManager::onUpAll() {
    // The real release that follows finds the key already up and calls no one.
    for (auto& [key, isDownNow] : Dic) isDownNow = false;
}

bool MyKeyboardManager::isDown(int key) const {
    const auto it = Dic.find(key);
    return it != Dic.end() && it->second;
}

void MyKeyboardManager::add转换Key(int keyCode, int key) { Dic转换[keyCode] = key; }

void MyKeyboardManager::stopEventMop(const pf::Value& key, bool val) {
    if (key.isString() && key.toString() == "all") {
        // Kept apart from the per-key choices: turning "all" off again leaves those in force.
        stopAll_ = val;
        return;
    }
    Dic_stop冒泡[static_cast<int>(key.toNumber())] = val;
}

namespace {

int comboKeyCode(const pf::Value& key) {
    if (key.isString() && key.toString() == "ctrl") return MyKeyboardManager::kControlKey;
    return static_cast<int>(key.toNumber());
}

}  // namespace

void MyKeyboardManager::add组合按键监听(const std::vector<pf::Value>& keys, const pf::Fn& f) {
    if (keys.empty() || !f) return;
    // The last key alone triggers. For {"ctrl", 83} the code is 83, and pressing control after 83
    // fires nothing.
    const int trigger = comboKeyCode(keys.back());
    auto& list = Funs_组合键[trigger];
    list.push_back({keys, f});
    // Later combinations with the same last key share the first one's listener. A second listener
    // would run the whole list twice per press.
    if (list.size() == 1) {
        const pf::Fn listener = pf::Fn::make([this, trigger] { onCombinationTrigger(trigger); });
        comboTriggers_[trigger] = listener;
        Funs_Down[trigger].push_back(listener);
    }
}

void MyKeyboardManager::onCombinationTrigger(int trigger) {
    const auto it = Funs_组合键.find(trigger);
    if (it == Funs_组合键.end()) return;
    const std::shared_ptr<bool> alive = alive_;
    // Copied because a combination's function may add another one and so change the stored list.
    const std::vector<Combination> list = it->second;
    for (const Combination& c : list) {
        // Tested before isDown, which reads members: the previous function may have destroyed the
        // manager.
        if (!*alive) return;
        bool allDown = true;
        // Leaves out the last key, which has just gone down. A combination of one key therefore
        // has nothing to test and fires on its press.
        for (std::size_t i = 0; i + 1 < c.keys.size(); ++i)
            if (!isDown(comboKeyCode(c.keys[i]))) allDown = false;
        if (allDown) c.f();
    }
}
