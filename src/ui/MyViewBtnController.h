#pragma once
// MyViewBtnController: binds every direct child of a sprite whose name
// begins with "btn_" as a button (BTN_Gpu, in the child's place) and reports
// presses, releases and clicks to its owner by the child's full name
// ("btn_ok"), with a press sound, a busy switch, per-button visibility, pause
// and frames, and an optional callback for taps on anything else of the
// sprite.
//
// The press sound is this controller's own entry for the button, else the
// shared table's entry for it, else the shared table's "默认" entry; it plays
// on the press, also without a press callback. While `Busy` nothing sounds
// and no callback runs.
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObjectContainer;
}
class BTN_Gpu;
class MyMouseEventGpu;

class MyViewBtnController : public pf::Host, public IDestroyable {
public:
    // Button name to sound name, shared by every controller; "默认" names the
    // sound of buttons without an entry. The application core sets it.
    static inline pf::Value Dic_BtnSound = pf::Value::null();

    static std::shared_ptr<MyViewBtnController> create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                                       const pf::Value& fClick,
                                                       const pf::Value& fDown = pf::Value::null(),
                                                       const pf::Value& fUp = pf::Value::null(),
                                                       const pf::Value& fNone = pf::Value::null());
    ~MyViewBtnController() override;
    MyViewBtnController(const MyViewBtnController&) = delete;
    MyViewBtnController& operator=(const MyViewBtnController&) = delete;

    bool Busy = false;
    // When not null, callbacks get (Value, name) instead of (name).
    pf::Value Value = pf::Value::null();
    // This controller's own button name to sound name table, or null.
    pf::Value Dic_Sound = pf::Value::null();
    bool needBtnSound = true;
    std::map<std::string, std::shared_ptr<BTN_Gpu>, std::less<>> Dic_Btn;

    void addOneBtn(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite, const std::string& name);
    // Clicks a button by name (unless busy).
    void clickF(const std::string& name);
    // The first function given stays in force for the controller's life.
    void addNoneClick(const pf::Value& f);
    void addBtnSound(const std::string& button, const std::string& sound);
    void can鼠标滑过(bool flag);
    // A null name: every button.
    void onVisible(const std::optional<std::string>& name, bool visible);
    void onPause(const std::optional<std::string>& name, bool pause);
    void onEventStop(bool stop = true);
    void changeFrame(const std::string& name, unsigned frame);
    void onChange属性(const std::optional<std::string>& name, std::string_view property, const pf::Value& value);
    std::shared_ptr<BTN_Gpu> getBtnByName(std::string_view name) const;
    // The name of a button whose hit test holds the point (sprite space).
    std::optional<std::string> checkInBtn(int x, int y) const;
    // The sound a press of `name` plays, if any.
    std::optional<std::string> pressSound(std::string_view name) const;
    void destroyF() override;

    std::string_view className() const override { return "MyViewBtnController"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    MyViewBtnController() = default;
    void onDown(const std::string& name);
    void onUp(const std::string& name);
    void report(const pf::Value& f, const std::string& name);

    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprite_;
    pf::Value funClick_, funDown_, funUp_, funNone_;
    std::shared_ptr<MyMouseEventGpu> mme_;
    bool destroyed_ = false;
};
