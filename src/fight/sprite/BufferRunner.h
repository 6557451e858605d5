#pragma once
// BufferRunner: what a game sprite hands its lasting-effect rows to, one
// row at a time. The sprite chooses, copies, counts and keeps the rows
// (KGameSprite_Buffers.cpp); the runner applies one row (a stun, armour, a
// change of hit points, a held named value through the sprite's
// `addBufferObj`), plays its clip, repeats it and ends it after its time
// (through the sprite's `bufferDispose`). The combat layer's runner
// installs itself through `KGameSprite::bufferRunnerFactory`; without one
// the sprite keeps and counts its rows and nothing runs them.
#include <string>

#include "platform/dyn/Value.h"

class BufferRunner {
public:
    virtual ~BufferRunner() = default;
    // Runs one row (the sprite's own copy).
    virtual void start(const pf::Value& row) = 0;
    // The running held effect whose property has that key, or null.
    virtual pf::Value checkKeep(const std::string& key) = 0;
    // Ends held effects whose property is one of the names ("|"-separated).
    virtual void cancelProperty(const std::string& names) = 0;
    // Shows and holds an effect of an effect string: the clip (library and
    // symbol, or km, a clip that already plays), shown keepNum times
    // keepTime ms apart, or held keepTime ms, or as long as km lives; speed
    // and color while held; the property keys as the string gave them.
    virtual void playEffectLogic(const pf::Value& libObj, const std::string& mcName, const pf::Value& property,
                                 int keepNum, double keepTime, double speed, double color, const pf::Value& km) {
        (void)libObj, (void)mcName, (void)property, (void)keepNum, (void)keepTime, (void)speed, (void)color, (void)km;
    }
    // Keeps a stun of time ms (resistance, the longer of two stuns): shows
    // it through the sprite's `xuanyun(0)` and ends it with the person's
    // `xuanyunFin`. False when this runner keeps no stuns (the person then
    // times the stun itself).
    virtual bool xuanyun(double time) {
        (void)time;
        return false;
    }
    // Plays the effect-sheet row of that id on the sprite ("特效表").
    virtual void playEffect(const pf::Value& eid) { (void)eid; }
    // Whether the sprite is immune to effects of that property name.
    virtual bool immune(const std::string& name) {
        (void)name;
        return false;
    }
    // A timed effect runs (one showing a clip of that symbol, when named).
    virtual bool getIsBufferIng(const std::string& mcName) {
        (void)mcName;
        return false;
    }
    // Cancels pending repeats; the sprite is going.
    virtual void dispose() = 0;
};
