/*
 * Runs a joining game where each picture owns a group of targets that share its number. setUp
 * builds one link table per picture, and connect marks a target there and refreshes the table's
 * AllSuccess flag. canStart refuses pieces with nothing left to join, and allConnected is true
 * once each table is finished.
 */
#include "lesson/MyGame_LineOneToMore.h"

#include <algorithm>

#include "platform/gpu/DisplayObjectContainer.h"

std::shared_ptr<MyGame_LineOneToMore> MyGame_LineOneToMore::create(int mission) {
    std::shared_ptr<MyGame_LineOneToMore> game(new MyGame_LineOneToMore(mission));
    load(game);
    return game;
}

void MyGame_LineOneToMore::setUp() {
    bool everyPictureHasTargets = true;
    for (int n = 1;; ++n) {
        auto picture = child("mc" + std::to_string(n));
        if (!picture) break;
        toTop(picture);
        pictures_.push_back({false, n, picture->name(), picture});
        Links table;
        for (int k = 0; k < kMaxTargets; ++k) {
            std::string name = "tar" + std::to_string(n) + "_" + std::to_string(k);
            auto target = child(name);
            // Gaps are allowed here, unlike in the picture numbers: tar1_0 and tar1_2 without
            // tar1_1 give picture 1 two targets.
            if (!target) continue;
            toTop(target);
            targets_.push_back({true, n, name, target});
            table.targets.emplace_back(name, false);
        }
        everyPictureHasTargets &= !table.targets.empty();
        // A table is added for each picture, even one without targets, so that index number - 1
        // stays in step with the pictures.
        tables_.push_back(std::move(table));
    }
    if (!keepLayout()) shuffle();
    ready(!pictures_.empty() && everyPictureHasTargets);
}

void MyGame_LineOneToMore::shuffle() {
    for (auto* list : {&pictures_, &targets_}) {
        std::vector<pf::gpu::Point> pool;
        for (const Piece& p : *list) pool.push_back({p.object->x(), p.object->y()});
        for (const Piece& p : *list) {
            // Places are copied before any piece moves, and each drawn place is erased, so no two
            // pieces draw the same one. A piece may draw its own place again. Pictures and targets
            // use separate pools and so never trade with each other.
            auto at = pool.begin() + pickBelow(static_cast<int>(pool.size()));
            p.object->setX(at->x);
            p.object->setY(at->y);
            pool.erase(at);
        }
    }
}

bool MyGame_LineOneToMore::allSuccess(int number) const {
    return number >= 1 && number <= static_cast<int>(tables_.size()) &&
           tables_[static_cast<std::size_t>(number - 1)].AllSuccess;
}

bool MyGame_LineOneToMore::linked(const std::string& target) const {
    for (const Links& t : tables_)
        for (const auto& [name, done] : t.targets)
            if (name == target) return done;
    return false;
}

bool MyGame_LineOneToMore::canStart(const Hit& hit) const {
    if (allSuccess(hit.piece.number)) return false;
    // An unfinished picture may start more lines, but a target takes a single one.
    return !(hit.piece.target && linked(hit.piece.name));
}

bool MyGame_LineOneToMore::connect(const Hit& from, const std::optional<Hit>& to) {
    if (!to || to->piece.target == from.piece.target || to->piece.number != from.piece.number ||
        allSuccess(from.piece.number))
        return false;
    const std::string& target = to->piece.target ? to->piece.name : from.piece.name;
    // setUp made a table for the number of each piece, so the index needs no range check: mc2
    // joined to tar2_3 uses table 1.
    Links& table = tables_[static_cast<std::size_t>(from.piece.number - 1)];
    auto link = std::find_if(table.targets.begin(), table.targets.end(), [&](const auto& t) { return t.first == target; });
    if (link == table.targets.end() || link->second) return false;
    link->second = true;
    table.AllSuccess = std::all_of(table.targets.begin(), table.targets.end(), [](const auto& t) { return t.second; });
    return true;
}

bool MyGame_LineOneToMore::allConnected() const {
    return std::all_of(tables_.begin(), tables_.end(), [](const Links& t) { return t.AllSuccess; });
}
