#pragma once
// pf::test::TouchScript: a recorded touch script replayed into a running app.
// One entry a line, "FRAME press|move|release X Y" at stage coordinates or
// "FRAME mark NAME"; lines starting with "#" and empty lines are skipped.
// Frames count from the start of the replay and must not fall. `play` feeds
// each touch into the GPU layer's touch processor on its frame, runs one app
// frame per frame, and calls the mark handler (a screenshot, a check) on a
// mark's frame before that frame runs.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <filesystem>

namespace pf::gpu {
class GpuRuntime;
class TouchProcessor;
}

namespace pf::test {

class TouchScript {
public:
    enum class Kind { Press, Move, Release, Mark };
    struct Entry {
        int frame = 0;
        Kind kind = Kind::Mark;
        double x = 0, y = 0;
        std::string mark;
    };

    // Nothing (and the error text) for a line it cannot read.
    static std::optional<TouchScript> parse(std::string_view text, std::string* error = nullptr);

    const std::vector<Entry>& entries() const { return entries_; }
    int lastFrame() const { return entries_.empty() ? 0 : entries_.back().frame; }

    // Runs frames 0 .. lastFrame() + tail, handing each touch to `feed` on
    // its frame (a window's input reaches the GPU layer and the classic
    // stage alike).
    void play(const std::function<void(const Entry&)>& feed, const std::function<void()>& stepFrame,
              const std::function<void(const std::string& mark)>& onMark = {}, int tail = 0) const;
    // The same into the GPU layer's touch processor.
    void play(gpu::TouchProcessor& touches, const std::function<void()>& stepFrame,
              const std::function<void(const std::string& mark)>& onMark = {}, int tail = 0) const;

    // A mark handler that draws the stage and saves it as `folder`/NAME.png;
    // the files written are added to `written`.
    static std::function<void(const std::string&)> screenshots(gpu::GpuRuntime& gpu, std::filesystem::path folder,
                                                               std::vector<std::filesystem::path>* written = nullptr);

private:
    std::vector<Entry> entries_;
};

}  // namespace pf::test
