// content_builder: builds the content pack (see ContentPack.h).
//
//   content_builder --content=DIR --app-dir=DIR --server-dir=DIR [--espeak=PROGRAM]
#include <cstdio>

#include "ContentPack.h"
#include "platform/runtime/CommandLine.h"

// The exit code is 2 when a needed folder option is missing, 1 when the build reports an error and
// 0 when the pack is built.
int main(int argc, char** argv) {
    const auto options = pf::CommandLine::fromMain(argc, argv);
    content::ContentPack::Options o;
    const auto source = options.value("--content");
    const auto app = options.value("--app-dir");
    const auto server = options.value("--server-dir");
    if (!source || !app || !server) {
        std::fprintf(stderr, "usage: content_builder --content=DIR --app-dir=DIR --server-dir=DIR [--espeak=PROGRAM]\n");
        return 2;
    }
    o.source = *source;
    o.appDir = *app;
    o.serverDir = *server;
    // An empty "--espeak=" counts as not given, so the default in Options stays.
    if (auto espeak = options.value("--espeak"); espeak && !espeak->empty()) o.espeak = *espeak;
    // build() hands back the error text, and no value means success.
    if (auto error = content::ContentPack::build(o)) {
        std::fprintf(stderr, "content: %s\n", error->c_str());
        return 1;
    }
    return 0;
}
