#pragma once
// GpuDisplayTreeHooks: the helpers' view of the GPU display platform's tree
// (pf::gpu). The system's own members `isDestroyed` and `corviscriptM` are
// kept in a side table keyed by object identity, checked against a weak
// reference so that a new object at a reused address starts clean.
#include <memory>
#include <unordered_map>

#include "core/tools/GpuDisplayHooks.h"

class GpuDisplayTreeHooks : public GpuDisplayHooks {
public:
    Kind kindOf(const pf::Host& node) const override;

    pf::Value parentOf(const pf::Host& node) const override;
    std::size_t numChildren(const pf::Host& node) const override;
    pf::Value childAt(const pf::Host& node, std::size_t index) const override;
    std::vector<pf::Value> heldChildren(const pf::Host& node) const override;
    void addChild(pf::Host& parent, const pf::Value& child) override;
    void removeFromParent(pf::Host& node, bool dispose) override;

    bool isDestroyed(const pf::Host& node) const override;
    void setDestroyed(pf::Host& node, bool destroyed) override;
    pf::Value scriptComponents(const pf::Host& node) const override;
    void setScriptComponents(pf::Host& node, pf::Value list) override;

    bool touchable(const pf::Host& node) const override;
    void setTouchable(pf::Host& node, bool touchable) override;
    void setRotation(pf::Host& node, double radians) override;
    void disposeFilter(pf::Host& node) override;
    void stopParticles(pf::Host& node) override;
    void removeFromAnimationClock(pf::Host& node) override;
    void clearBatch(pf::Host& node) override;

    std::pair<double, double> localToGlobal(const pf::Host& node, double x, double y) const override;
    std::pair<double, double> globalToLocal(const pf::Host& node, double x, double y) const override;

private:
    struct Members {
        std::weak_ptr<const pf::Host> owner;
        bool destroyed = false;
        pf::Value scripts = pf::Value::null();
    };
    // The live entry of `node`, made when `create` is set; null otherwise.
    Members* membersOf(const pf::Host& node, bool create) const;

    // Entries are dropped once this many accumulate and their owners are gone.
    static constexpr std::size_t kPruneAt = 4096;
    mutable std::unordered_map<const pf::Host*, Members> members_;
};
