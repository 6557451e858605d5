#pragma once
// TalkBubbleLogic: a sprite's speech bubble. `talkBubble` opens it over the
// sprite's head (y + jumpY + icoY + 30 × powerScale − the idle body height ×
// scaleY), plays "气泡通知", closes the bubble of any other sprite that is
// open and not kept, and hides itself after autoHiddenTime ms when that is
// a number. `setKG` moves the logic to another sprite.
//
// The bubble is the HUD library's symbol "气泡" with the text in it, put
// beside the sprite in its layer; it fades in over 1 s ("easeOutBack") and,
// when placed automatically, keeps inside the camera's view.
#include <cmath>
#include <memory>
#include <string>

#include "platform/gpu/EventDispatcher.h"

class KGameSprite;
class KMovieClip;
class KTextField;
namespace pf::gpu {
class Tween;
}

class TalkBubbleLogic {
public:
    explicit TalkBubbleLogic(const std::shared_ptr<KGameSprite>& kg);
    ~TalkBubbleLogic();

    void talkBubble(const std::string& cont, double maxW = NAN, const std::string& name = {}, bool isKeep = false,
                    int direction = 1, bool isAutoPosition = true, double autoHiddenTime = NAN);
    void hidden();
    bool isShowing() const { return showing_; }
    void setKG(const std::shared_ptr<KGameSprite>& kg);
    void dispose();

    const std::string& text() const { return text_; }
    const std::string& name() const { return name_; }
    // Where the bubble stands in the sprite's parent.
    double bubbleX() const;
    double bubbleY() const;
    // The drawn bubble while it shows (null without the HUD library).
    const std::shared_ptr<KMovieClip>& view() const { return view_; }

private:
    std::weak_ptr<KGameSprite> kg_;
    std::string text_, name_;
    bool showing_ = false, keep_ = false;
    double hideTimer_ = 0;
    bool autoPosition_ = true;
    std::shared_ptr<KMovieClip> view_;
    std::shared_ptr<pf::gpu::Tween> fade_;

    void draw(double textW);
    void place();
    pf::gpu::EventListenerId frameId_{};
    double textW_ = 0;
    void removeView();
};
