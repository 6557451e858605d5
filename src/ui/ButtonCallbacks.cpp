// Button callbacks.
#include "ui/ButtonCallbacks.h"

#include "core/tools/Tool_Function.h"

// Stores a button's callbacks with their shared argument and makes the call itself through
// Tool_Function, passing the argument on unless it is null.
void ButtonCallbacks::set(const pf::Value& down, const pf::Value& up, const pf::Value& click, const pf::Value& with) {
    onDown = down;
    onUp = up;
    onClick = click;
    value = with;
}

void ButtonCallbacks::run(const pf::Value& callback) const {
    if (callback.isNullish()) return;
    if (value.isNull()) Tool_Function::onRunFunction(callback);
    else Tool_Function::onRunFunction(callback, value);
}
