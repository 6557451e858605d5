#pragma once
// MainClass: the application controller. It chooses the game server by
// product, starts the frame loop and the GPU display layer, plays the logo
// while the first resources preload, and then opens the login screen. It
// owns the restart teardown that ends in the launcher's reload, holds the
// position in the lesson being played, and sends the two lesson commands
// (102 "开始课程" and "完成步骤"), deciding from the step's kind which screen
// follows.
#include <memory>
#include <string>

#include "hall/LessonRoute.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf {
class ModuleClasses;
}
namespace pf::classic {
class LoadedModule;
}
class TmpMovieClip_Ori;

class MainClass : public pf::Host {
public:
    // The lesson being played and the index of its step, from 0: the
    // position of the lesson flow that every screen of it reads.
    static inline int& nowClass = LessonRoute::nowClass;
    static inline int& nowStep = LessonRoute::nowStep;
    // The statistics name of the running step ("拼音-03-0").
    static inline std::string& missionStatisticName = LessonRoute::missionStatisticName;

    // Ports of the game server by product name.
    struct Ports {
        int http = 0;
        int ws = 0;
    };
    static Ports portsFor(const std::string& productName);
    // The statistics name for lesson `id` at `step` when the subject's ids
    // count from `base`.
    static std::string statisticName(const std::string& subject, int id, int base, int step);

    // Made once per module load (by Main).
    static std::shared_ptr<MainClass> create();
    static std::shared_ptr<MainClass> instance;
    ~MainClass() override;

    // Starts a step of lesson `id`; `start` begins at the first step.
    static void onStartClass(int id, const pf::Value& funBad, const pf::Value& funSuc, bool start = false);
    // The notice of a lesson that did not start; its exit opens the course map.
    static void showStartNotice();
    // Fills the course map's screen links, stand-ins for the screens not
    // built yet.
    static void installHallScreens();
    // Points the screens of the lesson flow at this controller's lesson
    // commands and the course map.
    static void installLessonRoute();
    // Switches with the fade to a new course map of that subject (the
    // pinyin map for none).
    static void openCourseMap(const std::string& subject);
    // Reports the step nowClass / nowStep as finished; `fun` gets the reward.
    static void onCompleteStep(const pf::Value& fun);

    // The restart (Config.FunRestart).
    void on重启();
    // Ends everything this controller started, without a reload (unload).
    void tearDown();

    bool isProgress = true;
    bool isWaiteRestart = false;
    bool isLoaded = false;
    bool isAniend = false;

    std::string_view className() const override { return "MainClass"; }

    static void registerClass(pf::ModuleClasses& module);
    static void restoreDefaults();

    static constexpr int kStatisticsHeartbeat = 2;

private:
    MainClass() = default;
    void construct();
    void start();
    void logoStep();
    void aniEnd();
    void loadedEnd();
    void check();
    void destroyLogo();
    static void sendRecord(const std::string& type);
    static void sendCompleteStep(int lesson, int step, const std::string& statistic, const pf::Value& fun);
    static pf::Value lessonRecord(int id);

    std::shared_ptr<TmpMovieClip_Ori> logo_;
    std::shared_ptr<pf::classic::LoadedModule> logoModule_;
    pf::Fn logoPlay_;
    pf::Fn logoStop_;
    bool restarting_ = false;
    bool tornDown_ = false;
};
