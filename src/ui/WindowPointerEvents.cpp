// The window's wheel and right-click listeners.
#include "ui/WindowPointerEvents.h"

#include "platform/runtime/CallbackList.h"

namespace {

pf::CallbackList<WindowPointerEvents::Id, double, double, int>& wheelListeners() {
    // A function-local static is built on first use, so a listener can be added even during
    // another file's static initialisation.
    static pf::CallbackList<WindowPointerEvents::Id, double, double, int> list;
    return list;
}

pf::CallbackList<WindowPointerEvents::Id, double, double>& rightClickListeners() {
    static pf::CallbackList<WindowPointerEvents::Id, double, double> list;
    return list;
}

// One counter serves both lists, so an id belongs to a single listener of either kind. With a
// wheel listener as 1 and a right-click listener as 2, removeListener(2) misses in the wheel list
// and goes on to the second.
WindowPointerEvents::Id nextId = 1;

}  // namespace

WindowPointerEvents::Id WindowPointerEvents::addWheelListener(WheelListener listener) {
    const Id id = nextId++;
    wheelListeners().add(id, std::move(listener));
    return id;
}

WindowPointerEvents::Id WindowPointerEvents::addRightClickListener(RightClickListener listener) {
    const Id id = nextId++;
    rightClickListeners().add(id, std::move(listener));
    return id;
}

void WindowPointerEvents::removeListener(Id id) {
    if (!wheelListeners().remove(id)) rightClickListeners().remove(id);
}

void WindowPointerEvents::dispatchWheel(double x, double y, int delta) { wheelListeners().run(x, y, delta); }

void WindowPointerEvents::dispatchRightClick(double x, double y) { rightClickListeners().run(x, y); }
