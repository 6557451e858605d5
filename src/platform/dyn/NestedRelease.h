#pragma once
// Frees nested containers one at a time instead of recursing.
//
// Arrays, objects and dictionaries own their members, so freeing the outer
// one of a chain built as `a = [a]` a few hundred thousand times would run
// that many destructors inside each other and exhaust the stack. Their
// destructors hand every member that is the last reference to a container
// to a NestedRelease instead: the outermost one on the thread keeps them in a
// list and frees them one by one, and each of those, in its own destructor,
// adds its members to the same list. The depth of the stack stays constant
// whatever the depth of the value.
#include <vector>

#include "platform/dyn/Value.h"

namespace pf {

class NestedRelease {
public:
    NestedRelease() noexcept = default;
    NestedRelease(const NestedRelease&) = delete;
    NestedRelease& operator=(const NestedRelease&) = delete;
    // The outermost release frees what was handed to it.
    ~NestedRelease();

    // Takes `v` when it is the last reference to a container, leaving it
    // undefined; anything else stays to be freed where it is.
    void take(Value& v);

private:
    std::vector<Value> pending_;
    bool outermost_ = false;
};

}  // namespace pf
