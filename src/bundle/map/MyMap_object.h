#pragma once
// MyMap_object: one object placed on a map layer; its content comes from a
// bundle the first time it is shown and is hidden, not destroyed, when it
// leaves the view.
#include <memory>
#include <optional>
#include <string>

#include "platform/gpu/Sprite.h"

class MyMap_object : public pf::gpu::Sprite {
public:
    struct Rec {
        double x = 0, y = 0, w = 0, h = 0;
    };

    void onShowF(bool shown);
    // Without the flag a hidden object's content is dropped and remade on the next show.
    void onCannotHide(bool flag);
    void destroyF();

    std::string swf;
    std::string url;
    std::optional<Rec> rec;
    bool inAlwaysArea = false;
    std::shared_ptr<pf::gpu::DisplayObject> mc;
    bool cannotHide = false;
    bool isShowed = false;
    bool needCheck = false;
    bool isDestroyed = false;
};
