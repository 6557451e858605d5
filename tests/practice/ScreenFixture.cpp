/*
 * Sets up and takes down the process-wide state that the practice and pinyin screens run on, and
 * turns object names into taps. Two runtimes are involved: the fixture's own and the process's,
 * which a poll hook steps along with the first. TearDown destroys the scene first, then the
 * player, the network objects and the sound manager, and resets the process runtime only after
 * these. The state it clears is static, so whatever it left would reach the next test.
 */
#include "ScreenFixture.h"

#include <functional>

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/sound/MySoundManager.h"
#include "bundle/swf/Swf.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_ObjUtils.h"
#include "hall/View_Map.h"
#include "net/MgsSocket.h"
#include "net/NetClock.h"
#include "net/NetMessageModel.h"
#include "net/PlayerMain.h"
#include "pinyin/View_PinYinCard.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Stage.h"
#include "platform/dyn/Array.h"
#include "platform/io/Files.h"
#include "practice/CustomerGame_Answer.h"
#include "practice/PracticeClasses.h"

void ScreenFixture::SetUp() {
    UiFixture::SetUp();
    pf::io::Files::instance().setRoots(pf::io::Roots(PF_TEST_PACKAGE_DIR, dir / "storage"));
    MySoundManager::installHooks();
    // The sound manager and the loader it reads sounds with run on the
    // process's runtime: it steps with this test's frames, on a virtual clock
    // of its own.
    pf::Runtime::instance().reset(processClock);
    pf::Runtime::instance().setHeadless(true);
    // The id is kept so that TearDown can remove the hook before it resets the process runtime.
    processFrames = runtime.addHook(pf::Phase::Poll, [] { pf::Runtime::instance().step(); });
    // Bundles step their clips on the first GPU view of the process; a later
    // test's stage carries that view along.
    if (auto root = Swf::gpuRoot(); root && !root->stage()) {
        LayerGpuManager::instance->LayerTop->addChild(root);
        carriedRoot = root;
    }
    // The right and wrong sounds, which the app loads at start.
    load(pf::Value::array({pf::Value::array({pf::Value("zhengque"), pf::Value("mp3")}),
                           pf::Value::array({pf::Value("cuowu"), pf::Value("mp3")})}));
    classes = std::make_unique<pf::ModuleClasses>("screens under test");
    registerPinYinCardClasses(*classes);
    registerPracticeClasses(*classes);
    CustomerGame_Answer::seed = 29;
}

void ScreenFixture::TearDown() {
    const pf::Value current = MySceneManager::Scene();
    if (!current.isNullish()) Tool_ObjUtils::destroyF_One(current);
    MySceneManager::restoreDefaults();
    View_Map::data = nullptr;
    View_Map::lastClassStep.clear();
    // A course map opened by a test logs in on the process's runtime.
    if (PlayerMain::hasPlayer()) PlayerMain::getPlayer().destroyF();
    if (NetMessageModel::hasInstance()) NetMessageModel::getInstance().destroyF();
    if (MgsSocket* channel = MgsSocket::existingInstance()) channel->destroyF();
    MgsSocket::restoreDefaults();
    NetClock::reset();
    CustomerGame_Answer::seed.reset();
    classes.reset();
    if (MySoundManager::exists()) MySoundManager::instance().destroyF();
    runtime.removeHook(processFrames);
    pf::Runtime::instance().reset();
    if (carriedRoot) carriedRoot->removeFromParent();
    carriedRoot = nullptr;
    UiFixture::TearDown();
}

void ScreenFixture::MySceneManagerSet(const pf::Value& scene) { MySceneManager::setScene(scene); }

std::shared_ptr<pf::Host> ScreenFixture::currentScene() { return MySceneManager::Scene().asHost(); }

void ScreenFixture::tapNamed(pf::gpu::DisplayObjectContainer& root, const std::string& name) {
    auto* stage = LayerGpuManager::instance->LayerView->stage();
    std::shared_ptr<pf::gpu::DisplayObject> target;
    // The search goes depth first in child order and stops at the first match. A hidden container
    // is skipped with everything in it.
    std::function<void(pf::gpu::DisplayObjectContainer&)> find = [&](pf::gpu::DisplayObjectContainer& c) {
        for (const auto& child : c.children()) {
            if (target) return;
            if (!child->visible()) continue;
            if (child->name() == name) target = child;
            else if (auto* inner = dynamic_cast<pf::gpu::DisplayObjectContainer*>(child.get())) find(*inner);
        }
    };
    find(root);
    ASSERT_TRUE(target) << name;
    // The bounds are in stage coordinates, as the tap needs them: x 100 with width 40 is tapped at
    // 120.
    const auto bounds = target->getBounds(stage);
    tap(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
}

bool ScreenFixture::playing(const std::string& sound) {
    // There is no instance for a sound that is not there to play, and that counts as not playing.
    auto instance = MySoundManager::instance().library().instance(sound);
    return instance && instance->isPlaying();
}

bool ScreenFixture::known(const std::string& sound) { return MySoundManager::instance().isKnown(sound); }

void ScreenFixture::silence() { MySoundManager::instance().stopAll(); }
