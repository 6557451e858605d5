#pragma once
// pf::DesktopInput: the scripted input of a desktop run, read from the
// launcher's flags, so a headless run can walk a road as a person would:
//
//   --taps=X,Y@F;...          press at window point (X, Y) on frame F,
//                             release there on frame F + 1
//   --drags=X1,Y1>X2,Y2@F;... press at (X1, Y1) on frame F, move in
//                             kDragSteps even steps to (X2, Y2) on the
//                             frames after, release there one frame later
//   --keys=K@F;...            on frame F: "back" the device's back key (down,
//                             and up on the next frame), "text:TEXT" the
//                             text typed into the focused input (everything
//                             after "text:" up to the last "@"; no ";"),
//                             "wait:TEXT" the script stands on frame F
//                             (its frames stop counting while the app runs
//                             on) until a log line holding TEXT has been
//                             written (two minutes of frames at most): a
//                             step that follows a peer's answer or a file's
//                             load waits for it, not for a number of frames;
//                             "scene:NAME" the script stands on frame F the
//                             same way until the app's screen is of class
//                             NAME, its switch ended and the screen not busy:
//                             a tap on a screen waits for the screen
//   --shots=F1,F2,...         a screenshot after frame F is drawn, written to
//   --shot-prefix=P           P + F + ".png" ("shot-" without the prefix)
//
// Parsing is pure; `eventsAt` says what to hand the window on a frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf {

class CommandLine;

class DesktopInput {
public:
    static constexpr int kDragSteps = 10;

    struct Event {
        enum class Kind { Press, Move, Release, BackDown, BackUp, Text, Wait, Scene };
        Kind kind = Kind::Press;
        int x = 0, y = 0;
        std::string text;
        bool operator==(const Event&) const = default;
    };

    // The input of the flags, or nothing with the reason in `error`.
    static std::optional<DesktopInput> fromOptions(const CommandLine& options, std::string& error);

    // Each parser takes the flag's value; nothing when an entry is malformed.
    bool addTaps(const std::string& text);
    bool addDrags(const std::string& text);
    bool addKeys(const std::string& text);
    bool addShots(const std::string& text);

    // What happens on `frame`, in the order given.
    std::vector<Event> eventsAt(std::uint64_t frame) const;
    bool empty() const { return timed_.empty(); }
    // The log texts the script waits for, in the order given.
    std::vector<std::string> waitTexts() const;

    const std::vector<std::uint64_t>& shots() const { return shots_; }
    std::string shotFile(std::uint64_t frame) const { return shotPrefix + std::to_string(frame) + ".png"; }
    std::string shotPrefix = "shot-";

private:
    struct Timed {
        std::uint64_t frame;
        Event event;
    };
    void add(std::uint64_t frame, Event event) { timed_.push_back({frame, std::move(event)}); }
    std::vector<Timed> timed_;
    std::vector<std::uint64_t> shots_;
};

}  // namespace pf
