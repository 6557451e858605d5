/*
 * Turns the launcher's script flags into a flat list of events, each tied to a frame, and a
 * separate list of screenshot frames. fromOptions hands each flag's text to its parser, which
 * splits it into entries, reads the frame after the last "@" and appends the resulting events. A
 * parser stores nothing until all its entries have been read, so a malformed one leaves the lists
 * as they were. The frame loop can then ask eventsAt for any frame in any order, since asking
 * changes nothing.
 */
#include "launcher/DesktopInput.h"

#include <algorithm>
#include <charconv>

#include "platform/runtime/CommandLine.h"

namespace pf {

namespace {

// Keeps the casts to int and the drag arithmetic in range: the largest product there is 100000 *
// 10.
constexpr std::uint64_t kMaxCoordinate = 100000;

std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t n = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    // The whole text must be digits: "12a" stops early, a sign or blank fails to parse, and a
    // value beyond 64 bits sets ec.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return n;
}

// The entries of a list separated by `separator`, empty ones left out.
std::vector<std::string> entries(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // A missing separator makes end the text's size, so start then passes it and the loop ends.
    // "a;;b" yields "a" from 0 to 1, skips the empty entry at 2 and yields "b" from 3 to 4.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

struct Point {
    int x, y;
};

std::optional<Point> point(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // The second number takes everything after the first comma, so "1,2,3" is refused because
    // "2,3" is no number.
    const auto x = number(text.substr(0, comma)), y = number(text.substr(comma + 1));
    if (!x || !y || *x > kMaxCoordinate || *y > kMaxCoordinate) return std::nullopt;
    return Point{static_cast<int>(*x), static_cast<int>(*y)};
}

// "WHAT@FRAME", split at the last "@".
std::optional<std::pair<std::string, std::uint64_t>> timed(const std::string& entry) {
    // Searching from the end lets typed text hold an "@" itself: "text:a@b@30" splits into
    // "text:a@b" and frame 30. The first part may be empty, which the callers refuse.
    const std::size_t at = entry.rfind('@');
    if (at == std::string::npos) return std::nullopt;
    const auto frame = number(std::string_view(entry).substr(at + 1));
    if (!frame) return std::nullopt;
    return std::pair{entry.substr(0, at), *frame};
}

}  // namespace

bool DesktopInput::addTaps(const std::string& text) {
    // Collected apart from timed_, so a bad entry late in the list leaves no earlier taps behind.
    // A text without entries succeeds and adds nothing.
    std::vector<Timed> parsed;
    for (const std::string& entry : entries(text, ';')) {
        const auto t = timed(entry);
        const auto p = t ? point(t->first) : std::nullopt;
        if (!p) return false;
        parsed.push_back({t->second, {Event::Kind::Press, p->x, p->y, {}}});
        parsed.push_back({t->second + 1, {Event::Kind::Release, p->x, p->y, {}}});
    }
    timed_.insert(timed_.end(), parsed.begin(), parsed.end());
    return true;
}

bool DesktopInput::addDrags(const std::string& text) {
    std::vector<Timed> parsed;
    for (const std::string& entry : entries(text, ';')) {
        const auto t = timed(entry);
        if (!t) return false;
        const std::size_t arrow = t->first.find('>');
        if (arrow == std::string::npos) return false;
        const auto from = point(std::string_view(t->first).substr(0, arrow));
        const auto to = point(std::string_view(t->first).substr(arrow + 1));
        if (!from || !to) return false;
        parsed.push_back({t->second, {Event::Kind::Press, from->x, from->y, {}}});
        for (int step = 1; step <= kDragSteps; ++step) {
            // Multiplying before dividing keeps short moves from vanishing: from 0 to 25, step 1
            // gives 25 / 10 = 2 and step 2 gives 5. Step 10 lands exactly on the target.
            const int x = from->x + (to->x - from->x) * step / kDragSteps;
            const int y = from->y + (to->y - from->y) * step / kDragSteps;
            parsed.push_back({t->second + static_cast<std::uint64_t>(step), {Event::Kind::Move, x, y, {}}});
        }
        // For a press on frame 20 the moves fall on frames 21 to 30 and the release on 31.
        parsed.push_back({t->second + kDragSteps + 1, {Event::Kind::Release, to->x, to->y, {}}});
    }
    timed_.insert(timed_.end(), parsed.begin(), parsed.end());
    return true;
}

bool DesktopInput::addKeys(const std::string& text) {
    std::vector<Timed> parsed;
    for (const std::string& entry : entries(text, ';')) {
        const auto t = timed(entry);
        if (!t) return false;
        if (t->first == "back") {
            parsed.push_back({t->second, {Event::Kind::BackDown, 0, 0, {}}});
            parsed.push_back({t->second + 1, {Event::Kind::BackUp, 0, 0, {}}});
        } else if (t->first.starts_with("text:") && t->first.size() > 5) {
            // The offset drops the prefix, and the size test before it refuses a bare "text:". The
            // wait and scene forms work alike, with six characters for "scene:".
            parsed.push_back({t->second, {Event::Kind::Text, 0, 0, t->first.substr(5)}});
        } else if (t->first.starts_with("wait:") && t->first.size() > 5) {
            parsed.push_back({t->second, {Event::Kind::Wait, 0, 0, t->first.substr(5)}});
        } else if (t->first.starts_with("scene:") && t->first.size() > 6) {
            parsed.push_back({t->second, {Event::Kind::Scene, 0, 0, t->first.substr(6)}});
        } else {
            return false;
        }
    }
    timed_.insert(timed_.end(), parsed.begin(), parsed.end());
    return true;
}

bool DesktopInput::addShots(const std::string& text) {
    std::vector<std::uint64_t> parsed;
    for (const std::string& entry : entries(text, ',')) {
        const auto frame = number(entry);
        if (!frame) return false;
        parsed.push_back(*frame);
    }
    // Frames are kept as given, neither sorted nor freed of repeats.
    shots_.insert(shots_.end(), parsed.begin(), parsed.end());
    return true;
}

std::vector<DesktopInput::Event> DesktopInput::eventsAt(std::uint64_t frame) const {
    std::vector<Event> out;
    // Events sharing a frame come out in the order they were added. With fromOptions that means
    // taps, then drags, then keys.
    for (const Timed& t : timed_)
        if (t.frame == frame) out.push_back(t.event);
    return out;
}

std::vector<std::string> DesktopInput::waitTexts() const {
    std::vector<std::string> out;
    // The order is that of the entries, which need not be the order of their frames. Scene names
    // are not included.
    for (const Timed& t : timed_)
        if (t.event.kind == Event::Kind::Wait) out.push_back(t.event.text);
    return out;
}

std::optional<DesktopInput> DesktopInput::fromOptions(const CommandLine& options, std::string& error) {
    DesktopInput input;
    struct Flag {
        const char* name;
        bool (DesktopInput::*add)(const std::string&);
        const char* form;
    };
    for (const Flag& flag : {Flag{"--taps", &DesktopInput::addTaps, "X,Y@FRAME entries separated by ';'"},
                             Flag{"--drags", &DesktopInput::addDrags, "X1,Y1>X2,Y2@FRAME entries separated by ';'"},
                             Flag{"--keys", &DesktopInput::addKeys,
                                  "back@FRAME, text:TEXT@FRAME, wait:TEXT@FRAME or scene:NAME@FRAME entries separated by ';'"},
                             Flag{"--shots", &DesktopInput::addShots, "frame numbers separated by ','"}}) {
        const auto text = options.value(flag.name);
        // An absent flag is skipped, and a present one goes on only if its parser accepts it.
        if (!text || (input.*flag.add)(*text)) continue;
        // For example, --shots=x reports: --shots takes frame numbers separated by ',', not "x".
        // The first bad flag ends the reading, and the partly filled input is discarded.
        error = std::string(flag.name) + " takes " + flag.form + ", not \"" + *text + "\"";
        return std::nullopt;
    }
    if (auto prefix = options.value("--shot-prefix")) input.shotPrefix = *prefix;
    return input;
}

}  // namespace pf
