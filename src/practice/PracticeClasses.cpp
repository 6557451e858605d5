/*
 * Puts the practice menu and the quiz into the module's class table.
 */
#include "practice/PracticeClasses.h"

#include "practice/CustomerGame_Answer.h"
#include "practice/View_Practice.h"

void registerPracticeClasses(pf::ModuleClasses& module) {
    View_Practice::registerClass(module);
    CustomerGame_Answer::registerClass(module);
}
