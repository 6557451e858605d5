#pragma once
// MapData: the fixed constants of one subject's course map: the bundle that
// draws it, the width of the map world, the tap area of a lesson node and the
// lesson ids its nodes stand for. The course map makes one for its subject
// each time it opens and publishes it as `View_Map::data`; the lesson
// screens and the lesson start read its `mapName` as the current subject.
#include <string>

class MapData {
public:
    explicit MapData(std::string name);

    const std::string& mapName() const { return mapName_; }
    // "spr_" + the subject: the base name of the hall overlay sprite.
    const std::string& sprContName() const { return sprContName_; }
    // The bundle with the map sprite "spr_view" and the node digits; empty
    // for a subject without a map.
    const std::string& swfName() const { return swfName_; }
    int mapWidth() const { return mapWidth_; }
    // Far edges of a node's tap area, measured from the node's origin.
    int oneWidth() const { return oneWidth_; }
    int oneHeight() const { return oneHeight_; }
    // Near edges of the tap area, measured from the node's origin.
    int offsetX() const { return offsetX_; }
    int offsetY() const { return offsetY_; }
    // The node numbered N (from 1) stands for the lesson id base + N.
    int classIdBeginIndex() const { return classIdBeginIndex_; }

    // The map point (px, py) hits the node whose origin is (x, y); all four
    // edges count as inside.
    bool hitsNode(double x, double y, double px, double py) const;
    int lessonId(int node) const { return classIdBeginIndex_ + node; }
    int nodeOf(int lessonId) const { return lessonId - classIdBeginIndex_; }

private:
    std::string mapName_;
    std::string sprContName_;
    std::string swfName_;
    int mapWidth_ = 0;
    int oneWidth_ = 0;
    int oneHeight_ = 0;
    int offsetX_ = 0;
    int offsetY_ = 0;
    int classIdBeginIndex_ = 0;
};
