#pragma once
// MyCustomWindow: a modal window on the GPU top layer made from a bundle
// symbol (or a sprite handed over), its named children bound by prefix. A
// tap on one of its "btn_" buttons calls back with the button's name and
// closes the window; a window without buttons closes on any tap and calls
// back without argument. Taps are ignored during the pop-in. When the
// bundle is not loaded yet the window loads it first behind the busy
// indicator; a window taken off its layer meanwhile shows nothing.
#include <memory>
#include <optional>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class MyEffect_WindowAppear_Scale;
class MyMouseEventGpu;
class MySourceManagerOne;
class MyViewAllCompsController;

class MyCustomWindow : public pf::gpu::Sprite, public IDestroyable {
public:
    // Called with every window once its pop-in has ended.
    static inline pf::Value FunInit = pf::Value::null();

    // `tar`: a symbol name of the bundle, or a GPU sprite to use as the content.
    static std::shared_ptr<MyCustomWindow> create(const std::string& swf, const pf::Value& tar, const pf::Value& fun,
                                                  const std::optional<std::string>& str = std::nullopt,
                                                  const pf::Value& funInit = pf::Value::null());
    ~MyCustomWindow() override;

    void clickF(const std::string& btn);
    // Closes without calling back.
    void destroyF() override;

    std::string swf;
    std::string url;
    std::optional<std::string> strInfo;
    pf::Value FunClick = pf::Value::null();
    pf::Value Fun_init = pf::Value::null();
    std::shared_ptr<MySourceManagerOne> mso;
    std::shared_ptr<pf::gpu::DisplayObject> sprView;
    std::shared_ptr<MyViewAllCompsController> ac;
    std::shared_ptr<MyMouseEventGpu> mme;
    bool busy = false;
    bool isClosed() const { return closed_; }

    std::string_view className() const override { return "MyCustomWindow"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    MyCustomWindow() = default;
    void start(const pf::Value& tar);
    void loaded();
    void finish();
    void tapNone();

    std::shared_ptr<MyEffect_WindowAppear_Scale> effect_;
    bool closed_ = false;
    bool showedBusy_ = false;
};
