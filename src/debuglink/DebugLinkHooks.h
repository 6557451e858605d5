#pragma once
// DebugLinkHooks: what the debug channel fills in the engine. The engine
// never includes src/debuglink; its seams do nothing until install() runs
// (the main module's entry calls it, and so do the debug link's tests):
//   - Util::startStrokeRecogniser: every setStage starts DrawLogic;
//   - Util::debugCommends: Util::execCommand runs DebugUDP's commands;
//   - ExecKScript::blendModeDebug: the frame-script API's BlendModeDebug.debug;
//   - the engine log keeps its lines while DebugLinkSettings::debugCommands
//     is on (read at install), so the log viewer and "showlog" have them.
// The game sprite's switch needs no hook here: "showdebugarea" sets the
// static `isDebugArea` of the game sprite class the fight layer registers.
namespace DebugLinkHooks {
void install();
// Takes the hooks back and forgets the recogniser, the agent and the probes.
void uninstall();
}  // namespace DebugLinkHooks
