#pragma once
// TextWindowHooks: what the text and window classes of the UI layer plug
// into the core: the alert behind the core's alert hooks (the back key's
// question, the failure alerts of Tool_Function, the resource error), the
// rebuild of an open alert after a resize or a restored context, the loss
// overlay on the classic top layer, and the busy indicator, text inputs and
// glyph cache of the restart and close teardown. UiHooks::install calls it.
namespace pf {
class ModuleClasses;
}

class TextWindowHooks {
public:
    static void install();
    // The alert, toast and busy indicator classes by name (package names and
    // the script components' global names).
    static void registerClasses(pf::ModuleClasses& module);
};
