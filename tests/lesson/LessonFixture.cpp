/*
 * Prepares what a mini-game test runs in: bundles, course tables, a connected command channel and
 * lesson-route callbacks that send command 102 to the test server. SetUp chooses the bundles and
 * ends with the connection. A test then fills the tables with setLesson, opens the host with
 * openHost, drives it with play and reads the outcome from the events list, the counters and
 * requests102. Much of the state is static and shared with the game code, so TearDown has to put
 * it back before the next test. The lesson position lives in LessonRoute, and the callbacks here
 * read and change it there.
 */
#include "LessonFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/swf/Swf.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "hall/View_Map.h"
#include "lesson/ClickTool.h"
#include "lesson/GameEvents.h"
#include "net/MgsSocket.h"
#include "net/NetClock.h"
#include "net/Net_SocketCMD.h"
#include "net/SData.h"
#include "platform/io/Files.h"
#include "platform/io/Roots.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Json.h"
#include "core/GpuRuntimeLayer.h"
#include "platform/gpu/TouchProcessor.h"
#include "support/BundleBuilder.h"
#include "support/Pump.h"
#include "ui/AlertWindow.h"

namespace {

using pf::Value;

std::string at(const std::string& type, const std::string& url, const std::string& name, int x, int y) {
    return UiFixture::place(type, url, name, x, y);
}

// The name goes into the JSON unescaped, so it must not contain quotes or backslashes.
std::string text(const std::string& name, int x, int y) {
    return R"({"type": "text", "url": "tx_sym", "name": ")" + name + R"(", "x": )" + std::to_string(x) +
           R"(, "y": )" + std::to_string(y) +
           R"(, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1, "w": 300, "h": 40, "text": ""})";
}

// A frame clip made from `clip` showing the image `image`.
std::string clipOf(std::string clip, const std::string& image) {
    // The search starts again from the beginning after each replacement, so the loop ends only if
    // the new name does not itself contain "img_a". The 5 is the length of "img_a".
    for (std::size_t p; (p = clip.find("img_a")) != std::string::npos;) clip.replace(p, 5, image);
    return clip;
}

// Reads the bytes unchanged; a file that cannot be opened gives an empty string, not an error.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void LessonFixture::SetUp() {
    UiFixture::SetUp();
    // Bundles step their clips on the first GPU view of the process; a later
    // test's stage carries that view along so its clips play.
    if (auto root = Swf::gpuRoot(); root && !root->stage()) {
        LayerGpuManager::instance->LayerTop->addChild(root);
        // Remembered only when this fixture attached the view, so TearDown detaches nothing that
        // was already on a stage.
        carriedRoot = root;
    }
    // The reset comes first, otherwise it could undo the flags set below it.
    MgsSocket::restoreDefaults();
    MgsSocket::useWebSocket = true;
    MgsSocket::websocket_useJson = true;
    MgsSocket::needAutoBadResult = true;
    if (packaged) loadPackage();
    else loadBuilderBundles();
    connectLessonRoute();
}

void LessonFixture::loadBuilderBundles() {
    pf::test::BundleBuilder frame(View_GameMain::kSwf);
    frame.picture("img_btn", 60, 40, 0xFF3060C0).sectionJson("img", "img_btn", "[0, 0]");
    frame.picture("img_星星底", 40, 40, 0xFF404040).sectionJson("img", "img_星星底", "[0, 0]");
    frame.picture("img_星星", 40, 40, 0xFFFFD000).sectionJson("img", "img_星星", "[0, 0]");
    frame.picture("img_place", 40, 40, 0x80FFFFFF).sectionJson("img", "img_place", "[0, 0]");
    frame.sectionJson("text", "tx_sym", "true");
    // This bundle holds no "img_a", so the clip description has to be pointed at a picture it does
    // hold.
    frame.sectionJson("mc", "mc_btn", clipOf(imageClip(4), "img_btn"));
    const std::string star = clipOf(imageClip(6), "img_星星");
    frame.sectionJson("mc", "mc_获得星星One", star);
    frame.sectionJson("mc", "mc_星星落地", star);
    frame.sectionJson("mc", "mc_棋格_正确", star);
    frame.sectionJson("spr", "spr_星星套2", "[" + at("img", "img_星星", "s", 0, 0) + "]");
    // The places run upwards: p1 is lowest at 200, p3 highest at 0. With the column at y 300 in
    // spr_View, the offsets add up to 500, 400 and 300.
    frame.sectionJson("spr", "spr_progress", "[" + at("img", "img_place", "p1", 0, 200) + ", " +
                                                 at("img", "img_place", "p2", 0, 100) + ", " +
                                                 at("img", "img_place", "p3", 0, 0) + "]");
    frame.sectionJson("spr", "spr_View", "[" + text("tx_title", 400, 10) + ", " + at("mc", "mc_btn", "btn_exit", 10, 10) +
                                             ", " + at("mc", "mc_btn", "btn_tip", 100, 10) + ", " +
                                             at("spr", "spr_progress", "_进度", 1200, 300) + "]");
    frame.sectionJson("spr", "spr_过关弹窗", "[" + at("mc", "mc_btn", "btn_ok", 500, 300) + ", " +
                                              at("mc", "mc_btn", "btn_重玩", 700, 300) + "]");
    loadBundle(frame);

    pf::test::BundleBuilder tick("SWF_Default");
    tick.picture("img_a", 30, 30, 0xFF00C000).sectionJson("img", "img_a", "[0, 0]");
    tick.sectionJson("mc", "mc_正确", UiFixture::imageClip(18));
    loadBundle(tick);

    pf::test::BundleBuilder mission("SWF_t1");
    mission.picture("img_a", 120, 120, 0xFFC08040).sectionJson("img", "img_a", "[0, 0]");
    mission.sectionJson("mc", "mc_pic", UiFixture::imageClip(4));
    // The two buttons stand 300 apart and their picture is 120 wide, so a scripted touch cannot
    // land on both.
    mission.sectionJson("spr", "spr_mission", "[" + at("mc", "mc_pic", "btn_1", 300, 300) + ", " +
                                                  at("mc", "mc_pic", "btn_2", 600, 300) + "]");
    loadBundle(mission);
}

void LessonFixture::loadPackage() {
    // The roots must be set before the load below, which looks for the bundles under them.
    pf::io::Files::instance().setRoots(pf::io::Roots(PF_TEST_PACKAGE_DIR, dir / "storage"));
    load(Value::array({Value::array({Value(View_GameMain::kSwf), Value("swf")}),
                       Value::array({Value("SWF_Default"), Value("swf")})}));
    SData::onPush(pf::Json::parseOrNull(readText(std::filesystem::path(PF_TEST_SERVER_CONTENT_DIR) / "course.json")));
}

void LessonFixture::connectLessonRoute() {
    View_Map::data = std::make_shared<MapData>("拼音");
    // Returns null in place of a map screen, so a test sees that the map was asked for only
    // through mapOpened.
    LessonRoute::courseMap = [this](const std::string&) {
        ++mapOpened;
        return Value::null();
    };
    // As the main module's lesson class sends them.
    LessonRoute::completeStep = [this](const Value& onDone) {
        // The class and step are read when the request is built; this callback does not advance
        // them itself.
        auto cmd = std::make_shared<Net_SocketCMD>(102);
        cmd->writeValue_Dic("操作", Value("完成步骤"));
        cmd->writeValue_Dic("课程id", Value(nowClass));
        cmd->writeValue_Dic("步骤", Value(nowStep));
        cmd->funAddListener(Value(pf::Fn::make([this, onDone](const Value& reply) {
                                // Counts refusals too, while onDone runs only when the reply's
                                // "结果" is true.
                                ++completionReplies;
                                if (reply.get("结果").toBoolean()) Tool_Function::onRunFunction(onDone);
                            })),
                            true);
        cmd->sendF(true);
    };
    LessonRoute::startClass = [this](int id, const Value&, const Value& onSuccess, bool start) {
        ++lessonStarts;
        // The step changes before the request is built, but the class only once the server
        // accepts. Starting lesson 102 from lesson 101, step 2, with start true sends step 0, and
        // nowClass stays 101 until the reply arrives.
        if (start) nowStep = 0;
        auto cmd = std::make_shared<Net_SocketCMD>(102);
        cmd->writeValue_Dic("操作", Value("开始课程"));
        cmd->writeValue_Dic("课程id", Value(id));
        cmd->writeValue_Dic("步骤", Value(nowStep));
        cmd->funAddListener(Value(pf::Fn::make([this, id, onSuccess](const Value& reply) {
                                if (!reply.get("结果").toBoolean()) return;
                                nowClass = id;
                                if (onSuccess.isFunction()) Tool_Function::onRunFunction(onSuccess);
                            })),
                            true);
        cmd->sendF(true);
    };
    // A fixed choice keeps runs repeatable; TearDown clears it.
    View_GameMain::pickVoice = [] { return 0; };
    server.answer(102, R"({"结果": true})");

    for (const char* name : {GameEvents::Start, GameEvents::StepDone, GameEvents::StepFailed, GameEvents::Complete}) {
        // Each listener captures its own copy of the name, so events records which one fired, in
        // order of arrival.
        std::string event = name;
        listeners.push_back(pf::Fn::make([this, event] { events.push_back(event); }));
        bus().addListenF(event, listeners.back());
    }
    std::optional<bool> opened;
    MgsSocket::getInstance().Fun_connect = pf::Fn::make([&opened](bool ok) { opened = ok; });
    MgsSocket::getInstance().connectF(server.host(), server.port());
    // An empty value means no answer yet, so the wait ends on success or refusal alike and the
    // next assertion tells them apart.
    ASSERT_TRUE(waitFor([&] { return opened.has_value(); }));
    ASSERT_TRUE(*opened);
}

// The host goes first, while the layer it is drawn on still exists, and the base fixture closes
// last.
void LessonFixture::TearDown() {
    if (host) host->removeFromParent();
    Tool_ObjUtils::destroyF_One(host);
    host = nullptr;
    // A mission without its pieces leaves its alert open; the window is a
    // static that would otherwise outlive the GPU layer it is drawn on.
    AlertWindow::restoreDefaults();
    ClickTool::ins().clear();
    if (carriedRoot) carriedRoot->removeFromParent();
    carriedRoot = nullptr;
    // Asks for an existing channel only, so that teardown does not create one just to destroy it.
    if (MgsSocket* channel = MgsSocket::existingInstance()) channel->destroyF();
    MgsSocket::restoreDefaults();
    NetClock::reset();
    LessonRoute::restoreDefaults();
    View_GameMain::pickVoice = nullptr;
    View_Map::data = nullptr;
    SData_Class::instance = nullptr;
    SData_Mission::instance = nullptr;
    UiFixture::TearDown();
}

// Replaces only the "拼音" subject but the whole mission table. The lesson key "101" matches the
// nowClass set by the constructor.
void LessonFixture::setLesson(const std::string& stepsJson, const std::string& missionsJson, int step) {
    Value lesson = Value::object({{"name", Value("测试")}, {"步骤", pf::Json::parseOrNull(stepsJson)}});
    Value subject = Value::object({{"101", lesson}});
    SData_Class::getInstance().Dic.set("拼音", subject);
    SData_Mission::getInstance().Dic = pf::Json::parseOrNull(missionsJson);
    nowStep = step;
}

void LessonFixture::openHost(int frames) {
    host = View_GameMain::create();
    view().addChild(host);
    // A failed step ends the wait as well, and running out of frames is no failure here, so the
    // caller should check events. Counts cover the whole test: after an earlier start the
    // condition is already true.
    stepUntil([this] { return count(GameEvents::Start) + count(GameEvents::StepFailed) > 0; }, frames);
}

// A failed assertion leaves only this method; the calling test goes on unless it checks for fatal
// failures.
void LessonFixture::play(const std::string& script, const std::function<void(const std::string&)>& onMark,
                         int tail) {
    std::string error;
    auto parsed = pf::test::TouchScript::parse(script, &error);
    ASSERT_TRUE(parsed) << error;
    auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
    ASSERT_NE(layer, nullptr);
    parsed->play(layer->gpu().touchProcessor(), [this] { step(); }, onMark, tail);
}

bool LessonFixture::waitFor(const std::function<bool()>& done) { return pf::test::waitUntil(runtime, done); }

int LessonFixture::count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

// Holds both step completions and lesson starts, since they share the number 102; tell them apart
// by "操作".
std::vector<pf::Value> LessonFixture::requests102() const {
    std::vector<pf::Value> out;
    for (const auto& r : server.requests())
        if (r.number == 102) out.push_back(r.json());
    return out;
}
