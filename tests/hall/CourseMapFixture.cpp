/*
 * Runs the app's lesson map, from login to taps on the map, against a scripted WebSocket server
 * inside the test process. SetUp copies in a bundle pack built once per suite, points the channel
 * at that server and installs the screens; login, the pushes and open then bring a test to a map
 * that is ready. The tap helpers work on the member map, which open returns but does not set, so a
 * test stores it there first. Much of the state is process-wide, which is why TearDown has to put
 * back what SetUp and the test changed.
 */
#include "CourseMapFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ContentPack.h"
#include "app/MainClass.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/map/MyMap.h"
#include "bundle/swf/Swf.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_ObjUtils.h"
#include "core/util/LSOManager.h"
#include "hall/HallScenes.h"
#include "hall/HallScreens.h"
#include "hall/Hall_ClassOne.h"
#include "hall/View_Home.h"
#include "hall/View_update.h"
#include "net/MgsSocket.h"
#include "net/NetClock.h"
#include "net/NetMessageModel.h"
#include "net/PlayerMain.h"
#include "net/SData.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Stage.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "ui/AlertWindow.h"
#include "ui/LoadingSmall.h"
#include "ui/MyViewAllCompsController.h"

namespace {

namespace fs = std::filesystem;
using pf::Value;

const std::vector<std::string> kBundles = {"SWF_Default", "SWF_Hall", "SWF_pinyin", "SWF_PinYinWrite", "SWF_PinYinCard"};

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void CourseMapFixture::SetUpTestSuite() {}

// The pack is shared by the suite's tests and goes here; a null pointer is what makes SetUp build
// it again.
void CourseMapFixture::TearDownTestSuite() { built.reset(); }

void CourseMapFixture::SetUp() {
    UiFixture::SetUp();
    // The content builder draws its text with the GPU layer's fonts, so the
    // pack is built once the first test has its display up.
    if (!built) {
        built = std::make_unique<pf::test::TempDir>();
        const auto failed = content::ContentPack::buildBundles(PF_CONTENT_SOURCE, kBundles, *built / "assets");
        ASSERT_FALSE(failed) << *failed;
    }
    // Each test gets its own copy of the pack. Without an overwrite option the copy throws if a
    // file is already there.
    fs::copy(*built / "assets", dir / "app" / "assets", fs::copy_options::recursive);
    // Bundles step their clips on the first GPU view of the process; a later
    // test's stage carries that view along so its clips play.
    if (auto root = Swf::gpuRoot(); root && !root->stage()) {
        LayerGpuManager::instance->LayerTop->addChild(root);
        carriedRoot = root;
    }
    savedProduct = Config::NameProgram;
    Config::NameProgram = "Ziver拼音";
    LSOManager::restoreDefaults();
    load(Value::array({Value::array({Value("SWF_Default"), Value("swf")})}));

    // The reset comes before the three flags so that it cannot undo them.
    MgsSocket::restoreDefaults();
    MgsSocket::useWebSocket = true;
    MgsSocket::websocket_useJson = true;
    MgsSocket::needAutoBadResult = true;
    NetMessageModel::getInstance();
    NetMessageModel::Dic->name = "正式";
    NetMessageModel::Dic->ip = server.host();
    NetMessageModel::Dic->port_ws = server.port();
    NetMessageModel::Dic->port_http = 0;
    PlayerMain::getPlayer();
    server.answer(100, R"({"结果": true})");
    server.answer(102, R"({"结果": true})");
    // The lesson's resources are up to date.
    View_update::attempt = [](MyResourceVersion::UpdateEnd end, MyResourceVersion::SizePrompt, int, const Value&) {
        // Ends the check within the call itself, with nothing updated and nothing deleted; the
        // size prompt is never used.
        end(Value::object({{"更新", Value::array()}, {"删除", Value::array()}}));
    };
    MainClass::installHallScreens();
    MainClass::installLessonRoute();
    classes = std::make_unique<pf::ModuleClasses>("course_map_tests");
    registerHallClasses(*classes);
}

// Runs even when SetUp stopped at a failed assertion, so the map, player, message model and
// channel are each checked before being destroyed. The scene goes first, while the player and the
// connection it may use still exist.
void CourseMapFixture::TearDown() {
    const Value scene = MySceneManager::Scene();
    if (!scene.isNullish()) Tool_ObjUtils::destroyF_One(scene);
    if (map) map->destroyF();
    map = nullptr;
    MySceneManager::restoreDefaults();
    LoadingSmall::removeF();
    AlertWindow::restoreDefaults();
    HallScreens::clear();
    classes.reset();
    View_Home::restoreDefaults();
    View_update::attempt = nullptr;
    View_Map::data = nullptr;
    View_Map::lastClassStep.clear();
    MainClass::restoreDefaults();
    if (PlayerMain::hasPlayer()) PlayerMain::getPlayer().destroyF();
    if (NetMessageModel::hasInstance()) NetMessageModel::getInstance().destroyF();
    if (MgsSocket* channel = MgsSocket::existingInstance()) channel->destroyF();
    MgsSocket::restoreDefaults();
    NetClock::reset();
    SData_Class::instance = nullptr;
    SData_Mission::instance = nullptr;
    LSOManager::restoreDefaults();
    // Taken off this test's stage so that the next SetUp finds it without one and attaches it
    // again.
    if (carriedRoot) carriedRoot->removeFromParent();
    carriedRoot = nullptr;
    Config::NameProgram = savedProduct;
    UiFixture::TearDown();
}

bool CourseMapFixture::waitFor(const std::function<bool()>& done) { return pf::test::waitUntil(runtime, done); }

// A failed assertion leaves only this helper, not the test that called it; the same holds for the
// other helpers that assert.
void CourseMapFixture::login(bool withCourse) {
    std::optional<Value> reply;
    NetMessageModel::getInstance().onStaticLogin(
        Value::object({{"账号", Value("1:2")}, {"密码", Value("")}, {"设备信息", Value::object()}}),
        Value(pf::Fn::make([&reply](const Value& r) { reply = r; })));
    ASSERT_TRUE(waitFor([&] { return reply.has_value(); }));
    ASSERT_TRUE(reply->get("结果").toBoolean());
    if (withCourse) pushCourse();
}

void CourseMapFixture::pushCourse() {
    const std::string course = readFile(fs::path(PF_CONTENT_SOURCE) / "course.json");
    server.push({3, course});
    // The push arrives while the runtime is pumped, so lesson 155 showing up in the data is the
    // sign that it was taken in.
    ASSERT_TRUE(waitFor([] { return SData_Class::getInstance().Dic.get("拼音").get("155").isObject(); }));
}

// Takes a JSON object with at least one entry, keyed by lesson number. For {"101":3} it waits
// until the player's step for lesson 101 is 3; further entries are sent but not waited for.
void CourseMapFixture::pushProgress(const std::string& json) {
    server.push({101, R"({"gameProgress": )" + json + "}"});
    const Value wanted = pf::Json::parseOrNull(json);
    const std::string first = wanted.asObject()->begin()->first;
    ASSERT_TRUE(waitFor([&] {
        return PlayerMain::getPlayer().getNowStepOfClass(std::stoi(first)) == wanted.get(std::string_view(first)).toInt32();
    }));
}

// The frame count limits the wait for the map. Running out of it fails the test but still returns
// the map.
std::shared_ptr<View_Map> CourseMapFixture::open(int frames) {
    auto opened = View_Map::create("拼音");
    MySceneManager::setScene(Value(std::static_pointer_cast<pf::Host>(opened)));
    EXPECT_TRUE(stepUntil([&] { return opened->ready(); }, frames));
    step();
    return opened;
}

// Adds the map's scroll offset: map x 1500 with realx -900 is screen x 600.
std::pair<double, double> CourseMapFixture::screenOf(double mapX, double mapY) const {
    return {mapX + map->map->realx, mapY + map->map->realy};
}

void CourseMapFixture::tapNode(int n) {
    step();
    const auto& node = map->Arr_one.at(n);
    // The tap point lies 70 right and 75 down from the node's origin. With a node at x 1500 and no
    // scroll it would be at 1570, beyond 1280, so the camera moves first and the point is worked
    // out again afterwards.
    if (auto [x, y] = screenOf(node->x() + 70, node->y() + 75); x < 0 || x > 1280) {
        map->map->changeCameraPositionDirect(node->x(), 320);
        step();
    }
    const auto [x, y] = screenOf(node->x() + 70, node->y() + 75);
    tap(x, y);
}

// Searches depth first from the given root, or from the whole map when it is null, and taps the
// centre of the first visible match. A hidden object of that name is passed over, though its own
// children are still searched.
void CourseMapFixture::tapButton(const std::string& name, pf::gpu::DisplayObjectContainer* root) {
    auto* stage = LayerGpuManager::instance->LayerView->stage();
    std::shared_ptr<pf::gpu::DisplayObject> target;
    std::function<void(pf::gpu::DisplayObjectContainer&)> find = [&](pf::gpu::DisplayObjectContainer& c) {
        for (const auto& child : c.children()) {
            if (target) return;
            if (child->name() == name && child->visible()) target = child;
            else if (auto* inner = dynamic_cast<pf::gpu::DisplayObjectContainer*>(child.get())) find(*inner);
        }
    };
    find(root ? *root : *map);
    ASSERT_TRUE(target) << name;
    const auto bounds = target->getBounds(stage);
    tap(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
}

// A name that is not found counts as not visible.
bool CourseMapFixture::visible(const std::string& name) const {
    auto child = map->ac->getChildByName(name);
    return child && child->visible();
}

bool CourseMapFixture::trailHas(const std::string& text) {
    // Reading the trail empties it: what was read is kept here.
    trail += MySceneManager::getControllMess() + ">";
    return trail.find(text) != std::string::npos;
}

std::vector<Value> CourseMapFixture::requests(int number) const {
    std::vector<Value> out;
    for (const auto& r : server.requests())
        if (r.number == number) out.push_back(r.json());
    return out;
}
