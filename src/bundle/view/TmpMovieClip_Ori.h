#pragma once
// TmpMovieClip_Ori: plays a timeline clip of the classic display list once
// and then acts by its type word: "nor" destroys itself, "点击" waits for a
// click on itself, "屏幕点击" for a click anywhere on the stage, "手动" calls
// back and stays for its owner to destroy. The callback runs at most once,
// and never when the holder is destroyed before the clip ended.
//
// The end is the clip reaching its last frame (its frame script there, or
// the per-frame check on the app stage, whichever sees it first), so the
// last frame is shown before the holder acts.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AppStage.h"
#include "platform/classic/Sprite.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/EventDispatcher.h"

namespace pf::classic {
class MovieClip;
}

class TmpMovieClip_Ori : public pf::classic::Sprite {
public:
    TmpMovieClip_Ori();
    ~TmpMovieClip_Ori() override;

    // `mc` may be null.
    static std::shared_ptr<TmpMovieClip_Ori> create(const std::shared_ptr<pf::classic::MovieClip>& mc,
                                                    pf::Fn f = {}, std::string type = "nor");

    pf::Fn Fun;
    std::string Type = "nor";
    bool End = false;
    bool isEnter = false;
    bool isOver = false;
    // Null once destroyed.
    std::optional<std::vector<std::shared_ptr<pf::classic::MovieClip>>> Arr;

    void addMC(const std::shared_ptr<pf::classic::MovieClip>& mc);
    void stopF();
    void playF();
    void destroyF();

    std::string_view className() const override { return "TmpMovieClip_Ori"; }

private:
    void onEnterFrame();
    void onEnd();
    void removeEnterFrame();
    void runCallbackOnce();
    void waitForClick(const std::shared_ptr<pf::classic::DisplayObject>& target);

    AppStage::ListenerId enterId_ = 0;
    std::weak_ptr<AppStage> stage_;
    std::weak_ptr<pf::classic::DisplayObject> clickTarget_;
    pf::gpu::EventListenerId clickId_{};
};
