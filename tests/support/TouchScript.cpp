/*
 * Turns the text of a touch script into entries in frame order, then replays them one app frame at
 * a time. The order parse checks is what the replay depends on, since play walks the entries with
 * a single forward cursor. The callback form of play holds the frame loop. The touch processor
 * form wraps it and translates entry kinds into touch phases, while screenshots builds a handler
 * to pass as onMark.
 */
#include "TouchScript.h"

#include <sstream>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/TouchProcessor.h"

namespace pf::test {

std::optional<TouchScript> TouchScript::parse(std::string_view text, std::string* error) {
    TouchScript script;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) -> std::optional<TouchScript> {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        Entry e;
        // stoi throws both for text that is not a number and for one too large for an int, so the
        // two end in the same message.
        try {
            e.frame = std::stoi(first);
        } catch (...) {
            return fail("no frame number");
        }
        // Equal frames are allowed and keep their order in the text: 3, 3, 5 passes, while 5, 3 is
        // refused.
        if (!script.entries_.empty() && e.frame < script.entries_.back().frame) return fail("frames fall");
        std::string kind;
        words >> kind;
        if (kind == "mark") {
            if (!(words >> e.mark)) return fail("mark without a name");
            e.kind = Kind::Mark;
        } else {
            if (kind == "press") e.kind = Kind::Press;
            else if (kind == "move") e.kind = Kind::Move;
            else if (kind == "release") e.kind = Kind::Release;
            else return fail("unknown entry \"" + kind + "\"");
            if (!(words >> e.x >> e.y)) return fail("touch without a point");
        }
        script.entries_.push_back(std::move(e));
    }
    return script;
}

void TouchScript::play(const std::function<void(const Entry&)>& feed, const std::function<void()>& stepFrame,
                       const std::function<void(const std::string&)>& onMark, int tail) const {
    std::size_t next = 0;
    // With entries at frames 0, 2 and 2 and a tail of 1, frames 0 to 3 run, and both entries of
    // frame 2 are handled before its step. An empty script with no tail still steps once.
    for (int frame = 0; frame <= lastFrame() + tail; ++frame) {
        for (; next < entries_.size() && entries_[next].frame == frame; ++next) {
            const Entry& e = entries_[next];
            if (e.kind != Kind::Mark) feed(e);
            else if (onMark) onMark(e.mark);
        }
        stepFrame();
    }
}

void TouchScript::play(gpu::TouchProcessor& touches, const std::function<void()>& stepFrame,
                       const std::function<void(const std::string&)>& onMark, int tail) const {
    play(
        [&touches](const Entry& e) {
            // Marks are filtered out before this callback, so the last branch stands for a
            // release. The constant id 1 makes the whole script one finger.
            const gpu::TouchPhase phase = e.kind == Kind::Press  ? gpu::TouchPhase::Began
                                          : e.kind == Kind::Move ? gpu::TouchPhase::Moved
                                                                 : gpu::TouchPhase::Ended;
            touches.enqueue(1, phase, e.x, e.y);
        },
        stepFrame, onMark, tail);
}

std::function<void(const std::string&)> TouchScript::screenshots(gpu::GpuRuntime& gpu, std::filesystem::path folder,
                                                                 std::vector<std::filesystem::path>* written) {
    // The handler keeps a reference to the runtime and the bare `written` pointer, so both must
    // outlive it. A picture that could not be drawn or saved is left out of `written`.
    return [&gpu, folder = std::move(folder), written](const std::string& mark) {
        auto picture = gpu.drawToBitmap();
        const auto file = folder / (mark + ".png");
        if (picture && picture->savePng(file) && written) written->push_back(file);
    };
}

}  // namespace pf::test
