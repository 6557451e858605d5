#pragma once
// MyViewAllCompsController: the binding facade of a screen, window or list
// item. It looks once at the direct children of a bundle sprite, hands each
// child to the controller of its name's prefix, and then addresses every
// bound control by name, in this sprite and in its nested "combo_" groups:
//
//   "tx_", "txi_"  text fields and typed-text inputs   MT  (MyViewTXController)
//   "btn_"         buttons                              MBC (MyViewBtnController)
//   "SBtn_"        select groups                        MSB (MyViewSelectBtnController)
//   "slide_"       scrolling lists                      MS  (MyViewSlideMCs)
//   "num_"         digit-image numbers                  MNum (MyViewNumsController)
//   "pb_"          progress bars                        MPB (MyViewPBController)
//   "combo_"       a nested facade over the child       DicAC
//
// A controller comes into being at the first child of its kind and binds
// every child of its kind at once. Queries ask this group first, then the
// nested groups, and give the first hit; commands go to this group and to
// every nested group. Callbacks are read when the event happens, so a
// callback set after construction takes effect at once; the click and
// select callbacks reach the nested groups too, press, release and the
// tap-on-nothing callback this group only.
//
// `setBusy`(true) makes the group ignore its user (buttons silent and dead,
// select groups and lists paused, inputs not editable), here and in every
// nested group. `destroyF` destroys every controller with its controls and
// every nested group, but never the bound sprite itself.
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
class DisplayObject;
class DisplayObjectContainer;
class TextField;
}  // namespace pf::gpu
class MySelectSingleBTN;
class MySlideMC;
class MySlideMC_defaultOne;
class MyViewBtnController;
class MyViewNumsController;
class MyViewPBController;
class MyViewSelectBtnController;
class MyViewSlideMCs;
class MyViewTXController;

class MyViewAllCompsController : public pf::Host, public IDestroyable {
public:
    // `needMyText` is accepted and has no effect; `numSwf` is the digit
    // bundle of "num_" children that name none (nested groups get none).
    static std::shared_ptr<MyViewAllCompsController> create(
        const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite, bool needMyText = false,
        const std::optional<std::string>& numSwf = std::nullopt);
    ~MyViewAllCompsController() override;
    MyViewAllCompsController(const MyViewAllCompsController&) = delete;
    MyViewAllCompsController& operator=(const MyViewAllCompsController&) = delete;

    std::shared_ptr<MyViewTXController> MT;
    std::shared_ptr<MyViewBtnController> MBC;
    std::shared_ptr<MyViewSelectBtnController> MSB;
    std::shared_ptr<MyViewSlideMCs> MS;
    std::shared_ptr<MyViewNumsController> MNum;
    std::shared_ptr<MyViewPBController> MPB;
    // "combo_" child name to its nested facade, in child order.
    std::map<std::string, std::shared_ptr<MyViewAllCompsController>> DicAC;

    // ----- callbacks (functions or objects answering runWith) -----
    const pf::Value& Fun_mbc_click() const { return funClick_; }
    void setFun_mbc_click(const pf::Value& f);
    const pf::Value& Fun_msb_click() const { return funSelect_; }
    void setFun_msb_click(const pf::Value& f);
    pf::Value Fun_mbc_down = pf::Value::null();
    pf::Value Fun_mbc_up = pf::Value::null();
    // Taken only when the group has buttons at that moment.
    void setFun_mbc_none(const pf::Value& f);

    // ----- queries -----
    // A null or empty text counts as not found.
    std::optional<std::string> getText(const std::string& name) const;
    std::shared_ptr<pf::gpu::TextField> getTextField(const std::string& name) const;
    // -1 without such a bar anywhere.
    double getRatio(const std::string& name) const;
    std::shared_ptr<MySelectSingleBTN> getSBtn(const std::string& name) const;
    pf::Value getSBtnNowOn(const std::string& name) const;
    std::shared_ptr<MySlideMC> getSlideOne(const std::string& name) const;
    std::shared_ptr<MySlideMC_defaultOne> getSlideDefaultOne(const std::optional<std::string>& bundle,
                                                             const std::string& name) const;
    std::shared_ptr<pf::gpu::DisplayObject> getSlideOneSprite(const std::optional<std::string>& bundle,
                                                              const std::string& name) const;
    bool addSlideMc(const std::string& name, const pf::Value& args);
    std::shared_ptr<pf::gpu::DisplayObject> getChildByName(const std::string& name) const;
    bool onGotoAndStopMc(const std::string& name, const pf::Value& frame);

    // ----- commands (this group and every nested group) -----
    void setText(const std::string& name, const pf::Value& text);
    void addChangeEventListener(const std::string& name, const pf::Value& f);
    void setNum(const std::string& name, const pf::Value& value);
    void changeNumValue(const std::string& name, const std::string& option, const pf::Value& value);
    void setPBRatio(const std::string& name, const pf::Value& ratio);
    void onVisibleBtn(const std::optional<std::string>& name, bool visible);
    void onVisibleOneChild(const std::string& name, bool visible);
    void clickSBtn(const std::string& name, const pf::Value& button);
    void setBusy(bool busy);
    void destroyF() override;

    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite() const { return sprBack; }

    std::string_view className() const override { return "MyViewAllCompsController"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

protected:
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprBack;

private:
    MyViewAllCompsController() = default;
    void bind(const std::optional<std::string>& numSwf);
    void relayClick(const pf::Value& name);
    void relayDown(const pf::Value& name);
    void relayUp(const pf::Value& name);
    void relaySelect(const pf::Value& group, const pf::Value& value);
    std::shared_ptr<pf::gpu::DisplayObject> ownChild(const std::string& name) const;
    bool ownGotoAndStop(const std::string& name, const pf::Value& frame);

    pf::Value funClick_ = pf::Value::null();
    pf::Value funSelect_ = pf::Value::null();
    bool destroyed_ = false;
};
