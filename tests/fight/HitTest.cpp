// Two sprites in a scene on the engine's manual clock, one attacking the
// other: the frame boxes a sprite takes, the hit pass with its group, line,
// air and repeat rules, the nearest body box, guards and the attacker's
// confirmation, follow-ups, and the hit reactions of the sprite itself.
//
// The sprites are a recording subclass (its `hitLogic` notes each hit) of a
// library without boxes of its own: each test hands the sprites the boxes
// of the frames it shows, as the clip does for every newly shown frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "SpriteFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/combat/GameHitCheck.h"
#include "fight/person/PowerLogic.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/scene/FloorSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"

namespace {

using pf::Value;

struct Hit {
    const KGameSprite* gs;
    Value u_o;
    Value p;
    bool isNoHitCheck;
    double at;
};

class Fighter : public KGameSprite {
public:
    using KGameSprite::KGameSprite;
    static std::shared_ptr<Fighter> make(const Value& lib, const std::string& name = {}) {
        Options o;
        o.set_blendMode = true;
        o.srcLibObj = Value::null();
        auto f = std::make_shared<Fighter>(o);
        build(f, resolveLibrary(lib), "root", 1, o);
        f->construct();
        if (!name.empty()) f->setName(name);
        return f;
    }
    // The boxes of a newly shown frame.
    void show(const Value& areas) { areaHandle(areas); }
    void pass(bool force = false) { execAreas(force); }
    // The boxes the pass may still use (u_area).
    std::size_t usable() const { return u_area.length(); }
    std::vector<Hit> hits;
    std::vector<const KGameSprite*> hitBy;

protected:
    void hitLogic(const Value&, KGameSprite* gs, const Value& p, const Value& u_o, bool, int, bool noCheck) override {
        hits.push_back({gs, u_o, p, noCheck, KMovieClip::nowMs()});
        if (hitOrder) hitOrder->push_back({gs, this});
        if (whenHit) whenHit(*this);
    }

public:
    // Every hit of every fighter in order, (attacker, target), while set.
    static inline std::vector<std::pair<const KGameSprite*, const KGameSprite*>>* hitOrder = nullptr;
    // Runs at each hit of every fighter, after it is noted (a reaction of the target).
    static inline std::function<void(Fighter&)> whenHit;
};

Value body(double x = -24, double w = 48, Value more = Value::object()) {
    Value o = Value::object({{"id", "身体"}, {"type", 1}, {"x", x}, {"y", -150}, {"w", w}, {"h", 150}});
    if (auto m = more.asObject())
        for (const auto& [k, v] : *m) o.set(std::string_view(k), v);
    return o;
}
// Reaches local x 20..80 in front of the sprite, y -110..-80.
Value attack(Value more = Value::object()) {
    Value o = Value::object({{"id", "攻击"}, {"x", 20}, {"y", -110}, {"w", 60}, {"h", 30}});
    if (auto m = more.asObject())
        for (const auto& [k, v] : *m) o.set(std::string_view(k), v);
    return o;
}

class HitTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        Util::setRandomSeed(7);
        GameHitCheck::banCheckPoint = false;
        stage_ = std::make_shared<pf::gpu::Stage>(kViewW, kViewH);
        stage_->addChild(scene);
        pf::test::KmcBuilder b("fighter");
        auto s = b.symbol("root");
        s.frames(12).frameTime(33).set("screenH", 640).set("property", property());
        s.label("待机", 0, 2).label("攻击", 2, 4).label("断裂", 4, 5).label("弹刀", 5, 6).label("格挡", 6, 7);
        s.label("弹飞", 7, 8).label("闪避", 8, 9).label("被吸中", 9, 10).label("吸住", 10, 11).label("吸住结束", 11, 12);
        s.layer({pf::test::KmcBuilder::key("img_body").at(-40, -160).span(12)});
        // The pull's boxes: where the pulled one is held and where it is pulled to.
        s.set("areaObject", Value::object({{"9", Value::array({Value::object({{"id", "吸"}, {"type", 1}, {"areaType", 4},
                                                                            {"x", -10}, {"y", -60}, {"w", 20}, {"h", 20}})})},
                                           {"10", Value::array({Value::object({{"id", "吸"}, {"type", 1}, {"areaType", 4},
                                                                             {"x", 40}, {"y", -60}, {"w", 20}, {"h", 20}})})}}));
        b.picture("atlas", "img_body", 80, 160, 0xFF996633);
        fighterLib = loadLibrary(b, {{"img_body", {80, 160}}});
    }
    void TearDown() override {
        Log::keepLines(false);
        GameHitCheck::banCheckPoint = false;
        if (scene) scene->removeFromParent();
        stage_.reset();
        SpriteFixture::TearDown();
    }
    virtual Value property() { return Value::object(); }

    std::shared_ptr<Fighter> place(double x, int line = 1, const std::string& group = "-1", const std::string& name = {}) {
        auto f = Fighter::make(fighterLib, name);
        f->group(group);
        scene->addGameSprite(f, line);
        scene->flushDepth();
        f->moveToX(x);
        return f;
    }

    // The reaction of the next hits: the first hit on `target` takes `out`
    // out of the scene and drops the test's reference to it (the last one).
    void takeOutAtFirstHitOn(const Fighter* target, std::shared_ptr<Fighter>& out) {
        Fighter::whenHit = [this, target, &out](Fighter& hit) {
            if (&hit != target || !out) return;
            scene->removeGameSprite(out.get());
            out->removeFromParent();
            out.reset();
        };
    }

    std::shared_ptr<pf::gpu::Stage> stage_;
    Value fighterLib;
};

// ----- the two-sprite rules -----

TEST_F(HitTest, theRulesOfOneAttackBoxAgainstOneTarget) {
    // The attacker stands at x 500 facing right: its box covers x 520..580,
    // y 490..520; the target's body covers x tx-24..tx+24, y 450..600.
    const struct Row {
        const char* what;
        Value more;
        double tx;
        std::string group;
        int line;
        double jumpY;
        int currType;
        bool hit;
    } rows[] = {
        {"overlapping boxes hit", Value::object(), 560, "敌", 1, 0, 0, true},
        {"boxes that only touch do not", Value::object(), 604, "敌", 1, 0, 0, false},
        {"one unit inside hits", Value::object(), 603, "敌", 1, 0, 0, true},
        {"the attacker's own group is spared", Value::object(), 560, "-1", 1, 0, 0, false},
        {"checkMe hits the own group", Value::object({{"checkMe", true}}), 560, "-1", 1, 0, 0, true},
        {"the other line is spared", Value::object(), 560, "敌", 2, 0, 0, false},
        {"isCross reaches the other line", Value::object({{"isCross", true}}), 560, "敌", 2, 0, 0, true},
        {"htype 2 spares a target on the ground", Value::object({{"htype", "2"}}), 560, "敌", 1, 0, 0, false},
        {"htype 2 hits a target in the air", Value::object({{"htype", "2"}}), 560, "敌", 1, -10, 0, true},
        {"htype 1 spares a target in the air", Value::object({{"htype", "1"}}), 560, "敌", 1, -10, 0, false},
        {"an untouchable target is spared", Value::object(), 560, "敌", 1, 0, 3, false},
        {"an inert box never hits", Value::object({{"onHit", Value::object({{"type", 2}})}}), 560, "敌", 1, 0, 0,
         false},
    };
    for (const Row& row : rows) {
        auto a = place(500);
        auto t = place(row.tx, row.line, row.group);
        // A target on the back line stands at the front line's y, so only the layer differs.
        if (row.line == 2) t->setFloorY(scene->line1);
        t->jumpY(row.jumpY);
        t->currType = row.currType;
        Value bodyBox = body();
        t->show(Value::array({bodyBox}));
        a->show(Value::array({attack(row.more)}));
        EXPECT_EQ(t->hits.size(), row.hit ? 1u : 0u) << row.what;
        if (row.hit && !t->hits.empty()) {
            EXPECT_EQ(t->hits[0].gs, a.get()) << row.what;
            EXPECT_TRUE(t->hits[0].u_o == bodyBox) << row.what;
            EXPECT_TRUE(t->hitPointOf(bodyBox).isObject()) << row.what;
        }
        a->dispose();
        t->dispose();
    }
}

TEST_F(HitTest, aMovingPointOnTheEdgeOfABodyBoxHits) {
    const struct {
        double px;
        bool hit;
    } rows[] = {{536, true}, {535, false}, {584, true}, {585, false}};
    for (const auto& row : rows) {
        auto t = place(560, 1, "敌");
        t->show(Value::array({body()}));
        auto a = place(row.px);
        a->checkPoint = Value::object();
        a->pass(true);  // the point (x, floor y) alone on the first test
        EXPECT_EQ(t->hits.size(), row.hit ? 1u : 0u) << row.px;
        if (row.hit && !t->hits.empty()) {
            EXPECT_EQ(t->hits[0].p.get("x").toNumber(), row.px);
        }
        a->dispose();
        t->dispose();
    }
}

TEST_F(HitTest, theBodyBoxNearestTheAttackerIsHit) {
    // Two body boxes side by side, both under the attack.
    for (bool fromLeft : {true, false}) {
        auto t = place(560, 1, "敌");
        Value left = body(-24, 24), right = body(0, 24);
        t->show(Value::array({right, left}));
        auto a = place(fromLeft ? 500 : 620);
        if (!fromLeft) a->turnDirection(true);
        a->show(Value::array({attack()}));
        ASSERT_EQ(t->hits.size(), 1u) << fromLeft;
        EXPECT_TRUE(t->hits[0].u_o == (fromLeft ? left : right)) << fromLeft;
        a->dispose();
        t->dispose();
    }
}

TEST_F(HitTest, aSwingScoresOnceAndTheNextSwingAgain) {
    auto a = place(500);
    auto t = place(560, 1, "敌");
    t->show(Value::array({body()}));
    Value swing = Value::array({attack()});
    a->show(swing);
    ASSERT_EQ(t->hits.size(), 1u);
    // The landed hit spent the box: moves and later passes of the same frame score nothing.
    frame(20);
    a->moveToX(501);
    a->pass(true);
    EXPECT_EQ(t->hits.size(), 1u);
    ASSERT_EQ(a->passList().size(), 1u);
    ASSERT_TRUE(a->passList().of(t.get()));
    EXPECT_TRUE(a->passList().of(t.get())->landed());
    EXPECT_EQ(a->passList().of(t.get())->hitNum, 1);
    // The next frame brings the box again.
    frame(20);
    a->show(swing);
    EXPECT_EQ(t->hits.size(), 2u);
    EXPECT_EQ(a->passList().of(t.get())->hitNum, 2);
}

TEST_F(HitTest, repeatRulesOfAnAction) {
    const struct Row {
        const char* what;
        Value onHit;
        int hits;  // within one second of frames
    } rows[] = {
        {"no rule: every frame", Value::object(), 30},
        {"hi 300: once in 300 ms", Value::object({{"hi", 300}}), 4},
        {"mhn 2: twice", Value::object({{"mhn", 2}}), 2},
    };
    for (const Row& row : rows) {
        auto a = place(500);
        auto t = place(560, 1, "敌");
        t->show(Value::array({body()}));
        Value swing = Value::array({attack(Value::object({{"onHit", row.onHit}}))});
        for (int i = 0; i < 30; ++i) {
            a->show(swing);
            frame(1000.0 / 30);
        }
        EXPECT_EQ(static_cast<int>(t->hits.size()), row.hits) << row.what;
        for (std::size_t i = 1; i < t->hits.size() && row.onHit.has("hi"); ++i)
            EXPECT_GE(t->hits[i].at - t->hits[i - 1].at, 300) << row.what;
        // Idling ends the action: the target is hit again at once.
        const std::size_t before = t->hits.size();
        a->gotoAndPlayLabel("待机");
        frame(20);
        a->show(swing);
        EXPECT_EQ(t->hits.size(), before + 1) << row.what;
        a->dispose();
        t->dispose();
    }
}

TEST_F(HitTest, theTargetCapAndTheSingleTargetAttack) {
    const struct Row {
        const char* what;
        Value onHit;
        std::vector<int> hitTargets;  // by nearness: 0 nearest
    } rows[] = {
        {"no cap: all three", Value::object(), {0, 1, 2}},
        {"hitCheckNum 1: one", Value::object({{"hitCheckNum", 1}}), {0}},
        {"hitCheckNum 2: two", Value::object({{"hitCheckNum", 2}}), {0, 1}},
        {"type 1: the nearest only", Value::object({{"type", 1}}), {0}},
    };
    for (const Row& row : rows) {
        auto a = place(500);
        std::vector<std::shared_ptr<Fighter>> ts = {place(540, 1, "敌"), place(550, 1, "敌"), place(570, 1, "敌")};
        for (auto& t : ts) t->show(Value::array({body()}));
        a->show(Value::array({attack(Value::object({{"onHit", row.onHit}}))}));
        for (std::size_t i = 0; i < ts.size(); ++i) {
            const bool expected = std::find(row.hitTargets.begin(), row.hitTargets.end(), int(i)) != row.hitTargets.end();
            EXPECT_EQ(ts[i]->hits.size(), expected ? 1u : 0u) << row.what << " target " << i;
        }
        a->dispose();
        for (auto& t : ts) t->dispose();
    }
}

// A crowd on both lines in three groups, some turned: every sprite swings
// once a frame with `mhn` 2, and between frames some step out of reach and
// back. The hits and their order (attackers as they pass, each one's
// targets nearest first) are those of a plain loop over all pairs of the
// same boxes that keeps a record a pair: a landed hit counts, a tested miss
// keeps the count but is no longer a landed hit, a pair at the limit is
// passed over; the pass lists hold the same records. In the largest crowd
// sprites also change between frames by roads that run no pass and tell the
// scene nothing: small steps and stretches through the display's own
// setters, turns and changes of group.
TEST_F(HitTest, aCrowdIsHitAsAPlainLoopOverAllPairsHitsIt) {
    using Pair = std::pair<const KGameSprite*, const KGameSprite*>;
    for (const int n : {9, 60, 200}) {
        std::vector<std::shared_ptr<Fighter>> crowd;
        std::vector<Pair> seen, expected;
        Fighter::hitOrder = &seen;
        unsigned seed = 11u + static_cast<unsigned>(n);
        auto next = [&seed](unsigned m) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % m;
        };
        const char* groups[] = {"甲", "乙", "丙"};
        for (int i = 0; i < n; ++i) {
            auto f = place(300 + i * 23 + next(9), 1 + static_cast<int>(next(2)), groups[next(3)]);
            if (next(3) == 0) f->turnDirection(true);
            f->show(Value::array({body()}));
            crowd.push_back(f);
        }
        const Value swing = Value::array({attack(Value::object({{"onHit", Value::object({{"mhn", 2}})}}))});
        struct Rec {
            int hits = 0;
            bool landed = false;
        };
        std::map<Pair, Rec> records;  // the pass lists, kept by the plain loop
        std::size_t total = 0;
        for (int round = 0; round < 4; ++round) {
            // Last frame's boxes go first, so that the moves run no passes.
            for (auto& f : crowd) f->show(Value::array());
            for (int i = 0; i < n; i += 5)
                if (round == 1 || round == 2) crowd[i]->moveToX(crowd[i]->x() + (round == 1 ? 2000 : -2000));
            if (n >= 200 && round > 0)
                for (int i = round; i < n; i += 7) {
                    if (i % 2 == 0) crowd[i]->turnDirection(true);
                    crowd[i]->group(groups[next(3)]);
                }
            seen.clear();
            expected.clear();
            for (std::size_t k = 0; k < crowd.size(); ++k) {
                auto& a = crowd[k];
                // Between two attackers' passes a sprite that has shown its
                // frame steps or stretches by the display's own setters.
                if (n >= 200 && k % 3 == 0) {
                    pf::gpu::DisplayObject& d = *crowd[(k * 7 + static_cast<std::size_t>(round)) % crowd.size()];
                    if (k % 9 != 0) d.setX(d.x() + static_cast<double>(next(61)) - 30);
                    else d.setScaleX(d.scaleX() * (std::abs(d.scaleX()) == 1 ? 1.5 : 1 / 1.5));
                }
                const AreaBox reach = *a->formatArea(swing.at(0));
                std::vector<std::pair<double, std::size_t>> order;
                for (std::size_t k = 0; k < scene->worldSprites.size(); ++k)
                    if (scene->worldSprites[k].get() != a.get())
                        order.push_back({std::abs(scene->worldSprites[k]->x() - a->x()), k});
                std::stable_sort(order.begin(), order.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
                for (const auto& [d, k] : order) {
                    KGameSprite* t = scene->worldSprites[k].get();
                    if (t->group() == a->group() || t->parent() != a->parent()) continue;
                    const Pair key{a.get(), t};
                    const auto r = records.find(key);
                    if (r != records.end() && r->second.hits >= 2) continue;
                    const AreaBox* b = t->formatArea(t->getUAreaObj());
                    ASSERT_TRUE(b);
                    if (reach.x < b->x2 && reach.x2 > b->x && reach.y < b->y2 && reach.y2 > b->y) {
                        records[key] = Rec{records[key].hits + 1, true};
                        expected.push_back(key);
                    } else if (r != records.end()) {
                        r->second.landed = false;
                    }
                }
                a->show(swing);
            }
            EXPECT_EQ(seen, expected) << n << " sprites, frame " << round;
            for (auto& a : crowd) {
                int kept = 0, landed = 0;
                for (const auto& [key, r] : records)
                    if (key.first == a.get()) {
                        ++kept;
                        landed += r.landed ? 1 : 0;
                    }
                EXPECT_EQ(static_cast<int>(a->passList().size()), kept) << n << " sprites, frame " << round;
                EXPECT_EQ(a->passList().landedCount(), landed) << n << " sprites, frame " << round;
            }
            total += expected.size();
            frame(40);
        }
        EXPECT_GT(total, static_cast<std::size_t>(n)) << "the crowd stands within reach";
        Fighter::hitOrder = nullptr;
        for (auto& f : crowd) f->dispose();
    }
}

namespace {

// A quad added to the sprite's layer and moved there, as a hit's effects are.
void throwSpark(KGameSprite& t) {
    auto spark = std::make_shared<pf::gpu::Quad>(4, 4, 0xffffff);
    t.parent()->addChild(spark);
    spark->setX(t.x() + 30);
    spark->setY(-40);
    spark->removeFromParent();
}

}  // namespace

TEST_F(HitTest, whatMovesOrChangesBetweenTwoChecksOfAStillSceneIsSeen) {
    // Two checks in which nothing moves come first (the second and the third
    // may answer from what the first found); then the target changes by one
    // road, and the third attacker, at x 2500, swings over x 2520..2580.
    const struct Row {
        const char* what;
        double tx;
        int line;
        std::function<void(KGameSprite&)> change;
        bool hit;
    } rows[] = {
        {"standing in reach it is hit", 2560, 1, [](KGameSprite&) {}, true},
        {"standing out of reach it is not", 3500, 1, [](KGameSprite&) {}, false},
        {"stepped into reach by the display's setter",
         3500, 1, [](KGameSprite& t) { t.pf::gpu::DisplayObject::setX(2560); }, true},
        {"stepped out of reach by the display's setter",
         2560, 1, [](KGameSprite& t) { t.pf::gpu::DisplayObject::setX(3500); }, false},
        {"stretched into reach", 2640, 1, [](KGameSprite& t) { t.setScaleX(4); }, true},
        {"jumped over the swing", 2560, 1, [](KGameSprite& t) { t.jumpY(-200); }, false},
        {"moved to the other line's layer", 2560, 1,
         [this](KGameSprite& t) { scene->mosterSp2->addChild(t.sharedFromThis()); }, false},
        {"moved onto the attacker's layer", 2560, 2,
         [this](KGameSprite& t) { scene->mosterSp->addChild(t.sharedFromThis()); }, true},
        {"taken out of the scene", 2560, 1, [this](KGameSprite& t) { scene->removeGameSprite(&t); }, false},
        {"the scene taken off the stage", 2560, 1, [this](KGameSprite&) { scene->removeFromParent(); }, false},
        {"a wider body box", 2640, 1,
         [](KGameSprite& t) { static_cast<Fighter&>(t).show(Value::array({body(-100, 200)})); }, true},
        // Effects that move leave the sprites' index standing; a sprite that
        // moves beside them is seen all the same.
        {"a spark flies beside it in reach", 2560, 1, [](KGameSprite& t) { throwSpark(t); }, true},
        {"stepped into reach while a spark flies", 3500, 1,
         [](KGameSprite& t) {
             throwSpark(t);
             t.pf::gpu::DisplayObject::setX(2560);
         },
         true},
        {"stepped out of reach while a spark flies", 2560, 1,
         [](KGameSprite& t) {
             throwSpark(t);
             t.pf::gpu::DisplayObject::setX(3500);
         },
         false},
    };
    // The attackers' frames show the same body box record, so their boxes
    // to be hit on stay as they are.
    const Value still = body();
    const Value swing = Value::array({still, attack()});
    for (const Row& row : rows) {
        std::vector<std::shared_ptr<Fighter>> attackers{place(500), place(1500), place(2500)};
        auto t = place(row.tx, row.line, "敌");
        if (row.line == 2) t->setFloorY(scene->line1);
        t->show(Value::array({body()}));
        for (auto& a : attackers) a->show(Value::array({still}));
        attackers[0]->show(swing);
        attackers[1]->show(swing);
        row.change(*t);
        attackers[2]->show(swing);
        EXPECT_EQ(t->hits.size(), row.hit ? 1u : 0u) << row.what;
        if (!scene->parent()) stage_->addChild(scene);
        for (auto& a : attackers) a->dispose();
        t->dispose();
        frame(40);
    }
}

TEST_F(HitTest, aTargetsReactionMovesAnotherBetweenTwoAttackBoxesOfOnePass) {
    // The attacker at 500 swings over x 520..580 and x 700..760 in one frame;
    // the first box hits `first`, whose reaction moves `other`.
    for (const bool into : {true, false}) {
        auto a = place(500);
        auto first = place(560, 1, "敌");
        auto other = place(into ? 1500 : 730, 1, "敌");
        first->show(Value::array({body()}));
        other->show(Value::array({body()}));
        const Value still = body();
        a->show(Value::array({still}));
        // A swing behind it that meets no one: the check of the next frame
        // finds the scene as this one left it.
        a->show(Value::array({still, attack(Value::object({{"x", -400}}))}));
        Fighter::whenHit = [&](Fighter& hit) {
            if (&hit == first.get()) other->pf::gpu::DisplayObject::setX(into ? 730 : 1500);
        };
        a->show(Value::array({still, attack(), attack(Value::object({{"x", 200}}))}));
        EXPECT_EQ(first->hits.size(), 1u) << into;
        EXPECT_EQ(other->hits.size(), into ? 1u : 0u) << (into ? "moved into the second box" : "moved out of it");
        Fighter::whenHit = nullptr;
        a->dispose();
        first->dispose();
        other->dispose();
        frame(40);
    }
}

TEST_F(HitTest, aPassRunInsideATargetsReactionLeavesTheOuterCheckItsTargets) {
    // The attacker at 500 reaches two targets; the first one's reaction
    // makes another attacker, far off, swing at its own two targets inside
    // the outer check. Each check hits its own targets, nearest first.
    using Pair = std::pair<const KGameSprite*, const KGameSprite*>;
    std::vector<Pair> seen;
    Fighter::hitOrder = &seen;
    auto a = place(500), b = place(2500);
    auto t1 = place(560, 1, "敌"), t2 = place(575, 1, "敌");
    auto u1 = place(2560, 1, "敌"), u2 = place(2570, 1, "敌"), u3 = place(2578, 1, "敌");
    for (auto& t : {t1, t2, u1, u2, u3}) t->show(Value::array({body()}));
    bool nested = false;
    Fighter::whenHit = [&](Fighter& hit) {
        if (&hit != t1.get() || nested) return;
        nested = true;
        b->show(Value::array({attack()}));
    };
    a->show(Value::array({attack()}));
    Fighter::whenHit = nullptr;
    Fighter::hitOrder = nullptr;
    const std::vector<Pair> expected{{a.get(), t1.get()}, {b.get(), u1.get()}, {b.get(), u2.get()},
                                     {b.get(), u3.get()}, {a.get(), t2.get()}};
    EXPECT_EQ(seen, expected);
    for (auto& s : {a, b, t1, t2, u1, u2, u3}) s->dispose();

    // A reaction that takes the next target out of the scene, freeing it:
    // the check goes on without it.
    auto c = place(500);
    auto v1 = place(560, 1, "敌"), v2 = place(575, 1, "敌"), v3 = place(578, 1, "敌");
    for (auto& t : {v1, v2, v3}) t->show(Value::array({body()}));
    std::weak_ptr<Fighter> gone = v2;
    takeOutAtFirstHitOn(v1.get(), v2);
    c->show(Value::array({attack()}));
    Fighter::whenHit = nullptr;
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(v1->hits.size(), 1u);
    EXPECT_EQ(v3->hits.size(), 1u);
    for (auto& s : {c, v1, v3}) s->dispose();
}

TEST_F(HitTest, anAttackerTakenOutByATargetsReactionEndsItsPassWithoutBeingTouched) {
    // The first target's reaction takes the attacker out of the scene and
    // drops the last reference the test held: the pass ends, the next
    // target is not hit, and the attacker is freed once its pass is over.
    auto c = place(500);
    auto v1 = place(560, 1, "敌"), v2 = place(575, 1, "敌");
    for (auto& t : {v1, v2}) t->show(Value::array({body()}));
    Fighter* attacker = c.get();
    std::weak_ptr<Fighter> gone = c;
    takeOutAtFirstHitOn(v1.get(), c);
    attacker->show(Value::array({attack()}));
    Fighter::whenHit = nullptr;
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(v1->hits.size(), 1u);
    EXPECT_EQ(v2->hits.size(), 0u);
    for (auto& s : {v1, v2}) s->dispose();
}

TEST_F(HitTest, guardsStopOrTurnBackAnAttack) {
    // The target faces the attacker and holds an attack box that meets the attacker's.
    const struct Row {
        const char* what;
        Value more;
        bool hit;
        std::string attackerLabel;
        std::string attackerGroup;
        int attackerDirection;
    } rows[] = {
        {"without ohac guards do nothing", Value::object({{"onHit", Value::object()}}), true, "攻击", "-1", 1},
        {"断裂 breaks the attack",
         Value::object({{"ohac", true}, {"onHit", Value::object({{"ohag", "断裂"}})}}), false, "断裂", "-1", 1},
        {"飞回 sends it into the guard's group",
         Value::object({{"ohac", true}, {"onHit", Value::object({{"ohag", "飞回"}})}}), false, "飞回", "敌", 1},
        {"without ohag a thrown attacker turns back for the guard's side",
         Value::object({{"ohac", true}, {"onHit", Value::object()}}), false, "攻击", "敌", -1},
        {"another ohag only ends the guard tests",
         Value::object({{"ohac", true}, {"onHit", Value::object({{"ohag", "弹刀"}})}}), true, "弹刀", "-1", 1},
    };
    for (const Row& row : rows) {
        auto t = place(560, 1, "敌");
        t->turnDirection(true);
        Value guard = attack();
        t->show(Value::array({body(), guard}));
        t->hits.clear();
        auto a = place(500);
        a->gotoAndPlayLabel("攻击");
        a->show(Value::array({attack(row.more)}));
        const bool hitByA = std::any_of(t->hits.begin(), t->hits.end(), [&](const Hit& h) { return h.gs == a.get(); });
        EXPECT_EQ(hitByA, row.hit) << row.what;
        if (row.attackerLabel != "飞回") {
            EXPECT_EQ(a->getCurrLabel().value_or(""), row.attackerLabel) << row.what;
        }
        EXPECT_EQ(a->group(), row.attackerGroup) << row.what;
        EXPECT_EQ(a->gameDirection(), row.attackerDirection) << row.what;
        if (!row.hit) {
            EXPECT_EQ(a->passList().landedCount(), 0) << row.what;
            EXPECT_TRUE(t->hitPointOf(guard).isObject()) << row.what;
        }
        if (row.attackerLabel == "飞回") {
            EXPECT_EQ(t->getCurrLabel().value_or(""), "弹刀") << row.what;
            const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
            EXPECT_DOUBLE_EQ(a->kml->yp, -50 * ps) << "it flies back upwards";
        }
        a->dispose();
        t->dispose();
    }
}

TEST_F(HitTest, aGuardShinesAtTheCrossingAndThePlayersGuardFeelsTheClash) {
    // The effect library's guard clip, with the blood a guard does not show.
    pf::test::KmcBuilder effect("effect");
    effect.symbol("血滴").frames(1).layer({pf::test::KmcBuilder::key("img_drop")});
    effect.symbol("防御").frames(6).layer({pf::test::KmcBuilder::key("血滴").name("血花").span(6)});
    effect.picture("atlas", "img_drop", 8, 8, 0xFFCC0000);
    writeApp("res/effect/effect.kmc", effect.bytes());
    assets().addLoad("effect.kmc", Value("effect"));
    assets().loadStart();
    settle();
    ASSERT_FALSE(assets().getLibObj("effect.kmc").isNullish());
    Log::keepLines(true);
    auto t = place(560, 1, "敌");
    t->turnDirection(true);
    Value guard = attack();
    t->show(Value::array({body(), guard}));
    // The player's guard, followed by the camera, meets a thrown attack.
    t->cn = "BP";
    t->isContralStart = true;
    t->isFollowCamera = true;
    auto a = place(500);
    a->gotoAndPlayLabel("攻击");
    const int before = t->parent()->numChildren();
    a->show(Value::array({attack(Value::object({{"ohac", true}, {"due", "碰撞特效:1"}, {"onHit", Value::object()}}))}));
    const Value p = t->hitPointOf(guard);
    ASSERT_TRUE(p.isObject());
    std::shared_ptr<KMovieClip> shine;
    for (int i = 0; i < t->parent()->numChildren(); ++i)
        if (auto c = std::dynamic_pointer_cast<KMovieClip>(t->parent()->getChildAt(i)); c && c->mcName() == "防御")
            shine = c;
    ASSERT_TRUE(shine) << "the guard's clip joins the guard's layer";
    EXPECT_GT(t->parent()->numChildren(), before);
    EXPECT_DOUBLE_EQ(shine->x(), p.get("x").toNumber());
    EXPECT_DOUBLE_EQ(shine->y(), p.get("y").toNumber());
    EXPECT_EQ(shine->blendMode(), "add");
    ASSERT_TRUE(shine->getChildByName("血花"));
    EXPECT_FALSE(shine->getChildByName("血花")->visible());
    EXPECT_NE(Log::getDebugString().find("刀斧相撞"), std::string::npos) << "the clash sounds";
    a->dispose();
    t->dispose();

    // A thrown prop bouncing off a defence rings like metal.
    auto prop = place(500, 1, "-1", "飞刀道具");
    prop->gotoAndPlayLabel("攻击");
    auto d = place(550, 1, "敌");
    d->show(Value::array({body(-24, 48, Value::object({{"oi", "防御:1"}}))}));
    prop->show(Value::array({attack()}));
    EXPECT_EQ(prop->getCurrLabel().value_or(""), "弹飞");
    EXPECT_NE(Log::getDebugString().find("刀击中铁器"), std::string::npos);
    Log::keepLines(false);
    prop->dispose();
    d->dispose();
}

TEST_F(HitTest, theAttackerConfirmsOrEndsTheCheck) {
    const struct Row {
        const char* what;
        Value bodyMore;
        Value attackMore;
        std::string targetLabel;
        std::string attackerName;
        int confirmed;  // of two targets in range
        std::string attackerLabel;
    } rows[] = {
        {"a plain hit is confirmed", Value::object(), Value::object(), "待机", "", 2, "攻击"},
        {"a parry with 格挡击破 ends the check", Value::object({{"oi", "格挡"}}), Value::object({{"oi", "格挡击破"}}),
         "格挡", "", 0, "攻击"},
        {"a parry without it goes on", Value::object({{"oi", "格挡"}}), Value::object(), "格挡", "", 2, "攻击"},
        {"a thrown prop bounces off a defence", Value::object({{"oi", "防御:1"}}), Value::object(), "待机",
         "飞刀道具", 0, "弹飞"},
        {"断裂 ends a projectile", Value::object(), Value::object({{"onHit", Value::object({{"gotoLabel", "断裂"}})}}),
         "待机", "", 0, "断裂"},
    };
    for (const Row& row : rows) {
        auto a = place(500, 1, "-1", row.attackerName);
        a->gotoAndPlayLabel("攻击");
        std::vector<std::shared_ptr<Fighter>> ts = {place(550, 1, "敌"), place(570, 1, "敌")};
        Value shared = body(-24, 48, row.bodyMore);
        for (auto& t : ts) {
            t->gotoAndPlayLabel(row.targetLabel);
            t->show(Value::array({shared}));
        }
        a->show(Value::array({attack(row.attackMore)}));
        EXPECT_EQ(a->passList().landedCount(), row.confirmed) << row.what;
        EXPECT_EQ(a->getCurrLabel().value_or(""), row.attackerLabel) << row.what;
        if (row.attackerLabel == "弹飞") {
            EXPECT_TRUE(a->completeDispose) << row.what;
        }
        // Each target keeps its own hit point on the shared record.
        if (row.confirmed == 2) {
            EXPECT_NE(ts[0]->hitPointOf(shared).get("x").toNumber(), ts[1]->hitPointOf(shared).get("x").toNumber())
                << row.what;
        }
        a->dispose();
        for (auto& t : ts) t->dispose();
    }
}

TEST_F(HitTest, followUpsComeTenMillisecondsLaterAndCooldownsBelongToEachSprite) {
    auto t = place(560, 1, "敌");
    t->show(Value::array({body()}));
    // The follow-up: the attacker's own label, 10 ms after the hit.
    Value onHit = Value::object({{"gotoLabel", "弹刀"}});
    auto a = place(500);
    a->gotoAndPlayLabel("攻击");
    a->show(Value::array({attack(Value::object({{"onHit", onHit}}))}));
    EXPECT_TRUE(a->onHitObj == onHit);
    frame(5);
    EXPECT_FALSE(a->onHitObj.isNull());
    frame(10);
    EXPECT_TRUE(a->onHitObj.isNull());
    EXPECT_EQ(a->getCurrLabel().value_or(""), "弹刀");

    // A cooldown record shared by two attackers of the same symbol.
    Value cd = Value::object({{"checkCD", 1000}});
    Value swing = Value::array({attack(Value::object({{"onHit", cd}}))});
    auto b = place(520);
    auto c = place(530);
    frame(100);
    b->show(swing);
    EXPECT_TRUE(b->onHitObj == cd);
    EXPECT_FALSE(cd.has("startCD")) << "the stamp is the sprite's own";
    c->show(swing);
    EXPECT_TRUE(c->onHitObj == cd) << "another sprite's cooldown does not hold this one";
    // In its own cooldown the box stays held after the hit and gives no follow-up.
    frame(100);
    b->gotoAndPlayLabel("待机");
    b->show(swing);
    EXPECT_TRUE(b->onHitObj.isNull());
    ASSERT_TRUE(b->heldAreas().isArray());
    EXPECT_EQ(b->heldAreas().length(), 1u);
    // Past the cooldown it is spent again.
    frame(1000);
    b->gotoAndPlayLabel("待机");
    b->show(swing);
    EXPECT_TRUE(b->onHitObj == cd);
    EXPECT_EQ(b->heldAreas().length(), 0u);
}

TEST_F(HitTest, aLandedHitFillsTheMeterMovesTheAttackerAndZoomsOnTheFollowedOne) {
    auto t = place(560, 1, "敌");
    t->show(Value::array({body()}));
    auto a = place(500);
    auto meter = std::make_shared<PowerLogic>(nullptr);
    a->pl = Value(std::static_pointer_cast<pf::Host>(meter));
    scene->addFollowCameraDisplay(a);
    ASSERT_TRUE(a->isMainFollow());
    a->gotoAndPlayLabel("攻击");
    a->show(Value::array({attack(Value::object(
        {{"onHit", Value::object({{"hmx", 10}, {"hmy", -6}, {"hit_c", 1.3}, {"h_c_b", 300}})}}))}));
    EXPECT_DOUBLE_EQ(meter->powerBL, 0.05) << "a landed hit fills the meter";
    EXPECT_TRUE(scene->followDisplay->stopCameraScale) << "the zoom on the followed attacker";
    // The attacker's own move comes with the follow-up, 10 ms later.
    frame(15);
    EXPECT_DOUBLE_EQ(a->kml->srcXP, scene->formatPower(10));
    EXPECT_DOUBLE_EQ(a->kml->srcYP, scene->formatPower(-6));
    const double x0 = a->x();
    for (int i = 0; i < 5; ++i) frame(17);
    EXPECT_GT(a->x(), x0) << "it moves";
    // The zoom returns after h_c_b ms.
    for (int i = 0; i < 10; ++i) frame(33);
    EXPECT_FALSE(scene->followDisplay->stopCameraScale);
    // A meter of another kind and a running skill gain nothing.
    meter->powerType = 2;
    a->gotoAndPlayLabel("待机");
    frame(100);
    a->gotoAndPlayLabel("攻击");
    a->show(Value::array({attack()}));
    EXPECT_DOUBLE_EQ(meter->powerBL, 0.05);
    a->dispose();
    t->dispose();
}

TEST_F(HitTest, theContentScarecrowsSwingAtEachOtherThroughTheirFrames) {
    // Two scarecrows of the content pack: the attacker's swing frame carries
    // its attack box, every frame the body box.
    const Value lib = contentLibrary("daocaoren");
    auto a = KGameSprite::create(lib, "root");
    auto t = KGameSprite::create(lib, "root");
    t->group("敌");
    scene->addGameSprite(a);
    scene->addGameSprite(t);
    scene->flushDepth();
    a->moveToX(500);
    t->moveToX(560);
    a->gotoAndPlayLabel("待机");
    t->gotoAndPlayLabel("待机");
    frame(70);
    a->gotoAndPlayLabel("攻击");
    // The pass list keeps one record a target, with the hits so far.
    auto landed = [&] { return a->passList().of(t.get()) ? a->passList().of(t.get())->hitNum : 0; };
    // One swing is four frames of 66 ms; the box stands on two of them and
    // hits once in 200 ms: one hit.
    for (int i = 0; i < 4; ++i) frame(66);
    EXPECT_EQ(landed(), 1);
    const Value bodyBox = t->getUAreaObj();
    ASSERT_TRUE(bodyBox.isObject());
    EXPECT_TRUE(t->hitPointOf(bodyBox).isObject());
    EXPECT_FALSE(a->hitPointOf(bodyBox).isObject());
    // The label loops: the next swing scores again.
    for (int i = 0; i < 4; ++i) frame(66);
    EXPECT_EQ(landed(), 2);
    // The target, facing away, never reaches the attacker.
    EXPECT_EQ(t->passList().landedCount(), 0);
}

// ----- the boxes a frame gives -----

TEST_F(HitTest, frameBoxesReplaceTheHeldOnesByKind) {
    auto s = place(500);
    Value plain = body();
    Value border = body(-30, 60, Value::object({{"areaType", 3}}));
    Value shadowBox = body(-40, 80, Value::object({{"areaType", 1}}));
    s->show(Value::array({plain, border, shadowBox}));
    EXPECT_EQ(s->u_area2.length(), 2u) << "a shadow box is not held";
    EXPECT_EQ(s->srcHalfX, 30);
    EXPECT_EQ(s->shadowWidth(), 60) << "the frame's boxes are read from its last; the first box gives the width";
    EXPECT_TRUE(s->getUAreaObj() == border);
    EXPECT_EQ(s->getAreaHeight(), 150);
    // A frame of floor boxes only: the held boxes stay, the floor list is new, no pass runs.
    Value floorBox = Value::object({{"id", "地面1"}, {"x", -50}, {"y", -10}, {"w", 100}, {"h", 10}});
    s->show(Value::array({attack()}));
    s->show(Value::array({floorBox}));
    EXPECT_EQ(s->u_area2.length(), 3u);
    EXPECT_EQ(s->floorArr.length(), 1u);
    // The same border record keeps its half width even when scaled.
    s->halfX = 7;
    s->show(Value::array({border}));
    EXPECT_EQ(s->halfX, 7);
    // The border frame replaced the plain body box and the attack box; a
    // frame without areas keeps the body.
    EXPECT_EQ(s->u_area2.length(), 1u);
    s->show(Value::array({attack()}));
    EXPECT_EQ(s->u_area2.length(), 2u);
    s->show(Value::null());
    ASSERT_EQ(s->u_area2.length(), 1u);
    EXPECT_TRUE(s->u_area2.at(0) == border);
    // Without body boxes the height is the clip's.
    auto bare = place(900);
    EXPECT_DOUBLE_EQ(bare->getAreaHeight(), bare->height() / std::abs(bare->scaleY()));
}

TEST_F(HitTest, aFrameShownAgainSeesWhatAScriptChangedInItsRecords) {
    // Two attackers show one frame's records (a body box and an attack box)
    // three times, each over its own target: `again` shows them frame after
    // frame, `fresh` after an empty frame each time, so that it sorts them
    // anew. Between the second and the third frame a script changes the
    // shared records, the frame's list or the held lists; the third frame
    // must sort and hit the same for both.
    const struct Row {
        const char* what;
        std::function<void(Value& bodyBox, Value& swing, Value& frameList, KGameSprite& a, KGameSprite& b)> change;
        bool hit;
        std::size_t held;  // records in u_area2 after the third frame
    } rows[] = {
        {"nothing", [](Value&, Value&, Value&, KGameSprite&, KGameSprite&) {}, true, 2},
        {"the swing kept to targets in the air",
         [](Value&, Value& sw, Value&, KGameSprite&, KGameSprite&) { sw.set("htype", "2"); }, false, 2},
        {"the swing made inert by its onHit.type",
         [](Value&, Value& sw, Value&, KGameSprite&, KGameSprite&) { sw.get("onHit").set("type", 2); }, false, 2},
        {"the swing moved out of reach by its x",
         [](Value&, Value& sw, Value&, KGameSprite&, KGameSprite&) { sw.set("x", 400); }, false, 2},
        {"the swing made a body box",
         [](Value&, Value& sw, Value&, KGameSprite&, KGameSprite&) { sw.set("type", 1); }, false, 2},
        {"the body box made an attack box",
         [](Value& bd, Value&, Value&, KGameSprite&, KGameSprite&) { bd.remove("type"); }, true, 2},
        {"the body box made a shadow box",
         [](Value& bd, Value&, Value&, KGameSprite&, KGameSprite&) { bd.set("areaType", 1); }, true, 1},
        {"the body box made a floor box",
         [](Value& bd, Value&, Value&, KGameSprite&, KGameSprite&) { bd.set("id", "地面"); }, true, 1},
        {"the held lists emptied",
         [](Value&, Value&, Value&, KGameSprite& a, KGameSprite& b) {
             for (KGameSprite* s : {&a, &b}) s->u_area2.arrayPtr()->items().clear();
         },
         true, 2},
        {"a group named whose defaults make the swing inert",
         [](Value&, Value& sw, Value&, KGameSprite& a, KGameSprite&) {
             a.mcObj().set("groupArea", Value::object({{"远", Value::object({{"onHit", Value::object({{"type", 2}})}})}}));
             sw.remove("onHit");
             sw.set("groupName", "远");
         },
         false, 2},
        {"a second swing added to the frame",
         [](Value&, Value&, Value& fl, KGameSprite&, KGameSprite&) { fl.arrayPtr()->push(attack(Value::object({{"x", -60}}))); },
         true, 3},
    };
    for (const Row& row : rows) {
        Value bodyBox = body();
        Value swing = attack(Value::object({{"onHit", Value::object()}}));
        Value frameList = Value::array({bodyBox, swing});
        auto again = place(500), fresh = place(1500);
        auto t1 = place(560, 1, "敌"), t2 = place(1560, 1, "敌");
        t1->show(Value::array({body()}));
        t2->show(Value::array({body()}));
        for (int shown = 0; shown < 3; ++shown) {
            if (shown == 2) row.change(bodyBox, swing, frameList, *again, *fresh);
            again->show(frameList);
            fresh->show(Value::array());
            fresh->show(frameList);
            frame(40);
        }
        EXPECT_EQ(t1->hits.size(), row.hit ? 3u : 2u) << row.what;
        EXPECT_EQ(t2->hits.size(), t1->hits.size()) << row.what;
        EXPECT_EQ(again->u_area2.length(), row.held) << row.what;
        EXPECT_EQ(fresh->u_area2.length(), row.held) << row.what;
        for (std::size_t i = 0; i < std::min(again->u_area2.length(), fresh->u_area2.length()); ++i)
            EXPECT_TRUE(again->u_area2.at(i) == fresh->u_area2.at(i)) << row.what << ", held box " << i;
        EXPECT_EQ(again->usable(), fresh->usable()) << row.what;
        EXPECT_TRUE(again->getUAreaObj() == fresh->getUAreaObj()) << row.what;
        EXPECT_EQ(swing.has("isInGroup"), swing.has("groupName")) << row.what << ": the group defaults are filled";
        for (auto& s : {again, fresh, t1, t2}) s->dispose();
    }
}

TEST_F(HitTest, aHitPointHandedOutNeverChangesWhenLaterHitsStoreTheirs) {
    // The target steps 5 to the right before each of five swings; the
    // hit point of a swing is the middle of the overlap. A point someone
    // keeps (here the first and the third) keeps its place; the sprite
    // answers the last one.
    auto a = place(500);
    auto t = place(560, 1, "敌");
    const Value bodyBox = body();
    t->show(Value::array({bodyBox}));
    const Value frameList = Value::array({body(), attack()});
    std::vector<Value> kept;
    std::vector<double> xs;
    for (int swing = 0; swing < 5; ++swing) {
        t->pf::gpu::DisplayObject::setX(560 + 5 * swing);
        a->show(frameList);
        ASSERT_EQ(t->hits.size(), 1u) << swing;
        const Value p = t->hitPointOf(bodyBox);
        ASSERT_TRUE(p.isObject()) << swing;
        EXPECT_TRUE(p == t->hits[0].p) << swing << ": the point handed to the reaction is the one stored";
        xs.push_back(p.get("x").toNumber());
        EXPECT_DOUBLE_EQ(xs.back(), (536 + 5 * swing + 580) / 2.0) << swing;
        for (const Value& k : kept) EXPECT_FALSE(k == p) << swing << ": a kept point is never handed out again";
        if (swing == 0 || swing == 2) kept.push_back(p);
        t->hits.clear();
        frame(40);
    }
    EXPECT_DOUBLE_EQ(kept[0].get("x").toNumber(), xs[0]);
    EXPECT_DOUBLE_EQ(kept[1].get("x").toNumber(), xs[2]);
    EXPECT_EQ(kept[0].asObject()->size(), 2u);
    a->dispose();
    t->dispose();
}

TEST_F(HitTest, normalisedBoxesMirrorWhenTurnedAndFollowTheExactScale) {
    auto s = place(500);
    Value box = attack();
    s->show(Value::array({body()}));
    Value right = s->getFormatAreaObj(box);
    ASSERT_TRUE(right.isObject());
    EXPECT_EQ(right.get("x").toNumber(), 520);
    EXPECT_EQ(right.get("x2").toNumber(), 580);
    s->turnDirection(true);
    Value left = s->getFormatAreaObj(box);
    EXPECT_EQ(left.get("x").toNumber(), 420);
    EXPECT_EQ(left.get("x2").toNumber(), 480);
    // A scale change inside one unit gives new boxes.
    s->scale(0.5);
    const double w1 = s->getFormatAreaObj(box).get("w").toNumber();
    s->scale(0.85);
    const double w2 = s->getFormatAreaObj(box).get("w").toNumber();
    EXPECT_DOUBLE_EQ(w1, 30);
    EXPECT_DOUBLE_EQ(w2, 51);
    // Out of the scene nothing normalises.
    s->removeFromParent();
    EXPECT_TRUE(s->getFormatAreaObj(box).isNull());
}

TEST_F(HitTest, debugDrawingOnlyWhileTheDebugSwitchIsOn) {
    auto s = place(500);
    const std::size_t before = scene->mosterSp->numChildren();
    s->show(Value::array({body(), attack()}));
    EXPECT_EQ(scene->mosterSp->numChildren(), before);
    const std::size_t topBefore = scene->getTopSp()->numChildren();
    KGameSprite::isDebugArea = true;
    s->show(Value::array({body(), attack()}));
    // The foot mark and one quad a box.
    EXPECT_EQ(scene->mosterSp->numChildren(), before + 3);
    // A landed hit shows the attack and the target's boxes on the top layer for 3 s.
    auto t = place(560, 1, "敌");
    t->show(Value::array({body()}));
    const std::size_t onTop = scene->getTopSp()->numChildren();
    frame(20);
    s->show(Value::array({body(), attack()}));
    EXPECT_EQ(scene->getTopSp()->numChildren(), onTop + 3) << "the tested rectangle, the attack, the body box";
    for (int i = 0; i < 100; ++i) frame(31);
    EXPECT_EQ(scene->getTopSp()->numChildren(), topBefore);
    KGameSprite::isDebugArea = false;
}

// ----- the scene's hit check -----

TEST_F(HitTest, theSceneHitCheckIsMadeWithTheSceneAndCanBeSwitchedOff) {
    ASSERT_TRUE(scene->hitCheck);
    EXPECT_TRUE(scene->getProperty("hitCheck").asHost<GameHitCheck>());
    auto a = place(500);
    auto t = place(560, 1, "敌");
    t->show(Value::array({body()}));
    GameHitCheck::banCheckPoint = true;
    a->show(Value::array({attack()}));
    EXPECT_TRUE(t->hits.empty());
    GameHitCheck::banCheckPoint = false;
    a->show(Value::array({attack()}));
    EXPECT_EQ(t->hits.size(), 1u);
    // The box test scripts use.
    Value b1 = Value::object({{"x", 0}, {"y", 0}, {"x2", 10}, {"y2", 10}});
    Value b2 = Value::object({{"x", 10}, {"y", 0}, {"x2", 20}, {"y2", 10}});
    Value b3 = Value::object({{"x", 9}, {"y", 0}, {"x2", 20}, {"y2", 10}});
    Value hc = scene->getProperty("hitCheck");
    EXPECT_FALSE(hc.asHost()->callMethod("checkObject", std::vector<Value>{b1, b2}).toBoolean());
    EXPECT_TRUE(hc.asHost()->callMethod("checkObject", std::vector<Value>{b1, b3}).toBoolean());
    EXPECT_FALSE(hc.asHost()->callMethod("checkObject", std::vector<Value>{b1, Value::null()}).toBoolean());
    // The reach test without effect.
    const std::size_t before = t->hits.size();
    EXPECT_TRUE(scene->hitCheck->checkTarget(attack(), a.get(), t.get()));
    EXPECT_EQ(t->hits.size(), before);
    // Sparks go into the layer and leave it again.
    const std::size_t children = scene->mosterSp->numChildren();
    GameHitCheck::showSparkByPoint(560, 500, 1, 600, scene->mosterSp, 20);
    EXPECT_EQ(scene->mosterSp->numChildren(), children + 20);
    frame(600);
    EXPECT_EQ(scene->mosterSp->numChildren(), children);
}

// ----- hit reactions -----

class EvadeTest : public HitTest {
protected:
    Value property() override { return Value::object({{"evade", 100}, {"evadeCD", 0}}); }
};

TEST_F(EvadeTest, aSureEvadeTurnsEachHitStateIntoAnEvadeThatEnds) {
    auto s = place(500);
    s->isUnderAttack(true);
    EXPECT_FALSE(s->isUnderAttack());
    EXPECT_TRUE(s->isNoUnderAttack);
    EXPECT_FALSE(s->isCheckBorder);
    EXPECT_EQ(s->getCurrLabel().value_or(""), "闪避");
    // Within 100 ms of the roll: a plain hit state.
    frame(50);
    s->isUnderAttack(true);
    EXPECT_TRUE(s->isUnderAttack());
    // Without a label change the evade ends after 3 s.
    for (int i = 0; i < 100; ++i) frame(30);
    EXPECT_FALSE(s->isNoUnderAttack);
    EXPECT_TRUE(s->isCheckBorder);
    // Later sets evade again; a stunned sprite never evades.
    s->isUnderAttack(false);
    s->isUnderAttack(true);
    EXPECT_FALSE(s->isUnderAttack());
    frame(200);
    s->isXuanyuning = true;
    s->isUnderAttack(true);
    EXPECT_TRUE(s->isUnderAttack());
}

TEST_F(HitTest, scriptedHitsFlashUnderAttackListenersAndFixedDamage) {
    auto s = place(500);
    auto gs = place(400);
    Value o = attack();
    s->underAttack(Value::object({{"o", o}, {"onHit", Value::object({{"hox", 5}, {"type", 2}})}}), Value::null(), gs.get());
    EXPECT_EQ(s->hitTint(), 0xFFFFFFu) << "an inert box moves but does not flash";
    EXPECT_DOUBLE_EQ(s->kml->xp, 5) << "the knock's speed, by both facings";
    s->underAttack(Value::object({{"o", o}, {"onHit", Value::object()}}), Value::null(), gs.get());
    EXPECT_EQ(s->hitTint(), 0xFF0000u);
    frame(310);
    EXPECT_EQ(s->hitTint(), 0xFFFFFFu);

    std::vector<int> order;
    pf::Fn first = pf::Fn::make([&order](Value) {
        order.push_back(1);
        return Value::null();
    });
    pf::Fn throwing = pf::Fn::make([&order](Value) -> Value {
        order.push_back(2);
        throw std::runtime_error("listener");
    });
    s->addUnderAttackListener(first);
    s->addUnderAttackListener(first);
    s->addUnderAttackListener(throwing);
    gs->minHitNum = 10;
    gs->maxHitNum = 20;
    s->maxHP = s->hp = 1000;  // enough to live through every hit
    for (int i = 0; i < 20; ++i) {
        const double hp = s->hp;
        s->dispatchEventWith(KGameSprite::EVENT_UNDER_ATTACK, false,
                             Value::object({{"gs", Value(std::static_pointer_cast<pf::Host>(gs))}}));
        EXPECT_GE(hp - s->hp, 10);
        EXPECT_LE(hp - s->hp, 19);
    }
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], 2) << "the last added runs first";
    EXPECT_EQ(order[1], 1) << "a throwing listener does not stop the others";
    EXPECT_EQ(order.size(), 40u);
    s->removeUnderAttackListener(throwing);
    s->dispatchEventWith(KGameSprite::EVENT_UNDER_ATTACK, false, Value::object());
    EXPECT_EQ(order.size(), 41u);
}

TEST_F(HitTest, aScriptedKnockStartsTheIntegratorAwayFromTheAttacker) {
    auto s = place(800);
    s->gotoAndPlayLabel("待机");
    auto gs = place(700);
    s->underAttack(Value::object({{"o", attack()}, {"onHit", Value::object({{"hox", 8}, {"hoy", -12}})}}), Value::null(),
                   gs.get());
    EXPECT_TRUE(s->kml->isMoveing) << "the knock starts the integrator";
    frame(17);
    frame(17);
    EXPECT_LT(s->jumpY(), 0) << "up";
    EXPECT_GT(s->x(), 800) << "away from the attacker on its left";
}

TEST_F(HitTest, theDefenceTestComparesBreakAndDefenceLevels) {
    auto s = place(500);
    const struct {
        const char* attackOi;
        const char* bodyOi;
        bool defended;
    } rows[] = {
        {"", "防御:2", true},          {"破防:1", "防御:2", true}, {"破防:2", "防御:2", false},
        {"破防弹刀:3", "防御:2", false}, {"破防", "防御:1", true},   {"破防:1", "", false},
        {"", "防御", true},
    };
    for (const auto& row : rows) {
        Value h = Value::object({{"oi", row.attackOi}}), u = Value::object({{"oi", row.bodyOi}});
        EXPECT_EQ(s->checkIsFangyu(h, u), row.defended) << row.attackOi << " / " << row.bodyOi;
    }
}

TEST_F(HitTest, thePullBringsTheTargetToTheOwnersBox) {
    auto owner = place(500);
    auto target = place(700, 1, "敌");
    owner->hitGotoAndPlayLabel(target.get(), "攻击");
    EXPECT_FALSE(target->getCurrLabel()) << "a label without 吸 pulls nothing";
    // The target's frame box centre (x, y - 50) and the owner's (x + 50, y - 50).
    owner->hitGotoAndPlayLabel(target.get(), "吸住");
    EXPECT_EQ(target->getCurrLabel().value_or(""), "被吸中");
    EXPECT_EQ(owner->getCurrLabel().value_or(""), "吸住");
    // Half a second, easing in: slow at first, there at the end.
    EXPECT_TRUE(target->isPulled());
    frame(100);
    EXPECT_LT(target->x(), 700);
    EXPECT_GT(target->x(), 650) << "easing in";
    for (int i = 0; i < 12; ++i) frame(40);
    EXPECT_FALSE(target->isPulled());
    EXPECT_EQ(owner->getCurrLabel().value_or(""), "吸住结束");
    EXPECT_EQ(target->x(), 550);
    EXPECT_EQ(target->jumpY(), 0);
    // A pulled sprite that goes takes its pull with it.
    auto again = place(700, 1, "敌");
    owner->hitGotoAndPlayLabel(again.get(), "吸住");
    ASSERT_TRUE(again->isPulled());
    again->dispose();
    EXPECT_FALSE(again->isPulled());
    for (int i = 0; i < 15; ++i) frame(40);
    EXPECT_NE(owner->getCurrLabel().value_or(""), "吸住结束") << "no end for a pull that was dropped";
}

}  // namespace
