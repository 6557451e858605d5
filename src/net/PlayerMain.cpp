// The player service's record and its push listener.
#include "net/PlayerMain.h"

#include "net/CMD101_Data.h"
#include "net/CmdListenerOne.h"
#include "core/Strings.h"
#include "platform/dyn/Fn.h"

std::shared_ptr<PlayerMain>& PlayerMain::instance() {
    static std::shared_ptr<PlayerMain> player;
    return player;
}

PlayerMain& PlayerMain::getPlayer() {
    auto& slot = instance();
    if (slot) return *slot;
    slot.reset(new PlayerMain());
    PlayerDefault::player = slot;
    slot->listeners_ = std::make_unique<CmdListenerOne>();
    PlayerDefault* record = slot.get();
    slot->listeners_->listenF(Strings::CMD_PlayerInfo, pf::Value(pf::Fn::bind(record, &PlayerDefault::netChangeValue)));
    return *slot;
}

bool PlayerMain::hasPlayer() { return instance() != nullptr; }

PlayerMain::PlayerMain() {
    Nick = "";
    head = "1";
}

PlayerMain::~PlayerMain() {
    if (listeners_) listeners_->destroyF();
}

void PlayerMain::mergeAge(const CMD101_Data& push) {
    if (push.age != 0) age = push.age;
}

void PlayerMain::destroyF() {
    if (listeners_) listeners_->destroyF();
    listeners_.reset();
    auto keep = instance();
    if (instance().get() == this) instance().reset();
    if (PlayerDefault::player.get() == this) PlayerDefault::player.reset();
}
