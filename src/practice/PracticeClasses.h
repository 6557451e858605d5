#pragma once
// Registers the practice screens under their screen names: the menu
// ("View_Practice") and the quiz ("CustomerGame_Answer", made with the kind,
// the range number and the number of questions). The main module's entry
// calls it.
namespace pf {
class ModuleClasses;
}

void registerPracticeClasses(pf::ModuleClasses& module);
