/*
 * Builds a complete account environment for each test and dismantles it again. SetUp copies the
 * bundles, configures the message channel for the local game server, prepares the peers and
 * settings, and then registers the screens. Tests drive the result through login, pushPlayer and
 * play, and observe it through requests, alertText and input. Much of the state is global, so
 * TearDown has to undo what SetUp and the test changed, or it would leak into the next test.
 */
#include "AccountFixture.h"

#include <filesystem>

#include "ContentPack.h"
#include "account/AccountClasses.h"
#include "hall/HallSettings.h"
#include "account/AccountSettings.h"
#include "account/View_BindPhone.h"
#include "platform/dyn/ClassRegistry.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/swf/Swf.h"
#include "core/Config.h"
#include "core/GpuRuntimeLayer.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "core/util/LSOManager.h"
#include "hall/HallScreens.h"
#include "net/MgsSocket.h"
#include "net/NetClock.h"
#include "net/NetMessageModel.h"
#include "net/PlayerMain.h"
#include "net/SData.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Stage.h"
#include "platform/media/UrlOpener.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/TouchScript.h"
#include "ui/AlertWindow.h"
#include "ui/LoadingSmall.h"
#include "ui/MyTextInput.h"

namespace {

namespace fs = std::filesystem;
using pf::Value;

// Bundles built from the content sources for the suite; a screen that needs another one requires
// its name here.
const std::vector<std::string> kBundles = {"SWF_Default", "SWF_xuanzhetouxiang", "SWF_licence", "SWF_ChildCheck",
                                           "SWF_message", "SWF_Hall",           "SWF_pinyin"};

// Records what would go to the system browser or dialer.
class RecordingOpener : public pf::media::UrlOpener {
public:
    // Keeps a reference to the fixture's list, so the opener must not be used after the fixture is
    // gone; TearDown therefore clears the global pointer.
    explicit RecordingOpener(std::vector<std::string>& out) : out_(out) {}
    bool open(std::string_view url) override {
        out_.emplace_back(url);
        // Reports success, so the calling code behaves as if the address had been opened.
        return true;
    }

private:
    std::vector<std::string>& out_;
};

}  // namespace

// The built bundles are static and shared by the suite, so they are released here and not in
// TearDown.
void AccountFixture::TearDownTestSuite() { built.reset(); }

void AccountFixture::SetUp() {
    UiFixture::SetUp();
    // Building happens for the first test of the suite; later tests reuse the result.
    if (!built) {
        built = std::make_unique<pf::test::TempDir>();
        const auto failed = content::ContentPack::buildBundles(PF_CONTENT_SOURCE, kBundles, *built / "assets");
        ASSERT_FALSE(failed) << *failed;
    }
    // Each test gets its own copy under its application directory, so changes to files there do
    // not reach the shared build.
    fs::copy(*built / "assets", dir / "app" / "assets", fs::copy_options::recursive);
    // A root that is not on a stage is attached to the top layer. It is remembered in carriedRoot
    // so that TearDown detaches just the one added here.
    if (auto root = Swf::gpuRoot(); root && !root->stage()) {
        LayerGpuManager::instance->LayerTop->addChild(root);
        carriedRoot = root;
    }
    savedProduct = Config::NameProgram;
    savedDevice = Config::MainDevice;
    Config::NameProgram = "Ziver拼音";
    LSOManager::restoreDefaults();
    // The hall has these up before any account screen opens.
    load(Value::array({Value::array({Value("SWF_Default"), Value("swf")}),
                       Value::array({Value("SWF_xuanzhetouxiang"), Value("swf")})}));

    // Defaults first, then the test's choices: the reverse order would wipe the WebSocket and JSON
    // settings.
    MgsSocket::restoreDefaults();
    MgsSocket::useWebSocket = true;
    MgsSocket::websocket_useJson = true;
    MgsSocket::needAutoBadResult = true;
    // Called before the lines below dereference Dic, which are then pointed at the local server's
    // host and port.
    NetMessageModel::getInstance();
    NetMessageModel::Dic->name = "正式";
    NetMessageModel::Dic->ip = server.host();
    NetMessageModel::Dic->port_ws = server.port();
    NetMessageModel::Dic->port_http = 0;
    PlayerMain::getPlayer();
    // The scripted reply to command 100 is what login() waits for.
    server.answer(100, R"({"结果": true})");
    peer.install(server);
    peer.installBoard(http);
    AccountSettings::restoreDefaults();
    HallSettings::restoreDefaults();
    // The settings can refuse a value, so both results are asserted. The port is the one the local
    // HTTP server is listening on in this run.
    ASSERT_TRUE(HallSettings::setMessageHost("127.0.0.1"));
    ASSERT_TRUE(HallSettings::setMessagePort(std::to_string(http.port())));
    Tool_Function::urlOpener = std::make_shared<RecordingOpener>(opened);
    classes = std::make_unique<pf::ModuleClasses>("account-test");
    registerAccountClasses(*classes);
    installAccountScreens();
}

void AccountFixture::TearDown() {
    const Value scene = MySceneManager::Scene();
    // The scene is destroyed while the manager still knows it; the manager is reset afterwards.
    if (!scene.isNullish()) Tool_ObjUtils::destroyF_One(scene);
    MySceneManager::restoreDefaults();
    LoadingSmall::removeF();
    AlertWindow::restoreDefaults();
    MyTextInput::DestroyALL();
    HallScreens::clear();
    // An open cancellation page is left through its own exit before the pointer is dropped.
    if (Logout::current) Logout::current->clickExit();
    Logout::current = nullptr;
    classes.reset();
    Tool_Function::urlOpener = nullptr;
    Config::FunRestart = pf::Fn();
    // The existence checks keep teardown from asking for a player, message model or channel that
    // the test did not have.
    if (PlayerMain::hasPlayer()) PlayerMain::getPlayer().destroyF();
    if (NetMessageModel::hasInstance()) NetMessageModel::getInstance().destroyF();
    if (MgsSocket* channel = MgsSocket::existingInstance()) channel->destroyF();
    MgsSocket::restoreDefaults();
    NetClock::reset();
    SData_Class::instance = nullptr;
    SData_Mission::instance = nullptr;
    LSOManager::restoreDefaults();
    AccountSettings::restoreDefaults();
    HallSettings::restoreDefaults();
    if (carriedRoot) carriedRoot->removeFromParent();
    carriedRoot = nullptr;
    Config::NameProgram = savedProduct;
    Config::MainDevice = savedDevice;
    // The base goes last, because the steps above still work on objects of its environment.
    UiFixture::TearDown();
}

bool AccountFixture::waitFor(const std::function<bool()>& done) { return pf::test::waitUntil(runtime, done); }

// Login has two stages: the reply to command 100 must report success, then the player record is
// pushed and awaited. A failed ASSERT in here leaves this helper and not the calling test.
void AccountFixture::login(const std::string& playerJson) {
    std::optional<Value> reply;
    NetMessageModel::getInstance().onStaticLogin(
        Value::object({{"账号", Value("1:2")}, {"密码", Value("")}, {"设备信息", Value::object()}}),
        Value(pf::Fn::make([&reply](const Value& r) { reply = r; })));
    ASSERT_TRUE(waitFor([&] { return reply.has_value(); }));
    ASSERT_TRUE(reply->get("结果").toBoolean());
    const Value player = pf::Json::parseOrNull(playerJson);
    // The uid in the pushed JSON is the arrival signal, so a custom record needs a uid that
    // differs from the player's current ID.
    pushPlayer(playerJson, [&] { return PlayerMain::getPlayer().ID == player.get("uid").toInt32(); });
}

void AccountFixture::pushPlayer(const std::string& json, const std::function<bool()>& arrived) {
    server.push({101, json});
    ASSERT_TRUE(waitFor(arrived));
}

void AccountFixture::play(const std::string& script, const std::function<void(const std::string&)>& onMark, int tail) {
    std::string error;
    auto parsed = pf::test::TouchScript::parse(script, &error);
    ASSERT_TRUE(parsed) << error;
    // Touches are fed to the GPU layer's own touch processor, so the current layer has to be the
    // real runtime layer.
    auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
    ASSERT_NE(layer, nullptr);
    parsed->play(layer->gpu().touchProcessor(), [this] { step(); }, onMark, tail);
}

std::vector<Value> AccountFixture::requests(int number) const {
    std::vector<Value> out;
    // Bodies come out in the order in which the server lists its requests, so tests can index
    // them.
    for (const auto& r : server.requests())
        if (r.number == number) out.push_back(r.json());
    return out;
}

std::string AccountFixture::alertText() {
    auto alert = AlertWindow::Instance;
    // A closed alert that Instance still points to counts as no alert.
    return alert && !alert->isClosed() ? alert->nowArr().str : std::string();
}

void AccountFixture::answerAlert() {
    // Gives the alert up to 60 steps to appear and stop being busy, since the click is meant for
    // an alert that is ready.
    ASSERT_TRUE(stepUntil([] { return AlertWindow::Instance && !AlertWindow::Instance->Busy; }, 60));
    AlertWindow::Instance->clickF(0);
    step();
}

std::shared_ptr<MyTextInput> AccountFixture::input(const std::string& name) {
    // The registry holds weak pointers, so expired entries are skipped, as are inputs already
    // destroyed but still owned elsewhere. The first live match wins, which makes the result
    // ambiguous if two open screens use the same name.
    for (const auto& [id, weak] : MyTextInput::registry())
        if (auto in = weak.lock(); in && !in->isDestroyed() && in->Name == name) return in;
    return nullptr;
}
