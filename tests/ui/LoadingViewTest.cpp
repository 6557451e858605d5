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
#include "core/Config.h"
#include "platform/runtime/Runtime.h"
#include "platform/classic/Bitmap.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/RedrawTracker.h"
#include "core/MyLoaderBitmap.h"
#include "ui/ClassicClips.h"
#include "ui/ClassicOverlayLayer.h"
#include "ui/LoadingView.h"
#include "ui/UiClasses.h"

namespace {

using pf::Value;

// Puts a classic stage over the fixture's GPU layer and gives LoadingView a known background clip
// and tip. Progress reaches the view as events on the shared event manager, and the recorder
// listens to the same event to note the percentage after each one.
class LoadingViewTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
        ASSERT_TRUE(layer);
        classicStage = pf::classic::Stage::create(runtime, &layer->gpu());
        LayerManager::getInstence().viewLayer = std::make_shared<ClassicOverlayLayer>(classicStage);
        // ArrBack holds functions that make a clip, not clips, so each view gets its own.
        LoadingView::ArrBack = {backClass(10)};
        LoadingView::ArrTips = {"多读多听"};
    }

    void TearDown() override {
        // The recorder holds this and the event manager outlives the test, so it has to be removed
        // first; a later event would otherwise call into a destroyed fixture. The hook below is
        // cleared for the same reason.
        MainManager::getInstence().MEM->removeListenF(LoadingView::kProgressEvent, recorder);
        MySourceManagerOne::Fun获得LoadView = nullptr;
        LoadingView::restoreDefaults();
        view.reset();
        LayerManager::getInstence().viewLayer = nullptr;
        LayerManager::getInstence().topLayer = nullptr;
        classicStage = nullptr;
        UiFixture::TearDown();
    }

    // A background clip of `frames` frames: the percentage, the tip and a
    // 40 pixel runner standing at x 300.
    static Value backClass(int frames) {
        // frames is captured by value because the function runs later, when a view is made and
        // backClass has long returned.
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
            // The view finds the clip's parts by name, so "_mc", "tx_进度" and "tx_tips" must stay
            // as they are.
            runner->setName("_mc");
            runner->setX(300);
            mc->addChild(runner);
            return Value(std::static_pointer_cast<pf::Host>(mc));
        }));
    }

    // Returns "-" when there is no clip or no such field, so a missing display cannot be taken for
    // an empty text. A view must exist when this is called.
    std::string percent() const {
        auto* back = dynamic_cast<pf::classic::DisplayObjectContainer*>(view->back());
        auto* tx = back ? ClassicClips::textField(back, "tx_进度") : nullptr;
        return tx ? tx->text() : std::string("-");
    }

    // Sends progress by hand, without a resource group. A number is a fraction of the current
    // item; an array or null marks the item as finished.
    void send(const Value& value) { MainManager::getInstence().MEM->dispatchF(LoadingView::kProgressEvent, value); }

    std::shared_ptr<pf::classic::Stage> classicStage;
    std::shared_ptr<LoadingView> view;
    std::vector<std::string> shown;
    // Kept as a member because removing a listener needs the same function that was added. It
    // checks view because an event can arrive while there is none.
    pf::Fn recorder = pf::Fn::make([this](const Value&) {
        if (view) shown.push_back(percent());
    });
};

TEST_F(LoadingViewTest, thePercentageFollowsTheResourceManagersProgress) {
    for (const char* name : {"A", "B", "C", "D"}) writeBundle(false, std::string("assets/") + name, name);
    MySourceManagerOne::Fun获得LoadView = [this](std::span<const Value> args) {
        const Value id = args[1];
        view = LoadingView::make(args[0].toInt32(), id.isNumber() ? id.toInt32() : -1);
        // Listens after the view, so it reads what the view made of each event.
        MainManager::getInstence().MEM->removeListenF(LoadingView::kProgressEvent, recorder);
        // Taking the recorder off before adding it keeps it registered once even if the hook runs
        // again.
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
    // Several events can show the same percentage, so repeats in a row are dropped before the
    // order is checked.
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
    // Each of the four items is worth 25%, so half an item is 12.5, shown without its fraction.
    EXPECT_EQ(percent(), "12%");
    send(Value(1.0));
    // The fraction 1.0 fills the first item but does not finish it. This event does, so the
    // display reads 25% and not 50%.
    send(Value::array({Value(3)}));
    EXPECT_EQ(percent(), "25%");
    auto* clip = dynamic_cast<pf::classic::MovieClip*>(view->back());
    // 25% of 10 frames is 2.5, cut to frame 2.
    EXPECT_EQ(clip->currentFrame(), 2) << "25% of 10 frames";
    send(Value(0.5));
    EXPECT_EQ(percent(), "37%");
    // The runner covers its 40 pixels in four steps of 10, from 260 to 300; one item is finished,
    // and the half of the second adds nothing.
    EXPECT_EQ(view->runner()->x(), 270) << "the runner moves only as items finish";
    for (int i = 0; i < 3; ++i) send(Value::null());
    EXPECT_EQ(percent(), "100%");
    EXPECT_EQ(clip->currentFrame(), 10);
    // All four items are finished, so further events must not push the percentage past 100 or the
    // runner past its place.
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
    // With no items there is nothing to divide by and no event to wait for, so the view starts in
    // its final state.
    EXPECT_EQ(percent(), "加载100%");
    EXPECT_EQ(view->runner()->x(), 300);
    view->destroyF();
    LoadingView::ArrBack = {Value::null()};
    view = LoadingView::make(3, 0);
    EXPECT_FALSE(view->back());
    send(Value(0.5));
    // The percentage is kept even without a clip to show it: half of one item in three is 16.67,
    // cut to 16.
    EXPECT_EQ(view->shownPercent(), 16);
}

// Adds background pictures to the loading view tests. Pictures are read from files asynchronously,
// so the helpers drive the file side and the display side together.
class LoadingPictureTest : public LoadingViewTest {
protected:
    // The file name carries the background id, which is how the view finds the picture for the id
    // it was made with.
    void writePicture(int id, int width, int height) {
        const std::vector<std::uint8_t> jpeg = pf::gpu::BitmapData(width, height, 0xFF3080C0).encodeJpeg();
        writeApp("assets/LoadBack_" + std::to_string(id) + ".jpg", std::string(jpeg.begin(), jpeg.end()));
    }
    // File reads answer on the process's runtime, the display on the fixture's.
    bool settle(const std::function<bool()>& done) {
        return stepUntil([&] {
            pf::Runtime::instance().runFrame();
            return done();
        });
    }
    // Runs a fixed number of frames, for checks that something does not happen, where there is no
    // condition to wait for.
    void settleFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            pf::Runtime::instance().runFrame();
            step();
        }
    }
};

TEST_F(LoadingPictureTest, thePackagedPictureShowsBelowTheClip) {
    LoadingView::Need外部背景图 = true;
    writePicture(0, 64, 32);
    view = LoadingView::make(2, 0);
    EXPECT_FALSE(view->picture()) << "the picture loads asynchronously";
    ASSERT_TRUE(settle([&] { return view->picture() != nullptr; }));
    // The picture arrives after the clip was added but must go in at index 0, or it would cover
    // the percentage and the runner.
    EXPECT_EQ(view->getChildAt(0), view->picture());
    EXPECT_EQ(view->getChildAt(1), view->back());
    EXPECT_EQ(view->picture()->width(), 64);
    EXPECT_EQ(percent(), "0%") << "the percentage goes on as before";
}

TEST_F(LoadingPictureTest, aStoredPictureIsUsedWhenTheStoreHasAVersion) {
    LoadingView::Need外部背景图 = true;
    writePicture(1, 64, 32);
    std::vector<std::string> asked;
    // What the older update store answers for a stored picture: a bitmap value.
    LoadingView::storedPictures = {
        [&asked](const std::string& name) {
            asked.push_back(name);
            return name == "LoadBack_1" ? 2.0 : 0.0;
        },
        [](const std::string&, std::function<void(const Value&)> done) {
            done(MyLoaderBitmap::decode(pf::gpu::BitmapData(20, 10, 0xFFFFFFFF).encodePng()));
        }};
    view = LoadingView::make(2, 1);
    ASSERT_TRUE(view->picture());
    EXPECT_EQ(view->picture()->width(), 20) << "the stored copy, not the packaged one";
    EXPECT_EQ(asked, (std::vector<std::string>{"LoadBack_1"}));
}

TEST_F(LoadingPictureTest, underCoverFitThePictureCoversTheDeviceWidthAndIsCentred) {
    LoadingView::Need外部背景图 = true;
    writePicture(0, 640, 160);
    auto top = std::make_shared<ClassicOverlayLayer>(classicStage);
    top->setScaleX(2);
    top->setScaleY(2);
    top->setX(-100);
    top->setY(40);
    LayerManager::getInstence().topLayer = top;
    Config::TypeFit = 2;
    Config::stageW = 1280;
    Config::deviceWidth = 2560;
    Config::deviceHeight = 640;
    view = LoadingView::make(1, 0);
    ASSERT_TRUE(settle([&] { return view->picture() != nullptr; }));
    auto* picture = view->picture();
    EXPECT_EQ(picture->scaleX(), 1) << "2560 / (2 x 1280)";
    // The top layer is scaled by 2 and moved by -100, so x 50 lands at 50 x 2 - 100 = 0, the left
    // edge of the device.
    EXPECT_EQ(picture->x(), 50);
    EXPECT_EQ(picture->y(), -20 - (160 * 2 - 640) / 2);
}

TEST_F(LoadingPictureTest, aPictureArrivingAfterRemovalIsDroppedAndRemovalAsksForAFrame) {
    LoadingView::Need外部背景图 = true;
    writePicture(0, 64, 32);
    view = LoadingView::make(2, 0);
    const auto before = pf::gpu::RedrawTracker::count();
    // The view is destroyed before any frame has run, so the file read is still open and its
    // answer comes during the frames below.
    view->destroyF();
    EXPECT_GT(pf::gpu::RedrawTracker::count(), before) << "the GPU layer draws the next frame";
    settleFrames(20);
    EXPECT_FALSE(view->picture());
    // A missing picture is left out.
    view = LoadingView::make(2, 5);
    settleFrames(20);
    EXPECT_FALSE(view->picture());
    EXPECT_EQ(percent(), "0%");
}

TEST_F(LoadingViewTest, installedResourceGroupsShowTheView) {
    LoadingView::install();
    ASSERT_TRUE(MySourceManagerOne::Fun获得LoadView);
    // Calls the hook with an item count of 3 and the value that decides about the view.
    const auto ask = [](const Value& v) {
        const Value args[] = {Value(3), v};
        return MySourceManagerOne::Fun获得LoadView(args);
    };
    view = ask(Value(0)).asHost<LoadingView>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->parent(), ClassicClips::viewLayer().get());
    EXPECT_EQ(percent(), "0%");
    view->destroyF();
    // true asks for the first background; false and null for no view.
    view = ask(Value(true)).asHost<LoadingView>();
    ASSERT_TRUE(view);
    view->destroyF();
    view = nullptr;
    EXPECT_TRUE(ask(Value(false)).isNull());
    EXPECT_TRUE(ask(Value::null()).isNull());
    // A load with extra arguments lists them after the count and the view.
    const Value listed[] = {pf::Value::array({Value(2), Value(true), Value("extra")})};
    view = MySourceManagerOne::Fun获得LoadView(listed).asHost<LoadingView>();
    ASSERT_TRUE(view);
    view->destroyF();
    view = nullptr;
}

TEST_F(LoadingViewTest, scriptsMakeTheViewByName) {
    pf::ModuleClasses module("loading-test");
    registerUiClasses(module);
    const pf::ClassRecord* record = pf::ClassRegistry::instance().find("com.MyClass.MyView.LoadingView");
    ASSERT_NE(record, nullptr);
    // Statics set through the class record must reach the C++ class, since the view made below
    // reads its prefix and tip from there.
    ASSERT_TRUE(record->setStatic("STR前缀", Value("载入")));
    ASSERT_TRUE(record->setStatic("ArrTips", Value::array({Value("读一读")})));
    EXPECT_EQ(record->getStatic("ArrBack").asArray()->length(), 1u);
    const Value args[] = {Value(4), Value(0)};
    view = record->construct(args).asHost<LoadingView>();
    ASSERT_TRUE(view);
    EXPECT_EQ(percent(), "载入0%");
    auto* back = dynamic_cast<pf::classic::DisplayObjectContainer*>(view->back());
    EXPECT_EQ(ClassicClips::textField(back, "tx_tips")->text(), "读一读");
    // Sets the percentage directly, without an event or an item count. The method is looked up by
    // this exact spelling, so it must match the registered name.
    view->callMethod("onShowProgess", std::vector<Value>{Value(42)});
    EXPECT_EQ(percent(), "载入42%");
    view->callMethod("destroyF", {});
    EXPECT_FALSE(view->parent());
}

}  // namespace
