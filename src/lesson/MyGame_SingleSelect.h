#pragma once
// MyGame_SingleSelect: the game of the kind "单选". The child taps one of the
// choices, the "btn_" children of the mission sprite "spr_mission": "btn_1"
// is right unless the mission lists its right choices in "数据" "answers",
// which must then all be found. A right choice gets a tick that stays, a
// wrong one a shake; taps during either are ignored.
//
// A mission whose data leaves nothing to solve (an empty answer list, an
// answer naming no choice, or no "btn_1" without a list) is logged and
// reported with "课程步骤失败" once its view is up; the game then takes no
// taps, and the host's exit button stays the way out.
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"
#include "core/tools/IDestroyable.h"
#include "platform/gpu/Sprite.h"

class MySourceManagerOne;
class MyViewBtnController;

class MyGame_SingleSelect : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kMissionSprite = "spr_mission";

    static std::shared_ptr<MyGame_SingleSelect> create(int mission);
    ~MyGame_SingleSelect() override;

    // The mission's title sound, empty when it has none.
    std::string soundTitle;

    void destroyF() override;
    std::string_view className() const override { return "MyGame_SingleSelect"; }

    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprView() const { return sprView_; }
    bool busy() const { return busy_; }
    bool unsolvable() const { return unsolvable_; }
    // The choice's place in the mission sprite, or null.
    std::shared_ptr<pf::gpu::DisplayObject> choice(const std::string& name) const;

private:
    MyGame_SingleSelect() = default;
    void initF();
    void clickF(const std::string& name);
    void funSuc(const std::string& name);
    void funBad(const std::string& name);
    bool solvable() const;

    int mission_ = 0;
    std::string swfName_;
    bool hasAnswers_ = false;
    std::vector<std::string> answers_;
    std::vector<std::string> clickAnswers_;
    int count_ = 0;
    bool busy_ = true;
    bool unsolvable_ = false;
    bool destroyed_ = false;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView_;
    std::shared_ptr<MyViewBtnController> mbc_;
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> startCache_;
    std::shared_ptr<MySourceManagerOne> mso_;
};
