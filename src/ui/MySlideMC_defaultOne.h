#pragma once
// MySlideMC_defaultOne: a list item: a GPU sprite around one template copy,
// with its own binding facade, stored values and a layout height. Its button
// and select clicks report the item they came from.
#include <memory>
#include <string>
#include <string_view>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class MyViewAllCompsController;

class MySlideMC_defaultOne : public pf::gpu::Sprite, public IDestroyable {
public:
    static std::shared_ptr<MySlideMC_defaultOne> create();
    ~MySlideMC_defaultOne() override;

    // Takes the sprite's place and holds it at (0, 0).
    void initF(const std::shared_ptr<pf::gpu::DisplayObject>& sprite);
    // Binds the wrapped sprite's named children; `numSwf` is the digit bundle.
    void initAC(const std::optional<std::string>& numSwf = std::nullopt);
    void setValue(std::string_view key, const pf::Value& value);
    // Null before any value was set.
    pf::Value getValue(std::string_view key) const;
    void destroyF() override;

    // The layout height when above 0, else the shown height in whole pixels.
    int H() const;

    std::shared_ptr<pf::gpu::DisplayObject> sprBack;
    pf::Value values = pf::Value::null();
    std::shared_ptr<MyViewAllCompsController> ac;
    int realH = -1;
    // f(item, button name) and f(item, group name, value).
    pf::Value Fun_mbcClick = pf::Value::null();
    pf::Value Fun_msbClick = pf::Value::null();

    std::string_view className() const override { return "MySlideMC_defaultOne"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    MySlideMC_defaultOne() = default;
    bool destroyed_ = false;
};
