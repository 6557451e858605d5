#pragma once
// MyMap_object: one object placed on a map layer; its content comes from a
// bundle the first time it is shown and is hidden, not destroyed, when it
// leaves the view.
#include <memory>
#include <optional>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/gpu/Sprite.h"

class MyMap_object : public pf::gpu::Sprite, public IDestroyable {
public:
    struct Rec {
        double x = 0, y = 0, w = 0, h = 0;
    };
    struct Source {
        std::string swf;
        std::string url;
    };

    // The bundle and link a bundle display object was made from; none for
    // anything else.
    static std::optional<Source> sourceOf(const pf::gpu::DisplayObject* display);

    void onShowF(bool shown);
    // Without the flag a hidden object's content is dropped and remade on the next show.
    void onCannotHide(bool flag);
    // Also what the destroy helper calls when it tears down a layer holding it.
    void destroyF() override;

    std::string swf;
    std::string url;
    std::optional<Rec> rec;
    bool inAlwaysArea = false;
    std::shared_ptr<pf::gpu::DisplayObject> mc;
    bool cannotHide = false;
    bool isShowed = false;
    bool needCheck = false;
    bool isDestroyed = false;

    std::string_view className() const override { return "MyMap_object"; }
};
