#pragma once
// BTN_Gpu: a button on the GPU layer made of one bundle object. The button
// is a sprite that takes the object's place (position, index, name; inside a
// bundle frame clip also the object's slot in the clip's child cache, so the
// clip's later frames place the button), holds the object at (0, 0) and
// reports press, release and click through its own pointer tracker, which
// stops the touches it handles from reaching trackers further up.
//
// Frames: the button shows frame n (the clip's frame n - 1) only when its
// owner sets it or pauses it; a press changes nothing. While paused or
// invisible it calls no callback but still swallows its touches.
//
// A button destroys itself when it leaves the stage unless setNoAutoClear
// was called; the binding and the select groups call it and destroy their
// buttons themselves.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Sprite.h"
#include "ui/ButtonCallbacks.h"

namespace pf::gpu {
class TextField;
}
class BTN_Virtual;
class MyMouseEventGpu;

class BTN_Gpu : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr unsigned FrameNor = 1;
    static constexpr unsigned FrameDown = 2;
    static constexpr unsigned FrameSelect = 3;
    static constexpr unsigned FramePause = 4;
    // Label defaults: the label is inset this much from the wrapped object's
    // size, and a button without an object gets a label of this size.
    static constexpr double kLabelInsetW = 10, kLabelInsetH = 4;
    static constexpr double kLabelDefaultW = 100, kLabelDefaultH = 30;
    static constexpr double kLabelFontSize = 20;

    // Takes `object`'s place (null: an empty button).
    static std::shared_ptr<BTN_Gpu> create(const std::shared_ptr<pf::gpu::DisplayObject>& object = nullptr);
    BTN_Gpu();
    ~BTN_Gpu() override;

    std::shared_ptr<pf::gpu::DisplayObject> MC;
    std::shared_ptr<BTN_Virtual> BtnVir;
    std::shared_ptr<MyMouseEventGpu> mme;
    bool can鼠标滑过 = false;
    // The hand cursor over the button (desktop windows).
    bool useHandCursor = false;

    // Callbacks get `value` as their one argument, or none when it is null.
    void initTouch(const pf::Value& onDown, const pf::Value& onUp, const pf::Value& onClick,
                   const pf::Value& value = pf::Value::null());
    void setFrame(unsigned n);
    unsigned frame() const { return frame_; }
    bool pause() const { return pause_; }
    void setPause(bool on);
    // A point in the parent's space, against the hit area; the button's
    // scale and rotation are not applied.
    bool checkIn(int x, int y) const;
    // info: "w", "h", "size", "color" (absent or zero keep the defaults).
    void setText(const std::string& text, const pf::Value& info = pf::Value::null());
    const std::shared_ptr<pf::gpu::TextField>& label() const { return label_; }
    void set鼠标手势(bool on) { useHandCursor = on; }
    void setNoAutoClear();
    void change按钮区域(const std::shared_ptr<BTN_Virtual>& area) { BtnVir = area; }
    void setEventStop(bool stop = true);
    void removeTouch();
    void destroyF() override;
    pf::Value getValue(std::string_view name) const { return getProperty(name); }

    std::string_view className() const override { return "BTN_Gpu"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void wrap(const std::shared_ptr<pf::gpu::DisplayObject>& object);
    bool callable() const { return !pause_ && visible(); }

    pf::gpu::EventListenerId removedListener_{};
    bool autoClear_ = true;
    bool destroyed_ = false;
    bool pause_ = false;
    unsigned frame_ = 0;
    ButtonCallbacks callbacks_;
    std::shared_ptr<pf::gpu::TextField> label_;
};
