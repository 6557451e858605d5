/*
 * Declares two separate sets of fakes, one for each display layer, plus a script component that
 * logs its calls. A test holds a FakeDisplayScope, builds nodes and hands them to the helpers as
 * dynamic values. The helpers then reach the nodes through the installed hooks, which store their
 * effects in public fields. Those fields serve both ways: the test sets the starting state in them
 * and reads the outcome from them.
 */
#pragma once
// A small display tree that stands in for the GPU display layer and the
// classic display list in the helpers' tests: nodes that record what was done
// to them, and the adapters that the helpers drive. The real layers install
// adapters of their own; these only keep what the helpers read and write.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/tools/ClassicDisplayHooks.h"
#include "core/tools/GpuDisplayHooks.h"
#include "core/tools/IScriptComponent.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace test {

class FakeNode : public pf::Host {
public:
    explicit FakeNode(GpuDisplayHooks::Kind kind, std::string name = "FakeNode") : kind(kind), name(std::move(name)) {}
    // Nodes should be made here and not on the stack, because value() and the destroyF property
    // call shared_from_this, which needs an owning shared_ptr.
    static std::shared_ptr<FakeNode> make(GpuDisplayHooks::Kind kind, std::string name = "FakeNode") {
        return std::make_shared<FakeNode>(kind, std::move(name));
    }
    ~FakeNode() override {
        // A test may hold a child longer than its parent. Clearing the back pointers keeps later
        // walks up the tree, such as localToGlobal, from reaching a freed parent.
        for (auto& c : children) c->parent = nullptr;
    }
    // Hands out this very node, not a copy, so what the hooks do through the value shows up on the
    // node the test holds.
    pf::Value value() { return pf::Value(std::static_pointer_cast<FakeNode>(shared_from_this())); }

    void addChild(const std::shared_ptr<FakeNode>& child);

    std::string_view className() const override { return name; }
    bool hasProperty(std::string_view key) const override;
    pf::Value getProperty(std::string_view key) const override;
    bool setProperty(std::string_view key, const pf::Value& v) override;

    GpuDisplayHooks::Kind kind;
    std::string name;
    // Does not own the parent. Ownership runs downwards only, so parent and child do not keep each
    // other alive.
    FakeNode* parent = nullptr;
    // The order matters: childAt counts by position in this list.
    std::vector<std::shared_ptr<FakeNode>> children;
    // Held but not shown: the cached objects of a frame clip's other frames.
    std::vector<std::shared_ptr<FakeNode>> cached;
    bool touchable = false;
    double rotation = 0;
    // Reachable by name through getProperty and setProperty, unlike the other state here. Of the
    // four, only x enters the coordinate conversions.
    double x = 0, y = 0, scaleX = 1, scaleY = 1;
    bool isDestroyed = false;
    pf::Value corviscriptM = pf::Value::null();
    // Set by the test to give the node a filter; disposeFilter clears it and raises the counter
    // below.
    bool hasFilter = false;
    int filterDisposals = 0;
    // A counter and not a flag, so that a node disposed of twice can be told from one disposed of
    // once.
    int disposedRemovals = 0;
    bool particlesStopped = false;
    bool leftClock = false;
    bool batchCleared = false;
    // Answers `destroyF` when set; counted.
    std::function<void(FakeNode&)> onDestroyF;
    // Raised by the function that getProperty("destroyF") returns; calling onDestroyF directly
    // leaves it unchanged.
    int destroyFCalls = 0;
};

class FakeGpuHooks : public GpuDisplayHooks {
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
    pf::Value cloneImage(const pf::Host& node) const override;
};

// Unlike FakeNode, this one forms no tree. What the hooks answer about parent and children is
// plain state that the test sets.
class FakeClassicNode : public pf::Host {
public:
    explicit FakeClassicNode(ClassicDisplayHooks::Kind kind) : kind(kind) {}
    std::string_view className() const override { return "FakeClassicNode"; }

    ClassicDisplayHooks::Kind kind;
    // Starts as true, so a false here means that removeFromParent was called.
    bool attached = true;
    // A fixed answer for the hook, not worked out from any real parent.
    bool parentIsLoader = false;
    // The test puts in a number, and removeChildren brings it down to 0.
    int childCount = 0;
    bool bitmapDisposed = false;
};

class FakeClassicHooks : public ClassicDisplayHooks {
public:
    Kind kindOf(const pf::Host& node) const override;
    void disposeBitmapData(pf::Host& bitmap) override;
    void removeChildren(pf::Host& sprite) override;
    bool parentIsLoader(const pf::Host& node) const override;
    void removeFromParent(pf::Host& node) override;
};

// A script component that records its teardown.
class FakeComponent : public pf::Host, public IScriptComponent {
public:
    std::string_view className() const override { return "CorviScript_component"; }
    bool isDestroy() const override { return destroying; }
    void setIsDestroy(bool value) override { destroying = value; }
    pf::Value runFun(std::string_view name, std::span<const pf::Value>) override;
    void onDestroyOne() override;

    bool destroying = false;
    // Holds runFun names and onDestroyOne in the order they came. Setting the destroy flag adds no
    // entry; it shows only as a suffix on later runFun entries.
    std::vector<std::string> calls;
};

// Installs both fake adapters for the length of a test.
class FakeDisplayScope {
public:
    // Must come before the tested code first asks for a hook.
    FakeDisplayScope();
    // Passes null for both adapters and does not put back what was installed before, so two scopes
    // should not overlap.
    ~FakeDisplayScope();
    // A copy would run the destructor a second time and take the adapters away while the other
    // scope is still in use.
    FakeDisplayScope(const FakeDisplayScope&) = delete;
    FakeDisplayScope& operator=(const FakeDisplayScope&) = delete;
};

}  // namespace test
