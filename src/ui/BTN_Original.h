#pragma once
// BTN_Original: the classic-list button over a timeline clip (any other
// object is first put into a new empty clip in its place). It takes the
// clip's place (position and index; the name stays with the object), shows
// frame 2 while pressed and frame 1 when the press ends, and clicks when a
// press ends with a release over it (against its hit area, the bounds it had
// when made, in its parent's space) however far the pointer moved on it.
// Leaving it ends the press without a callback.
//
// Unlike the GPU button it stays alive off the stage unless setAuto清理 is
// called, and pausing shows frame 3.
#include <memory>
#include <span>

#include "core/tools/IDestroyable.h"
#include "platform/classic/Sprite.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"
#include "ui/ButtonCallbacks.h"

namespace pf::classic {
class MovieClip;
class MouseEvent;
}  // namespace pf::classic
class BTN_Virtual;
class MyMouseEvent;

class BTN_Original : public pf::classic::Sprite, public IDestroyable {
public:
    static constexpr unsigned FrameNor = 1;
    static constexpr unsigned FrameDown = 2;
    static constexpr unsigned FramePause = 3;

    static std::shared_ptr<BTN_Original> create(const std::shared_ptr<pf::classic::DisplayObject>& object);
    BTN_Original();
    ~BTN_Original() override;

    unsigned nowFrame = 0;
    bool autoChangeDownFrame = true;

    const std::shared_ptr<pf::classic::MovieClip>& clip() const { return clip_; }
    const std::shared_ptr<BTN_Virtual>& hitArea() const { return area_; }

    void initTouch(const pf::Value& onDown, const pf::Value& onUp, const pf::Value& onClick,
                   const pf::Value& value = pf::Value::null());
    void setFrame(unsigned n);
    bool pause() const { return pause_; }
    void setPause(bool on);
    // A point in the parent's space.
    bool checkIn(int x, int y) const;
    void change按钮区域(const std::shared_ptr<BTN_Virtual>& area) { area_ = area; }
    void setAuto清理();
    void removeTouch();
    void destroyF() override;
    pf::Value getValue(std::string_view name) const { return getProperty(name); }

    std::string_view className() const override { return "BTN_Original"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void wrap(const std::shared_ptr<pf::classic::DisplayObject>& object);
    void onPress();
    void onEnd(const pf::Value& event);
    bool callable() const { return !pause_ && visible(); }

    std::shared_ptr<pf::classic::MovieClip> clip_;
    std::shared_ptr<BTN_Virtual> area_;
    std::shared_ptr<MyMouseEvent> mme_;
    ButtonCallbacks callbacks_;
    bool pause_ = false;
    bool destroyed_ = false;
    pf::gpu::EventListenerId removedListener_{};
};
