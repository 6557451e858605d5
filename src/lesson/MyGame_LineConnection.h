#pragma once
// MyGame_LineConnection: the game of the kind "连线". The mission sprite
// holds pictures "mc1", "mc2", ... (up to the first missing number) and their
// targets "tar1", "tar2", ...; the child joins each picture to the target of
// its number with a line, starting from either end. Unless 数据 "不交换" is
// true or 1, pictures trade places in pairs, and so do targets (up to five
// tries, until the targets' order from left to right differs from the
// pictures'). The pair count is the highest number that has a target; a
// number below it without a target leaves the mission unsolvable.
#include <memory>
#include <vector>

#include "lesson/LineGame.h"

class MyGame_LineConnection : public LineGame {
public:
    static constexpr int kTargetTries = 5;

    static std::shared_ptr<MyGame_LineConnection> create(int mission);
    std::string_view className() const override { return "MyGame_LineConnection"; }

    int pairCount() const { return pairCount_; }
    bool connected(int number) const;

protected:
    void setUp() override;
    bool canStart(const Hit& hit) const override;
    bool connect(const Hit& from, const std::optional<Hit>& to) override;
    bool allConnected() const override;

private:
    explicit MyGame_LineConnection(int mission) : LineGame(mission, WithoutSprite::Alert, true) {}
    void shuffle();

    int pairCount_ = 0;
    std::vector<bool> connected_;
    int kept_ = 0;
};
