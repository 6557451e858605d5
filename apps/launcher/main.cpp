// The launcher executable: sets up the platform from its flags, brings up the
// GPU stage with the classic display list over it, puts the launcher on the
// classic stage and drives the runtime: headless for a fixed number of
// frames, or with a window until it is asked to exit. With --screenshot the
// last frame is written as a PNG.
//
//   launcher [--headless] [--frames=N] [--app-dir=PATH] [--storage-dir=PATH]
//            [--screenshot=FILE] [--agreement-host=URL] [--website-host=URL]
//            [--taps=X,Y@FRAME;...]
//
// --taps presses and releases the left button at window point (X, Y) on
// frame FRAME, as a person would: a headless run can pass the agreement or
// press through a screen with it.
//
// The two hosts (also PF_AGREEMENT_HOST, PF_WEBSITE_HOST) are scheme and
// host only, such as "https://www.ziver.cn"; pages on the agreement host are
// the only ones that may call back into the app.
#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <SDL.h>

#include "launcher/MainAND.h"
#include "platform/classic/Stage.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/Sprite.h"
#include "platform/io/Files.h"
#include "platform/io/Roots.h"
#include "platform/runtime/CommandLine.h"
#include "platform/runtime/Runtime.h"

namespace {

// Three seconds of frames: enough to show that start-up and the loop work.
constexpr std::uint64_t kHeadlessDefaultFrames = 90;
// Exit code for a command line that cannot be understood.
constexpr int kUsageError = 2;
constexpr int kStartError = 1;
// The app's design stage.
constexpr double kStageWidth = 1280;
constexpr double kStageHeight = 720;

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int sig) { stopSignal = sig; }

std::optional<std::uint64_t> parseCount(const std::string& text) {
    std::uint64_t n = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return n;
}

// A host setting from its flag or variable: "http(s)://host[:port]" with
// nothing after the host, else the default stays and the run says why.
void readHost(const pf::CommandLine& options, std::string_view flag, std::string_view variable,
              std::string& target) {
    const std::optional<std::string> text = options.setting(flag, variable);
    if (!text) return;
    const std::string& url = *text;
    const std::size_t start = url.rfind("https://", 0) == 0 ? 8 : url.rfind("http://", 0) == 0 ? 7 : 0;
    const bool plainHost = start != 0 && url.size() > start &&
                           url.find_first_of("/?#@ ", start) == std::string::npos;
    if (!plainHost) {
        std::fprintf(stderr, "launcher: %.*s takes a scheme and host only; keeping %s\n",
                     static_cast<int>(flag.size()), flag.data(), target.c_str());
        return;
    }
    target = url;
}

struct Tap {
    int x = 0;
    int y = 0;
    std::uint64_t frame = 0;
};

// "X,Y@FRAME" entries separated by ';'; nullopt when one is malformed.
std::optional<std::vector<Tap>> parseTaps(const std::string& text) {
    std::vector<Tap> taps;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string entry = text.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        const std::size_t comma = entry.find(','), at = entry.find('@');
        if (comma == std::string::npos || at == std::string::npos || at < comma) return std::nullopt;
        const auto x = parseCount(entry.substr(0, comma));
        const auto y = parseCount(entry.substr(comma + 1, at - comma - 1));
        const auto frame = parseCount(entry.substr(at + 1));
        if (!x || !y || !frame || *x > 100000 || *y > 100000) return std::nullopt;
        taps.push_back({static_cast<int>(*x), static_cast<int>(*y), *frame});
    }
    return taps;
}

void pushButton(std::uint32_t window, const Tap& tap, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = tap.x;
    e.button.y = tap.y;
    SDL_PushEvent(&e);
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = pf::CommandLine::fromMain(argc, argv);
    auto& runtime = pf::Runtime::instance();
    runtime.configure(options);
    pf::io::Files::instance().setRoots(pf::io::Roots::fromOptions(options));

    std::optional<std::uint64_t> frames;
    if (auto text = options.value("--frames")) {
        frames = parseCount(*text);
        if (!frames) {
            std::fprintf(stderr, "launcher: --frames needs a whole number, not \"%s\"\n", text->c_str());
            return kUsageError;
        }
    } else if (runtime.isHeadless()) {
        frames = kHeadlessDefaultFrames;
    }

    std::vector<Tap> taps;
    if (auto text = options.value("--taps")) {
        auto parsed = parseTaps(*text);
        if (!parsed) {
            std::fprintf(stderr, "launcher: --taps takes X,Y@FRAME entries separated by ';', not \"%s\"\n",
                         text->c_str());
            return kUsageError;
        }
        taps = std::move(*parsed);
    }

    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    runtime.addHook(pf::Phase::Input, [&runtime] {
        if (stopSignal != 0) runtime.requestExit(0);
    });
    if (frames) {
        if (*frames == 0) return 0;
        runtime.addHook(pf::Phase::AfterFrame, [&runtime, limit = *frames] {
            if (runtime.frameCount() >= limit) runtime.requestExit(0);
        });
    }

    pf::gpu::GpuRuntime::Options gpuOptions;
    gpuOptions.stageWidth = kStageWidth;
    gpuOptions.stageHeight = kStageHeight;
    gpuOptions.title = "Ziver";
    pf::gpu::GpuRuntime gpu(
        runtime, [] { return std::make_shared<pf::gpu::Sprite>(); }, gpuOptions);
    if (!gpu.isValid()) {
        std::fprintf(stderr, "launcher: %s\n", gpu.error().c_str());
        return kStartError;
    }
    gpu.start();
    if (!taps.empty()) {
        // The press on its frame, the release on the next.
        runtime.addHook(pf::Phase::Input, [&runtime, &gpu, taps] {
            const std::uint64_t frame = runtime.frameCount();
            const std::uint32_t window = gpu.context() ? gpu.context()->windowId() : 0;
            for (const Tap& tap : taps) {
                if (tap.frame == frame) pushButton(window, tap, true);
                if (tap.frame + 1 == frame) pushButton(window, tap, false);
            }
        });
    }
    int code = 0;
    {
        // The classic stage and everything on it go before the GPU runtime.
        auto stage = pf::classic::Stage::create(runtime, &gpu);
        pf::LauncherSettings settings;
        readHost(options, "--agreement-host", "PF_AGREEMENT_HOST", settings.agreementHost);
        readHost(options, "--website-host", "PF_WEBSITE_HOST", settings.websiteHost);
        auto launcher = pf::MainAND::create(stage, std::move(settings));
        code = runtime.run();
        if (auto file = options.value("--screenshot")) {
            auto bitmap = gpu.drawToBitmap();
            if (!bitmap || !bitmap->savePng(*file)) {
                std::fprintf(stderr, "launcher: could not write %s\n", file->c_str());
                code = kStartError;
            }
        }
        launcher->shutdown();
        stage->removeChildren();
    }
    std::printf("launcher: %llu frames, exit %d\n", static_cast<unsigned long long>(runtime.frameCount()), code);
    return code;
}
