// KGameSprite: what frame scripts reach by name of the projectiles, the
// paste, the shapeshift, the afterimage and the separation.
#include "fight/sprite/KGameSprite.h"

#include "platform/dyn/Array.h"

namespace {

using S = KGameSprite;

// Binds script-callable names to the sprite's native body methods. A call from a frame script
// reaches one of the lambdas below, which reads its positional arguments, fills in defaults where
// one is given, and forwards them to the method of the same name on the sprite. Methods with no
// result answer the script with the null value from this helper, while queries and success flags
// are wrapped as a value. Sprites passed by scripts are first turned back into native objects
// through spriteOf.
pf::Value none() { return pf::Value::null(); }
// The result is an owning pointer. Callers that take .get() from it stay within one full
// expression, because the temporary holds the sprite until that call returns; storing the raw
// pointer would lose that hold.
std::shared_ptr<S> spriteOf(const pf::Args& a, std::size_t i) { return a.at(i).asHost<S>(); }

}  // namespace

// The table is moved through the whole chain and the result assigned back, so a new binding
// belongs inside the chain, before its closing semicolon.
void KGameSprite::bodyMembers(pf::Members<S>& t) {
    t = std::move(t)
            .method("propTurnBack",
                    [](S& s, const pf::Args& a) {
                        s.propTurnBack(spriteOf(a, 0).get());
                        return none();
                    })
            .method("delayScale",
                    [](S& s, const pf::Args& a) {
                        s.delayScale(a.num(0, 0), a.num(1, 100));
                        return none();
                    })
            .method("delayOutHiddenDispose",
                    [](S& s, const pf::Args& a) {
                        s.delayOutHiddenDispose(a.num(0, 0), a.num(1, 100));
                        return none();
                    })
            .method("past",
                    [](S& s, const pf::Args& a) {
                        // The sprite goes over as a shared pointer here and in addPast, whereas
                        // removePast and pastEnable need just its address for the call.
                        s.past(a.val(0), spriteOf(a, 1));
                        return none();
                    })
            .method("addPast",
                    [](S& s, const pf::Args& a) {
                        s.addPast(spriteOf(a, 0));
                        return none();
                    })
            .method("removePast",
                    [](S& s, const pf::Args& a) {
                        s.removePast(spriteOf(a, 0).get());
                        return none();
                    })
            .method("pastNum", [](S& s, const pf::Args&) { return pf::Value(s.pastNum()); })
            .method("addHiddenDisplay",
                    [](S& s, const pf::Args& a) {
                        s.addHiddenDisplay(a.str(0));
                        return none();
                    })
            .method("removeHiddenDisplay",
                    [](S& s, const pf::Args& a) {
                        s.removeHiddenDisplay(a.str(0));
                        return none();
                    })
            .method("pastEnable",
                    [](S& s, const pf::Args& a) { return pf::Value(s.pastEnable(spriteOf(a, 0).get(), a.num(1))); })
            .method("pastMoveTo",
                    [](S& s, const pf::Args& a) {
                        // Scripts may leave out trailing arguments: the second then reads as 0,
                        // the fifth as 1 and the sixth as the label 被吸中.
                        return pf::Value(s.pastMoveTo(a.str(0), a.num(1, 0), spriteOf(a, 2), a.val(3),
                                                      a.integer(4, 1), a.str(5, "被吸中")));
                    })
            .method("flushPastPosition",
                    [](S& s, const pf::Args& a) {
                        s.flushPastPosition(a.num(0, 10));
                        return none();
                    })
            .method("shapeshift",
                    [](S& s, const pf::Args& a) {
                        return pf::Value(
                            s.shapeshift(a.str(0), a.val(1), a.str(2), a.str(3), a.val(4), a.val(5)));
                    })
            .method("shapeshiftLib",
                    [](S& s, const pf::Args& a) { return pf::Value(s.shapeshiftLib(a.str(0), a.val(1))); })
            .method("shapeshiftFun",
                    [](S& s, const pf::Args&) {
                        s.shapeshiftFun();
                        return none();
                    })
            .method("turnGameSprite",
                    [](S& s, const pf::Args& a) {
                        // turnGameSprite takes a reference, so a missing sprite has to be caught
                        // here; the call then does nothing.
                        if (auto old = spriteOf(a, 0)) s.turnGameSprite(*old);
                        return none();
                    })
            .method("ghostStart",
                    [](S& s, const pf::Args& a) {
                        s.ghostStart(a.val(0));
                        return none();
                    })
            .method("ghostStop",
                    [](S& s, const pf::Args&) {
                        s.ghostStop();
                        return none();
                    })
            .method("ghostInit",
                    [](S& s, const pf::Args&) {
                        s.ghostInit();
                        return none();
                    });
}
