#pragma once
// MyGameTool: the right-answer and wrong-answer feedback of a game. A right
// answer gets "zhengque" and the tick clip "mc_正确" of "SWF_Default" over
// the target (it plays once and stays on its last drawn frame); a wrong one
// gets the button sound and a shake of 40 px.
#include <memory>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
}

class MyGameTool {
public:
    static constexpr const char* kTickSwf = "SWF_Default";
    static constexpr const char* kTickClip = "mc_正确";
    static constexpr int kTickDoneFrame = 17;

    static MyGameTool& ins();

    // Nothing (and no call of f) when the target has no parent; otherwise
    // the tick clip, or null without `wantMc` (f then runs at once).
    std::shared_ptr<pf::gpu::DisplayObject> clickRightTar(const std::shared_ptr<pf::gpu::DisplayObject>& target,
                                                          const pf::Value& f = pf::Value::null(), bool wantMc = true,
                                                          bool wantVoice = true);
    void clickErrorTar(const std::shared_ptr<pf::gpu::DisplayObject>& target, const pf::Value& f = pf::Value::null());
};
