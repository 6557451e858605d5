#pragma once
// MyViewSelectBtnController: every "SBtn_" child of a sprite (a bundle sprite
// with a name longer than the prefix) becomes a select group configured by
// the child's metadata ("前缀", "多选", "参数", "初始", "初始且事件"), stored under
// the name after "SBtn_". Changes reach `Fun`(group name, value) unless the
// value is null or -1 (a cleared selection).
#include <map>
#include <memory>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObjectContainer;
}
class MySelectSingleBTN;

class MyViewSelectBtnController : public pf::Host, public IDestroyable {
public:
    static constexpr std::string_view kPrefix = "SBtn_";

    static std::shared_ptr<MyViewSelectBtnController> create(
        const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr, const pf::Value& f);
    ~MyViewSelectBtnController() override;

    // A null name sets every group.
    void setNow(const pf::Value& name, const pf::Value& value, bool on = true);
    void clickF(const std::string& name, const pf::Value& button, bool force = false);
    std::shared_ptr<MySelectSingleBTN> getSBtn(const std::string& name) const;
    void onPauseF(const pf::Value& name, bool paused);
    void destroyF() override;

    pf::Value Fun;
    std::map<std::string, std::shared_ptr<MySelectSingleBTN>> DicMc;

    std::string_view className() const override { return "MyViewSelectBtnController"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    MyViewSelectBtnController() = default;
    void onChange(const pf::Value& group, const pf::Value& value);
};
