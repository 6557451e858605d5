#pragma once
// cscomp_mouse: the one pointer relay of the script components. It takes the
// presses on the GPU layer's stage from a pointer tracker there and hands
// each to the components of every owner, in the order the owners were added,
// whose bounds (in the owner's own space) hold the press point strictly.
// Owners added or removed while a press is delivered wait until it ends.
#include <memory>
#include <vector>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class MyMouseEventGpu;

class cscomp_mouse {
public:
    static cscomp_mouse& instance();
    // Drops the relay and its tracker (teardown and tests).
    static void reset();

    void add(const pf::Value& owner);
    void remove(const pf::Value& owner);
    // Delivers a press at the tracker's latest stage point.
    void onDown(const pf::Value& point);

    ~cscomp_mouse();

private:
    cscomp_mouse() = default;
    void ensureTracker();

    std::vector<std::weak_ptr<pf::Host>> owners_;
    std::vector<std::weak_ptr<pf::Host>> adding_, removing_;
    bool delivering_ = false;
    std::shared_ptr<MyMouseEventGpu> tracker_;
    pf::Value record_ = pf::Value::null();
};
