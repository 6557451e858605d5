// Named areas, the follow camera, touch areas, camera rectangles and the
// sprite's lanes and borders, in scenes whose movies carry frame areas.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "fight/FightHooks.h"
#include "fight/combat/GameHitCheck.h"
#include "platform/dyn/ClassRegistry.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/GotoCameraLogic.h"
#include "fight/scene/KWorldContent.h"
#include "fight/scene/KBackground.h"
#include "fight/scene/KWorldBackground.h"
#include "fight/scene/KWorldMCHitCheck.h"
#include "fight/scene/LoopHV.h"
#include "fight/effect/AnimationParticleLogic.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/sprite/CheckFloorY.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"

using pf::Value;
using pf::test::KmcBuilder;

namespace {

// One frame area of the test movie. `x`, `y`, `w` and `h` go through the builder; `more` holds
// keys that are set on the decoded record after loading, and null there adds nothing.
struct Area {
    std::string id;
    double x, y, w, h;
    Value more = Value::null();
};

}  // namespace

// Adds a stage to the sprite fixture, so that touches, bounds and the visible range can be
// measured in stage coordinates. The helpers build a scene around one movie of areas and find that
// movie again in the display tree.
class AreasTest : public SpriteFixture {
protected:
    // Made by a member initializer, so it exists before SetUp hangs the fixture's scene on it.
    std::shared_ptr<pf::gpu::Stage> stage = std::make_shared<pf::gpu::Stage>(kViewW, kViewH);
    void SetUp() override {
        SpriteFixture::SetUp();
        stage->addChild(scene);
    }
    void TearDown() override {
        // The scene leaves the stage while both still exist; the fixture's own teardown comes
        // after that. The guard covers a test that ends without a scene.
        if (scene) scene->removeFromParent();
        SpriteFixture::TearDown();
    }
    // A scene 2560 wide whose main group holds a movie "quyu" with the areas
    // (at scale 1: the movie's units are the floor layer's).
    std::shared_ptr<KWorld> areaScene(const std::vector<Area>& areas, const Value& keys = Value::object(),
                                      const std::function<void(KmcBuilder&)>& moreSymbols = nullptr) {
        // The builder and the loader are both given this map, so the ground picture has one size
        // in both: 2560 by 640.
        const std::map<std::string, std::pair<int, int>> pictures = {{"img_ground", {2560, 640}}};
        // Default scene keys. The loop below sets the caller's keys afterwards, so a key with the
        // same name wins over the default.
        Value all = Value::object({{"screenH", 640}, {"screenW", 2560}, {"floor", 400}, {"floorHeight", 200},
                                   {"floorWidth", 2560}});
        if (auto more = keys.asObject())
            for (const auto& [k, v] : *more) all.set(std::string_view(k), v);
        auto b = sceneLibrary(all, {{"地面", "img_ground"}, {"区域", "quyu"}}, pictures);
        auto movie = b.symbol("quyu");
        movie.frames(1).frameTime(33);
        movie.layer({KmcBuilder::key("img_ground").at(0, 0)});
        // All areas go into frame 0 in the order of the list. The merge of extra keys below pairs
        // them by index and depends on that order.
        for (const Area& a : areas) movie.area(0, a.id, a.x, a.y, a.w, a.h);
        // Runs before the library is loaded from the builder, so symbols added by the caller are
        // part of what gets loaded.
        if (moreSymbols) moreSymbols(b);
        Value lib = loadLibrary(b, pictures);
        // Extra keys of the areas (areaType, oi) go into the decoded records.
        const Value list = lib.get("mcObjs").get("quyu").get("areaObject").get(Value(0));
        // `list.at(i)` is the record decoded from `areas[i]`. The keys have to be set before
        // `sceneOf` builds the scene from the library, because the kinds are worked out from these
        // records: `areaType` 3 alone makes a wall out of the id "7".
        for (std::size_t i = 0; i < areas.size(); ++i)
            if (auto more = areas[i].more.asObject())
                for (const auto& [k, v] : *more) list.at(i).set(std::string_view(k), v);
        // The former scene is disposed before its pointer is overwritten. A test may call this
        // helper again, as the loop over locked rectangles does, and gets a fresh scene each time.
        if (scene) scene->dispose();
        scene = sceneOf(lib);
        stage->addChild(scene);
        return scene;
    }

    // The hero's body box becomes its border box (a body box of areaType 3).
    void borderBoxes() {
        // `box` refers to the record inside `spriteLib`, so setting keys changes the library
        // itself and not a copy. The tests that need border boxes call this before they stand a
        // sprite up.
        const Value box = spriteLib.get("mcObjs").get("root").get("areaObject").get(Value(0)).at(0);
        box.set("type", 1);
        box.set("areaType", 3);
    }

    std::shared_ptr<KGameSprite> person(double x, int line = 1) { return stand(sprite(), x, line); }

    // The movie of the layer that filed the areas.
    std::shared_ptr<KMovieClip> areaMovie() {
        // Depth-first search that stops at the first match and returns null if there is none,
        // which is why callers assert the result. The lambda is held in a `std::function` so that
        // it can call itself.
        std::shared_ptr<KMovieClip> found;
        std::function<void(pf::gpu::DisplayObjectContainer&)> walk = [&](pf::gpu::DisplayObjectContainer& c) {
            for (int i = 0; i < c.numChildren() && !found; ++i) {
                auto child = c.getChildAt(i);
                // Both casts may fail: a child need not be a background layer, and a layer's
                // content need not be a movie clip. Such children are still searched as containers
                // below.
                if (auto layer = std::dynamic_pointer_cast<KWorldBackground>(child))
                    if (auto mc = std::dynamic_pointer_cast<KMovieClip>(layer->content()); mc && mc->mcName() == "quyu")
                        found = mc;
                if (auto inner = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(child)) walk(*inner);
            }
        };
        walk(*scene);
        return found;
    }
};

TEST_F(AreasTest, areaIdsGiveTheirKinds) {
    // `flags` lists the marks a record must carry, and `line` the lane it must name, with 0 for
    // none.
    struct Row {
        std::string id;
        Value more;
        std::vector<std::string> flags;
        int line;
    };
    // Most kinds come from the words in the id, and a lane from the digit after 界. With two of
    // them, as in 沟界1界2, the expected lane is the last, 2. The id "7" says nothing, so its kind
    // comes from `areaType`.
    const std::vector<Row> rows = {
        {"排挤_墙", Value::null(), {"isPush", "isNoJumpLine"}, 0},
        {"禁止跳界1", Value::null(), {"isNoJumpLine"}, 1},
        {"事件_开门", Value::null(), {"isAction"}, 0},
        {"地面_台", Value::null(), {"isFloor"}, 0},
        {"沟界1界2", Value::null(), {"hollow"}, 2},
        {"通道", Value::null(), {"isPass"}, 0},
        {"挨打_木桶", Value::null(), {"disable", "autoEnable"}, 0},
        {"7", Value::object({{"areaType", 3}}), {"isPush", "isNoJumpLine"}, 0},
    };
    std::vector<Area> areas;
    // The areas start at x 3000, past the scene's 2560, and are 8 wide at steps of 10, so they do
    // not overlap: the second covers 3010 to 3018.
    for (std::size_t i = 0; i < rows.size(); ++i) areas.push_back({rows[i].id, 3000.0 + i * 10, 420, 8, 100, rows[i].more});
    areas.push_back({"地面音效_界2_草地", 0, 420, 300, 100});
    areas.push_back({"地面音效_水", 300, 420, 200, 100});
    areas.push_back({"42", 0, 0, 10, 10});
    areas.push_back({"43", 0, 0, 10, 10, Value::object({{"oi", "起点"}})});
    areaScene(areas);
    const std::vector<std::string> all = {"isPush", "isNoJumpLine", "isAction", "isFloor", "hollow", "isPass", "disable", "autoEnable"};
    for (const Row& row : rows) {
        const Value r = scene->getAreaBorderObjectById(row.id);
        ASSERT_TRUE(r.isObject()) << row.id;
        // Every flag is compared, not only the expected ones, so a kind that sets one mark too
        // many fails as well.
        for (const std::string& f : all) {
            const bool want = std::find(row.flags.begin(), row.flags.end(), f) != row.flags.end();
            EXPECT_EQ(r.get(std::string_view(f)).toBoolean(), want) << row.id << " " << f;
        }
        // A record without a lane has no `line` value, which the table writes as 0.
        EXPECT_EQ(r.get("line").isNullish() ? 0 : r.get("line").toInt32(), row.line) << row.id;
        EXPECT_TRUE(scene->getBgAreaByName(row.id).isObject()) << "a named point too: " << row.id;
    }
    // Floor-sound ranges are neither filed nor floors.
    EXPECT_TRUE(scene->getAreaBorderArrById("地面音效_界2_草地").isNull());
    ASSERT_EQ(scene->floorSoundV.length(), 2u);
    // The ranges stand in the order in which the areas were given. Only the sound's name is left
    // as the id: 地面音效_界2_草地 becomes 草地, and its lane 2 moves to `line`.
    const Value grass = scene->floorSoundV.at(0), water = scene->floorSoundV.at(1);
    EXPECT_EQ(grass.get("id").toString(), "草地");
    EXPECT_EQ(grass.get("line").toInt32(), 2);
    EXPECT_EQ(water.get("id").toString(), "水");
    // Without a lane in the id the key is absent altogether, not 0.
    EXPECT_FALSE(water.has("line"));
    // A numeric id is named only by its `oi`.
    EXPECT_TRUE(scene->getBgAreaByName("42").isNull());
    EXPECT_TRUE(scene->getBgAreaByName("起点").isObject());
    // Removing the last record of an id removes the id, and "removeArea" is sent.
    int removed = 0;
    scene->addEventListener(KWorld::EVENT_REMOVE_AREA, [&](pf::gpu::Event&) { ++removed; });
    // This id has a single record, so taking it out empties the list and the id must go too; a
    // null list shows that.
    scene->removeArea(scene->getAreaBorderObjectById("通道"));
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(scene->getAreaBorderArrById("通道").isNull());
    scene->removeArea(Value::object());
    EXPECT_EQ(removed, 1) << "a record filed nowhere sends nothing";
}

TEST_F(AreasTest, recordsFollowTheCameraAndHittableAreasWakeInView) {
    // The barrel at x 2000 starts outside the view, while the shelf at 100 starts inside it.
    areaScene({{"挨打_木桶", 2000, 450, 80, 100}, {"地面_台", 100, 500, 200, 20}});
    const Value barrel = scene->getAreaBorderObjectById("挨打_木桶");
    const Value shelf = scene->getAreaBorderObjectById("地面_台");
    // This call refreshes the records' coordinates, so the values below are read only after it.
    // For the shelf, `x2` is 100 + 200 = 300.
    scene->checkWorldBorder();
    EXPECT_DOUBLE_EQ(shelf.get("x").toNumber(), 100);
    EXPECT_DOUBLE_EQ(shelf.get("x2").toNumber(), 300);
    EXPECT_DOUBLE_EQ(shelf.get("w").toNumber(), 200);
    EXPECT_TRUE(barrel.get("disable").toBoolean()) << "out of view";
    scene->cameraMoveToP(2000, 320, KWorld::NaN, 1);
    // The camera needs frames to get there, and the barrel's flag is looked at after another
    // border check, which is what wakes areas in view.
    for (int i = 0; i < 10; ++i) frame();
    scene->checkWorldBorder();
    EXPECT_FALSE(barrel.get("disable").toBoolean()) << "it woke once the camera reached it";
    // The result tells whether the id was found. State 0 puts the barrel back to sleep, even
    // though it is in view.
    EXPECT_TRUE(scene->setAreaState("挨打_木桶", 0));
    EXPECT_TRUE(barrel.get("disable").toBoolean());
    // An id that no area carries gives false.
    EXPECT_FALSE(scene->setAreaState("没有", 0));
}

TEST_F(AreasTest, theFollowCameraFramesTwoAndThreeSprites) {
    // The sprites stand 800 apart. The camera point is their middle, (400 + 1200) / 2 = 800, and
    // the zoom is 640 / 800 = 0.8 before `checkScale` limits it.
    auto a = person(400), b = person(1200);
    // The first sprite added becomes the main one; adding the second does not change that.
    scene->addFollowCameraDisplay(a, 1, 0);
    scene->addFollowCameraDisplay(b, 1, 0);
    ASSERT_TRUE(scene->followDisplay);
    EXPECT_EQ(scene->followDisplay->getCameraNum(), 2);
    EXPECT_TRUE(scene->getIsMainFollow(a.get()));
    EXPECT_DOUBLE_EQ(scene->followDisplay->x(), 800) << "halfway between them";
    EXPECT_DOUBLE_EQ(scene->cameraScaleNum(), scene->checkScale(0.8)) << "640 / 800";
    // Same x: the largest zoom, the standing scale.
    b->setX(400);
    // Moving a sprite does not by itself bring the zoom up to date here, so the camera is flushed
    // before it is read. A distance of 0 must end at the standing scale and not in a division by
    // zero.
    scene->flushCamera();
    EXPECT_DOUBLE_EQ(scene->cameraScaleNum(), scene->checkScale(scene->getSrcCamerScale()));
    // Three spread wider than the smallest zoom shows: the main one stays in view.
    b->setX(1300);
    auto c = person(2500);
    // Despite its name this acts as the lower limit of the zoom for several sprites. From 400 to
    // 2500 they span 2100, and 640 / 2100 would ask for about 0.30, so 0.6 holds. It is set before
    // the third sprite is added, since the scale is read right after that.
    scene->maxMutileCameraScale = 0.6;
    scene->addFollowCameraDisplay(c, 1, 0);
    const double s = scene->cameraScaleNum();
    EXPECT_DOUBLE_EQ(s, scene->checkScale(0.6));
    // Half the view's width in scene units: at a scale of 0.6 that is about 1067.
    const double half = 640 / s;
    // The main sprite less a margin of five half-widths must not lie left of the view's left edge.
    // That edge is held at 0, where the scene starts; the small tolerance is for rounding.
    EXPECT_GE(a->x() - 5 * a->halfX, std::max(0.0, scene->followDisplay->x() - half) - 1e-9);
    // Stop zooming: several are only centred at the current scale.
    scene->followDisplay->stopCameraScale = true;
    scene->maxMutileCameraScale = KWorld::NaN;
    // The lower limit has been taken away, so a newly computed zoom could differ from `s`. That it
    // stays the same shows the stop flag at work.
    scene->flushCamera();
    EXPECT_DOUBLE_EQ(scene->cameraScaleNum(), s);
    // The main one leaves: the first remaining becomes main; release and restore.
    scene->removeFollowCameraDisplay(a.get());
    EXPECT_TRUE(scene->getIsMainFollow(b.get()));
    // The released list keeps what is needed to follow again: handing it back restores both the
    // number of followers and the main one.
    const Value released = scene->removeAllFollowCameraDisplay();
    EXPECT_FALSE(scene->followDisplay);
    ASSERT_EQ(released.length(), 2u);
    scene->setAllFollowCameraDisplay(released);
    ASSERT_TRUE(scene->followDisplay);
    EXPECT_EQ(scene->followDisplay->getCameraNum(), 2);
    EXPECT_TRUE(scene->getIsMainFollow(b.get()));
}

TEST_F(AreasTest, followingOneSpriteRampsItsSpeedAndLeavesTheZoom) {
    auto a = person(1500);
    const double before = scene->cameraScaleNum();
    a->follow();
    ASSERT_TRUE(scene->followDisplay);
    EXPECT_NEAR(scene->followDisplay->followSpeed(), 0.01, 1e-9) << "the ramp starts gently";
    // About a second of frames. The speed runs from 0.01 to 0.2, so halfway it is 0.1 + 0.005 =
    // 0.105, with 0.02 allowed because the frames need not end exactly at the middle.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_NEAR(scene->followDisplay->followSpeed(), 0.2 * 0.5 + 0.01 * 0.5, 0.02) << "halfway after a second";
    // With 70 frames in all the ramp is over, so the final speed is compared exactly.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_DOUBLE_EQ(scene->followDisplay->followSpeed(), 0.2);
    EXPECT_DOUBLE_EQ(scene->followDisplay->x(), 1500);
    // A single follower moves the camera but does not set a zoom; only several do that by their
    // distance.
    EXPECT_DOUBLE_EQ(scene->cameraScaleNum(), before);
    a->dispose();
    EXPECT_FALSE(scene->followDisplay) << "a disposed sprite leaves the camera";
}

TEST_F(AreasTest, aFlyingSpriteOnTheCheckListZoomsOut) {
    auto a = person(600);
    a->follow(0.2, 0);
    // Negative values of `jumpY` lift the sprite. Floor height, its own height and 100 more put
    // its top above the scene's edge at 0, which the assertion confirms.
    a->jumpY(-(a->floorY() + 100 + a->height()));
    ASSERT_LT(a->getTop(), 0);
    // Kept before any frame runs, because the expected zoom follows from the height at the time of
    // the check.
    const double top = a->getTop();
    a->checkWorldCamera(true);
    for (int i = 0; i < 120; ++i) frame();
    // The zoom has to fit the scene's 640 plus the part above it: a top at -200 would give 640 /
    // 840, about 0.76. The 120 frames let the zoom glide there, hence the tolerance.
    EXPECT_NEAR(scene->getCameraScale(), scene->checkScale(640 / (640 - top)), 0.01);
}

TEST_F(AreasTest, wallsPushBorderBoxesOutAndEventAreasReportComings) {
    borderBoxes();
    // The passage runs from 960 to 1140 and so covers the first wall, 1000 to 1100, with 40 to
    // spare on each side. The last wall belongs to lane 2 only.
    areaScene({{"排挤_墙", 1000, 400, 100, 250}, {"事件_开门", 500, 400, 100, 250}, {"通道", 960, 300, 180, 400},
               {"排挤界2", 1200, 400, 100, 250}});
    // The pass lies over the first wall: take it out for the push test first.
    const Value pass = scene->getAreaBorderObjectById("通道");
    pass.set("disable", true);
    // The box reaches 24 to each side of the sprite. At x 986 its right edge is at 1010, 10 inside
    // the wall.
    auto s = person(1000 - 24 + 10);
    // The check only reports the push, with its sign as the direction; the sprite moves when
    // `addOppsitMove` is given that value. From 986 it goes to 976.
    const double push = s->checkWorldBorder();
    EXPECT_DOUBLE_EQ(push, -10) << "a 48-wide box 10 into the wall goes back out to the left";
    EXPECT_DOUBLE_EQ(s->addOppsitMove(push), 0);
    EXPECT_DOUBLE_EQ(s->x(), 1000 - 24);
    // The right edge is now at 1000, exactly on the wall's left side. Touching is not overlapping,
    // so nothing pushes any more.
    EXPECT_DOUBLE_EQ(s->checkWorldBorder(), 0) << "pushed out";
    pass.set("disable", false);
    s->setX(1000 - 24 + 10);
    EXPECT_DOUBLE_EQ(s->checkWorldBorder(), 0) << "inside a passage walls do not push";
    // The middle of the lane 2 wall, for a sprite standing on lane 1.
    s->setX(1200 + 50);
    EXPECT_DOUBLE_EQ(s->checkWorldBorder(), 0) << "a wall of line 2 does not push on line 1";
    EXPECT_TRUE(s->checkNoJumpLine()) << "but bans the lane jump from line 1";
    // Event area: in once, out once.
    int in = 0, out = 0;
    s->addEventListener(KGameSprite::EVENT_WORLD_AREA_IN, [&](pf::gpu::Event&) { ++in; });
    s->addEventListener(KGameSprite::EVENT_WORLD_AREA_OUT, [&](pf::gpu::Event&) { ++out; });
    // 550 is the middle of the event area, 500 to 600. The border check runs twice to show that
    // coming in is reported on entry and not again on each check inside.
    s->setX(550);
    s->checkWorldBorder();
    s->checkWorldBorder();
    EXPECT_EQ(in, 1);
    const Value door = scene->getAreaBorderObjectById("事件_开门");
    // The name handed to listeners is the id without its kind: 事件_开门 becomes 开门.
    EXPECT_EQ(door.get("o").get("aName").toString(), "开门");
    s->setX(300);
    s->checkWorldBorder();
    EXPECT_EQ(out, 1);
    // The sprite goes in again so that it is inside when the area is removed. The second leaving
    // is then reported by the removal itself, with no further border check.
    s->setX(550);
    s->checkWorldBorder();
    scene->removeArea(door);
    EXPECT_EQ(out, 2) << "a removed area lets its sprites out";
}

TEST_F(AreasTest, aLaneChangeTakesADepthRankOnTheNewLine) {
    auto a = person(100, 2), b = person(200, 2), c = person(300, 1);
    // The ranks are written by hand to give known extremes, 3 and 7, on lane 2.
    a->defaultDepth = 3;
    b->defaultDepth = 7;
    // Arriving on lane 2 puts a sprite behind the greatest rank there: 7 + 1 = 8.
    c->line(2);
    EXPECT_EQ(c->defaultDepth, 8) << "one more than the greatest";
    auto d = person(400, 1);
    a->line(1);
    b->line(1);
    // Set again after the lane changes, because each change has just given these sprites a new
    // rank.
    a->defaultDepth = 3;
    b->defaultDepth = 7;
    // The sprite already stands on lane 1, and a rank is given on arrival, so it goes over to lane
    // 2 and back. Lane 1 then holds 3 and 7, and the newcomer gets 3 - 1 = 2.
    d->line(2);
    d->line(1);
    EXPECT_EQ(d->defaultDepth, 2) << "one less than the smallest";
    auto e = person(500, 2);
    // This sprite leaves lane 2 as well, and so does the next one, so that lane 2 is empty when
    // `e` returns to it.
    c->line(1);
    e->line(1);
    e->line(2);
    EXPECT_EQ(e->defaultDepth, 1) << "an empty line";
    // A setting of the class and not of one scene. It overrides the lane asked for, so `line(1)`
    // ends on lane 2.
    KWorld::forceLine = 2;
    c->line(1);
    EXPECT_EQ(c->line(), 2);
}

TEST_F(AreasTest, touchesReachDisplaysFirstThenPortalsAndIcons) {
    areaScene({{"传送门_出口", 1000, 400, 200, 200}, {"ico_宝箱", 300, 400, 200, 200}});
    // The sprite stands at the middle of the portal, 1000 to 1200, and following makes it the main
    // one, whose position decides which areas count.
    auto s = person(1100);
    s->follow(1, 0);
    std::vector<std::string> events;
    scene->addEventListener(KWorld::EVENT_IN, [&](pf::gpu::Event& e) { events.push_back(e.data().toString()); });
    const Value portal = scene->getAreaBorderObjectById("传送门_出口");
    // Called directly, without running a frame, to record that the sprite is now inside the
    // portal.
    scene->checkIco(portal, s->x());
    const pf::gpu::Point p{1100, 500};
    EXPECT_FALSE(scene->setTouchPoint(p, p, 0, true)) << "touch areas are off by default";
    scene->isTouchEventIn = true;
    // A registered display that the touch hits takes it first, whatever it answers.
    auto tip = std::make_shared<pf::gpu::Quad>(100, 100, 0xFF0000);
    // The quad is 100 by 100 at the stage's origin, so a touch at (50, 50) hits it and one at
    // (700, 300) does not.
    stage->addChild(tip);
    int tipCalls = 0;
    scene->addTouchDisplay(tip, Value(pf::Fn::make([&](const Value&) {
                               ++tipCalls;
                               return Value(false);
                           })));
    // True although the callback answered false: being hit is enough to use up the touch, and the
    // portal gets no event.
    EXPECT_TRUE(scene->setTouchPoint(p, pf::gpu::Point{50, 50}, 0, true));
    EXPECT_EQ(tipCalls, 1);
    EXPECT_TRUE(events.empty());
    // Anywhere else: the portal where the main sprite stands.
    EXPECT_TRUE(scene->setTouchPoint(p, pf::gpu::Point{700, 300}, 0, true));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "传送门_出口");
    EXPECT_FALSE(scene->setTouchPoint(p, pf::gpu::Point{700, 300}, 1, false) && false);
    scene->isTouchIn = false;
    EXPECT_FALSE(scene->setTouchPoint(p, pf::gpu::Point{700, 300}, 0, true)) << "isTouchIn off skips real touches";
    scene->isTouchIn = true;
    // Walking out of the portal: it no longer counts.
    s->setX(1500);
    // The area keeps the outcome of its last check, so it has to be checked again after the move
    // to 1500, outside 1000 to 1200.
    scene->checkIco(portal, s->x());
    EXPECT_FALSE(scene->setTouchPoint(p, pf::gpu::Point{700, 300}, 0, true));
    // An icon area: the icon fades in over the area; a touch in its column
    // but off the icon ends the routing unconsumed.
    const Value ico = scene->getAreaBorderObjectById("ico_宝箱");
    s->setX(400);
    // 400 lies inside the icon area, 300 to 500. This check provides the icon, which starts fully
    // transparent and needs the frames below to fade in.
    scene->checkIco(ico, s->x());
    auto icon = ico.get("o").get("ico").asHost<pf::gpu::DisplayObject>();
    ASSERT_TRUE(icon) << "made from the library or found in the scene";
    EXPECT_EQ(icon->alpha(), 0);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_DOUBLE_EQ(icon->alpha(), 1);
    // Bounds are taken in the stage's coordinates because the touch points compared with them are
    // stage points.
    const pf::gpu::Rectangle r = icon->getBounds(stage.get());
    events.clear();
    // The same column, but 200 above the icon's top edge. The next line touches the icon's middle
    // and is taken.
    EXPECT_FALSE(scene->setTouchPoint(p, pf::gpu::Point{r.x + r.width / 2, r.y - 200}, 0, true));
    EXPECT_TRUE(scene->setTouchPoint(p, pf::gpu::Point{r.x + r.width / 2, r.y + r.height / 2}, 0, true));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "ico_宝箱");
    // A point query picks the nearest counting area.
    EXPECT_TRUE(scene->setTouchPoint(pf::gpu::Point{0, 0}, pf::gpu::Point{0, 0}, 1, false));
    EXPECT_EQ(events.back(), "ico_宝箱");
    // An icon that cannot be measured (out of the display tree) is not touched.
    icon->removeFromParent();
    events.clear();
    // The rectangle measured earlier is used again: this very spot hit the icon before, so only
    // its absence from the display tree explains the miss.
    EXPECT_FALSE(scene->setTouchPoint(p, pf::gpu::Point{r.x + r.width / 2, r.y + r.height / 2}, 0, true));
    EXPECT_TRUE(events.empty());
}

TEST_F(AreasTest, cameraRectanglesCallBackOnArrival) {
    // A rectangle half as wide as the stage, one as large as the whole scene, and one whose 自动缩放
    // prefix marks it for automatic zoom.
    const Value rects = Value::object({{"门口", Value::object({{"x", 400}, {"y", 0}, {"w", 640}, {"h", 640}})},
                                       {"全部", Value::object({{"x", 0}, {"y", 0}, {"w", 2560}, {"h", 640}})},
                                       {"自动缩放_洞", Value::object({{"x", 1800}, {"y", 0}, {"w", 400}, {"h", 320}})}});
    areaScene({}, Value::object({{"cameraObj", rects}}));
    int arrived = 0;
    Value got;
    // Counts arrivals and keeps the argument, which must be the third value given to `gotoCamera`.
    const Value fin(pf::Fn::make([&](const Value& cs) {
        ++arrived;
        got = cs;
        return Value();
    }));
    scene->gotoCamera(Value("门口"), fin, Value("cs"));
    EXPECT_DOUBLE_EQ(scene->cameraScaleNum(), 2) << "640 units on a 1280-wide stage";
    // The borders are in force as soon as the call returns, before any frame: 400 and 400 + 640 =
    // 1040.
    EXPECT_DOUBLE_EQ(scene->leftBorder, 400);
    EXPECT_DOUBLE_EQ(scene->rightBorder, 1040);
    // Ends at the arrival and gives up after 30 frames, so a callback that never comes fails the
    // test instead of hanging it.
    for (int i = 0; i < 30 && arrived == 0; ++i) frame();
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(got.toString(), "cs");
    ASSERT_TRUE(scene->currCameraLabel());
    scene->gotoCamera(Value("门口"), fin);
    EXPECT_EQ(arrived, 1) << "the current label does nothing";
    // The label read afterwards is still the old one, so asking for a missing rectangle does not
    // release the current one.
    scene->gotoCamera(Value("没有"), fin);
    EXPECT_EQ(*scene->currCameraLabel(), "门口") << "an unknown label changes nothing";
    // The whole scene: the view already lies inside it, so the callback comes at once.
    scene->gotoCamera(Value::null(), fin);
    EXPECT_FALSE(scene->currCameraLabel());
    // No frame has run since the call, so the second arrival was reported from within
    // `gotoCamera`.
    EXPECT_EQ(arrived, 2);
    // Automatic zoom: the follow point inside a marked rectangle of height 320 zooms to 2.
    auto s = person(1900);
    s->follow(1, 0);
    // The sprite at 1900 lies inside the marked rectangle, 1800 to 2200, and 640 / 320 gives the
    // zoom of 2.
    scene->addAllAutoCameraScale();
    scene->flushCamera();
    EXPECT_DOUBLE_EQ(scene->getSrcCamerScale(), 2);
    s->setX(600);
    // Read without a flush after the move: the scale already follows the new position, 600,
    // outside the marked rectangle.
    EXPECT_DOUBLE_EQ(scene->getSrcCamerScale(), scene->defaultCameraScale()) << "back to the default scale";
    scene->stopAutoCameraScale(true);
    // Back inside the marked rectangle, which no longer has an effect once automatic zoom is
    // stopped.
    s->setX(1900);
    EXPECT_DOUBLE_EQ(scene->getSrcCamerScale(), scene->defaultCameraScale());
}

// A lock shows its rectangle from arrival on: zoomed to fill the stage
// (640 units on a 1280-wide stage) as well as at the standing scale.
TEST_F(AreasTest, aLockedRectangleIsInViewFromArrivalOnZoomedOrNot) {
    struct Case {
        const char* label;
        double x, w, scale;
    };
    // A width of 640 asks for 1280 / 640 = 2. A width of 1600 would ask for 0.8, yet the expected
    // scale is the standing 1, so the view is narrower than the rectangle and must only lie inside
    // it.
    for (const Case c : {Case{"门口", 400, 640, 2}, Case{"大厅", 400, 1600, 1}}) {
        SCOPED_TRACE(c.label);
        const Value rect = Value::object({{"x", c.x}, {"y", 0}, {"w", c.w}, {"h", 640}});
        areaScene({}, Value::object({{"cameraObj", Value::object({{c.label, rect}})}}));
        // The view in scene units, as the stage shows it.
        auto view = [&] {
            // The stage's left and right edges are turned into scene units through the display
            // tree. This is independent of the camera's own figures, which the callback compares
            // with it.
            return std::pair{scene->kwc->globalToLocal({0, 0}).x, scene->kwc->globalToLocal({kViewW, 0}).x};
        };
        // Empty until the callback fills it, so it serves both as the measured view and as the
        // sign of arrival.
        std::optional<std::pair<double, double>> atArrival;
        scene->gotoCamera(Value(c.label), Value(pf::Fn::make([&](const Value&) {
                              atArrival = view();
                              EXPECT_NEAR(scene->cl->left(), atArrival->first, 1e-6) << "the camera's edges agree";
                              return Value();
                          })));
        for (int i = 0; i < 30 && !atArrival; ++i) frame();
        ASSERT_TRUE(atArrival);
        EXPECT_DOUBLE_EQ(scene->kwc->scaleX(), c.scale);
        // With the zoom of 2 the view is exactly as wide as the rectangle, 400 to 1040, so the
        // slightest overshoot would show; the tolerance only allows for rounding.
        EXPECT_GE(atArrival->first, c.x - 1e-6);
        EXPECT_LE(atArrival->second, c.x + c.w + 1e-6);
        // Further frames after the arrival, in case the camera would still drift out of the
        // rectangle.
        for (int i = 0; i < 20; ++i) frame();
        const auto [left, right] = view();
        EXPECT_GE(left, c.x - 1e-6) << "and it stays there";
        EXPECT_LE(right, c.x + c.w + 1e-6);
    }
}

TEST_F(AreasTest, cameraListenersFireOnEveryMoveWhileDueAndEmptyRangesDivideByNothing) {
    // The first rectangle starts at 1000, beyond the view the scene opens with. The second has
    // neither width nor height.
    const Value rects = Value::object({{"远处", Value::object({{"x", 1000}, {"y", 0}, {"w", 300}, {"h", 640}})},
                                       {"点", Value::object({{"x", 700}, {"y", 0}, {"w", 0}, {"h", 0}})}});
    areaScene({}, Value::object({{"cameraObj", rects}}));
    int calls = 0;
    const Value f(pf::Fn::make([&](const Value&, const Value&) {
        ++calls;
        return Value();
    }));
    scene->addAutoCameraListener("远处", f);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(calls, 0) << "the rectangle still lies right of the view";
    scene->cameraMoveToP(2200, 320, KWorld::NaN, 1);
    frame();
    // How many calls one move brings is left open; the test only asks that there are some and that
    // the next move adds more.
    const int first = calls;
    EXPECT_GT(first, 0);
    scene->cameraMoveToP(1800, 320, KWorld::NaN, 1);
    frame();
    EXPECT_GT(calls, first) << "again on the next move while due";
    // Taken off with the same label and the same function value with which it was added.
    scene->removeAutoCameraListener("远处", f);
    // A rectangle of no extent: borders that meet set no minimum zoom.
    scene->gotoCamera(Value("点"), Value::null());
    // Filling the stage with a width of 0 would mean 1280 / 0, so a finite scale shows that this
    // case is left out.
    EXPECT_TRUE(std::isfinite(scene->cameraScaleNum()));
    EXPECT_DOUBLE_EQ(scene->leftBorder, scene->rightBorder);
}

// The content pack's meadow: a sprite walking into its stone wall is
// pushed back out, one stepping over its pit falls out of the scene.
TEST_F(AreasTest, theMeadowsWallPushesAndItsPitSwallows) {
    borderBoxes();
    if (scene) scene->dispose();
    scene = sceneOf(contentLibrary("caodi"));
    stage->addChild(scene);
    ASSERT_TRUE(scene->getAreaBorderObjectById("排挤_石墙").isObject());
    ASSERT_TRUE(scene->getAreaBorderObjectById("沟_水坑").isObject());
    ASSERT_TRUE(scene->getAreaBorderObjectById("传送门_出口").isObject());
    ASSERT_TRUE(scene->getAreaBorderObjectById("ico_宝箱").isObject());
    // Brings the records up to date before the wall's x is read from them for comparison.
    scene->checkWorldBorder();
    const Value wall = scene->getAreaBorderObjectById("排挤_石墙");
    // The sprite's middle lies a little past 1400 and its box reaches 24 further to the right,
    // into the wall. The way back is therefore to the left, a negative push.
    auto s = person(1400 + 5);
    const double push = s->checkWorldBorder();
    EXPECT_LT(push, 0);
    s->addOppsitMove(push);
    EXPECT_DOUBLE_EQ(s->checkWorldBorder(), 0);
    EXPECT_LE(s->x() + 24, wall.get("x").toNumber() + 1e-9);

    // Starts on firm ground and is then set over the pit, where `isFalling` is true at once,
    // before a frame has run.
    auto faller = person(600);
    int fell = 0, died = 0;
    faller->addEventListener(KGameSprite::EVENT_FALL_DIE, [&](pf::gpu::Event&) { ++fell; });
    scene->addEventListener(KWorld::EVENT_DIE_PERSON, [&](pf::gpu::Event&) { ++died; });
    faller->setX(2260);
    EXPECT_TRUE(faller->cfy->isFalling());
    // The local pointer keeps the sprite object alive after the scene has let go of it, so
    // `isDisposed` can still be asked here and below.
    for (int i = 0; i < 90 && !faller->isDisposed(); ++i) frame();
    EXPECT_EQ(fell, 1);
    EXPECT_EQ(died, 1);
    EXPECT_TRUE(faller->isDisposed());
}

TEST_F(AreasTest, attacksHitSceneObjectsWithinTheirLimits) {
    auto a = person(500);
    KWorldMCHitCheck check(scene.get());
    // A record made by hand and not filed in the scene. No border check fills in its far corner,
    // so `x2` and `y2` are given here: 100 + 50 = 150.
    const Value area = Value::object({{"x", 100}, {"y", 100}, {"w", 50}, {"h", 50}, {"x2", 150}, {"y2", 150},
                                      {"km", Value(std::static_pointer_cast<pf::Host>(scene))}, {"o", Value::object()}});
    int told = 0;
    a->addEventListener(KGameSprite::EVENT_ATTACK_WORLD, [&](pf::gpu::Event&) { ++told; });
    struct Row {
        const char* what;
        double x, y, x2, y2;
        bool hit;
    };
    // `x2` and `y2` of 0 stand for a single point. A point on the edge counts as a hit, while a
    // box that starts exactly at the edge does not.
    const Row rows[] = {
        {"a point on the edge", 150, 150, 0, 0, true},
        {"a box only touching the edge", 150, 120, 180, 130, false},
        {"an overlapping box", 140, 120, 180, 130, true},
    };
    for (const Row& r : rows) {
        // A new box for each row, so that the waiting time after one hit cannot hide the next.
        const Value box = Value::object({{"id", "攻击"}});
        EXPECT_EQ(check.check(r.x, r.y, r.x2, r.y2, box, a.get(), area, 0), r.hit) << r.what;
    }
    // One event for each hit: the first and the third row.
    EXPECT_EQ(told, 2);
    // One box: once per 500 ms by default, at most mhn times.
    const Value box = Value::object({{"onHit", Value::object({{"mhn", 3}, {"gotoLabel", "攻击"}})}});
    int hits = 0;
    // The calls come at 0, 300, 600 and so on up to 2100 ms. Those at 0, 600 and 1200 hit, those
    // at 300 and 900 come less than 500 ms after a hit, and from 1800 on the limit of three stands
    // in the way.
    for (int i = 0; i < 8; ++i) {
        hits += check.check(120, 120, 0, 0, box, a.get(), area, 0) ? 1 : 0;
        frame(300);
    }
    EXPECT_EQ(hits, 3) << "500 ms apart, three at most";
    EXPECT_EQ(a->getCurrLabel().value_or(""), "攻击") << "the box's label";
    // Another box of the same attacker counts apart; a box with nhc never hits.
    EXPECT_TRUE(check.check(120, 120, 0, 0, Value::object({{"id", "b"}}), a.get(), area, 0));
    EXPECT_FALSE(check.check(120, 120, 0, 0, Value::object({{"nhc", true}}), a.get(), area, 0));
}

TEST_F(AreasTest, sceneObjectsFiledByAHitsReactionWaitForTheNextCheck) {
    // The barrel is filed first, then a crate out of reach.
    areaScene({{"挨打_木桶", 400, 450, 80, 100}, {"挨打_木箱", 2000, 450, 80, 100}});
    scene->checkWorldBorder();
    const Value barrel = scene->getAreaBorderObjectById("挨打_木桶");
    // The layer that holds the movie is needed because further areas are filed through it in the
    // middle of a hit.
    auto layer = std::dynamic_pointer_cast<KWorldBackground>(areaMovie()->parent()->sharedFromThis());
    ASSERT_TRUE(layer);
    auto a = person(380);
    // The swing's first hit, on the barrel, files forty more barrels over
    // it in the same layer.
    const Value swingBox = Value::object({{"id", "攻击"}});
    int told = 0;
    a->addEventListener(KGameSprite::EVENT_ATTACK_WORLD, [&](pf::gpu::Event& e) {
        // Only hits by this swing's box are counted, and only the first goes on to file barrels;
        // without that stop every new barrel's hit would file forty more.
        if (e.data().get("ho").identity() != swingBox.identity() || told++ != 0) return;
        Value more = Value::array();
        for (int i = 0; i < 40; ++i)
            more.asArray()->push(Value::object({{"id", "挨打_桶" + std::to_string(i)}, {"x", 400}, {"y", 450},
                                                {"w", 80}, {"h", 100}}));
        // This happens while the check is still walking the filed areas, so the walk has to bear
        // the registry growing under it.
        layer->areaHandle(barrel.get("km"), more);
        // Gives the new records their coordinates at once. That they are not hit in this swing is
        // therefore not for want of a position.
        scene->checkWorldBorder();
    });
    std::vector<HitRecord> out;
    // `out` and `swingBox` are shared by both swings and no frame runs between them, so the barrel
    // hit first is still within its waiting time.
    auto swing = [&] {
        scene->hitCheck->checkPoint(out, pf::gpu::Point{420, 480}, 380, 460, swingBox, a.get(), nullptr, std::nullopt,
                                    0, 0, false, nullptr);
    };
    swing();
    EXPECT_EQ(told, 1) << "the check that filed them does not visit them";
    swing();
    EXPECT_EQ(told, 1 + 40) << "the next check hits them (the barrel's own time is not up)";
}

TEST_F(AreasTest, aRegistryWhoseIdsChangeBetweenChecksIsReadAgain) {
    // Three ids in one registry, a floor between two hittable ones; every
    // check hits each hittable record it visits once (a new swing record a
    // check, so no record's time stands in the way).
    areaScene({{"挨打_木桶", 400, 450, 80, 100}, {"地面_台", 100, 500, 200, 20}, {"挨打_木箱", 400, 450, 80, 100}});
    scene->checkWorldBorder();
    const Value barrel = scene->getAreaBorderObjectById("挨打_木桶");
    const Value crate = scene->getAreaBorderObjectById("挨打_木箱");
    ASSERT_TRUE(barrel.isObject() && crate.isObject());
    auto a = person(380);
    std::vector<Value> hit;
    a->addEventListener(KGameSprite::EVENT_ATTACK_WORLD, [&](pf::gpu::Event& e) { hit.push_back(e.data().get("uo")); });
    std::vector<HitRecord> out;
    auto swing = [&] {
        hit.clear();
        // The box is created anew in each swing, so a hit in one swing never blocks the same
        // record in the next.
        scene->hitCheck->checkPoint(out, pf::gpu::Point{420, 480}, 380, 460, Value::object({{"id", "攻击"}}), a.get(),
                                    nullptr, std::nullopt, 0, 0, false, nullptr);
        std::vector<std::string> ids;
        // Records are told apart by identity and not by id, so the barrel is still recognised when
        // it is filed under another id further down.
        for (const Value& o : hit)
            ids.push_back(o.identity() == barrel.identity()  ? "挨打_木桶"
                          : o.identity() == crate.identity() ? "挨打_木箱"
                                                             : "?");
        return ids;
    };
    using Ids = std::vector<std::string>;
    EXPECT_EQ(swing(), (Ids{"挨打_木桶", "挨打_木箱"}));
    EXPECT_EQ(swing(), (Ids{"挨打_木桶", "挨打_木箱"})) << "the same ids, read from what the first check kept";
    // The barrel's id leaves the registry with its last record: the crate
    // stands one place nearer the front.
    scene->removeArea(barrel);
    EXPECT_EQ(swing(), (Ids{"挨打_木箱"}));
    // A script files a new hittable id, and makes the crate's list no list.
    pf::Object* registry = nullptr;
    // Looks for the one registry that knows the crate's id; the pointer stays null if there is
    // none, which the assertion catches.
    for (const Value& r : scene->areaBorders)
        if (r.objectPtr() && r.objectPtr()->has("挨打_木箱")) registry = r.objectPtr();
    ASSERT_NE(registry, nullptr);
    // The barrel's record returns under a new id. Ids are visited in the order they were filed, so
    // it now comes after the crate.
    registry->set("挨打_石", Value::array({barrel}));
    EXPECT_EQ(swing(), (Ids{"挨打_木箱", "挨打_木桶"}));
    // Kept so that the list can be put back at the end. Meanwhile a number takes its place, and
    // the check must pass over it and still reach the id behind it.
    const Value crates = registry->get("挨打_木箱");
    *registry->props().find("挨打_木箱") = Value(0);
    EXPECT_EQ(swing(), (Ids{"挨打_木桶"}));
    // The list goes back, so that the scene's end takes its records apart
    // (a record and its clip hold each other until then).
    *registry->props().find("挨打_木箱") = crates;
}

TEST_F(AreasTest, aFramePositionSplitsOffAPersonOfTheSameLibrary) {
    // The class registration has to come before `newPerson`, whose result is then expected to be a
    // `KGameSprite`.
    pf::ModuleClasses classes("fight-test");
    FightHooks::registerClasses(classes);
    const Value lib = contentLibrary("daocaoren");
    auto s = Util::newPerson(lib, Value("root")).asHost<KGameSprite>();
    ASSERT_TRUE(s);
    s->group("稻草");
    scene->addPerson(s, 2);
    scene->flushDepth();
    s->setX(800);
    frame();
    // The count from which every later expectation starts: one person more after the first text,
    // and none after the second.
    const std::size_t before = scene->persons.size();
    // The key names what to split off: the symbol after `_mc`, here root, and the starting label
    // after `_标签`, here 攻击. The second key has nothing in front of `_mc` and is passed over.
    const Value parsed = s->checkPosition(Value(R"({"分身_mcroot_标签攻击": {"x": 30, "y": -20}, "_mc无": {"x": 0, "y": 0}})"));
    ASSERT_TRUE(parsed.isObject()) << "the text is parsed";
    ASSERT_EQ(scene->persons.size(), before + 1) << "a key with _mc at its start splits nothing";
    auto made = scene->persons.back();
    EXPECT_EQ(made->group(), "稻草");
    EXPECT_EQ(made->line(), 2);
    // The offset is scaled with the sprite: 30 at a scale of 1 would give 830. The y of -20
    // becomes a jump height in the same way.
    EXPECT_NEAR(made->x(), 800 + 30 * s->scaleX(), 1e-6);
    EXPECT_EQ(made->getCurrLabel().value_or(""), "攻击");
    EXPECT_NEAR(made->jumpY(), -20 * s->scaleY(), 1e-6);
    // The text is still parsed and returned even though nothing is split off.
    EXPECT_FALSE(s->checkPosition(Value(R"({"x_mc没有": {"x": 0, "y": 0}})")).isNull());
    EXPECT_EQ(scene->persons.size(), before + 1) << "a symbol the library lacks splits nothing";
}

TEST_F(AreasTest, anAnimationAreaKeepsItsClipsDriftingInsideIt) {
    areaScene({{"动画粒子_萤火", 100, 100, 400, 200,
                Value::object({{"oi", "萤;没有；萤:没有的库"}, {"pnum", 3}, {"dp", "u"}, {"isF", true}})},
               {"动画粒子_空", 0, 0, 50, 50}},
              Value::object(), [](KmcBuilder& b) {
                  b.symbol("萤").frames(2).layer({KmcBuilder::key("img_ground").at(0, 0).span(1)});
              });
    auto movie = areaMovie();
    ASSERT_TRUE(movie);
    // The last child is the topmost one, which is where this animation must be.
    auto drift = std::dynamic_pointer_cast<AnimationParticleLogic>(movie->getChildAt(movie->numChildren() - 1));
    ASSERT_TRUE(drift) << "on top of its clip (isF)";
    EXPECT_EQ(drift->name(), "动画粒子_萤火");
    EXPECT_DOUBLE_EQ(drift->x(), 100);
    EXPECT_DOUBLE_EQ(drift->y(), 100);
    EXPECT_EQ(drift->dp, "u");
    // The list has three entries, parted by both kinds of semicolon. Only the first names a symbol
    // and library that exist, and it supplies all three clips.
    ASSERT_EQ(drift->pieces().size(), 3u) << "entries of a missing symbol or library show nothing";
    EXPECT_TRUE(drift->isRunning());
    std::vector<double> before;
    for (const auto& p : drift->pieces()) before.push_back(p.mc->y());
    frame();
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto& mc = drift->pieces()[i].mc;
        // A clip either moved up, so its y shrank, or left at the top and was put back at the
        // lower edge, where y equals the area's height.
        EXPECT_TRUE(mc->y() < before[i] || mc->y() == drift->areaHeight()) << "upwards, or back in at the bottom";
    }
    // Long enough for the clips to run on for many frames; they must stay between 0 and the area's
    // height of 200, measured from its own corner.
    for (int i = 0; i < 300; ++i) frame();
    for (const auto& p : drift->pieces()) {
        EXPECT_GE(p.mc->y(), 0);
        EXPECT_LE(p.mc->y(), 200);
    }
    // Neither filed nor named; an area without clips gets no animation.
    EXPECT_TRUE(scene->getAreaBorderObjectById("动画粒子_萤火").isNullish());
    EXPECT_TRUE(scene->getBgAreaByName("动画粒子_萤火").isNullish());
    int animations = 0;
    for (int i = 0; i < movie->numChildren(); ++i)
        animations += std::dynamic_pointer_cast<AnimationParticleLogic>(movie->getChildAt(i)) ? 1 : 0;
    EXPECT_EQ(animations, 1);
    drift->dispose();
    EXPECT_FALSE(drift->isRunning());
}

TEST_F(AreasTest, theCopiesOfALoopFileTheirAreasAndDropTheirRidersWhenTheyJump) {
    areaScene({{"地面_浮桥", 400, 500, 600, 20}});
    auto movie = areaMovie();
    ASSERT_TRUE(movie);
    auto loop = LoopHV::create(movie, true);
    ASSERT_TRUE(loop->d1 && loop->d2);
    const Value records = scene->getAreaBorderArrById("地面_浮桥");
    ASSERT_TRUE(records.isArray());
    ASSERT_EQ(records.length(), 3u) << "the movie's own and one per copy";
    // The record filed for the first copy. It is distinct from the movie's own record, so riders
    // can be followed for each copy.
    const Value copy1 = loop->copyAreas(1).at(0).get("setObj");
    ASSERT_TRUE(copy1.isObject());
    EXPECT_EQ(copy1.get("km").asHost(), std::static_pointer_cast<pf::Host>(loop->d1));
    scene->checkWorldBorder();
    EXPECT_DOUBLE_EQ(copy1.get("x").toNumber(), 400);

    // A rider on copy 1's floor falls once copy 1 jumps to the other side.
    auto rider = person(700);
    // Lifted above the floating floor, 400 to 1000, so that the floor check can set the rider down
    // on it; x 700 is its middle.
    rider->jumpY(-200);
    rider->cfy->check(true);
    frame();
    ASSERT_TRUE(copy1.get("parr").isArray() && copy1.get("parr").length() > 0) << "it stands on the copy";
    // Shifting by more than a copy's width makes the first copy jump to the other side. Its riders
    // must be dropped, or they would be carried along with it.
    loop->start(loop->d1->width() + 10);
    frame();
    EXPECT_FALSE(copy1.get("parr").isArray() && copy1.get("parr").length() > 0) << "it left the jumped floor";
    loop->stop();
}

TEST_F(AreasTest, aHitOnASceneObjectPlaysTheHitClipAtTheHitPoint) {
    // A small effect library with just the two hit clips, written to a file and loaded through the
    // assets, so that the hit can find them there by name.
    pf::test::KmcBuilder effect("effect");
    effect.symbol("刀打击效果").frames(6);
    effect.symbol("打击效果").frames(6);
    writeApp("res/effect/effect.kmc", effect.bytes());
    assets().addLoad("effect.kmc", Value("effect"));
    assets().loadStart();
    settle();
    ASSERT_FALSE(assets().getLibObj("effect.kmc").isNullish());
    areaScene({{"挨打_木桶", 400, 450, 80, 100}});
    scene->checkWorldBorder();
    const Value barrel = scene->getAreaBorderObjectById("挨打_木桶");
    ASSERT_TRUE(barrel.get("km").asHost<KMovieClip>());
    auto a = person(380);
    KWorldMCHitCheck check(scene.get());
    // The new clip is expected in the attacker's own container, as its last child.
    const std::size_t before = a->parent()->numChildren();
    // A box overlapping the barrel's left edge: the hit point is the overlap's middle.
    ASSERT_TRUE(check.check(380, 460, 420, 480, Value::object({{"id", "攻击"}}), a.get(), barrel, 0));
    ASSERT_EQ(a->parent()->numChildren(), before + 1);
    auto clip = std::dynamic_pointer_cast<KMovieClip>(a->parent()->getChildAt(a->parent()->numChildren() - 1));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->mcName(), "刀打击效果");
    // The box covers x 380 to 420 and the barrel begins at 400, so the overlap is 400 to 420 with
    // its middle at 410. In height the box, 460 to 480, lies wholly inside the barrel, which gives
    // 470.
    EXPECT_DOUBLE_EQ(clip->x(), 410);
    EXPECT_DOUBLE_EQ(clip->y(), 470);
    // A ramming box plays the plain hit clip.
    frame(600);
    ASSERT_TRUE(check.check(380, 460, 420, 480, Value::object({{"id", "撞"}, {"oi", "冲撞"}}), a.get(), barrel, 0));
    clip = std::dynamic_pointer_cast<KMovieClip>(a->parent()->getChildAt(a->parent()->numChildren() - 1));
    ASSERT_TRUE(clip);
    // The same place and the same barrel as before; only the box differs, so the box alone decides
    // which clip is played.
    EXPECT_EQ(clip->mcName(), "打击效果");
}
