// The 16-leaf box index: registering, moving and removing boxes, the group
// rule of queries, the shared result list, and both queries against a
// brute-force check of every box on random boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine/media/KHitCheck.h"
#include "engine/media/TreeNode.h"
#include "platform/gpu/Sprite.h"

namespace {

// Stands for a thing that owns a box. The index knows it by its address, so the id plays no part
// in the checks.
struct Owner {
    int id;
};

// Turns a result into a set, so the cases don't depend on its order. Duplicates vanish here, which
// is why cases about single reporting check size() as well.
std::set<const void*> ownersOf(const std::vector<KHitNode*>& hits) {
    std::set<const void*> out;
    for (auto* n : hits) out.insert(n->o);
    return out;
}

class BoxIndexTest : public ::testing::Test {
protected:
    // With two levels of halving, the cells of this square are 250 wide and the centre lines lie
    // at 500.
    KHitCheck index{0, 0, 1000, 1000};
    Owner a{1}, b{2}, c{3};
};

TEST_F(BoxIndexTest, treeHasSixteenLeavesOnWholeNumberSplits) {
    int leaves = 0;
    // A std::function, because the lambda has to call itself by name. It must be captured by
    // reference, since it is still being initialised here.
    std::function<void(const TreeNode&)> walk = [&](const TreeNode& n) {
        if (n.isLeaf()) {
            ++leaves;
            EXPECT_EQ(n.depth, 2);
            return;
        }
        for (auto* q : {&n.q1, &n.q2, &n.q3, &n.q4}) walk(**q);
    };
    KHitCheck odd(0, 0, 101, 51);
    walk(*odd.rootTN());
    EXPECT_EQ(leaves, 16);
    // 101 / 2 is cut to 50 and 51 / 2 to 25. The right half starts at 50 and is also 50 wide, so
    // it ends at 100 and not at 101.
    EXPECT_EQ(odd.rootTN()->check1x, 50);
    EXPECT_EQ(odd.rootTN()->check1y, 25);
    EXPECT_EQ(odd.rootTN()->q2->_x, 50);
    EXPECT_EQ(odd.rootTN()->q2->_w, 50);  // the last column is lost
}

TEST_F(BoxIndexTest, boxAcrossCellsIsReportedOnce) {
    ASSERT_NE(index.addCheck(400, 400, 200, 200, &a), nullptr);  // in all four quarters
    const auto& hits = index.checkHit(0, 0, 1000, 1000);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->o, &a);
    // The box spans 400 to 600 on both axes and crosses 500 twice, so it is entered in one leaf of
    // each quarter. The query visits all four but must list the node once.
    EXPECT_EQ(hits[0]->tns.size(), 4u);
}

TEST_F(BoxIndexTest, ownerRegisteredAgainMovesItsOneBox) {
    KHitNode* first = index.addCheck(10, 10, 20, 20, &a);
    KHitNode* second = index.addCheck(800, 800, 20, 20, &a);
    // The node is reused, so a pointer kept from the first registration stays valid and now
    // describes the new place.
    EXPECT_EQ(first, second);
    EXPECT_TRUE(index.checkHit(0, 0, 100, 100).empty());
    EXPECT_EQ(ownersOf(index.checkHit(790, 790, 50, 50)), std::set<const void*>{&a});
}

TEST_F(BoxIndexTest, zeroSizedBoxIsRefusedAndTheEarlierOneStays) {
    index.addCheck(10, 10, 20, 20, &a);
    // The refusal comes before the old box is touched: the owner keeps its place at 10, 10.
    EXPECT_EQ(index.addCheck(500, 500, 0, 20, &a), nullptr);
    EXPECT_EQ(index.addCheck(500, 500, 20, 0, &a), nullptr);
    EXPECT_EQ(ownersOf(index.checkHit(0, 0, 50, 50)), std::set<const void*>{&a});
}

TEST_F(BoxIndexTest, boxesThatOnlyTouchAreNotReported) {
    index.addCheck(0, 0, 100, 100, &a);
    index.addCheck(100, 0, 100, 100, &b);
    // The boxes share the edge x = 100 and nothing more. An overlap needs a common area, as the
    // query from 99 to 101 has with both.
    EXPECT_TRUE(index.checkAllkHit().empty());
    EXPECT_TRUE(index.checkHit(200, 0, 10, 10).empty());
    EXPECT_EQ(ownersOf(index.checkHit(99, 0, 2, 10)), (std::set<const void*>{&a, &b}));
}

TEST_F(BoxIndexTest, pairSharingSeveralCellsIsReportedOnce) {
    index.addCheck(400, 400, 200, 200, &a);
    index.addCheck(450, 450, 100, 100, &b);
    index.addCheck(900, 900, 10, 10, &c);
    const auto& hits = index.checkAllkHit();
    // The result counts boxes, not pairs or shared cells. Both boxes lie across the centre and
    // meet in four leaves, yet each is listed once; the third overlaps nothing and is left out.
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_EQ(ownersOf(hits), (std::set<const void*>{&a, &b}));
}

TEST_F(BoxIndexTest, groupRuleOfQueries) {
    index.addCheck(10, 10, 50, 50, &a, "enemy");
    index.addCheck(20, 20, 50, 50, &b, "friend");
    index.addCheck(30, 30, 50, 50, &c);
    const struct {
        KHitCheck::Group group;
        int checkType;
        std::set<const void*> found;
    } cases[] = {
        {std::nullopt, 0, {&a, &b, &c}},
        {std::nullopt, 1, {&a, &b, &c}},
        {"enemy", 0, {&b, &c}},  // the group is passed over
        {"enemy", 1, {&a}},      // only the group
        {"none", 1, {}},
    };
    // The query covers all three boxes, so the group rule alone decides. With type 0 a box without
    // a group counts as outside "enemy" and is found.
    for (const auto& q : cases) {
        EXPECT_EQ(ownersOf(index.checkHit(0, 0, 100, 100, q.group, q.checkType)), q.found)
            << q.group.value_or("-") << " " << q.checkType;
    }
}

TEST_F(BoxIndexTest, clearEmptiesTheTreeUntilBoxesComeAgain) {
    auto debug = std::make_shared<pf::gpu::Sprite>();
    KHitCheck drawn(0, 0, 1000, 1000, debug);
    drawn.addCheck(10, 10, 50, 50, &a);
    drawn.addCheck(20, 20, 50, 50, &b);
    // The debug sprite holds one child for each box, and clear() has to take these away along with
    // the boxes.
    EXPECT_EQ(debug->numChildren(), 2);
    drawn.clear();
    EXPECT_EQ(debug->numChildren(), 0);
    EXPECT_TRUE(drawn.checkHit(0, 0, 100, 100).empty());
    EXPECT_TRUE(drawn.checkAllkHit().empty());
    drawn.addCheck(10, 10, 50, 50, &a, std::nullopt, true);
    drawn.addCheck(20, 20, 50, 50, &b, std::nullopt, true);
    EXPECT_EQ(drawn.checkAllkHit().size(), 2u);
}

TEST_F(BoxIndexTest, nextQueryEmptiesTheResultList) {
    index.addCheck(10, 10, 50, 50, &a);
    const auto& first = index.checkHit(0, 0, 100, 100);
    EXPECT_EQ(first.size(), 1u);
    const auto& second = index.checkHit(500, 500, 10, 10);
    // checkHit returns a reference to one list that the next query refills. A caller who needs the
    // hits for longer must copy them.
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(first.empty());
}

TEST_F(BoxIndexTest, removedAndResizedBoxesLeaveTheTree) {
    index.addCheck(10, 10, 50, 50, &a);
    index.addCheck(10, 10, 50, 50, &b);
    index.removeCheck(&a);
    index.removeCheck(&c);  // never registered
    EXPECT_EQ(index.nodeOf(&a), nullptr);
    EXPECT_EQ(ownersOf(index.checkHit(0, 0, 100, 100)), std::set<const void*>{&b});
    index.resize(0, 0, 2000, 2000);
    // resize builds a new tree with empty cells. The node of b is still known but is found by no
    // query until it is added again.
    EXPECT_TRUE(index.checkHit(0, 0, 100, 100).empty());
    EXPECT_NE(index.nodeOf(&b), nullptr);
    index.addCheck(1500, 1500, 10, 10, &b);  // its old cells are gone with the old tree
    EXPECT_EQ(ownersOf(index.checkHit(1400, 1400, 200, 200)), std::set<const void*>{&b});
}

TEST_F(BoxIndexTest, checkOfOneBoxRecordsItsOverlaps) {
    index.addCheck(10, 10, 50, 50, &a);
    index.addCheck(40, 40, 50, 50, &b);
    index.addCheck(200, 200, 50, 50, &c);
    KHitNode* node = index.nodeOf(&a);
    node->check();
    // Box a ends at 60 and b starts at 40, so they overlap; c starts at 200. The box itself is not
    // among its own hits.
    ASSERT_EQ(node->hited.size(), 1u);
    EXPECT_EQ(node->hited[0]->o, &b);
}

// Random boxes, also across and outside the root rectangle, against a check
// of every box.
TEST(BoxIndexRandomTest, queriesAgreeWithBruteForce) {
    // The fixed seed makes a failing round repeatable with the same standard library.
    std::mt19937 rng(38);
    std::uniform_real_distribution<double> pos(-100, 1100);
    std::uniform_int_distribution<int> size(1, 250);
    std::uniform_int_distribution<int> groupOf(0, 2);
    const char* groups[] = {"a", "b", nullptr};
    for (int round = 0; round < 20; ++round) {
        KHitCheck index(0, 0, 1000, 1000);
        struct Box {
            // Far edges are stored in place of sizes, because checkIsHit takes edges.
            double x, y, x2, y2;
            KHitCheck::Group group;
        };
        std::vector<Box> boxes(60);
        // Sized once and never grown, so the addresses given to the index stay valid through the
        // round.
        std::vector<Owner> owners(boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // Whole-number x positions let edges meet exactly or fall on a cell border, while y
            // keeps fractions. The queries below do it the other way round.
            const double x = std::round(pos(rng)), y = pos(rng);
            const double w = size(rng), h = size(rng);
            const char* g = groups[groupOf(rng)];
            boxes[i] = {x, y, x + w, y + h, g ? KHitCheck::Group(g) : std::nullopt};
            index.addCheck(x, y, w, h, &owners[i], boxes[i].group);
        }
        for (int q = 0; q < 50; ++q) {
            const double x = pos(rng), y = std::round(pos(rng));
            const double w = size(rng), h = size(rng);
            const char* g = groups[groupOf(rng)];
            const KHitCheck::Group group = g ? KHitCheck::Group(g) : std::nullopt;
            const int checkType = q % 2;
            std::set<const void*> expected;
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                const Box& bx = boxes[i];
                // The group rule restated without the tree: no group lets every box pass, type 0
                // passes those of another group or none, and type 1 only the same group.
                const bool pass = !group || (checkType == 0 ? bx.group != group : bx.group == group);
                if (pass && KHitCheck::checkIsHit(bx.x, bx.y, bx.x2, bx.y2, x, y, x + w, y + h))
                    expected.insert(&owners[i]);
            }
            const auto& hits = index.checkHit(x, y, w, h, group, checkType);
            EXPECT_EQ(hits.size(), expected.size());  // each once
            EXPECT_EQ(ownersOf(hits), expected);
        }
        std::set<const void*> overlapping;
        // Every ordered pair is tried, and a box goes in once it overlaps any other. Overlaps
        // outside the root rectangle count too, so the index must report those as well.
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = 0; j < boxes.size(); ++j) {
                if (i != j && KHitCheck::checkIsHit(boxes[i].x, boxes[i].y, boxes[i].x2, boxes[i].y2, boxes[j].x,
                                                    boxes[j].y, boxes[j].x2, boxes[j].y2))
                    overlapping.insert(&owners[i]);
            }
        }
        const auto& all = index.checkAllkHit();
        EXPECT_EQ(all.size(), overlapping.size());
        EXPECT_EQ(ownersOf(all), overlapping);
    }
}

}  // namespace
