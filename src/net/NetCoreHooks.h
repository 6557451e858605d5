#pragma once
// NetCoreHooks: connects the server link to the seams of the application
// core (CoreHooks): the restart and exit teardown destroys the channel, then
// the player service, and the server table, and the background handling holds and releases received
// commands. It also gives the link its login store (LoginStoreLSO), over the
// app's local store. The main module's start calls install() once.
class NetCoreHooks {
public:
    NetCoreHooks() = delete;

    static void install();
};
