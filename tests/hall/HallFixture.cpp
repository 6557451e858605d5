/*
 * Builds the listed bundles into a temporary package, loads them, and points the process-wide
 * network, login and configuration state at a local server for one test. TearDown then undoes that
 * state, because the statics would otherwise carry over into the next test. The helpers in between
 * drive frames and touches through the base fixture's step and tap, and read back the scene, the
 * alert and the requests the server received.
 */
#include "HallFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ContentPack.h"
#include "app/StandInScene.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/swf/Swf.h"
#include "core/GpuRuntimeLayer.h"
#include "platform/dyn/Array.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_ObjUtils.h"
#include "core/util/LSOManager.h"
#include "hall/HallScenes.h"
#include "hall/HallSettings.h"
#include "hall/Hall_chart.h"
#include "hall/View_Home.h"
#include "net/MgsSocket.h"
#include "net/LoginStore.h"
#include "net/MyH5View.h"
#include "net/NetClock.h"
#include "net/LoginStoreLSO.h"
#include "net/NetMessageModel.h"
#include "net/Net_HttpRequest.h"
#include "net/PlayerMain.h"
#include "net/SData.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/TouchProcessor.h"
#include "support/Pump.h"
#include "ui/AlertWindow.h"
#include "ui/LoadingSmall.h"

namespace {

using pf::Value;

constexpr const char* kBundles[] = {"SWF_Default", "SWF_denglujiemian", "SWF_HallTmp", "SWF_Hall",
                                    "SWF_xuanzhetouxiang"};

}  // namespace

void HallFixture::SetUp() {
    UiFixture::SetUp();
    // The root is attached only when it has no stage yet, and carriedRoot records that this
    // fixture did it, so TearDown detaches nothing it did not attach itself.
    if (auto root = Swf::gpuRoot(); root && !root->stage()) {
        LayerGpuManager::instance->LayerTop->addChild(root);
        carriedRoot = root;
    }
    // The content pack's own bundles, as the app packages them.
    Value list = Value::array();
    // Each bundle is built on disk before its name and "swf" pair joins the list, since load reads
    // the whole list afterwards. A failed assertion leaves SetUp at once, yet TearDown still runs,
    // so it has to cope with a half-finished setup.
    for (const char* name : kBundles) {
        std::ifstream in(std::filesystem::path(PF_CONTENT_SOURCE) / "bundles" / (std::string(name) + ".json"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto description = pf::Json::parse(text);
        ASSERT_TRUE(description) << name;
        auto failed = content::ContentPack::buildBundle(*description, dir / "app" / "assets");
        ASSERT_FALSE(failed) << *failed;
        list.asArray()->push(Value::array({Value(name), Value("swf")}));
    }
    load(list);

    // Defaults come back first; after the flags below, the reset could overwrite them.
    MgsSocket::restoreDefaults();
    MgsSocket::useWebSocket = true;
    MgsSocket::websocket_useJson = true;
    MgsSocket::needAutoBadResult = true;
    MgsSocket::needCloseEvent = true;
    NetMessageModel::getInstance();
    NetMessageModel::Dic->name = "正式";
    NetMessageModel::Dic->ip = server.host();
    NetMessageModel::Dic->port_ws = server.port();
    NetMessageModel::Dic->port_http = 0;
    server.answer(100, R"({"结果": true})");
    server.answer(106, R"({"结果": true})");
    LoginStore::current = std::make_shared<LoginStoreLSO>();
    // The statistics page is not what these tests look at.
    MyH5View::noStatic = true;
    Config::DeviceInfos = Value::object({{"设备号", Value("5150:4242")}});
    Config::NameProgram = "Ziver拼音";
    PlayerMain::getPlayer();

    classes = std::make_unique<pf::ModuleClasses>("hall_tests");
    registerHallClasses(*classes);
    for (const char* name : {"Hall.View_Map", "Hall.View_Licence"}) {
        const std::string shortName = std::string(name).substr(5);
        classes->add(name).factory([shortName](std::span<const Value> args) {
            const std::string argument = args.empty() ? std::string() : args[0].toString();
            return Value(std::static_pointer_cast<pf::Host>(StandInScene::create(shortName, argument)));
        });
    }
    // The lambda captures this fixture, so TearDown must clear the static hook before the fixture
    // dies. Held attempts are counted too, and their end callback stays unanswered until the test
    // calls it.
    View_update::attempt = [this](MyResourceVersion::UpdateEnd end, MyResourceVersion::SizePrompt, int, const Value&) {
        ++updateAttempts;
        if (holdUpdates) {
            heldUpdates.push_back(end);
            return;
        }
        end(Value::object({{"更新", Value::array()}, {"删除", Value::array()}}));
    };
}

void HallFixture::TearDown() {
    // The scene goes first, while the channel, player and registered classes it may use still
    // exist.
    Tool_ObjUtils::destroyF_One(MySceneManager::Scene());
    MySceneManager::restoreDefaults();
    AlertWindow::restoreDefaults();
    LoadingSmall::removeF();
    View_update::attempt = nullptr;
    heldUpdates.clear();
    // The existence checks here and below keep teardown from creating a singleton just to destroy
    // it.
    if (MgsSocket* channel = MgsSocket::existingInstance()) channel->destroyF();
    if (NetMessageModel::hasInstance()) NetMessageModel::getInstance().destroyF();
    if (PlayerMain::hasPlayer()) PlayerMain::getPlayer().destroyF();
    Net_HttpRequest::cancelAll();
    NetClock::reset();
    MgsSocket::restoreDefaults();
    Hall_chart::restoreDefaults();
    View_Home::restoreDefaults();
    HallSettings::restoreDefaults();
    SData_Chat::instance = nullptr;
    LSOManager::restoreDefaults();
    Config::PF = Value::null();
    LoginStore::current.reset();
    MyH5View::noStatic = false;
    classes.reset();
    if (carriedRoot) carriedRoot->removeFromParent();
    carriedRoot = nullptr;
    UiFixture::TearDown();
}

bool HallFixture::waitFor(const std::function<bool()>& done) { return pf::test::waitUntil(runtime, done); }

// Steps at most `frames` times and checks once more after the last step, so with 0 frames it only
// reports whether `done` already holds.
bool HallFixture::runUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        // The peer answers on its own thread: a loaded machine must not see
        // the virtual clock run past the channel's reply wait before it does.
        pf::test::PeerWork::waitIdle(done);
        // A reply that arrived during the wait ends the loop here, without moving the virtual
        // clock another frame.
        if (done()) return true;
        step();
    }
    return done();
}

void HallFixture::play(const std::string& script, int tail) {
    std::string error;
    auto parsed = pf::test::TouchScript::parse(script, &error);
    ASSERT_TRUE(parsed) << error;
    auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
    ASSERT_NE(layer, nullptr);
    parsed->play(layer->gpu().touchProcessor(), [this] { step(); }, {}, tail);
}

void HallFixture::tapChild(const std::shared_ptr<pf::gpu::DisplayObject>& child) {
    ASSERT_TRUE(child);
    const pf::gpu::Rectangle r = child->getBounds(nullptr);
    // The centre is cut to whole pixels: x 100 and width 51 give 125.
    const int x = static_cast<int>(r.x + r.width / 2), y = static_cast<int>(r.y + r.height / 2);
    tap(x, y);
    step(2);
}

std::string HallFixture::sceneName() const {
    auto host = MySceneManager::Scene().asHost();
    return host ? std::string(host->className()) : std::string();
}

std::string HallFixture::sceneArgument() const {
    auto screen = MySceneManager::Scene().asHost<StandInScene>();
    return screen ? screen->argument() : std::string();
}

// An alert that is closed but still referenced counts as no alert.
std::string HallFixture::alertText() const {
    return AlertWindow::Instance && !AlertWindow::Instance->isClosed() ? AlertWindow::Instance->nowArr().str
                                                                       : std::string();
}

void HallFixture::tapAlertOk() {
    step(8);  // the pop-in
    // The tap goes to a fixed screen point, not to a button looked up by name, so it depends on
    // the alert's layout. Press and release fall on successive script frames.
    play("0 press 640 425\n1 release 640 425\n", 1);
}

std::vector<pf::Value> HallFixture::requests(int number) const {
    std::vector<pf::Value> out;
    for (const auto& r : server.requests())
        if (r.number == number) out.push_back(r.json());
    return out;
}
