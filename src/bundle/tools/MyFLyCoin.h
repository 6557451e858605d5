#pragma once
// MyFLyCoin: sends a number of display objects one after another along one
// quadratic Bézier curve at constant speed, each turned to its direction of
// travel, reporting each arrival (false) and then the end of the flight (true).
//
// Frames: the first item is made on the first frame, each further one
// spacing + 1 frames later; an item shows at curve steps 0 .. n - 1, one a
// frame, and arrives on the frame it would reach step n. The flight ends on
// the first frame with nothing in flight and nothing left to make.
#include <memory>
#include <vector>

#include "core/tools/Bezier.h"
#include "platform/dyn/Value.h"

class MainManagerOne;

namespace pf::gpu {
class Sprite;
}

class MyFLyCoin {
public:
    // `makeOne` makes, places in the tree and returns one display object (or
    // null); `onEach` gets false per arrival and true once at the end. The
    // control point lies at `perx` of the way across and `pery` of the way
    // down from `p0` toward `p2`.
    MyFLyCoin(const pf::Value& makeOne, int count, const pf::Value& p0, const pf::Value& p2, const pf::Value& onEach,
              double perx = 0.5, double pery = 1);
    ~MyFLyCoin();
    MyFLyCoin(const MyFLyCoin&) = delete;
    MyFLyCoin& operator=(const MyFLyCoin&) = delete;

    // Starts the flight; `time`, `timeBetween`, `p1` and `p2` are read here.
    void initF();
    // Ends the flight at once: items in flight go without arrival reports,
    // the end is reported once. Later calls do nothing.
    void destroyF();

    class Item;
    void enterF();
    void setOnePosition(Item& item);

    pf::Value p1;
    pf::Value p2;
    // Seconds per frame rate's worth of curve (speed = fps / time pixels a step).
    double time = 0.5;
    // Seconds between two items.
    double timeBetween = 0.2;

    const Bezier* curve() const { return bezier_.get(); }
    int itemsInFlight() const { return static_cast<int>(items_.size()); }

private:
    pf::Value FunNew;
    pf::Value FunEnd;
    pf::Value p0_;
    int left_ = 0;
    int spacing_ = 1;
    int counter_ = 9999;
    bool started_ = false;
    bool ended_ = false;
    std::vector<std::shared_ptr<Item>> items_;
    std::unique_ptr<Bezier> bezier_;
    std::unique_ptr<MainManagerOne> mmo_;
};
