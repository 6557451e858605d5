#pragma once
// NetRuntime: the process runtime the server link runs on: the runtime of the
// main module's stage when there is one, else the process's own. Sockets,
// HTTP requests and the channel's clock all take it from here, so a test
// that puts a stage on a virtual-clock runtime moves every one of them.
namespace pf {
class Runtime;
}

class NetRuntime {
public:
    NetRuntime() = delete;

    static pf::Runtime& get();
};
