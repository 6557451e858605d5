#pragma once
// CloseProgram: the exit confirmation over a hall screen. It takes the place
// of its sprite ("spr_close") in the overlay, centred on the visible stage
// width; "btn_退出" closes the app, any other button runs the end step and
// closes the window. While it is open the back key closes it too (the
// scene's key handler, `MySceneManager.Fun_keyboard`, is the window's).
#include <memory>

#include "core/tools/IDestroyable.h"
#include "hall/HallWindow.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"


class CloseProgram : public pf::gpu::Sprite, public IDestroyable {
public:
    static std::shared_ptr<CloseProgram> create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                                const pf::Value& onEnd);
    ~CloseProgram() override;
    void clickBtn(const std::string& name);
    void destroyF() override;
    std::string_view className() const override { return "CloseProgram"; }
    bool destroyed() const { return window_.released(); }

private:
    CloseProgram() = default;
    void releaseKeys();
    HallWindow window_;
    pf::Value keys_;
};
