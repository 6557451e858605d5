#pragma once
// PlayerMain: the player service. It makes the one player record (and is
// it: the service derives from the record), keeps the child's age beside
// the record's fields, and listens to the player push (command 101) to
// merge it. Its other duties (static data, announcements, popups, the
// message board, the heartbeat, learning records) join it later.
#include <memory>

#include "net/PlayerDefault.h"

class CmdListenerOne;

class PlayerMain : public PlayerDefault {
public:
    // The record, made on first call (restoring the stored login) and
    // registered as PlayerDefault.player.
    static PlayerMain& getPlayer();
    static bool hasPlayer();

    ~PlayerMain() override;

    std::int32_t age = 0;

    // Drops the service (restart): its listeners leave the channel, and the
    // next getPlayer() makes a new record.
    void destroyF();

protected:
    void mergeAge(const CMD101_Data& push) override;

private:
    PlayerMain();
    static std::shared_ptr<PlayerMain>& instance();

    std::unique_ptr<CmdListenerOne> listeners_;
};
