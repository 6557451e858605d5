#pragma once
// The mini-game host on the real headless GPU layer with its bundles made by
// the bundle builder, a lesson of the "拼音" subject in the course tables, the
// command channel on the test game server, and the lesson route filled as the
// main module's controller fills it: step completion and lesson start as
// command 102 through the channel.
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "hall/LessonRoute.h"
#include "lesson/View_GameMain.h"
#include "platform/dyn/Value.h"
#include "support/GameServer.h"
#include "support/TouchScript.h"

class LessonFixture : public UiFixture {
protected:
    LessonFixture() {
        nowClass = 101;
        nowStep = 0;
    }
    void SetUp() override;
    void TearDown() override;

    // Puts the lesson 101 with these steps and the missions (JSON of the
    // mission table) into the course tables.
    void loadBuilderBundles();
    void loadPackage();
    void connectLessonRoute();
    void setLesson(const std::string& stepsJson, const std::string& missionsJson, int step = 0);
    // Opens the host on the view layer and runs frames until its first game
    // sent "课程开始" (or `frames` frames ran).
    void openHost(int frames = 60);
    // Replays a touch script, one frame per script frame, then `tail` frames.
    void play(const std::string& script, const std::function<void(const std::string&)>& onMark = {}, int tail = 0);
    bool waitFor(const std::function<bool()>& done);
    int count(const std::string& event) const;
    // 102 requests the server got, as their JSON bodies.
    std::vector<pf::Value> requests102() const;

    // Plays the packaged content (the content pack's bundles, sounds and
    // course fixture) instead of the builder-made bundles; set before SetUp.
    bool packaged = false;
    pf::test::GameServer server;
    std::shared_ptr<View_GameMain> host;
    std::vector<std::string> events;
    // The position of the lesson flow.
    int& nowClass = LessonRoute::nowClass;
    int& nowStep = LessonRoute::nowStep;
    int mapOpened = 0;
    int lessonStarts = 0;
    int completionReplies = 0;
    std::vector<pf::Fn> listeners;
    std::shared_ptr<pf::gpu::DisplayObject> carriedRoot;
};
