#pragma once
// View_Map: the course map screen. What stands here now is the record it
// publishes: the map data of the subject it last opened, which stays set
// after the map closes and names the subject of the lesson being played.
#include <memory>

#include "hall/MapData.h"

class View_Map {
public:
    static inline std::shared_ptr<MapData> data;
    // The subject of the current lesson; empty before any map opened.
    static std::string subject() { return data ? data->mapName() : std::string(); }
};
