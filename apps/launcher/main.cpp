// The launcher executable: sets up the platform from its flags, brings up the
// GPU stage with the classic display list over it, puts the launcher on the
// classic stage and drives the runtime: headless for a fixed number of
// frames, or with a window until it is asked to exit. With --screenshot the
// last frame is written as a PNG.
//
//   launcher [--headless] [--frames=N] [--app-dir=PATH] [--storage-dir=PATH]
//            [--screenshot=FILE] [--agreement-host=URL] [--website-host=URL]
//            [--taps=X,Y@FRAME;...] [--drags=X1,Y1>X2,Y2@FRAME;...]
//            [--keys=back@FRAME;text:TEXT@FRAME;wait:TEXT@FRAME;scene:NAME@FRAME;...]
//            [--shots=FRAME,... [--shot-prefix=PREFIX]]
//
// The scripted input (launcher/DesktopInput.h) plays taps, drags, the back
// key and typed text on given frames as a person would, and writes
// screenshots after given frames: a headless run can walk a whole road.
// Those frames, and --frames, are the script's: they stop counting while the
// script waits for a log line or a screen, so a road does not outrun a slow
// peer or a busy machine.
//
// The two hosts (also PF_AGREEMENT_HOST, PF_WEBSITE_HOST) are scheme and
// host only, such as "https://www.ziver.cn"; pages on the agreement host are
// the only ones that may call back into the app.
#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <SDL.h>

#include "launcher/DesktopInput.h"
#include "launcher/MainAND.h"
#include "platform/classic/Stage.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/Sprite.h"
#include "platform/io/Files.h"
#include "platform/io/Roots.h"
#include "platform/runtime/CommandLine.h"
#include "platform/runtime/LogOutput.h"
#include "platform/runtime/Runtime.h"

namespace {

// Three seconds of frames: enough to show that start-up and the loop work.
constexpr std::uint64_t kHeadlessDefaultFrames = 90;
// How long the scripted input waits for a log line or a screen at most: two
// minutes of frames.
constexpr std::uint64_t kScriptWaitFrames = 3600;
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

// True when the app's screen is of class `name`, its switch has ended (the
// scene manager names the new screen when its fade is over) and it is not
// busy (a screen without that flag is never busy).
bool sceneReady(const std::string& name) {
    const pf::ClassRecord* scenes = pf::ClassRegistry::instance().find("com.MyClass.MySceneManager");
    const std::shared_ptr<pf::Host> scene = scenes ? scenes->getStatic("Scene").asHost() : nullptr;
    return scene && scene->className() == name && !scene->getProperty("busy").toBoolean();
}

// Hands one scripted event to the window, as SDL would report it.
void push(std::uint32_t window, const pf::DesktopInput::Event& event) {
    using Kind = pf::DesktopInput::Event::Kind;
    SDL_Event e{};
    switch (event.kind) {
        case Kind::Press:
        case Kind::Release:
            e.type = event.kind == Kind::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = window;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = event.kind == Kind::Press ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = event.x;
            e.button.y = event.y;
            break;
        case Kind::Move:
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = window;
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = event.x;
            e.motion.y = event.y;
            break;
        case Kind::BackDown:
        case Kind::BackUp:
            e.type = event.kind == Kind::BackDown ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = window;
            e.key.state = event.kind == Kind::BackDown ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = SDLK_AC_BACK;
            e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
            break;
        case Kind::Text:
            // One event per piece that fits SDL's text buffer, cut between characters.
            for (std::size_t at = 0; at < event.text.size();) {
                std::size_t n = std::min(event.text.size() - at, sizeof(e.text.text) - 1);
                while (n > 0 && at + n < event.text.size() && (event.text[at + n] & 0xC0) == 0x80) --n;
                SDL_Event t{};
                t.type = SDL_TEXTINPUT;
                t.text.windowID = window;
                event.text.copy(t.text.text, n, at);
                SDL_PushEvent(&t);
                at += n;
            }
            return;
        case Kind::Wait:
        case Kind::Scene:
            // The script's own steps: nothing reaches the window.
            return;
    }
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

    std::string inputError;
    const std::optional<pf::DesktopInput> input = pf::DesktopInput::fromOptions(options, inputError);
    if (!input) {
        std::fprintf(stderr, "launcher: %s\n", inputError.c_str());
        return kUsageError;
    }

    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    runtime.addHook(pf::Phase::Input, [&runtime] {
        if (stopSignal != 0) runtime.requestExit(0);
    });
    if (frames && *frames == 0) return 0;

    // The script's frames: the frames run, less those it stood waiting for a
    // log line or a screen. The log still goes to standard output; the texts
    // waited for are noted as their lines pass.
    struct Script {
        std::uint64_t frame = 0;
        std::uint64_t waited = 0;
        bool advanced = false;
        // What the script stands waiting for, and the check that ends the wait.
        std::string waitingFor;
        std::function<bool()> done;
        std::set<std::string> waits, seen;
    } script;
    for (const std::string& text : input->waitTexts()) script.waits.insert(text);
    // The sink goes before the script it notes into.
    struct SinkReset {
        ~SinkReset() { pf::LogOutput::setSink({}); }
    } sinkReset;
    if (!script.waits.empty()) {
        pf::LogOutput::setSink([&script](std::string_view line) {
            for (const std::string& text : script.waits)
                if (line.find(text) != std::string_view::npos) script.seen.insert(text);
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        });
    }
    runtime.addHook(pf::Phase::Input, [&script] {
        script.advanced = false;
        if (script.done) {
            // A line or screen that does not come within the bound ends the wait, so
            // a road gone astray ends with its log instead of hanging.
            if (!script.done() && ++script.waited < kScriptWaitFrames) return;
            if (script.waited >= kScriptWaitFrames)
                std::fprintf(stderr, "launcher: no %s after %llu frames; the script goes on\n",
                             script.waitingFor.c_str(), static_cast<unsigned long long>(script.waited));
            script.waitingFor.clear();
            script.done = nullptr;
            script.waited = 0;
        }
        ++script.frame;
        script.advanced = true;
    });
    if (frames) {
        runtime.addHook(pf::Phase::AfterFrame, [&runtime, &script, limit = *frames] {
            if (script.frame >= limit) runtime.requestExit(0);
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
    if (!input->empty()) {
        runtime.addHook(pf::Phase::Input, [&script, &gpu, &input] {
            if (!script.advanced) return;
            const std::uint32_t window = gpu.context() ? gpu.context()->windowId() : 0;
            using Kind = pf::DesktopInput::Event::Kind;
            // Waits on one frame add up: the script stands until each holds.
            const auto standUntil = [&script](std::string what, std::function<bool()> done) {
                if (done()) return;
                if (script.done) {
                    script.waitingFor += " and " + what;
                    script.done = [first = std::move(script.done), done = std::move(done)] { return first() && done(); };
                } else {
                    script.waitingFor = std::move(what);
                    script.done = std::move(done);
                }
            };
            for (const auto& event : input->eventsAt(script.frame)) {
                if (event.kind == Kind::Wait)
                    standUntil("line with \"" + event.text + "\"",
                               [&script, text = event.text] { return script.seen.contains(text); });
                else if (event.kind == Kind::Scene)
                    standUntil("ready screen " + event.text, [name = event.text] { return sceneReady(name); });
                else
                    push(window, event);
            }
        });
    }
    if (!input->shots().empty()) {
        // After the frame has been drawn (the GPU layer draws in its own
        // AfterFrame hook, added before this one).
        runtime.addHook(pf::Phase::AfterFrame, [&script, &gpu, &input] {
            if (!script.advanced) return;
            const std::uint64_t frame = script.frame;
            for (std::uint64_t shot : input->shots()) {
                if (shot != frame) continue;
                const std::string file = input->shotFile(frame);
                auto bitmap = gpu.drawToBitmap();
                if (!bitmap || !bitmap->savePng(file)) std::fprintf(stderr, "launcher: could not write %s\n", file.c_str());
                else std::printf("launcher: screenshot %s\n", file.c_str());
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
