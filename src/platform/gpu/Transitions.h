#pragma once
// The easing functions of tweens, by name. Each maps the share of time gone
// (0..1) to the share of the way done; "Back" easings overshoot, "Elastic"
// and "Bounce" ones swing.
//
// Named: "linear", "easeIn", "easeOut", "easeInOut", "easeOutIn" (cubic);
// "easeInBack", "easeOutBack", "easeInOutBack", "easeOutInBack";
// "easeInElastic", "easeOutElastic", "easeInOutElastic", "easeOutInElastic";
// "easeInBounce", "easeOutBounce", "easeInOutBounce", "easeOutInBounce";
// "easeInSine", "easeOutSine", "easeInOutSine"; "easeInQuad",
// "easeOutQuad", "easeInOutQuad". More can be registered.
#include <functional>
#include <string_view>

namespace pf::gpu {

class Transitions {
public:
    using Function = std::function<double(double)>;

    // Null for unknown names.
    static const Function* get(std::string_view name);
    static void registerTransition(std::string_view name, Function f);
};

}  // namespace pf::gpu
