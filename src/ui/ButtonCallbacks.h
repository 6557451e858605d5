#pragma once
// ButtonCallbacks: what a button calls at a press, a release and a click,
// and the one value they all receive: each is called with the value, or with
// no argument when the value is null. Both display lists' buttons keep them.
#include "platform/dyn/Value.h"

struct ButtonCallbacks {
    pf::Value onDown, onUp, onClick;
    pf::Value value = pf::Value::null();

    void set(const pf::Value& down, const pf::Value& up, const pf::Value& click, const pf::Value& with);
    void clear() { set(pf::Value::null(), pf::Value::null(), pf::Value::null(), pf::Value::null()); }
    // Nothing for a null callback.
    void run(const pf::Value& callback) const;
};
