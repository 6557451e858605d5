/*
 * Runs a joining game in which a picture and a target match when their numbers are equal. setUp
 * collects the pieces and sizes connected_, shuffle may move them, and ready is told whether the
 * mission can be solved. canStart and connect both consult connected_, and connect raises kept_,
 * which allConnected compares with the pair count.
 */
#include "lesson/MyGame_LineConnection.h"

#include <algorithm>

#include "platform/gpu/DisplayObjectContainer.h"

namespace {

using Object = std::shared_ptr<pf::gpu::DisplayObject>;

// Swaps the places of ⌊pairs / 2⌋ pairs drawn from the pool.
template <typename Pick>
void swapPairs(std::vector<Object> pool, int pairs, Pick pickBelow) {
    // The pool is a copy, so drawing from it leaves the caller's list whole for the next try.
    // Drawn pieces are removed, so none moves twice in one call: 5 pairs give 2 swaps, and the
    // other pieces stay put.
    for (int i = 0; i < pairs / 2 && pool.size() >= 2; ++i) {
        auto draw = [&] {
            auto at = pool.begin() + pickBelow(static_cast<int>(pool.size()));
            Object p = *at;
            pool.erase(at);
            return p;
        };
        Object a = draw(), b = draw();
        double ax = a->x(), ay = a->y();
        a->setX(b->x());
        a->setY(b->y());
        b->setX(ax);
        b->setY(ay);
    }
}

// The numbers of the pieces from left to right.
template <typename List>
std::vector<int> orderByX(const List& pieces) {
    std::vector<std::pair<double, int>> order;
    for (const auto& p : pieces) order.emplace_back(p.object->x(), p.number);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> numbers;
    for (const auto& o : order) numbers.push_back(o.second);
    return numbers;
}

}  // namespace

std::shared_ptr<MyGame_LineConnection> MyGame_LineConnection::create(int mission) {
    std::shared_ptr<MyGame_LineConnection> game(new MyGame_LineConnection(mission));
    load(game);
    return game;
}

void MyGame_LineConnection::setUp() {
    for (int n = 1;; ++n) {
        auto picture = child("mc" + std::to_string(n));
        if (!picture) break;
        toTop(picture);
        pictures_.push_back({false, n, picture->name(), picture});
        if (auto target = child("tar" + std::to_string(n))) {
            toTop(target);
            targets_.push_back({true, n, target->name(), target});
            // The highest number counts: tar1 and tar3 without tar2 give a pair count of 3 but two
            // targets, which fails the test at the end.
            pairCount_ = n;
        }
    }
    // One slot more than the pair count lets a piece's number serve as the index; slot 0 stays
    // unused.
    connected_.assign(static_cast<std::size_t>(pairCount_) + 1, false);
    if (!keepLayout()) shuffle();
    // Every number up to the pair count needs its target.
    ready(pairCount_ > 0 && static_cast<int>(targets_.size()) == pairCount_);
}

void MyGame_LineConnection::shuffle() {
    std::vector<Object> pool;
    for (const auto& p : pictures_) pool.push_back(p.object);
    swapPairs(pool, pairCount_, pickBelow);
    const std::vector<int> pictureOrder = orderByX(pictures_);
    pool.clear();
    for (const auto& t : targets_) pool.push_back(t.object);
    for (int attempt = 0; attempt < kTargetTries; ++attempt) {
        // Each try goes on from the places the previous one left. After the last try the layout
        // stands even if the orders still agree.
        swapPairs(pool, pairCount_, pickBelow);
        if (orderByX(targets_) != pictureOrder) return;
    }
}

bool MyGame_LineConnection::connected(int number) const {
    return number >= 0 && number < static_cast<int>(connected_.size()) && connected_[static_cast<std::size_t>(number)];
}

bool MyGame_LineConnection::canStart(const Hit& hit) const { return !connected(hit.piece.number); }

bool MyGame_LineConnection::connect(const Hit& from, const std::optional<Hit>& to) {
    if (!to || to->piece.target == from.piece.target || to->piece.number != from.piece.number ||
        connected(from.piece.number))
        return false;
    // The index is in range because one of the two pieces is a target with this number, and
    // pairCount_ is the highest target number.
    connected_[static_cast<std::size_t>(from.piece.number)] = true;
    ++kept_;
    return true;
}

bool MyGame_LineConnection::allConnected() const { return kept_ >= pairCount_; }
