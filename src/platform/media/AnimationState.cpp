// Tracks, mixing, completion and events of the skeleton runtime.
#include "platform/media/AnimationState.h"

#include <algorithm>
#include <cmath>

namespace pf::media {

namespace {

double keyedValue(const std::vector<std::pair<double, double>>& keys, double t) {
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](double v, const auto& k) { return v < k.first; });
    auto lo = hi - 1;
    const double span = hi->first - lo->first;
    const double k = span > 0 ? (t - lo->first) / span : 1;
    return lo->second + (hi->second - lo->second) * k;
}

double localTime(const Animation& a, double time, bool loop) {
    if (loop && a.duration > 0) {
        const double t = std::fmod(time, a.duration);
        // The end of a pass shows the last pose, not the first.
        return t == 0 && time > 0 ? a.duration : t;
    }
    return std::min(time, a.duration);
}

}  // namespace

void applyAnimation(const Animation& a, Skeleton& skeleton, double time, bool loop, double alpha) {
    const double t = localTime(a, time, loop);
    for (const Animation::BoneTimeline& tl : a.bones) {
        Bone& bone = *skeleton.bones()[static_cast<std::size_t>(tl.bone)];
        const double v = keyedValue(tl.keys, t);
        double* target = nullptr;
        double base = 0;
        switch (tl.channel) {
            case Animation::Channel::Rotate: target = &bone.rotation; base = bone.data().rotation; break;
            case Animation::Channel::X: target = &bone.x; base = bone.data().x; break;
            case Animation::Channel::Y: target = &bone.y; base = bone.data().y; break;
            case Animation::Channel::ScaleX: target = &bone.scaleX; base = bone.data().scaleX; break;
            case Animation::Channel::ScaleY: target = &bone.scaleY; base = bone.data().scaleY; break;
        }
        // Rotation and translation key offsets from the setup pose, scales
        // factors of it.
        const bool isScale = tl.channel == Animation::Channel::ScaleX || tl.channel == Animation::Channel::ScaleY;
        const double posed = isScale ? base * v : base + v;
        *target += (posed - *target) * alpha;
    }
    if (alpha < 0.5) return;
    for (const Animation::SlotTimeline& tl : a.slots) {
        auto it = std::upper_bound(tl.keys.begin(), tl.keys.end(), t, [](double v, const auto& k) { return v < k.first; });
        if (it == tl.keys.begin()) continue;
        skeleton.slots()[static_cast<std::size_t>(tl.slot)].setAttachment((it - 1)->second);
    }
}

bool AnimationState::setAnimationByName(int index, std::string_view name, bool loop) {
    if (index < 0 || !data_) return false;
    const Animation* a = data_->skeletonData()->findAnimation(name);
    if (!a) return false;
    if (tracks_.size() <= static_cast<std::size_t>(index)) tracks_.resize(static_cast<std::size_t>(index) + 1);
    Track& t = tracks_[static_cast<std::size_t>(index)];
    Track next;
    next.animation = a;
    next.loop = loop;
    if (t.animation == a) {
        // Starting the same animation again keeps a mix in progress.
        next.previous = t.previous;
        next.previousTime = t.previousTime;
        next.previousLoop = t.previousLoop;
        next.mixTime = t.mixTime;
        next.mixDuration = t.mixDuration;
    } else if (t.animation) {
        next.mixDuration = data_->mix(*t.animation, *a);
        if (next.mixDuration > 0) {
            next.previous = t.animation;
            next.previousTime = t.time;
            next.previousLoop = t.loop;
        }
    }
    t = next;
    return true;
}

void AnimationState::clearTrack(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < tracks_.size()) tracks_[static_cast<std::size_t>(index)] = Track{};
}

const AnimationState::Track* AnimationState::track(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<std::size_t>(index)].animation ? &tracks_[static_cast<std::size_t>(index)] : nullptr;
}

void AnimationState::update(double seconds) {
    const double dt = seconds * timeScale;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        if (!tracks_[i].animation) continue;
        // Listeners may set a new animation on this track: work on copies
        // and stop when the track changed under us.
        const Animation* a = tracks_[i].animation;
        const double before = tracks_[i].time;
        const double after = before + dt;
        const bool loop = tracks_[i].loop;
        tracks_[i].time = after;
        if (tracks_[i].previous) {
            tracks_[i].previousTime += dt;
            tracks_[i].mixTime += dt;
            if (tracks_[i].mixTime >= tracks_[i].mixDuration) tracks_[i].previous = nullptr;
        }
        if (dt <= 0) continue;
        const double d = a->duration;
        // Events in [before, after), pass by pass, then each completion.
        auto fireEvents = [&](double from, double to, bool closed) {
            for (const Animation::Event& e : a->events) {
                if (e.time >= from && (e.time < to || (closed && e.time <= to))) {
                    onEvent.dispatch(static_cast<int>(i), e.data);
                    if (i >= tracks_.size() || tracks_[i].animation != a) return false;
                }
            }
            return true;
        };
        if (!loop || d <= 0) {
            const double to = d <= 0 ? after : std::min(after, d);
            if (!tracks_[i].completedOnce && !fireEvents(before, to, after >= d)) continue;
            if (!tracks_[i].completedOnce && after >= d) {
                tracks_[i].completedOnce = true;
                onComplete.dispatch(static_cast<int>(i));
            }
            continue;
        }
        double pass = std::floor(before / d);
        double from = before - pass * d;
        double left = dt;
        while (left > 0) {
            const double room = d - from;
            const double step = std::min(left, room);
            if (!fireEvents(from, from + step, step >= room)) break;
            left -= step;
            if (step >= room) {
                onComplete.dispatch(static_cast<int>(i));
                if (i >= tracks_.size() || tracks_[i].animation != a) break;
                from = 0;
                pass += 1;
            } else {
                from += step;
            }
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) const {
    for (const Track& t : tracks_) {
        if (!t.animation) continue;
        if (t.previous && t.mixDuration > 0) {
            const double alpha = std::clamp(t.mixTime / t.mixDuration, 0.0, 1.0);
            applyAnimation(*t.previous, skeleton, t.previousTime, t.previousLoop, 1);
            // What only the animation mixed from keys fades back to the
            // setup pose.
            for (const Animation::BoneTimeline& old : t.previous->bones) {
                bool keyed = false;
                for (const Animation::BoneTimeline& now : t.animation->bones)
                    keyed = keyed || (now.bone == old.bone && now.channel == old.channel);
                if (keyed) continue;
                Bone& bone = *skeleton.bones()[static_cast<std::size_t>(old.bone)];
                const BoneData& setup = bone.data();
                switch (old.channel) {
                    case Animation::Channel::Rotate: bone.rotation += (setup.rotation - bone.rotation) * alpha; break;
                    case Animation::Channel::X: bone.x += (setup.x - bone.x) * alpha; break;
                    case Animation::Channel::Y: bone.y += (setup.y - bone.y) * alpha; break;
                    case Animation::Channel::ScaleX: bone.scaleX += (setup.scaleX - bone.scaleX) * alpha; break;
                    case Animation::Channel::ScaleY: bone.scaleY += (setup.scaleY - bone.scaleY) * alpha; break;
                }
            }
            applyAnimation(*t.animation, skeleton, t.time, t.loop, alpha);
        } else {
            applyAnimation(*t.animation, skeleton, t.time, t.loop, 1);
        }
    }
}

}  // namespace pf::media
