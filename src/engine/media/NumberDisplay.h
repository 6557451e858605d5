#pragma once
// NumberDisplay: a whole number shown as a row of digit images from an
// engine movie library, the texture of each character named prefix +
// character ("_1", "_-"). The row is built again on every change.
#include <optional>
#include <string>

#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class NumberDisplay : public pf::gpu::Sprite {
public:
    NumberDisplay(pf::Value libObj, int num, std::string prefix = "_");

    void number(int num);

    pf::Value libObj;
    std::string prefix;

private:
    std::optional<std::string> _num;
};
