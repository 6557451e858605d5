// BasicPerson: the key handlers. Each key of the pad turns its presses and
// releases into basic moves: walking and running (a double tap of a
// direction runs or dashes), jumping, crouching, guarding, light and heavy
// attacks and their combination, dodges, dashes and the lane jump. A
// handler asks the label logic for its label, which refuses while an
// action holds; the player's controller calls them after the key buffer,
// AI logics call them directly.
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "fight/person/BasicPerson.h"
#include "fight/combat/ShowPropLogic.h"
#include "fight/scene/KWorld.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

// A double tap of a direction (from press to press).
constexpr double kDoubleDirectionMs = 260;
// How recent the other attack key must be for the combined attack.
constexpr double kComboAfterBMs = 200, kComboAfterAMs = 100;

}  // namespace

void BasicPerson::keyEvent(std::string_view type, bool isDown) {
    dispatchEventWith(EVENT_KEY_LISTENER, false,
                      Value::object({{"type", Value(std::string(type))}, {"isDown", Value(isDown)}}));
}

// A frame whose script has n_sh is one at which skillPlay may break into the running action. The
// attack keys also note their press time on it.
bool BasicPerson::isCancelFrame() const {
    const Value so = currFrameObj().get("scriptObj");
    return so.isObject() && !so.get("n_sh").isNullish();
}

bool BasicPerson::askLabel(const std::string& label) {
    // False covers both a label the person lacks and one that the label logic refused.
    if (!getIsExistLabel(label)) return false;
    return !gotoAndPlayLabel(label).isNullish();
}

bool BasicPerson::pickUpOnGround() {
    if (isFly() || !ShowPropLogic::getInstance().check(*this)) return false;
    // The answer is true even if the label is refused: a prop within reach uses up the press, and
    // key_a does not go on to an attack.
    askLabel("拿道具");
    return true;
}

void BasicPerson::key_up(bool isKeyDown) {
    keyEvent("key_up", isKeyDown);
    if (isKeyDown) {
        keyY = -1;
        // Up in the air is a second jump only while neither a skill nor an action sequence is
        // running.
        if (!currSkillObj().isObject() && !actArr.isArray() && isFly()) doubleJump();
    } else if (keyY == -1) {
        // Releasing a key clears the axis only if it still holds that key's value. With up held,
        // pressing down sets 1, and letting go of up then leaves the 1 in place.
        keyY = 0;
    }
    if (!_isHoleMovie) wait();
}

void BasicPerson::key_down(bool isKeyDown) {
    keyEvent("key_down", isKeyDown);
    if (isKeyDown) {
        keyY = 1;
        // On the ground, a refused crouch ends the handler before wait. In the air, while keyC is
        // held or during "前冲", no crouch is asked for.
        if (!isFly() && keyC != 1 && getCurrLabel() != "前冲" && !askLabel("蹲下")) return;
    } else {
        if (keyY == 1) keyY = 0;
        if (!isFly() && keyC != 1 && !askLabel("站起")) return;
    }
    if (!_isHoleMovie) wait();
}

void BasicPerson::keyDirection(int dir, bool isKeyDown) {
    keyEvent(dir == 1 ? "key_right" : "key_left", isKeyDown);
    if (!isKeyDown) {
        if (keyX == dir) {
            keyX = 0;
            wait();
        }
        return;
    }
    // A repeated press of the direction already held must stop here, or it would be measured as a
    // double tap.
    if (keyX == dir) return;
    keyX = dir;
    // With turnEnable the key only turns the person, and the tap times stay untouched.
    if (turnEnable) {
        if (gameDirection() != dir) turnDirection();
        return;
    }
    const double now = wallClock();
    double& mine = dir == 1 ? keyRightTime : keyLeftTime;
    double& other = dir == 1 ? keyLeftTime : keyRightTime;
    // Clearing the other side's time breaks its double tap: in right, left, right the last press
    // is measured against 0. Two presses of right at 1000 and 1200 give 200, which is under the
    // limit of 260.
    other = 0;
    const double since = now - mine;
    mine = now;
    keyModifyX(since);
}

void BasicPerson::key_left(bool isKeyDown) { keyDirection(-1, isKeyDown); }
void BasicPerson::key_right(bool isKeyDown) { keyDirection(1, isKeyDown); }

void BasicPerson::keyModifyX(double ms) {
    if (ms < kDoubleDirectionMs) {
        if (getIsExistLabel("前冲") || getIsExistLabel("后闪")) {
            // A pending turn counts as the facing already. Facing 1 with keyX -1 gives "后闪", with
            // keyX 1 "前冲". A person with either label never gets to the running below, not even
            // when the dash is refused.
            const int facing = delayDirection != 0 ? delayDirection : gameDirection();
            if (!isFly()) askLabel(keyX != facing ? "后闪" : "前冲");
            return;
        }
        if (!isFly()) {
            // The start label is preferred to the loop label. Once one of them exists the method
            // ends, whether or not it was accepted.
            const bool walk = moveState == 1;
            const std::string start = walk ? "起走" : "起跑", loop = walk ? "走" : "跑";
            if (getIsExistLabel(start)) {
                askLabel(start);
                return;
            }
            if (getIsExistLabel(loop)) {
                askLabel(loop);
                return;
            }
        }
    }
    if (keyC != 1) wait(true);
}

void BasicPerson::taunt() {
    if (!getIsExistLabel("挑衅")) return;
    // Cleared first so that an action under way does not make the label logic refuse the taunt.
    _isHoleMovie = false;
    gotoAndPlayLabel("挑衅");
}

void BasicPerson::key_a(bool isKeyDown) {
    keyEvent("key_a", isKeyDown);
    if (!isKeyDown) {
        if (keyA == 1) keyA = 0;
        return;
    }
    keyA = 1;
    const double now = wallClock();
    const std::string cur = getCurrLabel().value_or("");
    // While the combination or the taunt is running, a further press must not start it again.
    const bool combining = cur == "轻加重" || cur == "挑衅";
    if (isFly()) {
        // Up comes before a direction, and only with neither held does a refused "跳重" fall back to
        // "飞攻击".
        if (keyY == -1) askLabel("跳上重");
        else if (keyX != 0) askLabel("跳重");
        else if (!askLabel("跳重")) askLabel("飞攻击");
        return;
    }
    if (pickUpOnGround()) return;
    bool started = false;
    // The other key must still be held and its noted time recent. B at 1000 and A at 1150 combine,
    // as 150 is under 200; in the other order key_b allows only 100. With keyC as recent, the
    // taunt takes precedence.
    if (keyB == 1 && now - keyBTime < kComboAfterBMs) {
        if (keyC == 1 && now - keyCTime < kComboAfterBMs && getIsExistLabel("挑衅") && !combining)
            taunt();
        else if (!combining)
            skillPlay("轻加重");
    } else if (keyY == 1) {
        started = askLabel("蹲重");
    } else if (keyX == 0) {
        started = askLabel("重拳");
    } else {
        started = askLabel("前重");
    }
    // A refused press leaves the old time, so it cannot serve as the first half of a combination
    // unless the frame is a cancel frame.
    if (started || isCancelFrame()) keyATime = now;
}

void BasicPerson::key_b(bool isKeyDown) {
    keyEvent("key_b", isKeyDown);
    if (!isKeyDown) {
        if (keyB == 1) keyB = 0;
        return;
    }
    keyB = 1;
    const double now = wallClock();
    if (isFly()) {
        askLabel("跳轻");
        return;
    }
    const std::string cur = getCurrLabel().value_or("");
    const bool combining = cur == "轻加重" || cur == "挑衅";
    bool started = false;
    if (keyA == 1 && now - keyATime < kComboAfterAMs) {
        if (keyC == 1 && now - keyCTime < kComboAfterAMs && getIsExistLabel("挑衅") && !combining)
            taunt();
        else if (!combining)
            skillPlay("轻加重");
        started = true;
    } else if (keyY == 1) {
        started = askLabel("蹲轻");
    } else if (keyX == 0) {
        started = askLabel("轻拳");
    } else {
        started = askLabel("前轻");
    }
    const Value so = currFrameObj().get("scriptObj");
    // Wider than the rule for keyATime: a frame without a script object also lets the press count.
    if (started || !so.isObject() || !so.get("n_sh").isNullish()) keyBTime = now;
}

void BasicPerson::key_c(bool isKeyDown) {
    if (isKeyDown) {
        keyC = 1;
        const double now = wallClock();
        const std::string cur = getCurrLabel().value_or("");
        // This covers C pressed last of the three. When C comes earlier, key_a or key_b finds the
        // taunt through keyCTime, which is set below.
        if (!isFly() && keyB == 1 && now - keyBTime < kComboAfterAMs && keyA == 1 && now - keyATime < kComboAfterAMs &&
            cur != "轻加重" && cur != "挑衅" && getIsExistLabel("挑衅")) {
            taunt();
            return;
        }
        keyCTime = now;
    } else if (keyC == 1) {
        keyC = 0;
    }
    wait();
}

void BasicPerson::key_x(bool isKeyDown) {
    keyEvent("key_x", isKeyDown);
    if (!isKeyDown) {
        if (key_X == 1) key_X = 0;
        return;
    }
    key_X = 1;
    const int facing = delayDirection != 0 ? delayDirection : gameDirection();
    // The key stands for a side of the screen: it leads left, which is backwards for a person
    // facing right. key_z is its mirror image.
    if (!isFly()) askLabel(facing == 1 ? "后闪" : "前冲");
}

void BasicPerson::key_z(bool isKeyDown) {
    keyEvent("key_z", isKeyDown);
    if (!isKeyDown) {
        if (key_Z == 1) key_Z = 0;
        return;
    }
    key_Z = 1;
    if (!isFly()) askLabel(gameDirection() == 1 ? "前冲" : "后闪");
}

void BasicPerson::key_y(bool isKeyDown) {
    keyEvent("key_y", isKeyDown);
    if (isKeyDown) {
        key_Y = 1;
        jumpLine();
    } else if (key_Y == 1) {
        key_Y = 0;
    }
}

void BasicPerson::skillPlay(const std::string& label) {
    if (_isHoleMovie && isCancelFrame()) {
        // On a cancel frame with playback halted the label is only remembered in delayHitPlay, and
        // the test below then keeps it from being asked for now. If the frame is playing, the hold
        // is lifted and the label is asked for at once.
        if (!isPlay()) delayHitPlay = label;
        else _isHoleMovie = false;
    }
    if (delayHitPlay != label) askLabel(label);
}

void BasicPerson::jumpLine(bool force) {
    KWorld* w = world();
    if (isDie || !stage() || !w || isXuanyuning) return;
    // A person with none of these labels cannot change lines at all, and even force leaves no
    // request behind.
    if (!getIsExistLabel("走") && !getIsExistLabel("跑") && !getIsExistLabel("跳界")) return;
    if (!_isHoleMovie && !checkNoJumpLine() && w->isJumpLine) {
        isDelayJumpLine_ = false;
        if (isFly()) {
            if (!getIsExistLabel("飞待机")) return;
            clearBufferAction();
            frameJumpLine(1);
            return;
        }
        clearBufferAction();
        if (getIsExistLabel("跳界")) {
            gotoAndPlayLabel("跳界");
        } else {
            frameJumpLine(1);
        }
        return;
    }
    // A forced jump that cannot happen now is kept as a delayed request, while a plain key press
    // is dropped.
    if (force) isDelayJumpLine_ = true;
}

void BasicPerson::fightStartJumpLine() {
    KWorld* w = world();
    if (!w) return;
    const double lineY = line() == 2 ? w->line2 : w->line1;
    // Because of the floor, the person's y must be at least 3 less than its line's: 3.5 asks for
    // the jump, 2.9 does not.
    if (std::floor(lineY - y()) > 2) jumpLine(true);
}

// ----- the key state as one record -----

// The fields of the key state a script may read and write, and nothing else.
std::span<const std::pair<const char*, int KGameSprite::*>> BasicPerson::keyFields() {
    static const std::pair<const char*, int KGameSprite::*> fields[] = {
        {"keyA", &BasicPerson::keyA},   {"keyB", &BasicPerson::keyB},   {"keyC", &BasicPerson::keyC},
        {"key_X", &BasicPerson::key_X}, {"key_Y", &BasicPerson::key_Y}, {"key_Z", &BasicPerson::key_Z},
        {"keyX", &BasicPerson::keyX},   {"keyY", &BasicPerson::keyY},
    };
    return fields;
}

// The record is a copy, so changes to it take effect only when it is passed to the setter.
pf::Value BasicPerson::keyObj() const {
    pf::Value o = pf::Value::object();
    for (const auto& [name, field] : keyFields()) o.set(name, this->*field);
    return o;
}

void BasicPerson::keyObj(const pf::Value& o) {
    if (!o.isObject()) return;
    for (const auto& [name, field] : keyFields())
        if (o.has(name)) {
            const pf::Value v = o.get(name);
            // Fields absent from the record, and values such as strings or null, leave the key as
            // it was. A boolean true is stored as 1.
            if (v.isNumber() || v.isBoolean()) this->*field = v.toInt32();
        }
}
