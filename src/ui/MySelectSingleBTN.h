#pragma once
// MySelectSingleBTN: a set of bundle buttons that act as one choice: radio
// buttons (one selected, optionally deselectable with `canCancel`), check
// boxes (`canSelectMuti`: any number on) or a single toggle (a clip without
// buttons of its own). A selected button shows frame 3, an unselected one
// frame 1; a selected button can bring up a second view drawn for it (a "V_"
// child). A group whose sprite holds "_area" scrolls its buttons in that
// area as a list, with optional arrows ("_可滑动" + 上/下/左/右) that show
// where more buttons lie.
//
// Changes reach `FunChange`(value), or `FunChange`(id, value) when the id is
// neither -1 nor null; the value is the button's name (value type 1) or index
// (value type 0), or the toggle's new state.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
class Sprite;
}  // namespace pf::gpu
class BTN_Gpu;
class BTNControllerGpu;
class MySlideMC;

class MySelectSingleBTN : public pf::Host, public IDestroyable {
public:
    static constexpr int ValueType_ArrayIndex = 0;
    static constexpr int ValueType_Name = 1;
    using Buttons = std::vector<std::shared_ptr<BTN_Gpu>>;
    using Names = std::map<int, std::string>;

    static std::shared_ptr<MySelectSingleBTN> create(const std::shared_ptr<pf::gpu::Sprite>& spr,
                                                     const pf::Value& onChange, const pf::Value& id = pf::Value(-1),
                                                     bool multi = false, int valueType = ValueType_ArrayIndex);
    static std::shared_ptr<MySelectSingleBTN> creatBtnFromSprite(const std::shared_ptr<pf::gpu::Sprite>& spr,
                                                                 const pf::Value& onChange,
                                                                 const pf::Value& id = pf::Value::null(),
                                                                 const std::string& prefix = "btn_",
                                                                 bool multi = false, int valueType = ValueType_Name);
    static std::shared_ptr<MySelectSingleBTN> creatBtnFromArr(
        const std::shared_ptr<pf::gpu::Sprite>& spr, std::vector<std::shared_ptr<pf::gpu::DisplayObject>>& buttons,
        const pf::Value& onChange, const pf::Value& id = pf::Value::null(), bool multi = false);
    ~MySelectSingleBTN() override;

    void initF(const Buttons& buttons, const Names& names);
    void clickF(int index, bool force = false);
    void clickNameF(const std::string& name, bool force = false);
    // An index or a name; no callback, no Busy check.
    void setNow(const pf::Value& indexOrName, bool on = true);
    pf::Value getNow(const pf::Value& which = pf::Value(-1)) const;
    pf::Value getAllSelected(bool useName = false) const;
    pf::Value getNowName() const;
    std::shared_ptr<BTN_Gpu> getBTN_by_Name(const std::string& name) const;
    void onVisibleBtn(const std::string& name, bool visible);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool canCancel() const { return canCancel_; }
    void setCanCancel(bool v) { canCancel_ = v; }
    void destroyF() override;

    pf::Value ID;
    pf::Value FunChange;
    std::shared_ptr<pf::gpu::Sprite> Spr;
    Buttons Arr;
    Names DicName;
    std::shared_ptr<BTNControllerGpu> BC;
    std::shared_ptr<BTN_Gpu> Btn;
    int Now = -1;
    bool Busy = false;
    bool canSelectMuti = false;
    std::map<int, bool> Dic_Down;
    int funValueType = ValueType_ArrayIndex;
    std::shared_ptr<MySlideMC> McSlide;
    std::map<std::string, std::shared_ptr<pf::gpu::DisplayObject>> Dic可滑动状态mc;
    std::shared_ptr<pf::gpu::DisplayObject> sprSecond;

    std::string_view className() const override { return "MySelectSingleBTN"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    MySelectSingleBTN() = default;
    struct Second {
        double x = 0, y = 0, sx = 1, sy = 1;
        std::string swf, url;
    };
    static std::pair<Buttons, Names> getArrFromSpr(const std::shared_ptr<pf::gpu::Sprite>& spr,
                                                   const std::string& prefix, int valueType);
    void makeController(const std::shared_ptr<pf::gpu::Sprite>& layer);
    void makeScrolling();
    void updateArrows();
    void onShowSecondF();
    void frame(int index, unsigned n);
    // Single choice: selects the button, or clears the selection when it is the selected one.
    void switchSingle(int index);
    void report(int index);
    int indexOf(const std::string& name) const;
    bool has(int index) const { return index >= 0 && index < static_cast<int>(Arr.size()) && Arr[index]; }
    bool isToggle() const { return Arr.size() == 1 && canSelectMuti; }

    bool canCancel_ = false;
    bool visible_ = true;
    std::map<int, Second> infoSecond;
    int secondIndex_ = 999;
    bool destroyed_ = false;
};
