// game_server: the local game server of a desktop run (see LocalGameServer).
//
//   game_server [--content=DIR] [--data-dir=DIR] [--ready-file=FILE] [--offer-update]
//
// --data-dir: where the fight's saved JSON is kept from one run to the next
// (vmserver_map.json; default build/<preset>/game_server_data).
//
// --offer-update: the update side offers the content's update.json too (a
// newer text and a newer main module), so a run goes through the update.
//
// Listens on 127.0.0.1 at two free ports, prints "game_server: ws=N http=N"
// and, with --ready-file, writes "N N" (WebSocket port, HTTP port) into that
// file once it listens. One line per request goes to standard output. Stops
// on SIGINT or SIGTERM.
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "LocalGameServer.h"
#include "platform/runtime/CommandLine.h"

#ifndef PF_SERVER_CONTENT_DIR
#define PF_SERVER_CONTENT_DIR "game_server_content"
#endif
#ifndef PF_SERVER_DATA_DIR
#define PF_SERVER_DATA_DIR "game_server_data"
#endif

int main(int argc, char** argv) {
    const auto options = pf::CommandLine::fromMain(argc, argv);
    const std::string content = options.value("--content").value_or(PF_SERVER_CONTENT_DIR);
    const std::filesystem::path data = options.value("--data-dir").value_or(PF_SERVER_DATA_DIR);

    // Signals are taken by sigwait below, on this thread only.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::mutex out;
    auto log = [&out](const std::string& line) {
        std::string flat = line;
        for (char& c : flat)
            if (c == '\n' || c == '\r') c = ' ';
        std::lock_guard lock(out);
        std::printf("%s\n", flat.c_str());
        std::fflush(stdout);
    };
    std::string error;
    auto server =
        LocalGameServer::open(content, log, error, options.hasFlag("--offer-update"), data / "vmserver_map.json");
    if (!server) {
        std::fprintf(stderr, "game_server: %s (build the content target first)\n", error.c_str());
        return 1;
    }
    log("game_server: ws=" + std::to_string(server->wsPort()) + " http=" + std::to_string(server->httpPort()));
    if (auto file = options.value("--ready-file")) {
        const std::string part = *file + ".part";
        {
            std::ofstream ready(part);
            ready << server->wsPort() << ' ' << server->httpPort() << '\n';
        }
        std::rename(part.c_str(), file->c_str());
    }
    int sig = 0;
    sigwait(&stop, &sig);
    log("game_server: stopped");
    return 0;
}
