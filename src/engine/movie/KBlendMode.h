#pragma once
// KBlendMode: the engine's six custom blend modes, registered with the GPU
// layer once, before the first clip asks for one. A pixel becomes
// source × source factor + destination × destination factor.
#include <string_view>

class KBlendMode {
public:
    KBlendMode() = delete;

    static constexpr std::string_view OVERLAY = "overlay";
    static constexpr std::string_view OVERLAY2 = "overlay2";
    static constexpr std::string_view INVERT_MASK = "invert_mask";
    static constexpr std::string_view BELOW_COLOR = "below_color";
    static constexpr std::string_view K_AIDA = "k_aida";
    static constexpr std::string_view K_LIGHT = "K_LIGHT";

    // Registers the six modes; later calls do nothing. (`register` itself
    // is a keyword of the language.)
    static void register_();
    static bool isRegistered() { return registered_; }

private:
    static inline bool registered_ = false;
};
