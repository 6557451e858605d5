#pragma once
// MyGame_FindOneToMany: the game of the kind "一对多连线". Each picture
// "mcN" belongs to the targets that the mission sprite's metadata "关系"
// lists for it ({"mc1": ["tar1", "tar3"], ...}; targets are "tarN" for the
// pictures' numbers), and the child draws one line from the picture to each
// of them, from either end. A picture missing from the relation has nothing
// to join. Each right line ends a tenth of the target's width further right
// than the one before, so lines into one target do not cover each other.
//
// A sprite without "关系" shows and takes no touches (logged); a relation
// that names a target the sprite does not have, or leaves nothing to join,
// is unsolvable.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "lesson/LineGame.h"

class MyViewAllCompsController;

class MyGame_FindOneToMany : public LineGame {
public:
    static constexpr const char* kRelationKey = "关系";

    static std::shared_ptr<MyGame_FindOneToMany> create(int mission);
    void destroyF() override;
    std::string_view className() const override { return "MyGame_FindOneToMany"; }

    int linksMade() const { return links_; }
    bool complete(const std::string& picture) const;

protected:
    void setUp() override;
    bool canStart(const Hit&) const override { return true; }
    bool connect(const Hit& from, const std::optional<Hit>& to) override;
    bool allConnected() const override;
    pf::gpu::Point centreOf(const Piece& piece) const override;

private:
    explicit MyGame_FindOneToMany(int mission) : LineGame(mission, WithoutSprite::Log, false) {}

    std::shared_ptr<MyViewAllCompsController> group_;
    // Picture name -> its targets' names with their linked flags.
    std::map<std::string, std::map<std::string, bool>> sets_;
    int links_ = 0;
};
