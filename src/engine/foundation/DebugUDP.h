#pragma once
// DebugUDP: the engine's debug agent as the engine foundation sees it: its
// command table, which `Util::execCommand` runs by name. The debug channel
// fills the table with its commands; until it does the table is empty.
#include "platform/dyn/Value.h"

class DebugUDP {
public:
    static DebugUDP& getInstance() {
        static DebugUDP agent;
        return agent;
    }

    // Command name -> {fun (parameter, peerName), desc, parameter, parameterArr, checkParameter}.
    pf::Value commends = pf::Value::object();

private:
    DebugUDP() = default;
};
