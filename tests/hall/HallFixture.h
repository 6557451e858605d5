#pragma once
// The hall's screens on the real headless GPU layer: the content pack's
// bundles of the login, the home screen, the avatars and the default windows
// built by the content builder from content/bundles and loaded through the
// resource manager; the command channel and the login service pointed at the
// test game server; the hall's classes registered, with a recording stand-in
// (the main module's stand-in) for the course map; and the update gate answered at once (up to date)
// unless a test answers it itself.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "hall/View_update.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Value.h"
#include "support/GameServer.h"
#include "support/TouchScript.h"

class HallFixture : public UiFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    bool waitFor(const std::function<bool()>& done);
    // Runs frames until `done` holds, waiting for the servers between them.
    bool runUntil(const std::function<bool()>& done, int frames = 600);
    // Replays a touch script into the GPU layer, one frame per script frame.
    void play(const std::string& script, int tail = 0);
    // Taps the centre of the scene's child `name` of `parent`.
    void tapChild(const std::shared_ptr<pf::gpu::DisplayObject>& child);
    // The class name of the current scene, "" without one.
    std::string sceneName() const;
    std::string sceneArgument() const;
    // The text of the open alert, "" without one.
    std::string alertText() const;
    // Taps the open alert's OK button.
    void tapAlertOk();
    std::vector<pf::Value> requests(int number) const;

    pf::test::GameServer server;
    std::unique_ptr<pf::ModuleClasses> classes;
    // The update gate's attempts, when a test keeps them instead.
    std::vector<MyResourceVersion::UpdateEnd> heldUpdates;
    bool holdUpdates = false;
    int updateAttempts = 0;
    std::shared_ptr<pf::gpu::DisplayObject> carriedRoot;
};
