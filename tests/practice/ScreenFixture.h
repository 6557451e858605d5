#pragma once
// The practice and pinyin screens on the real headless GPU layer with the
// content pack as the app packages it (the bundles and sounds that the
// content build writes into the package), sounds played on the audio
// layer's dummy driver, and screens switched by the scene manager. The
// screens are registered under their screen names as the main module's
// entry registers them.
#include <functional>
#include <memory>
#include <string>

#include "UiFixture.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Value.h"

class ScreenFixture : public UiFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the screen and sets it as the scene, then runs frames until
    // `ready` holds.
    template <class Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen) {
        MySceneManagerSet(pf::Value(std::static_pointer_cast<pf::Host>(screen)));
        EXPECT_TRUE(stepUntil([&] { return screen->ready(); }, 300));
        step();
        return screen;
    }
    // The current scene as that class, or null.
    template <class Screen>
    std::shared_ptr<Screen> scene() const {
        return std::dynamic_pointer_cast<Screen>(currentScene());
    }
    // Taps the middle of the first shown object of that name under `root`.
    void tapNamed(pf::gpu::DisplayObjectContainer& root, const std::string& name);
    // Whether the sound of that name is playing.
    static bool playing(const std::string& sound);
    static bool known(const std::string& sound);
    // Stops every sound.
    static void silence();

    std::unique_ptr<pf::ModuleClasses> classes;
    std::shared_ptr<pf::gpu::DisplayObject> carriedRoot;
    std::shared_ptr<pf::VirtualClock> processClock = std::make_shared<pf::VirtualClock>();
    pf::HookId processFrames{};

private:
    static void MySceneManagerSet(const pf::Value& scene);
    static std::shared_ptr<pf::Host> currentScene();
};
