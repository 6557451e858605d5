#pragma once
// KSprite3D: the 3D-transform container that holds one layer element whose
// frame record carries a 3D placement; it orders itself among the clip's
// children by its element's layer depth.
#include <map>
#include <memory>
#include <string>

#include "engine/movie/IDisplay.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Sprite3D.h"
#include "engine/movie/VirtualDisplay.h"

class KSprite3D : public pf::gpu::Sprite3D, public IDisplay {
public:
    // In the stage-turn disposal registry until disposed.
    KSprite3D();
    ~KSprite3D() override;

    // d becomes the only child; earlier children leave (not disposed).
    void addIDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d);
    IDisplay* id() const { return id_; }
    const std::shared_ptr<pf::gpu::DisplayObject>& element() const { return element_; }
    void play();
    void stop();
    void dispose() override;

    int img_depth() const override { return id_ ? id_->img_depth() : 0; }
    void img_depth(int) override {}
    std::optional<std::string> displayLibName() const override {
        return id_ ? id_->displayLibName() : std::nullopt;
    }
    void displayLibName(const std::string&) override {}
    std::optional<std::string> displaySrcLibName() const override { return std::nullopt; }
    void setDisplayLinkName(const std::string&, const pf::Value&) override {}

    std::string_view className() const override { return "KSprite3D"; }

private:
    std::shared_ptr<pf::gpu::DisplayObject> element_;
    IDisplay* id_ = nullptr;
    bool registered_ = false;
};
