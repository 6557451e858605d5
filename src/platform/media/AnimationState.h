#pragma once
// The skeleton runtime's animation state: tracks that each play one
// animation, looping or once, mixed in over the data's mix time from the
// one they replace, with completion and event signals.
//
// update(t) moves every track by t seconds (times the state's time scale);
// apply(skeleton) poses the skeleton: setup pose, then each track's
// animation at its time, a track still mixing blending from the animation
// it replaced. Completion is signalled with the track index from within
// update whenever a track reaches its animation's end (every loop of a
// looping animation, once otherwise); events keyed at times passed during
// the update are signalled in time order, before that completion.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/media/Skeleton.h"

namespace pf::media {

class AnimationStateData {
public:
    explicit AnimationStateData(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}
    const std::shared_ptr<const SkeletonData>& skeletonData() const { return data_; }
    double mix(const Animation& from, const Animation& to) const { return data_->mixDuration(from.name, to.name); }

private:
    std::shared_ptr<const SkeletonData> data_;
};

// A list of listeners called in the order added; adding returns an id that
// removes the listener. Listeners may remove themselves while called.
template <typename... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;
    int add(Listener l) {
        listeners_.push_back({++next_, std::make_shared<Listener>(std::move(l))});
        return next_;
    }
    void remove(int id) { std::erase_if(listeners_, [id](const auto& e) { return e.first == id; }); }
    void clear() { listeners_.clear(); }
    std::size_t size() const { return listeners_.size(); }
    void dispatch(Args... args) const {
        auto copy = listeners_;
        for (const auto& [id, l] : copy) (*l)(args...);
    }

private:
    std::vector<std::pair<int, std::shared_ptr<Listener>>> listeners_;
    int next_ = 0;
};

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<AnimationStateData> data) : data_(std::move(data)) {}

    struct Track {
        const Animation* animation = nullptr;
        bool loop = false;
        double time = 0;
        bool completedOnce = false;
        const Animation* previous = nullptr;
        double previousTime = 0;
        bool previousLoop = false;
        double mixTime = 0;
        double mixDuration = 0;
    };

    // Replaces what the track plays; false (nothing changes) for an unknown
    // name.
    bool setAnimationByName(int track, std::string_view name, bool loop);
    void clearTrack(int track);
    const Track* track(int index) const;

    void update(double seconds);
    void apply(Skeleton& skeleton) const;

    double timeScale = 1;
    Signal<int> onComplete;
    Signal<int, const EventData&> onEvent;

private:
    std::shared_ptr<AnimationStateData> data_;
    std::vector<Track> tracks_;
};

// Poses bones and slots with an animation at a time; alpha below 1 blends
// from the current values.
void applyAnimation(const Animation& animation, Skeleton& skeleton, double time, bool loop, double alpha);

}  // namespace pf::media
