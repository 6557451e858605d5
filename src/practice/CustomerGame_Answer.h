#pragma once
// CustomerGame_Answer: one set of arithmetic practice. It shows `titleNum`
// generated questions of one kind (PracticeQuestions) one after the other on
// the mission sprite of "SWF_practice"; the child types the answer digit by
// digit on the keypad "Answer" (the k-th digit lands on the question's place
// "Ans" + k), "btn_Enter" checks it ("zhengque" and the next question, or
// "cuowu" with the question shaking and the digits left standing) and
// "btn_Re" clears the digits.
// After the last question the end popup offers five more questions of the
// same kind ("btn_再来5题") or the practice menu ("btn_其他练习"); "btn_Close"
// leaves for the menu at any time. It keeps no score and nothing in storage.
//
// The questions draw from a PracticeRandom seeded from the device, or from
// `seed` when it is set (for a reproducible set).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"
#include "practice/PracticeQuestions.h"

class MySourceManagerOne;
class MySoundManagerOne;
class MyViewAllCompsController;

namespace pf {
class ModuleClasses;
}

class CustomerGame_Answer : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kBundle = "SWF_practice";
    static constexpr const char* kRight = "zhengque";
    static constexpr const char* kWrong = "cuowu";
    // The seed of the next quizzes' questions; none draws from the device.
    static inline std::optional<std::uint64_t> seed;

    static std::shared_ptr<CustomerGame_Answer> create(const std::string& kind, int range, int count);
    ~CustomerGame_Answer() override;

    // Registers the quiz under its screen name: made with (kind, range, count).
    static void registerClass(pf::ModuleClasses& module);

    void destroyF() override;
    std::string_view className() const override { return "CustomerGame_Answer"; }

    // Keypad keys, mission buttons and popup buttons by name.
    void clickAnswerF(const std::string& key);
    void clickF(const std::string& name);
    void ClickFrame(const std::string& name);

    bool ready() const { return ready_; }
    const std::string& titleTypeName() const { return titleTypeName_; }
    int titleRangeIndex() const { return titleRangeIndex_; }
    int titleNum() const { return titleNum_; }
    int Step() const { return step_; }
    int Count() const { return count_; }
    const std::vector<int>& ArrTrue() const { return arrTrue_; }
    const std::vector<int>& ArrNowAns() const { return arrNowAns_; }
    const std::vector<std::shared_ptr<pf::gpu::DisplayObject>>& ArrNowAnsImage() const { return arrNowAnsImage_; }
    // The question on show, as numbers.
    const std::optional<PracticeQuestion>& question() const { return question_; }
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprView() const { return sprView_; }
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprTitle() const { return sprTitle_; }
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprFrame() const { return sprFrame_; }
    const std::shared_ptr<MyViewAllCompsController>& ac() const { return ac_; }

private:
    CustomerGame_Answer() = default;
    std::shared_ptr<CustomerGame_Answer> self();
    void initF();
    void AddOneTitle();
    void ApplySprTitle();
    void AddOneAnswer(int digit);
    void showWrong();
    void showFrame();
    void toMenu();

    // Laying a question out on the question sprite.
    std::shared_ptr<pf::gpu::DisplayObject> picture(const std::string& link) const;
    std::shared_ptr<pf::gpu::DisplayObject> placeholder(const std::string& name) const;
    // Puts the digits of n (or, with `boxes`, answer boxes named Ans1, Ans2)
    // at placeholder P's place: one at P, two side by side about it.
    void numberAt(int n, const pf::gpu::DisplayObject& at, bool boxes = false);
    void layoutRow(const std::vector<std::string>& links, const std::vector<int>& boxCount);
    void layoutObjects(const PracticeQuestion& q);
    void layoutVertical(const PracticeQuestion& q);

    std::string titleTypeName_;
    int titleRangeIndex_ = 1;
    int titleNum_ = 5;
    int step_ = 0;
    int count_ = 1;
    std::vector<int> arrTrue_;
    std::vector<int> arrNowAns_;
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> arrNowAnsImage_;
    std::optional<PracticeQuestion> question_;
    PracticeQuestions::Random random_;

    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView_;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprTitle_;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprFrame_;
    std::shared_ptr<MyViewAllCompsController> ac_;
    std::shared_ptr<MyViewAllCompsController> acAnswer_;
    std::shared_ptr<MyViewAllCompsController> acFrame_;
    std::shared_ptr<MySourceManagerOne> mso_;
    std::unique_ptr<MySoundManagerOne> sm_;
    bool ready_ = false;
    bool destroyed_ = false;
};
