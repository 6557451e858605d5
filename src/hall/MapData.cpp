/*
 * Copies one subject's row of a fixed table into the object and tests map points against a node's
 * tap area.
 */
#include "hall/MapData.h"

#include <array>
#include <string_view>

namespace {

struct SubjectMap {
    std::string_view name;
    std::string_view swf;
    int oneWidth, oneHeight, mapWidth, offsetY, base;
};

constexpr std::array<SubjectMap, 5> kMaps{{
    {"识字", "SWF_shizi", 140, 154, 4858, 0, 0},
    {"数学", "SWF_shuxue", 156, 162, 4859, 0, 200},
    {"国学", "SWF_guoxue", 165, 407, 4857, 200, 400},
    {"拼音", "SWF_pinyin", 139, 150, 15200, 0, 100},
    {"英语", "SWF_yingyu", 0, 0, 0, 0, 300},
}};

}  // namespace

// A name not in the table keeps the zeros and the empty bundle name.
MapData::MapData(std::string name) : mapName_(std::move(name)), sprContName_("spr_" + mapName_) {
    for (const SubjectMap& m : kMaps) {
        if (m.name != mapName_) continue;
        swfName_ = std::string(m.swf);
        oneWidth_ = m.oneWidth;
        oneHeight_ = m.oneHeight;
        mapWidth_ = m.mapWidth;
        offsetY_ = m.offsetY;
        classIdBeginIndex_ = m.base;
    }
}

// A 国学 node at (100, 100) takes x from 100 to 265 and y from 300 to 507.
bool MapData::hitsNode(double x, double y, double px, double py) const {
    return x + offsetX_ <= px && px <= x + oneWidth_ && y + offsetY_ <= py && py <= y + oneHeight_;
}
