// The loading view of a resource group on the classic view layer: its
// percentage follows the resource manager's progress, the runner moves as
// items finish, and the background clip follows the percentage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "bundle/layers/LayerManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "core/GpuRuntimeLayer.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Json.h"
#include "ui/ClassicClips.h"
#include "ui/ClassicOverlayLayer.h"
#include "ui/LoadingView.h"

namespace {

using pf::Value;

class LoadingViewTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
        ASSERT_TRUE(layer);
        classicStage = pf::classic::Stage::create(runtime, &layer->gpu());
        LayerManager::getInstence().viewLayer = std::make_shared<ClassicOverlayLayer>(classicStage);
        LoadingView::ArrBack = {backClass(10)};
        LoadingView::ArrTips = {"多读多听"};
    }

    void TearDown() override {
        MainManager::getInstence().MEM->removeListenF(LoadingView::kProgressEvent, recorder);
        MySourceManagerOne::Fun获得LoadView = nullptr;
        LoadingView::restoreDefaults();
        view.reset();
        LayerManager::getInstence().viewLayer = nullptr;
        classicStage = nullptr;
        UiFixture::TearDown();
    }

    // A background clip of `frames` frames: the percentage, the tip and a
    // 40 pixel runner standing at x 300.
    static Value backClass(int frames) {
        return Value(pf::Fn::make([frames] {
            auto mc = std::make_shared<pf::classic::MovieClip>(frames);
            for (const char* name : {"tx_进度", "tx_tips"}) {
                auto tx = std::make_shared<pf::classic::TextField>();
                tx->setName(name);
                mc->addChild(tx);
            }
            auto runner = std::make_shared<pf::classic::Sprite>();
            runner->graphics().beginFill(0x30A040);
            runner->graphics().drawRect(0, 0, 40, 20);
            runner->graphics().endFill();
            runner->setName("_mc");
            runner->setX(300);
            mc->addChild(runner);
            return Value(std::static_pointer_cast<pf::Host>(mc));
        }));
    }

    std::string percent() const {
        auto* back = dynamic_cast<pf::classic::DisplayObjectContainer*>(view->back());
        auto* tx = back ? ClassicClips::textField(back, "tx_进度") : nullptr;
        return tx ? tx->text() : std::string("-");
    }

    void send(const Value& value) { MainManager::getInstence().MEM->dispatchF(LoadingView::kProgressEvent, value); }

    std::shared_ptr<pf::classic::Stage> classicStage;
    std::shared_ptr<LoadingView> view;
    std::vector<std::string> shown;
    pf::Fn recorder = pf::Fn::make([this](const Value&) {
        if (view) shown.push_back(percent());
    });
};

TEST_F(LoadingViewTest, thePercentageFollowsTheResourceManagersProgress) {
    for (const char* name : {"A", "B", "C", "D"}) writeBundle(false, std::string("assets/") + name, name);
    MySourceManagerOne::Fun获得LoadView = [this](int count, const Value& id) {
        view = LoadingView::make(count, id.isNumber() ? id.toInt32() : -1);
        // Listens after the view, so it reads what the view made of each event.
        MainManager::getInstence().MEM->removeListenF(LoadingView::kProgressEvent, recorder);
        MainManager::getInstence().MEM->addListenF(LoadingView::kProgressEvent, recorder);
        return Value(std::static_pointer_cast<pf::Host>(view));
    };
    auto group = MySourceManagerOne::make();
    bool ready = false;
    group->addSource(pf::Json::parseOrNull(R"([["A","swf"],["B","swf"],["C","swf"],["D","swf"]])"),
                     Value(pf::Fn::make([&ready] { ready = true; })), Value(0));
    ASSERT_TRUE(view);
    EXPECT_EQ(percent(), "0%");
    EXPECT_EQ(view->parent(), ClassicClips::viewLayer().get()) << "the view stands on the classic view layer";
    auto* back = dynamic_cast<pf::classic::DisplayObjectContainer*>(view->back());
    EXPECT_EQ(ClassicClips::textField(back, "tx_tips")->text(), "多读多听");
    EXPECT_EQ(view->runner()->x(), 260) << "one runner width left of its place";
    const std::shared_ptr<LoadingView> seen = view;
    ASSERT_TRUE(stepUntil([&] { return ready; }));

    // Every item's end shows its share; fractions in between stay inside it.
    std::vector<std::string> ends;
    for (const std::string& s : shown)
        if (ends.empty() || ends.back() != s) ends.push_back(s);
    std::string all;
    for (const std::string& s : ends) all += s + " ";
    for (const char* p : {"25%", "50%", "75%", "100%"})
        EXPECT_NE(std::find(ends.begin(), ends.end(), p), ends.end()) << p << " in " << all;
    for (std::size_t i = 1; i < ends.size(); ++i)
        EXPECT_LE(std::stoi(ends[i - 1]), std::stoi(ends[i])) << "the percentage never goes back";
    EXPECT_EQ(seen->runner()->x(), 300) << "the runner reaches its place with the last item";
    EXPECT_FALSE(seen->parent()) << "the group removes its view";
}

TEST_F(LoadingViewTest, fractionsMoveWithinTheItemAndLateEventsChangeNothing) {
    view = LoadingView::make(4, 0);
    EXPECT_EQ(percent(), "0%");
    send(Value(0.5));
    EXPECT_EQ(percent(), "12%");
    send(Value(1.0));
    send(Value::array({Value(3)}));
    EXPECT_EQ(percent(), "25%");
    auto* clip = dynamic_cast<pf::classic::MovieClip*>(view->back());
    EXPECT_EQ(clip->currentFrame(), 2) << "25% of 10 frames";
    send(Value(0.5));
    EXPECT_EQ(percent(), "37%");
    EXPECT_EQ(view->runner()->x(), 270) << "the runner moves only as items finish";
    for (int i = 0; i < 3; ++i) send(Value::null());
    EXPECT_EQ(percent(), "100%");
    EXPECT_EQ(clip->currentFrame(), 10);
    send(Value(0.5));
    send(Value::null());
    EXPECT_EQ(percent(), "100%");
    EXPECT_EQ(view->runner()->x(), 300);
    view->destroyF();
    EXPECT_FALSE(view->parent());
}

TEST_F(LoadingViewTest, aGroupOfNoItemsShowsAHundredAtOnceAndAnIdWithoutAClipShowsNothing) {
    LoadingView::STR前缀 = "加载";
    view = LoadingView::make(0, 0);
    EXPECT_EQ(percent(), "加载100%");
    EXPECT_EQ(view->runner()->x(), 300);
    view->destroyF();
    LoadingView::ArrBack = {Value::null()};
    view = LoadingView::make(3, 0);
    EXPECT_FALSE(view->back());
    send(Value(0.5));
    EXPECT_EQ(view->shownPercent(), 16);
}

}  // namespace
