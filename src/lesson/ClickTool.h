#pragma once
// ClickTool: the sideways shake that shows a wrong answer. A shake moves its
// target `dis` pixels right of its start, then left of it, `stop` moves of
// `time` seconds in all, back to the start, then calls its end function. A
// second shake of a target that is still shaking only ends the running one
// early at the start position, and neither end function runs.
#include <memory>
#include <vector>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
class DisplayObjectContainer;
}  // namespace pf::gpu
class TmpTween;

class ClickTool {
public:
    static ClickTool& ins();

    // The touched child of `spr` at a point in its coordinates, or null: the
    // topmost visible child whose bounds hold the point strictly, with the
    // pixel test the topmost drawn there (colour other than 0), else the
    // topmost all the same. The hall's own hit test does the work.
    static std::shared_ptr<pf::gpu::DisplayObject> clickWho(double x, double y,
                                                            const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                                            bool needThought = true);

    void shake(const std::shared_ptr<pf::gpu::DisplayObject>& tar, double time = 0.1, double dis = 80, int stop = 4,
               const pf::Value& f = pf::Value::null());
    bool isShaking(const pf::gpu::DisplayObject* tar) const;
    // Drops every running shake without moving anything (a new test, a restart).
    void clear() { oneArr.clear(); }

    struct ShakeOne {
        std::weak_ptr<pf::gpu::DisplayObject> tar;
        double startx = 0, starty = 0;
        int count = 0;
        pf::Value fend;
        bool needReSite = false;
        double time = 0.1, dis = 80;
        int stop = 4;
        std::shared_ptr<TmpTween> tween;
    };
    std::vector<std::shared_ptr<ShakeOne>> oneArr;

private:
    void moveTo(const std::shared_ptr<ShakeOne>& one);
    void drop(const std::shared_ptr<ShakeOne>& one);
};
