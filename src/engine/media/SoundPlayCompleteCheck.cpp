// Watching sound channels for their completion or a time-out.
#include "engine/media/SoundPlayCompleteCheck.h"

#include <cmath>
#include <vector>

#include "engine/foundation/KSetTimeout.h"

// Keeps a table of watched channels, each with its function, its completion listener and perhaps a
// timer. Both triggers lead to finish, which has stopCheck take the entry out and disarm the two
// before the function runs, so the slower trigger cannot call it again. remove and dispose end
// watches through the same stopCheck but call nothing. An entry owns its channel, which therefore
// lives at least as long as its watch.
void SoundPlayCompleteCheck::check(const Channel& channel, pf::Fn fin, double timeout) {
    if (!channel) return;
    if (!scCatch) scCatch.emplace();
    // The earlier watch's time-out would otherwise end this one early.
    stopCheck(channel);
    Watch watch;
    watch.fin = std::move(fin);
    // The channel stores the listener, so a strong capture would make the channel own itself.
    std::weak_ptr<KSoundChannel> weak = channel;
    if (!std::isnan(timeout)) {
        watch.timeoutID = KSetTimeout::getInstance().setTimeout(
            [weak] {
                if (auto c = weak.lock()) finish(c);
            },
            timeout);
    }
    watch.listener = channel->addCompleteListener([weak] {
        if (auto c = weak.lock()) finish(c);
    });
    (*scCatch)[channel.get()] = Entry{channel, std::move(watch)};
}

void SoundPlayCompleteCheck::finish(const Channel& channel) {
    // The entry is already gone when the function runs, so that function may start a new watch on
    // the same channel.
    auto watch = stopCheck(channel);
    if (!watch || !watch->fin) return;
    try {
        watch->fin.call({});
    } catch (...) {
        // The watched function's errors are not the watch's concern.
    }
}

std::optional<SoundPlayCompleteCheck::Watch> SoundPlayCompleteCheck::stopCheck(const Channel& channel) {
    if (!channel || !scCatch) return std::nullopt;
    auto it = scCatch->find(channel.get());
    if (it == scCatch->end()) return std::nullopt;
    Watch watch = std::move(it->second.watch);
    scCatch->erase(it);
    channel->removeCompleteListener(watch.listener);
    if (!std::isnan(watch.timeoutID)) {
        // Uses instance() and not getInstance(), so a missing timer service is simply passed over.
        if (KSetTimeout* service = KSetTimeout::instance()) service->clearTimeout(watch.timeoutID);
    }
    return watch;
}

void SoundPlayCompleteCheck::remove(const pf::Fn& fin) {
    if (!scCatch) return;
    // The matches are copied first because stopCheck erases from the table, which would invalidate
    // the running iteration.
    std::vector<Channel> ended;
    for (const auto& [key, entry] : *scCatch)
        if (entry.watch.fin == fin) ended.push_back(entry.channel);
    for (const auto& channel : ended) stopCheck(channel);
}

void SoundPlayCompleteCheck::dispose() {
    if (!scCatch) return;
    std::vector<Channel> all;
    for (const auto& [key, entry] : *scCatch) all.push_back(entry.channel);
    for (const auto& channel : all) stopCheck(channel);
    // Dropping the table itself makes hasTable false until the next check creates it anew.
    scCatch.reset();
}

bool SoundPlayCompleteCheck::isWatching(const Channel& channel) {
    return scCatch && channel && scCatch->count(channel.get()) > 0;
}
