#pragma once
// ZhengTuo: the break-free prompt of a held player sprite. `show` opens it
// (a second call while it is open only keeps it open); each tap on the
// stage or press of the key a counts (`click`), and after more than
// `clickFinNum` counts the sprite breaks free: the effect "顶招" shows on
// it, the holder recoils into "弹刀" when it has that label and is not in a
// hit reaction, the sprite is unstuck and starts its skill "地面挣脱" (on
// the ground) or "挣脱", else plays "击倒". Each count plays "挣扎" on the
// sprite and on its child clips that have it. `hidden` stops counting and
// closes the prompt 100 ms later.
//
// While open it shows the clip "连续点击提示" of the library
// "other/连续点击提示.kmc" over the held sprite (loading the library when
// it is not loaded yet).
#include <memory>

#include "platform/gpu/EventDispatcher.h"

class KGameSprite;
class KMovieClip;

class ZhengTuo {
public:
    static constexpr int kDefaultClickFinNum = 20;
    static constexpr double kCloseDelayMs = 100;
    static constexpr const char* kLibName = "连续点击提示";
    static constexpr const char* kLibFolder = "other";

    // The open prompt, or null.
    static ZhengTuo* instance();
    static ZhengTuo& getInstance();

    ~ZhengTuo();

    void show(const std::shared_ptr<KGameSprite>& kg, int clickFinNum = kDefaultClickFinNum);
    // One tap or press of the key a.
    void click();
    void hidden();

    int clickNum() const { return clickNum_; }
    bool isListening() const { return listening_; }
    std::shared_ptr<KGameSprite> kg() const { return kg_.lock(); }
    const std::shared_ptr<KMovieClip>& view() const { return view_; }

private:
    void breakFree();
    void showClip(const pf::Value& lib);
    void removeClip();

    std::weak_ptr<KGameSprite> kg_;
    int clickFinNum_ = kDefaultClickFinNum;
    int clickNum_ = 0;
    bool listening_ = false;
    double closeTimer_ = 0;
    pf::gpu::EventListenerId touchId_{};
    std::shared_ptr<KMovieClip> view_;
};
