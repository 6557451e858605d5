#pragma once
// ButtonLogic: turns displays inside engine movie clips into buttons, check
// boxes and radio groups by their instance names alone, so movie data needs
// no code to make a control. Static operations over static state.
//
//   "_btnCB"    check box (engine clips only); "选择" shows the selection
//   "_btnGroup" radio group; its clip children holding "选择" are options
//   otherwise   plain button: "按下" is its pressed face; "EVENT_CLICK" when
//               the finger lifts inside the box the button had at press
//   "_弹动"     the button shrinks while pressed and bounces back
// A clip's area "热区" becomes one transparent touchable rectangle of that
// name, refreshed (never doubled) when the clip is formatted again.
//
// Each display keeps its own press box, so a second button pressed before
// the first is released does not change where the first may be released.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/media/KHitCheck.h"
#include "platform/gpu/EventDispatcher.h"

namespace pf::gpu {
class DisplayObject;
class DisplayObjectContainer;
}  // namespace pf::gpu
class KMovieClip;

class ButtonLogic {
public:
    ButtonLogic() = delete;

    static constexpr std::string_view EVENT_CLICK = "EVENT_CLICK";
    static constexpr std::string_view EVENT_RADIO_BUTTON_SELECT = "EVENT_RADIO_BUTTON_SELECT";
    static constexpr std::string_view EVENT_CHECK_BOX_SELECT = "EVENT_CHECK_BOX_SELECT";
    static constexpr std::string_view EVENT_CHECK_BOX_UNSELECT = "EVENT_CHECK_BOX_UNSELECT";
    static constexpr const char* kHotArea = "热区";
    static constexpr const char* kPressed = "按下";
    static constexpr const char* kSelected = "选择";
    static constexpr const char* kDefault = "默认";
    // The pressed size of a "_弹动" button, of the scale it had at its first press.
    static constexpr double kPressScale = 0.8;
    static constexpr double kPressSeconds = 0.5;

    static inline bool IS_BEGIN_STOP = true;

    static void formatButtonLogic(const std::shared_ptr<pf::gpu::DisplayObject>& d);
    static void removeButtonLogic(pf::gpu::DisplayObject* d);
    static void touchDown(pf::gpu::DisplayObject* d);
    static void touchEnd(pf::gpu::DisplayObject* d);
    // Forgets every pressed state and remembered scale.
    static void init();
    static bool radioButtonSelect(KMovieClip* km);
    static bool radioButtonSelectByName(KMovieClip* km, const std::string& selectName);
    static void checkBoxSelect(KMovieClip* km, bool isSelect);
    static bool getIsSelect(const KMovieClip* km);
    static KMovieClip* getCurrSelect(pf::gpu::DisplayObjectContainer* dc);

    // The box a display was pressed in, nothing when it is not down or was
    // off the stage at its press.
    static std::optional<KHitCheck::Box> pressBox(const pf::gpu::DisplayObject* d);
    static bool isDown(const pf::gpu::DisplayObject* d);

private:
    struct Status {
        bool down = false;
        std::optional<KHitCheck::Box> box;
    };
    struct Scale {
        double x = 1;
        double y = 1;
        pf::gpu::EventListenerId removedListener{};
    };
    struct Handlers {
        std::weak_ptr<pf::gpu::DisplayObject> display;
        std::optional<pf::gpu::EventListenerId> button, checkBox, option;
    };

    static void addHotArea(KMovieClip& clip);
    static void setSelect(KMovieClip& km, bool isSelect);
    static Handlers& handlersOf(const std::shared_ptr<pf::gpu::DisplayObject>& d);
    static void onButtonTouch(pf::gpu::DisplayObject& d, pf::gpu::Event& e);
    static void tweenScale(pf::gpu::DisplayObject& d, double sx, double sy, std::string_view transition);

    static inline std::unordered_map<const pf::gpu::DisplayObject*, Scale> srcScaleCatch;
    static inline std::unordered_map<const pf::gpu::DisplayObject*, Status> displayStatusCatch;
    static inline std::unordered_map<const pf::gpu::DisplayObject*, Handlers> handlers_;
};
