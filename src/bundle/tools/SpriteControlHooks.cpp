// The sprite helpers' control factories.
#include "bundle/tools/SpriteControlHooks.h"

void SpriteControlHooks::clear() {
    makeButton = nullptr;
    makeImageNum = nullptr;
    defaultNumberBundle = nullptr;
    setImageNumValue = nullptr;
    makeClassicButton = nullptr;
}
