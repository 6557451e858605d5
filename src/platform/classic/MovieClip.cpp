// The classic timeline: playhead, labels, frame scripts and frame-ranged
// children.
#include "platform/classic/MovieClip.h"

#include <algorithm>

#include "platform/dyn/Value.h"

namespace pf::classic {

// Moves a playhead over frames 1 to totalFrames_ and brings children and scripts in line with it.
// Go-tos and enter-frames both end in arriveAt, which sets the frame, then updates the placed
// children, then runs the frame's script. entered_ tells a clip that merely shows frame 1 from one
// that has arrived there, so the first script is neither skipped nor run twice.
MovieClip::MovieClip(int totalFrames) : totalFrames_(std::max(1, totalFrames)) {}

void MovieClip::setTotalFrames(int frames) {
    totalFrames_ = std::max(1, frames);
    // Shortening the timeline only pulls the playhead back; placements are not updated and no
    // script runs here.
    if (currentFrame_ > totalFrames_) currentFrame_ = totalFrames_;
}

std::string MovieClip::currentLabel() const {
    int best = 0;
    std::string label;
    // Labels are not kept in frame order, so all are scanned. With labels at 1, 5 and 9 and the
    // playhead on 7, the one at 5 wins; of two labels on one frame, the one added first wins.
    for (const auto& [name, frame] : labels_)
        if (frame <= currentFrame_ && frame > best) {
            best = frame;
            label = name;
        }
    return label;
}

void MovieClip::play() { playing_ = true; }
void MovieClip::stop() { playing_ = false; }

// Stepping also stops the clip. On the last frame the target equals the current frame, so stopping
// is all that happens once the clip has been entered.
void MovieClip::nextFrame() { goTo(std::min(currentFrame_ + 1, totalFrames_), false); }
void MovieClip::prevFrame() { goTo(std::max(currentFrame_ - 1, 1), false); }

bool MovieClip::gotoAndPlay(int frame) { return goTo(frame, true); }
bool MovieClip::gotoAndStop(int frame) { return goTo(frame, false); }

bool MovieClip::gotoAndPlay(std::string_view label) {
    const int f = frameOfLabel(label);
    // An unknown label gives 0 and ends here, before goTo can touch the play state.
    return f > 0 && goTo(f, true);
}

bool MovieClip::gotoAndStop(std::string_view label) {
    const int f = frameOfLabel(label);
    return f > 0 && goTo(f, false);
}

bool MovieClip::goTo(int frame, bool play) {
    // Set before the early return, so a go-to to the frame already shown still starts or stops the
    // clip, and before the script, so the script's own play or stop has the last word.
    playing_ = play;
    frame = std::clamp(frame, 1, totalFrames_);
    if (frame == currentFrame_ && entered_) return true;
    // Before the first enter-frame even frame 1 has not been arrived at.
    entered_ = true;
    arriveAt(frame);
    return true;
}

void MovieClip::addFrameLabel(std::string label, int frame) {
    frame = std::clamp(frame, 1, totalFrames_);
    // Adding a known label again moves it, which keeps names unique for frameOfLabel.
    for (auto& [name, f] : labels_)
        if (name == label) {
            f = frame;
            return;
        }
    labels_.emplace_back(std::move(label), frame);
}

int MovieClip::frameOfLabel(std::string_view label) const {
    for (const auto& [name, frame] : labels_)
        if (name == label) return frame;
    return 0;
}

void MovieClip::addFrameScript(int frameIndex, pf::Fn script) {
    if (frameIndex < 0) return;
    if (script) scripts_[frameIndex] = std::move(script);
    else scripts_.erase(frameIndex);
}

void MovieClip::placeOnFrames(const std::shared_ptr<DisplayObject>& child, int firstFrame, int lastFrame) {
    if (!child) return;
    // A last frame before the first is raised to it: 5 to 2 becomes frame 5 alone.
    placements_.push_back({child, std::max(1, firstFrame), std::max(firstFrame, lastFrame), nullptr, {}});
    updatePlacements();
}

void MovieClip::placeGraphic(const std::shared_ptr<MovieClip>& child, int firstFrame, std::vector<int> childFrames) {
    if (!child || childFrames.empty()) return;
    const int first = std::max(1, firstFrame);
    // Three child frames from frame 4 on cover 4 to 6, so the index currentFrame_ - first always
    // lies within the list.
    const int last = first + static_cast<int>(childFrames.size()) - 1;
    placements_.push_back({child, first, last, child, std::move(childFrames)});
    updatePlacements();
}

void MovieClip::restart() {
    currentFrame_ = 1;
    playing_ = true;
    // Makes the next advanceTimeline run frame 1's script instead of moving on to frame 2.
    entered_ = false;
    updatePlacements();
}

void MovieClip::updatePlacements() {
    // A script run by a graphic symbol's go-to may change the list: walk by index.
    for (std::size_t i = 0; i < placements_.size(); ++i) {
        const Placement& p = placements_[i];
        const bool on = currentFrame_ >= p.first && currentFrame_ <= p.last;
        if (on && p.child->parent() != this) {
            // Only a child that is not on this clip yet starts over; one that stays across several
            // frames keeps its playhead.
            if (auto* clip = dynamic_cast<MovieClip*>(p.child.get())) clip->restart();
            addChild(p.child);
        }
        if (!on && p.child->parent() == this) removeChild(p.child.get());
        if (on && p.graphic) {
            const auto shown = p.graphic;
            // Passing false leaves the graphic stopped, so its own enter-frame does not move it
            // off the frame chosen here.
            shown->goTo(p.frames[static_cast<std::size_t>(currentFrame_ - p.first)], false);
        }
    }
}

void MovieClip::advanceTimeline() {
    // Comes before the playing test, so a clip stopped before its first enter-frame still runs the
    // script of the frame it shows.
    if (!entered_) {
        entered_ = true;
        arriveAt(currentFrame_);
        return;
    }
    // A single frame would wrap onto itself and run its script again at each enter-frame.
    if (!playing_ || totalFrames_ == 1) return;
    arriveAt(currentFrame_ == totalFrames_ ? 1 : currentFrame_ + 1);
}

void MovieClip::arriveAt(int frame) {
    currentFrame_ = frame;
    changed();
    // Placed children are updated before the script runs, so the script finds the new frame's
    // children in place.
    updatePlacements();
    // Scripts are keyed from 0 and frames count from 1: frame 3 looks up key 2.
    const auto it = scripts_.find(frame - 1);
    // At the depth limit the playhead and the children have already moved; only the script is left
    // out.
    if (it == scripts_.end() || scriptDepth_ >= kMaxScriptDepth) return;
    // The script may replace itself or drop the clip: hold both.
    const pf::Fn script = it->second;
    auto keep = sharedFromThis();
    ++scriptDepth_;
    script();
    --scriptDepth_;
}

bool MovieClip::hasProperty(std::string_view name) const {
    return name == "currentFrame" || name == "totalFrames" || name == "currentLabel" || name == "isPlaying" ||
           Sprite::hasProperty(name);
}

pf::Value MovieClip::getProperty(std::string_view name) const {
    if (name == "currentFrame") return currentFrame_;
    if (name == "totalFrames") return totalFrames_;
    if (name == "currentLabel") return currentLabel();
    if (name == "isPlaying") return playing_;
    return Sprite::getProperty(name);
}

pf::Value MovieClip::callMethod(std::string_view name, std::span<const pf::Value> args) {
    const pf::Value a = args.empty() ? pf::Value() : args[0];
    auto go = [&](bool playOn) {
        // A string is taken as a label even if it holds digits; other values are converted to a
        // frame number.
        if (a.isString()) return playOn ? gotoAndPlay(a.toString()) : gotoAndStop(a.toString());
        return playOn ? gotoAndPlay(static_cast<int>(a.toNumber())) : gotoAndStop(static_cast<int>(a.toNumber()));
    };
    if (name == "play") play();
    else if (name == "stop") stop();
    else if (name == "nextFrame") nextFrame();
    else if (name == "prevFrame") prevFrame();
    else if (name == "gotoAndPlay") go(true);
    else if (name == "gotoAndStop") go(false);
    else return Sprite::callMethod(name, args);
    return {};
}

}  // namespace pf::classic
