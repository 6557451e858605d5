#pragma once
// View_Home: the hall's home screen. A carousel of the subjects (or, in the
// fixed layout, one picture per subject) opens the course map of a subject;
// beside it stand the player's avatar, nickname and id and the account and
// service entries. Every named tap is reported to the server (command 106
// "界面统计") and to the statistics page before it acts. The screen also owns
// the hall music, which the course map starts and the lesson start stops.
//
// The carousel shows three places, 1 "国学", 2 "数学", 3 "拼音" (wrapping):
// the centre picture named by its subject, and the previews "Pre" and
// "Next", frame clips with one frame per place. A rotation moves four parts
// over 0.5 s (new centre in, old centre out, backgrounds cross-fading) and
// takes taps again once all four have finished.
#include <memory>
#include <string>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

namespace pf {
class ModuleClasses;
}
class Hall_chart;
class MyMouseEventGpu;
class MySoundManagerOne;
class MySourceManagerOne;
class MyViewAllCompsController;
class SwfMovieClip;

class CloseProgram;
class ReportWindow;

class View_Home : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kMusic = "datingyinyue";
    static constexpr const char* kClickSound = "dianjianniu";
    // The toast of "我的班级", whose classes are not open yet.
    static constexpr const char* kClassSoon = "班级功能即将开放，敬请期待！";
    static constexpr int kStatisticsCommand = 106;
    static constexpr double kRotateSeconds = 0.5;
    // The parts of one rotation whose end is counted.
    static constexpr int kRotateParts = 4;
    // The head ids of the built-in avatars have at most this many characters.
    static constexpr std::size_t kMaxHeadIdLength = 3;

    // Every home screen after the login uses the carousel layout.
    static inline bool isTmp = false;
    // The carousel's subject, a place 1..3; kept across home screens.
    static inline int nowIndex = 2;

    static std::shared_ptr<View_Home> create();
    ~View_Home() override;
    void destroyF() override;
    std::string_view className() const override { return "View_Home"; }

    // The hall music: started once, shared by the hall's screens.
    static void checkBGM();
    static void stopBGM();
    static bool hasBGM();

    // The subject at a place, wrapped into 1..3.
    static int wrap(int place);
    static const std::string& subjectAt(int place);

    // A tap at a point of `sprView` (what the pointer tracker reports).
    void onClick(double x, double y);

    bool busy() const { return busy_; }
    // Nothing stands over the screen: it takes taps (no popup of its own,
    // no rotation, no switch under way) and no service window is open.
    bool standsBare() const;
    // The busy flag, read by name.
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    const std::string& swfName() const { return swfName_; }
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprView() const { return sprView_; }
    const std::shared_ptr<Hall_chart>& chart() const { return chart_; }
    std::shared_ptr<pf::gpu::DisplayObject> nowMap() const { return nowMap_; }

    static void registerClass(pf::ModuleClasses& module);
    // Back to a fresh run: layout flag, place and music.
    static void restoreDefaults();

private:
    View_Home() = default;
    void build();
    void showPlayerInfo();
    void act(const std::string& name);
    void rotate(bool right);
    // The end step of a window that keeps the screen busy: takes taps again.
    pf::Value windowEnd();
    void partDone();
    std::shared_ptr<pf::gpu::DisplayObject> picture(const std::string& link) const;
    void showPreviews(int left, int right);
    std::weak_ptr<View_Home> weakSelf() { return std::static_pointer_cast<View_Home>(sharedFromThis()); }

    static std::unique_ptr<MySoundManagerOne>& smo();

    std::string swfName_;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView_;
    std::shared_ptr<MyViewAllCompsController> ac_;
    std::shared_ptr<MyMouseEventGpu> mme_;
    std::shared_ptr<MySourceManagerOne> mso_;
    std::shared_ptr<Hall_chart> chart_;
    std::shared_ptr<CloseProgram> closeWindow_;
    std::shared_ptr<ReportWindow> serviceWindow_;
    std::shared_ptr<pf::gpu::DisplayObject> icon_;
    std::shared_ptr<pf::gpu::DisplayObject> bg_;
    std::shared_ptr<pf::gpu::DisplayObject> nowMap_;
    std::shared_ptr<SwfMovieClip> pre_;
    std::shared_ptr<SwfMovieClip> next_;
    int finishNum_ = 0;
    bool busy_ = false;
    bool destroyed_ = false;
};
