#pragma once
// RuntimeDescription: the texts by which the app knows the runtime it runs on:
// the version text that leads with the device kind ("AND", "IOS", "WIN"),
// the operating-system text, and the application id. `Config.initF` reads
// them once per module start.
#include <string>

struct RuntimeDescription {
    // The device kind, a blank and four comma-separated numbers, such as
    // "WIN 32,0,0,0". The second and third characters after the blank are
    // read as the runtime's major version.
    std::string versionText;
    // "Linux 6.1.0", "Windows 10", ...; `Config.isPC` looks for "Win" in it.
    std::string osText;
    // The application id, which also names the local stores.
    std::string applicationId;

    // What this build reports about the machine it runs on. Desktop builds of
    // every operating system are the "WIN" device kind: the system knows only
    // phones, tablets and the desktop development build.
    static RuntimeDescription ofThisDevice();
};
