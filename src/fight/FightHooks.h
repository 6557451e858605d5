#pragma once
// FightHooks: what the fight layer fills in the engine when it is linked.
// The engine never includes src/fight; its fight seams answer "no scene"
// until install() runs (the main module's entry calls it, and so do the
// fight demo and the fight tests):
//   - the frame-script API's scene operations (ExecKScript::fightOperation):
//     getWorld, cameraScale, loopDisplayHV, newPerson and those of
//     FightHooks_Scene.cpp reach the scene and the game sprites, the rest
//     keep answering null until their parts of the layer exist;
//   - the engine's scene seams (Util: the ripple, the monster layer, the
//     camera follow, the fight tallies a restart resets);
//   - the fight classes scripts reach by name (registerClasses), which
//     also puts the game sprite classes on the list `Util::newPerson`
//     builds from a symbol's `className`;
//   - KGameSprite's static `isDebugArea`, which the debug channel's
//     "showdebugarea" sets through the class registry.
//   - the role's id that the engine stores send (RoleInfoLink), and the
//     batched game client (HttpConnect::client, Util::httpConnect);
//   - the sprites' lasting-effect runner (ExecBufferLogic), the plain
//     fighters' hit (PlainHit) and, without a device's, the recording
//     vibration (pf::Vibrator) behind Util::vibrate.
#include <span>
#include <string_view>

#include "platform/dyn/Value.h"

class ExecKScript;
namespace pf {
class ModuleClasses;
}

namespace FightHooks {
void install();
// Takes the hooks back and disposes the scene, if one is left.
void uninstall();
void registerClasses(pf::ModuleClasses& classes);
// Makes the batched game client when the engine has a client server list
// (`Util::clientURLArr`); install() calls it, and so does the host once it
// has set the list.
void connectGameClient();
// The scene's and the game sprites' operations (FightHooks_Scene.cpp);
// undefined when one declines (no scene, not a game sprite).
pf::Value sceneOperation(ExecKScript& host, std::string_view name, std::span<const pf::Value> argv);
// The monster waves and spawned persons of scripts (FightHooks_Persons.cpp).
pf::Value personsOperation(ExecKScript& host, std::string_view name, std::span<const pf::Value> argv);
void installSceneSeams();
void uninstallSceneSeams();
}  // namespace FightHooks
