#pragma once
// MyGameTool: the right-answer and wrong-answer feedback of a game. A right
// answer gets "zhengque" and the tick clip "mc_正确" of "SWF_Default" over
// the target (it plays once and stays on its last drawn frame); a wrong one
// gets the button sound and a shake of 40 px.
#include <functional>
#include <memory>
#include <string>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
}
namespace pf::classic {
class LoadedModule;
}

class MyGameTool {
public:
    static constexpr const char* kTickSwf = "SWF_Default";
    static constexpr const char* kTickClip = "mc_正确";
    static constexpr int kTickDoneFrame = 17;
    static constexpr const char* kMovieMissing = "找不到动画！";

    static MyGameTool& ins();

    // Nothing (and no call of f) when the target has no parent; otherwise
    // the tick clip, or null without `wantMc` (f then runs at once).
    std::shared_ptr<pf::gpu::DisplayObject> clickRightTar(const std::shared_ptr<pf::gpu::DisplayObject>& target,
                                                          const pf::Value& f = pf::Value::null(), bool wantMc = true,
                                                          bool wantVoice = true);
    // Applies the "遮罩" pairs (masked child name -> mask child name) of a
    // bundle sprite's or clip's metadata where both children exist: the mask
    // gets the texture mask style of threshold 0.1, masks its target and
    // leaves the children (a clip keeps it out of later frames).
    static void parseMask(const std::shared_ptr<pf::gpu::DisplayObject>& spr);
    // Loads the movie `name` (".swf" added when missing) from app storage,
    // else, or with `useLocalSwf`, from "assets/"; `onLoaded` gets the loaded
    // movie. Without either file: "找不到动画！", and OK opens the home screen.
    void loadMc(const std::string& name, bool useLocalSwf, const std::function<void(const std::shared_ptr<pf::classic::LoadedModule>&)>& onLoaded);
    void clickErrorTar(const std::shared_ptr<pf::gpu::DisplayObject>& target, const pf::Value& f = pf::Value::null());
};
