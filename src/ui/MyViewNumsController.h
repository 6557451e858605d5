#pragma once
// MyViewNumsController: every "num_" child of a sprite becomes a digit-image
// number in its place, keyed "num_" + part 1 of the child's name (the sprite
// helpers read the font, bundle, colour and alignment from the name and the
// class link). Unknown keys are ignored.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObjectContainer;
}
class ImageNum;

class MyViewNumsController : public pf::Host, public IDestroyable {
public:
    explicit MyViewNumsController(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                  const std::optional<std::string>& font = std::nullopt,
                                  const std::optional<std::string>& bundle = std::nullopt);
    ~MyViewNumsController() override;

    std::shared_ptr<ImageNum> getNum(const std::string& key) const;
    void onShowF(const std::string& key, const pf::Value& value);
    void onAppendShowF(const std::string& key, const pf::Value& value);
    void setValueToNum(const std::string& key, const std::string& option, const pf::Value& value);
    void destroyF() override;

    std::map<std::string, std::shared_ptr<ImageNum>> Nums;

    std::string_view className() const override { return "MyViewNumsController"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
};
