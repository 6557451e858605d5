#pragma once
// The course map on the real headless GPU layer: the content pack's bundles
// (SWF_Default, SWF_Hall, SWF_pinyin and the prefetched placeholders) built
// from content/ by the content builder into the package, the course tables
// pushed by the test game server (command 3, from content/course.json), the
// player's progress pushed with command 101, the login answered with 100 and
// the lesson start sent by the application controller as command 102.
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "hall/View_Map.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Value.h"
#include "support/GameServer.h"

class CourseMapFixture : public UiFixture {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Logs in through the login service (answer 100 success) and pushes the
    // course tables (unless `withCourse` is false).
    void login(bool withCourse = true);
    // Pushes the course tables and waits for them.
    void pushCourse();
    // Pushes the player's progress (lesson id -> step) and waits for it.
    void pushProgress(const std::string& json);
    // Opens a new pinyin map as the scene and runs frames until it is ready.
    std::shared_ptr<View_Map> open(int frames = 120);
    // The screen point of a map point (camera applied).
    std::pair<double, double> screenOf(double mapX, double mapY) const;
    // Taps the middle of node N.
    void tapNode(int n);
    // Taps the first shown object of that name under `root` (the map
    // screen when none), at its middle.
    void tapButton(const std::string& name, pf::gpu::DisplayObjectContainer* root = nullptr);
    bool waitFor(const std::function<bool()>& done);
    bool visible(const std::string& name) const;
    bool trailHas(const std::string& text);
    std::vector<pf::Value> requests(int number) const;

    static inline std::unique_ptr<pf::test::TempDir> built;
    pf::test::GameServer server;
    std::shared_ptr<View_Map> map;
    // The hall's screens by name: the map's home button opens the real home screen.
    std::unique_ptr<pf::ModuleClasses> classes;
    std::string savedProduct;
    std::string trail;
    std::shared_ptr<pf::gpu::DisplayObject> carriedRoot;
};
