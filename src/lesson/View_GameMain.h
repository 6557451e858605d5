#pragma once
// View_GameMain: the screen on which the missions of a lesson are played one
// after another. Around the game it shows the frame "spr_View" of
// "SWF_GameMain" (title, exit and tip buttons, a column of progress stars);
// it hears the games' four events; on "课程完成" it flies stars into the
// column, reports the step (command 102 "完成步骤" through the lesson link),
// plays a success voice and then shows the next mission in place, hands
// over to the lesson flow, or shows the pass window after the last step.
//
// It plays step `LessonRoute::nowStep` of lesson `LessonRoute::nowClass` in the
// subject `View_Map::data`. A lesson with more games than star places flies
// no star for the later games and still reports each step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"
#include "core/tools/IDestroyable.h"
#include "platform/gpu/Sprite.h"

class MyEventManagerOne;
class MyFLyCoin;
class MySoundManagerOne;
class MySourceManagerOne;
class MyViewAllCompsController;

class View_GameMain : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kSwf = "SWF_GameMain";
    static constexpr const char* kMusic = "youxiyinyue";

    static std::shared_ptr<View_GameMain> create();
    ~View_GameMain() override;
    void destroyF() override;
    std::string_view className() const override { return "View_GameMain"; }

    // Which success voice plays (0..2); random when empty.
    static inline std::function<int()> pickVoice;

    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprBack() const { return sprBack_; }
    const std::vector<std::shared_ptr<pf::gpu::Sprite>>& starMcs() const { return Arr_starMc; }
    // Whether the star at that index (0 = lowest) is marked done.
    bool starDone(int index) const;
    const std::shared_ptr<pf::gpu::DisplayObject>& game() const { return vGame; }
    const std::shared_ptr<pf::gpu::DisplayObject>& newestGame() const { return tmpGame; }
    const std::shared_ptr<pf::gpu::DisplayObject>& passWindow() const { return sprCompWin; }
    bool busy() const { return busy_; }
    bool flying() const { return static_cast<bool>(fly_); }
    // The sounds the screen started, in order (for the log and the tests).
    const std::vector<std::string>& soundsPlayed() const { return played_; }

    void onClickClassF(int mission);

private:
    View_GameMain() = default;
    void init();
    void onClickUIF(const std::string& name);
    void onPlayTitleSound();
    void onStartOne();
    void onCompStep();
    void onBadStep();
    void onCompOne(const pf::Value& v);
    void sucwinEnd(bool all);
    // The landing clip at a star of the column, while that star is on screen.
    void landStar(int index, double x, double y);
    void netCompStep();
    void nextStep();
    void onShowStep(int step);
    void onClickCompWin(const std::string& name);
    void backToMapF();
    void releasePassKeys();
    void playSound(const std::string& name, const pf::Value& onEnd = pf::Value::null());
    // Stops the group's sounds other than the music; a stopped title sound
    // or success voice counts as ended.
    void stopEffects();
    void voiceEnded();
    std::string subject() const;
    pf::Value lessonSteps() const;
    bool firstStepIsText() const;
    std::string gameSoundTitle() const;
    std::shared_ptr<View_GameMain> self() { return std::static_pointer_cast<View_GameMain>(sharedFromThis()); }

    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprBack_;
    std::shared_ptr<MyViewAllCompsController> acUI;
    std::vector<std::shared_ptr<pf::gpu::Sprite>> Arr_starMc;
    std::shared_ptr<pf::gpu::DisplayObject> vGame;
    std::shared_ptr<pf::gpu::DisplayObject> tmpGame;
    std::shared_ptr<pf::gpu::DisplayObject> sprCompWin;
    std::shared_ptr<MyViewAllCompsController> acCompWin;
    // The back key's handler while the pass window shows.
    pf::Value passKeys_;
    std::shared_ptr<MySourceManagerOne> mso;
    std::unique_ptr<MySoundManagerOne> sm;
    std::unique_ptr<MyEventManagerOne> meo;
    std::unique_ptr<MyFLyCoin> fly_;
    bool busy_ = false;
    bool destroyed_ = false;
    bool isTitleSounding = false;
    int flyEndIndex = -1;
    double targetX_ = 0, targetY_ = 0;
    bool endSoundFinish = false;
    bool endAniNetFinish = false;
    int isFinish = 0;
    // Counts the solves; a star flight answers only for its own.
    int solveSerial_ = 0;
    pf::Value FunCompBefore = pf::Value::null();
    bool wentOn_ = false;
    bool voicePending_ = false;
    pf::Value voiceFun_ = pf::Value::null();
    std::vector<std::string> played_;
};
