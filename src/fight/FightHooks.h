#pragma once
// FightHooks: what the fight layer fills in the engine when it is linked.
// The engine never includes src/fight; its fight seams answer "no scene"
// until install() runs (the main module's entry calls it, and so do the
// fight demo and the fight tests):
//   - the frame-script API's scene operations (ExecKScript::fightOperation):
//     getWorld, cameraScale, loopDisplayHV and newPerson reach the scene,
//     the rest keep answering null until their parts of the layer exist;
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
}  // namespace FightHooks
