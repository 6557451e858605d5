// The stand-in display tree of the helpers' tests.
#include "FakeDisplayTree.h"

#include <algorithm>


namespace test {

namespace {

// Implements the nodes and the hook adapters that act on them. A hook receives a plain pf::Host,
// casts it back to the fake class and then reads a field, sets it or raises a counter, which the
// test inspects afterwards. kindOf answers None for a host of another class, whereas the reference
// casts used elsewhere throw std::bad_cast. Parents own their children and children point back
// with raw pointers; addChild and detach keep the two sides in step.
FakeNode& node(pf::Host& h) { return dynamic_cast<FakeNode&>(h); }
const FakeNode& node(const pf::Host& h) { return dynamic_cast<const FakeNode&>(h); }

// Finds the node in its parent's list by address and clears the back pointer. That list may hold
// the last owner, so the caller must own the node too, or the final assignment would write to
// freed memory.
void detach(FakeNode& n) {
    if (!n.parent) return;
    auto& siblings = n.parent->children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&n](const auto& c) { return c.get() == &n; }),
                   siblings.end());
    n.parent = nullptr;
}

}  // namespace

void FakeNode::addChild(const std::shared_ptr<FakeNode>& child) {
    // Leaving the old parent first keeps a node out of two lists at once. Adding it again to the
    // same parent moves it to the end.
    detach(*child);
    child->parent = this;
    children.push_back(child);
}

bool FakeNode::hasProperty(std::string_view key) const {
    // destroyF exists only while a handler is set, so a test can offer nodes with and without it.
    return key == "x" || key == "y" || key == "scaleX" || key == "scaleY" || (key == "destroyF" && onDestroyF);
}

pf::Value FakeNode::getProperty(std::string_view key) const {
    if (key == "x") return pf::Value(x);
    if (key == "y") return pf::Value(y);
    if (key == "scaleX") return pf::Value(scaleX);
    if (key == "scaleY") return pf::Value(scaleY);
    if (key == "destroyF" && onDestroyF) {
        // The getter is const but the handler changes the node, hence the const cast.
        // shared_from_this needs a node that a shared_ptr already owns.
        auto self = std::const_pointer_cast<FakeNode>(std::static_pointer_cast<const FakeNode>(shared_from_this()));
        // The function keeps only a weak reference: holding it does not prolong the node's life,
        // and calling it after the node is gone does nothing.
        std::weak_ptr<FakeNode> weak = self;
        return pf::Value(pf::Fn::make([weak] {
            if (auto n = weak.lock()) {
                // Counted before the handler runs, so the handler already sees its own call in the
                // count.
                ++n->destroyFCalls;
                n->onDestroyF(*n);
            }
        }));
    }
    return pf::Value();
}

bool FakeNode::setProperty(std::string_view key, const pf::Value& v) {
    // Only these four numbers can be written by name; other keys, destroyF among them, are refused
    // with false.
    double* slot = key == "x" ? &x : key == "y" ? &y : key == "scaleX" ? &scaleX : key == "scaleY" ? &scaleY : nullptr;
    if (!slot) return false;
    *slot = v.toNumber();
    return true;
}

GpuDisplayHooks::Kind FakeGpuHooks::kindOf(const pf::Host& n) const {
    auto* f = dynamic_cast<const FakeNode*>(&n);
    return f ? f->kind : Kind::None;
}

pf::Value FakeGpuHooks::parentOf(const pf::Host& n) const {
    const FakeNode& f = node(n);
    return f.parent ? f.parent->value() : pf::Value::null();
}

std::size_t FakeGpuHooks::numChildren(const pf::Host& n) const { return node(n).children.size(); }

pf::Value FakeGpuHooks::childAt(const pf::Host& n, std::size_t i) const {
    const FakeNode& f = node(n);
    // An index past the end gives null instead of reading outside the list.
    return i < f.children.size() ? f.children[i]->value() : pf::Value::null();
}

std::vector<pf::Value> FakeGpuHooks::heldChildren(const pf::Host& n) const {
    std::vector<pf::Value> out;
    for (const auto& c : node(n).children) out.push_back(c->value());
    // Cached nodes follow the shown ones, so this list can be longer than numChildren says.
    for (const auto& c : node(n).cached) out.push_back(c->value());
    return out;
}

void FakeGpuHooks::addChild(pf::Host& parent, const pf::Value& child) {
    // A child that is not a FakeNode is ignored without an error.
    if (auto c = child.asHost<FakeNode>()) node(parent).addChild(c);
}

void FakeGpuHooks::removeFromParent(pf::Host& n, bool dispose) {
    FakeNode& f = node(n);
    // Disposal is only counted, even for a node without a parent; isDestroyed is left alone.
    if (dispose) ++f.disposedRemovals;
    // Keep the node alive while it leaves its parent's list.
    auto keep = f.shared_from_this();
    detach(f);
}

bool FakeGpuHooks::isDestroyed(const pf::Host& n) const { return node(n).isDestroyed; }
void FakeGpuHooks::setDestroyed(pf::Host& n, bool d) { node(n).isDestroyed = d; }
pf::Value FakeGpuHooks::scriptComponents(const pf::Host& n) const { return node(n).corviscriptM; }
void FakeGpuHooks::setScriptComponents(pf::Host& n, pf::Value list) { node(n).corviscriptM = std::move(list); }
bool FakeGpuHooks::touchable(const pf::Host& n) const { return node(n).touchable; }
void FakeGpuHooks::setTouchable(pf::Host& n, bool t) { node(n).touchable = t; }
void FakeGpuHooks::setRotation(pf::Host& n, double r) { node(n).rotation = r; }

void FakeGpuHooks::disposeFilter(pf::Host& n) {
    FakeNode& f = node(n);
    // A second call finds no filter and is not counted, so the counter gives real disposals.
    if (!f.hasFilter) return;
    f.hasFilter = false;
    ++f.filterDisposals;
}

void FakeGpuHooks::stopParticles(pf::Host& n) { node(n).particlesStopped = true; }
void FakeGpuHooks::removeFromAnimationClock(pf::Host& n) { node(n).leftClock = true; }
void FakeGpuHooks::clearBatch(pf::Host& n) { node(n).batchCleared = true; }

// Each level of the fake tree sits 10 to the right of its parent.
std::pair<double, double> FakeGpuHooks::localToGlobal(const pf::Host& n, double x, double y) const {
    // Adds the x of the node and of its ancestors up to the root. With a node at 10 in a parent at
    // 10, local 5 becomes 25. The y value, scale and rotation play no part.
    for (const FakeNode* f = &node(n); f; f = f->parent) x += f->x;
    return {x, y};
}

std::pair<double, double> FakeGpuHooks::globalToLocal(const pf::Host& n, double x, double y) const {
    // The exact inverse of localToGlobal: 25 in that same tree goes back to 5.
    for (const FakeNode* f = &node(n); f; f = f->parent) x -= f->x;
    return {x, y};
}

pf::Value FakeGpuHooks::cloneImage(const pf::Host& n) const {
    // The copy takes over kind, name and x; it starts without parent or children, and its y stays
    // 0.
    auto copy = FakeNode::make(node(n).kind, node(n).name);
    copy->x = node(n).x;
    return copy->value();
}

ClassicDisplayHooks::Kind FakeClassicHooks::kindOf(const pf::Host& n) const {
    auto* f = dynamic_cast<const FakeClassicNode*>(&n);
    return f ? f->kind : Kind::None;
}

void FakeClassicHooks::disposeBitmapData(pf::Host& n) { dynamic_cast<FakeClassicNode&>(n).bitmapDisposed = true; }
void FakeClassicHooks::removeChildren(pf::Host& n) { dynamic_cast<FakeClassicNode&>(n).childCount = 0; }
bool FakeClassicHooks::parentIsLoader(const pf::Host& n) const {
    return dynamic_cast<const FakeClassicNode&>(n).parentIsLoader;
}
void FakeClassicHooks::removeFromParent(pf::Host& n) { dynamic_cast<FakeClassicNode&>(n).attached = false; }

pf::Value FakeComponent::runFun(std::string_view name, std::span<const pf::Value>) {
    // The suffix records whether the destroy flag was already set at the time of the call, so a
    // test can check that order from the texts alone. Arguments are not kept.
    calls.push_back(std::string(name) + (destroying ? " while destroying" : ""));
    return pf::Value();
}

void FakeComponent::onDestroyOne() { calls.push_back("onDestroyOne"); }

FakeDisplayScope::FakeDisplayScope() {
    GpuDisplayHooks::install(std::make_shared<FakeGpuHooks>());
    ClassicDisplayHooks::install(std::make_shared<FakeClassicHooks>());
}

FakeDisplayScope::~FakeDisplayScope() {
    GpuDisplayHooks::install(nullptr);
    ClassicDisplayHooks::install(nullptr);
}

}  // namespace test
