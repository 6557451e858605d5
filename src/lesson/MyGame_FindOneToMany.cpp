/*
 * Runs a joining game where one picture may need several lines. setUp turns the sprite's metadata
 * into sets_, a table of flags per picture, and connect sets one flag for each accepted line.
 * complete reads that table for one picture, and allConnected asks it about every picture. links_
 * counts the accepted lines and feeds back into centreOf, which uses it to spread the line ends.
 */
#include "lesson/MyGame_FindOneToMany.h"

#include <algorithm>
#include <cmath>

#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "ui/MyViewAllCompsController.h"

std::shared_ptr<MyGame_FindOneToMany> MyGame_FindOneToMany::create(int mission) {
    std::shared_ptr<MyGame_FindOneToMany> game(new MyGame_FindOneToMany(mission));
    load(game);
    return game;
}

void MyGame_FindOneToMany::setUp() {
    group_ = MyViewAllCompsController::create(sprView());
    pf::Value relation = Tool_SpriteUtils::getMetaData_FromSPR(sprView().get()).get(kRelationKey);
    // Without a relation object the method leaves before ready is called and before any piece is
    // collected.
    if (!relation.isObject()) {
        logMissing(kRelationKey);
        return;
    }
    for (int n = 1;; ++n) {
        auto picture = child("mc" + std::to_string(n));
        if (!picture) break;
        pictures_.push_back({false, n, picture->name(), picture});
        if (auto target = child("tar" + std::to_string(n))) targets_.push_back({true, n, target->name(), target});
    }
    bool solvable = false, missingTarget = false;
    for (const Piece& p : pictures_) {
        // The lookup makes an entry even for a picture the relation leaves out; its empty set
        // counts as complete, so it cannot hold up allConnected.
        auto& set = sets_[p.name];
        pf::Value names = relation.get(std::string_view(p.name));
        if (!names.isArray()) continue;
        for (const pf::Value& name : names.asArray()->items()) {
            std::string t = name.toString();
            set[t] = false;
            solvable = true;
            missingTarget |= std::none_of(targets_.begin(), targets_.end(), [&](const Piece& x) { return x.name == t; });
        }
    }
    Tool_Function::onTouchable(pf::Value(sprView()));
    ready(solvable && !missingTarget);
}

bool MyGame_FindOneToMany::complete(const std::string& picture) const {
    auto it = sets_.find(picture);
    if (it == sets_.end()) return true;
    return std::all_of(it->second.begin(), it->second.end(), [](const auto& t) { return t.second; });
}

pf::gpu::Point MyGame_FindOneToMany::centreOf(const Piece& piece) const {
    pf::gpu::Point c = LineGame::centreOf(piece);
    if (!piece.target) return c;
    // half is the number of pictures halved and rounded up: 3 pictures give floor(2.0) = 2. On a
    // target 100 wide the ends then sit at -20, -10, 0 and +10 from its centre while links_ is 0,
    // 1, 2 and 3.
    double half = std::floor(static_cast<double>(pictures_.size()) / 2 + 0.5);
    c.x += (links_ - half) * 0.1 * piece.object->getBounds(sprView().get()).width;
    return c;
}

bool MyGame_FindOneToMany::connect(const Hit& from, const std::optional<Hit>& to) {
    if (!to || to->piece.target == from.piece.target) return false;
    const Piece& picture = from.piece.target ? to->piece : from.piece;
    const Piece& target = from.piece.target ? from.piece : to->piece;
    auto set = sets_.find(picture.name);
    if (set == sets_.end() || complete(picture.name)) return false;
    auto link = set->second.find(target.name);
    // A flag already set refuses the line, so a repeated line cannot raise links_ again.
    if (link == set->second.end() || link->second) return false;
    link->second = true;
    ++links_;
    return true;
}

bool MyGame_FindOneToMany::allConnected() const {
    return std::all_of(pictures_.begin(), pictures_.end(), [this](const Piece& p) { return complete(p.name); });
}

void MyGame_FindOneToMany::destroyF() {
    if (group_) group_->destroyF();
    group_ = nullptr;
    LineGame::destroyF();
}
