#pragma once
// MyGame_LineOneToMore: the game of the kind "单对多连线". Picture "mcN" has
// up to six targets of its own, "tarN_0" to "tarN_5" (those that exist), and
// the child draws one line from the picture to each, from either end. Unless
// 数据 "不交换" is true or 1, the pictures take each other's places at
// random, and so do all the targets. A picture without targets, or a sprite
// without pictures, leaves the mission unsolvable.
#include <memory>
#include <string>
#include <vector>

#include "lesson/LineGame.h"

class MyGame_LineOneToMore : public LineGame {
public:
    static constexpr int kMaxTargets = 6;

    static std::shared_ptr<MyGame_LineOneToMore> create(int mission);
    std::string_view className() const override { return "MyGame_LineOneToMore"; }

    // Every target of picture N is linked.
    bool allSuccess(int number) const;
    bool linked(const std::string& target) const;

protected:
    void setUp() override;
    bool canStart(const Hit& hit) const override;
    bool connect(const Hit& from, const std::optional<Hit>& to) override;
    bool allConnected() const override;

private:
    explicit MyGame_LineOneToMore(int mission) : LineGame(mission, WithoutSprite::Alert, true) {}
    void shuffle();

    struct Links {
        std::vector<std::pair<std::string, bool>> targets;
        bool AllSuccess = false;
    };
    // Index N − 1: picture N's link table.
    std::vector<Links> tables_;
};
