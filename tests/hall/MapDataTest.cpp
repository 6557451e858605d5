// The course map constants of every subject, the tap area of a node with its
// inclusive edges, and the lesson id of a node.
#include <gtest/gtest.h>

#include "hall/MapData.h"

struct MapCase {
    const char* subject;
    const char* swf;
    int oneWidth, oneHeight, mapWidth, offsetY, base;
};

class MapDataTableTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapDataTableTest, subjectGivesItsConstants) {
    const MapCase& c = GetParam();
    MapData d(c.subject);
    EXPECT_EQ(d.mapName(), c.subject);
    EXPECT_EQ(d.sprContName(), std::string("spr_") + c.subject);
    EXPECT_EQ(d.swfName(), c.swf);
    EXPECT_EQ(d.oneWidth(), c.oneWidth);
    EXPECT_EQ(d.oneHeight(), c.oneHeight);
    EXPECT_EQ(d.mapWidth(), c.mapWidth);
    EXPECT_EQ(d.offsetX(), 0);
    EXPECT_EQ(d.offsetY(), c.offsetY);
    EXPECT_EQ(d.classIdBeginIndex(), c.base);
}

INSTANTIATE_TEST_SUITE_P(Subjects, MapDataTableTest,
                         ::testing::Values(MapCase{"识字", "SWF_shizi", 140, 154, 4858, 0, 0},
                                           MapCase{"数学", "SWF_shuxue", 156, 162, 4859, 0, 200},
                                           MapCase{"国学", "SWF_guoxue", 165, 407, 4857, 200, 400},
                                           MapCase{"拼音", "SWF_pinyin", 139, 150, 15200, 0, 100},
                                           MapCase{"英语", "SWF_yingyu", 0, 0, 0, 0, 300},
                                           MapCase{"美术", "", 0, 0, 0, 0, 0}));

TEST(MapDataTest, nodeTapAreaKeepsItsFarEdgesFromTheOrigin) {
    MapData guoxue("国学");
    EXPECT_FALSE(guoxue.hitsNode(1000, 100, 1010, 200));
    EXPECT_TRUE(guoxue.hitsNode(1000, 100, 1010, 400));
    EXPECT_TRUE(guoxue.hitsNode(1000, 100, 1010, 300)) << "the near edge is inside";
    EXPECT_TRUE(guoxue.hitsNode(1000, 100, 1010, 507)) << "the far edge is inside";
    EXPECT_FALSE(guoxue.hitsNode(1000, 100, 1010, 508));
    MapData pinyin("拼音");
    EXPECT_TRUE(pinyin.hitsNode(50, 60, 50 + 139, 60));
    EXPECT_FALSE(pinyin.hitsNode(50, 60, 50 + 139.5, 60));
    EXPECT_FALSE(pinyin.hitsNode(50, 60, 49, 60));
    EXPECT_EQ(pinyin.lessonId(1), 101);
    EXPECT_EQ(pinyin.lessonId(2), 102);
    EXPECT_EQ(pinyin.nodeOf(117), 17);
}
