#pragma once
// FrameScriptBridge: plugs the class-source language into the engine's
// frame-script host (`ExecKScript::makeScript`, `resetScriptCaches`). The
// main module's entry installs it; the language is initialised on first use.
class FrameScriptBridge {
public:
    FrameScriptBridge() = delete;
    static void install();
    static void uninstall();
};
