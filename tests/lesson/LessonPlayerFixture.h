#pragma once
// The lesson player against the real lesson modules, loaded through the
// module loader from temporary roots, on a classic stage over the headless
// GPU layer, with the lesson route filled by the fixture: the screens it
// opens, the steps it reports and the lessons it starts are recorded.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "ContentPack.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/layers/LayerManager.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/view/TmpMovieClip.h"
#include "core/GpuRuntimeLayer.h"
#include "core/MySceneManager.h"
#include "hall/LessonRoute.h"
#include "lesson/AnimateController.h"
#include "lesson/View_Animate.h"
#include "lessons/LessonScenes.h"
#include "lessons/VoiceTrack.h"
#include "net/SData.h"
#include "platform/classic/Bitmap.h"
#include "platform/classic/ModuleFiles.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/io/Files.h"
#include "platform/io/WholeFile.h"
#include "support/BuiltFile.h"
#include "support/TestSigningKey.h"
#include "ui/AlertWindow.h"
#include "ui/BTN_Original.h"
#include "ui/ClassicOverlayLayer.h"

namespace lesson_test {

using pf::Value;

// Where the drawn bar's parts stand on a 1280 × 640 device.
constexpr double kBarY = 595;
constexpr double kTrackLeft = 220;
constexpr double kTrackLength = 800;
constexpr double kPlayPauseX = 100;
constexpr double kCorner = 50;
constexpr double kSkipX = 1227;
// The length of the test movie SWF_lesson101 (one syllable, "a"), as the
// lesson movies lay a lesson out.
inline int movieFrames() {
    static const int frames = [] {
        pf::classic::MovieClip clip(1);
        lessons::VoiceTrack voices(clip);
        return lessons::LessonScenes(clip, voices, lessons::lessonPlan("SWF_lesson101", "单韵母 a")).lessonFrames();
    }();
    return frames;
}

// A host that stands for a screen the route opens.
class NamedScene : public pf::Host {
public:
    explicit NamedScene(std::string name) : name(std::move(name)) {}
    std::string_view className() const override { return name; }
    std::string name;
};

class LessonPlayerFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Bundle clips play at the stage's rate, as the app sets them.
        SwfMovieClip::FPS_default = 30;
        SwfMovieClip::TimeFrame = 1000.0 / 30;
        auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
        classic = pf::classic::Stage::create(runtime, &layer->gpu());
        LayerManager::getInstence().viewLayer = std::make_shared<ClassicOverlayLayer>(classic);
        LayerManager::getInstence().topLayer = std::make_shared<ClassicOverlayLayer>(classic);
        AlertWindow::强制org = true;
        AlertWindow::classOrg = Value(pf::Fn::make([] {
            auto mc = std::make_shared<pf::classic::MovieClip>(1);
            for (const char* name : {"t1", "tx_title"}) {
                auto tx = std::make_shared<pf::classic::TextField>();
                tx->setName(name);
                mc->addChild(tx);
            }
            for (const char* name : {"b1", "b2"}) {
                auto b = std::make_shared<pf::classic::MovieClip>(2);
                b->setName(name);
                auto tx = std::make_shared<pf::classic::TextField>();
                tx->setName("tx_name");
                b->addChild(tx);
                mc->addChild(b);
            }
            return Value(std::static_pointer_cast<pf::Host>(mc));
        }));

        dir.write("app/assets/SWF_lesson101.swf", bytes(lesson101()));
        dir.write("app/assets/SWF_lesson102.swf", bytes(lesson102()));
        SData_Class::onTestUseLocal = true;
        SData_Mission::onTestUseLocal = true;
        SData_Class::getInstance().Dic = pf::Json::parse(R"({"拼音": {
            "101": {"name": "a o e", "nameOrder": 1, "步骤": ["SWF_lesson101", 1011]},
            "102": {"name": "i u ü", "nameOrder": 2, "步骤": ["SWF_lesson101", "SWF_lesson102"]},
            "103": {"name": "b p m f", "nameOrder": 3, "步骤": ["SWF_lesson101"]}},
            "beginClasses": {"拼音": 100}})").value();
        SData_Mission::getInstance().Dic = pf::Json::parse(
            R"({"1011": {"类型": "单选", "音效": "title_1011", "title": "找出 a", "数据": {"swf": "SWF_1011"}}})").value();

        nowClass = 0;
        nowStep = 0;
        LessonRoute::courseMap = [this](const std::string& subject) {
            opened.push_back("map:" + subject);
            return Value(std::static_pointer_cast<pf::Host>(std::make_shared<NamedScene>("View_Map")));
        };
        LessonRoute::completeStep = [this](const Value& fun) {
            completions.push_back(nowStep);
            reply = fun;
        };
        LessonRoute::startClass = [this](int id, const Value&, const Value& funSuc, bool start) {
            started.push_back(std::to_string(id) + "/" + std::to_string(nowStep) + (start ? "/start" : ""));
            startSuccess = funSuc;
        };
    }

    void TearDown() override {
        // The players go before the stage and the runtime they stand on.
        for (const auto& player : players) player->destroyF();
        players.clear();
        step(2);
        MySceneManager::restoreDefaults();
        AlertWindow::restoreDefaults();
        LessonRoute::restoreDefaults();
        SData_Class::instance.reset();
        SData_Mission::instance.reset();
        SData_Class::onTestUseLocal = false;
        SData_Mission::onTestUseLocal = false;
        LayerManager::getInstence().viewLayer = nullptr;
        LayerManager::getInstence().topLayer = nullptr;
        // The classic stage leaves the GPU stage it listens to before that closes.
        classic.reset();
        UiFixture::TearDown();
    }

    static const std::vector<std::uint8_t>& lesson101() {
        static const auto b = pf::test::BuiltFile::read(PF_LESSON_MOVIE_101);
        return b;
    }
    static const std::vector<std::uint8_t>& lesson102() {
        static const auto b = pf::test::BuiltFile::read(PF_LESSON_MOVIE_102);
        return b;
    }
    static std::string bytes(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

    // The end-of-animation bundle as the content pack builds it.
    void packEndBundle() {
        const auto text = pf::io::WholeFile::read(std::filesystem::path(PF_CONTENT_DIR) / "bundles/SWF_donghuawan.json",
                                                  pf::io::ReadLimit::kAny);
        ASSERT_TRUE(text);
        const auto description = pf::Json::parse(std::string(text.bytes->begin(), text.bytes->end()));
        ASSERT_TRUE(description);
        ASSERT_EQ(content::ContentPack::buildBundle(*description, dir / "app" / "assets"), std::nullopt);
    }

    // A file of the pack ("Sound/py_a1.mp3"), put where the players' movies find it.
    void packFile(const std::string& path) {
        const auto b = pf::test::BuiltFile::read((std::string(PF_TEST_PACKAGE_DIR) + "/" + path).c_str());
        dir.write("app/" + path, bytes(b));
    }
    void packVoice(const std::string& name) { packFile("Sound/" + name + ".mp3"); }
    // The movie played onto main frame `frame` from a little before it, as
    // its player plays it: what its voices say there.
    std::string saidAt(View_Animate& view, int frame) {
        view.con->clickStop();
        view.mc->gotoAndStop(std::max(1, frame - 3));
        step();
        view.con->clickPlay();
        while (view.mc->currentFrame() < frame) step();
        step();
        auto* voices = dynamic_cast<lessons::VoiceTrack*>(view.mc->getChildByName("voices"));
        return voices ? voices->speaking() : "";
    }
    // Whether a text field under `object` shows `text`.
    static bool showing(const pf::classic::DisplayObject& object, const std::string& text) {
        if (auto* field = dynamic_cast<const pf::classic::TextField*>(&object)) return field->text() == text;
        // A text set on a card is the picture of its ink, named by the text.
        if (dynamic_cast<const pf::classic::Bitmap*>(&object)) return object.name() == text;
        auto* c = dynamic_cast<const pf::classic::DisplayObjectContainer*>(&object);
        for (int i = 0; c && i < c->numChildren(); ++i)
            if (showing(*c->getChildAt(i), text)) return true;
        return false;
    }

    // A lesson step, set as the scene as the controller does.
    std::shared_ptr<View_Animate> lessonStep(const std::string& name, int lesson = 101, int step = 0) {
        nowClass = lesson;
        nowStep = step;
        auto view = View_Animate::create(name);
        players.push_back(view);
        MySceneManager::setScene(Value(std::static_pointer_cast<pf::Host>(view)));
        return view;
    }

    void press(double x, double y = kBarY) {
        classic->injectMouseDown(x, y);
        step();
    }
    void release(double x, double y = kBarY) {
        classic->injectMouseUp(x, y);
        step();
    }
    void click(double x, double y = kBarY) {
        press(x, y);
        release(x, y);
    }
    static double trackAt(double f) { return kTrackLeft + kTrackLength * f; }
    std::string timeText(const View_Animate& v) const { return v.con->timeField()->text(); }
    std::string sceneName() const {
        auto host = MySceneManager::Scene().asHost();
        return host ? std::string(host->className()) : std::string();
    }

    std::shared_ptr<pf::classic::Stage> classic;
    std::vector<std::shared_ptr<View_Animate>> players;
    // The position of the lesson flow.
    int& nowClass = LessonRoute::nowClass;
    int& nowStep = LessonRoute::nowStep;
    std::vector<std::string> opened;
    std::vector<int> completions;
    std::vector<std::string> started;
    Value reply;
    Value startSuccess;
};

}  // namespace lesson_test
