// The engine's sound mixer: starting sounds by play type, the tick of end
// points, fades and glides, completion, stopping, pause and group scales.
#include "engine/media/PlaySound.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/audio/Sound.h"
#include "platform/dyn/ByteArray.h"

namespace {

double round2(double v) { return std::round(v * 100) / 100; }

// A record without a group matches no name, not even an empty one.
bool sameGroup(const PlaySound::Group& a, const std::string& b) { return a && *a == b; }

}  // namespace

// ----- lookups -----

double PlaySound::groupScale(const Group& group) {
    // No group, an unregistered group and a scale that is not a number all count as 1, so the
    // volume passes unchanged.
    if (!group || !groupVolumeScale) return 1;
    auto it = groupVolumeScale->find(*group);
    if (it == groupVolumeScale->end() || std::isnan(it->second)) return 1;
    return it->second;
}

std::shared_ptr<PlaySound::Record> PlaySound::newestOf(const SoundPtr& sound) {
    // Records are appended as they start, so walking from the back finds the newest first.
    for (auto it = PlayingV.rbegin(); it != PlayingV.rend(); ++it)
        if ((*it)->s == sound) return *it;
    return nullptr;
}

std::shared_ptr<PlaySound::Record> PlaySound::newestWith(const Channel& channel) {
    for (auto it = PlayingV.rbegin(); it != PlayingV.rend(); ++it)
        if ((*it)->sc == channel) return *it;
    return nullptr;
}

std::shared_ptr<PlaySound::Record> PlaySound::drop(const Channel& channel) {
    for (auto it = PlayingV.rbegin(); it != PlayingV.rend(); ++it) {
        if ((*it)->sc != channel) continue;
        auto record = *it;
        // A reverse iterator's base is one element further on, so the iterator is advanced before
        // conversion to erase the element just found. The local copy keeps the record alive for
        // the caller.
        PlayingV.erase(std::next(it).base());
        return record;
    }
    return nullptr;
}

bool PlaySound::isListed(const std::shared_ptr<Record>& record) {
    return std::find(PlayingV.begin(), PlayingV.end(), record) != PlayingV.end();
}

// Returns a copy, newest first, so callers can drop records from PlayingV while walking the
// result.
std::vector<std::shared_ptr<PlaySound::Record>> PlaySound::groupRecords(const std::string& group) {
    std::vector<std::shared_ptr<Record>> out;
    for (auto it = PlayingV.rbegin(); it != PlayingV.rend(); ++it)
        if (sameGroup((*it)->group, group)) out.push_back(*it);
    return out;
}

void PlaySound::applyVolume(Record& record, double volume) {
    // The switch mutes only the channel. Callers keep the wanted volume in cv, from which flushAll
    // restores it when the switch comes back on.
    record.sc->setVolume(Util::isPlaySound() ? volume : 0);
}

void PlaySound::installSwitchHook() {
    // A hook that is already set is left in place, so calling this for every request is harmless.
    if (!Util::onPlaySoundChanged) Util::onPlaySoundChanged = [] { flushAll(); };
}

// ----- decoding -----

PlaySound::SoundPtr PlaySound::getSoundByByteArray(const Bytes& bytes) {
    if (!bytes) return nullptr;
    auto it = SoundBaCatch.find(bytes.get());
    if (it != SoundBaCatch.end()) {
        // The key is a bare address, which can be reused once its bytes are freed. The weak
        // pointer proves that the entry belongs to these bytes.
        if (it->second.bytes.lock() == bytes) return it->second.sound;
        SoundBaCatch.erase(it);  // other bytes now live at that address
    }
    bytes->setPosition(0);
    // A failure is not cached, so the next request decodes again.
    auto sound = pf::audio::Sound::decode(bytes->bytes(), Util::runtime());
    if (!sound) return nullptr;
    // The entry holds the bytes weakly but the sound strongly: the cache does not keep the bytes
    // alive, while the decoded sound stays until its entry is removed or replaced.
    SoundBaCatch[bytes.get()] = Cached{bytes, sound};
    // Clearing has to follow decoding. Later requests with the emptied array still work because
    // the cache goes by identity, not content.
    if (isClearByteArray) bytes->clear();
    return sound;
}

void PlaySound::disposeSound(const Bytes& bytes) {
    if (bytes) SoundBaCatch.erase(bytes.get());
}

// ----- starting -----

PlaySound::Channel PlaySound::play(const Bytes& bytes, double position, int type, double volume, const Group& group,
                                   double startTime, double endTime, double eIn, double eOut, pf::Fn finRet,
                                   pf::ValueList finArgas) {
    // Note the order of arguments: position comes before type here, but after it in playSound.
    if (!bytes) return nullptr;
    return playSound(getSoundByByteArray(bytes), type, position, volume, group, startTime, endTime, eIn, eOut,
                     std::move(finRet), std::move(finArgas), 0);
}

PlaySound::Channel PlaySound::playSound(const SoundPtr& sound, int type, double position, double volume,
                                        const Group& group, double startTime, double endTime, double eIn,
                                        double eOut, pf::Fn finRet, pf::ValueList finArgas, int loopNum) {
    if (!sound) return nullptr;
    installSwitchHook();
    try {
        const double now = Util::runtime().now();
        std::shared_ptr<Record> earlier = newestOf(sound);

        // The playing channel is returned as it is; the request's volume, times and completion
        // function are not applied to it.
        if (type == 1 && earlier) {
            earlier->type = 1;
            return earlier->sc;
        }
        if (type == 3 && group) {
            for (const auto& record : groupRecords(*group)) {
                if (!isListed(record)) continue;
                if (record->s != sound) {
                    soundOut(record->sc, kCrossFadeMs);
                    continue;
                }
                // A fading channel is not revived. The walk goes on, and unless another record
                // matches, the request falls through to the start below.
                if (!std::isnan(record->eOut)) continue;  // already on its way out
                if (record->volume != volume) soundModify(record->sc, volume, std::isnan(eIn) ? kCrossFadeMs : eIn);
                return record->sc;
            }
        }
        if (type == 4) {
            // A hard replace always starts the sound anew: the channels it
            // replaces are gone, so the repeat rule has nothing to hand back.
            if (earlier) {
                earlier->sc->stop();
                drop(earlier->sc);
                earlier = nullptr;
            }
            if (group) {
                // Replaced records are stopped and dropped without calling their completion
                // functions.
                for (const auto& record : groupRecords(*group)) {
                    record->sc->stop();
                    drop(record->sc);
                }
            }
        }

        const double scaled = volume * groupScale(group);
        // A sound started at 1000 and requested again at 1049 yields the same channel; at 1050 a
        // new one starts. The second request's completion function is not kept in the first case.
        if (earlier && now - earlier->time < kRepeatMs) return earlier->sc;
        // Changes only the remembered volume of the earlier record. Its channel hears of it when
        // flushAll or a later glide uses cv.
        if (earlier) earlier->cv = scaled;

        // With the switch off the sound still starts, silently, so its position advances and it
        // can be made audible midway.
        const double applied = Util::isPlaySound() ? scaled : 0;
        if (std::isnan(startTime)) startTime = 0;
        // A position of 0 means "not given", so playback then begins at startTime.
        if (position == 0 || std::isnan(position)) position = startTime;

        auto platformChannel = sound->play(position, loopNum, applied);
        Channel channel = KSoundChannel::wrap(std::move(platformChannel));
        if (!channel) {
            Log::debug("声音获取失败", Log::ERROR);
            return nullptr;
        }
        // The listener is held by the channel itself; a strong pointer in it would form a cycle
        // and the channel would never be freed.
        std::weak_ptr<KSoundChannel> weak = channel;
        channel->addCompleteListener([weak] {
            if (auto c = weak.lock()) onComplete(c);
        });

        auto record = std::make_shared<Record>();
        record->time = now;
        record->cv = scaled;
        record->sc = channel;
        record->type = type;
        record->s = sound;
        record->volume = volume;
        record->startTime = startTime;
        record->finRet = std::move(finRet);
        record->finArgas = std::move(finArgas);
        if (!std::isnan(endTime)) {
            record->endTime = endTime;
            startTimer();
        }
        // A channel that starts past the end of its fade-in is already faded in.
        if (!std::isnan(eIn) && position - startTime < eIn) {
            record->eIn = eIn;
            // Starts silent, since the first tick that raises the volume comes later.
            record->cv = 0;
            channel->setVolume(0);
            startTimer();
        }
        if (!std::isnan(eOut)) {
            const double end = std::isnan(endTime) ? sound->lengthMs() : endTime;
            // The fade-out is placed back from the end: a 5000 ms sound with eOut 800 begins
            // fading at 4200, and with endTime 3000 at 2200. An eOut longer than the playback
            // begins at 0.
            record->_eOut = std::max(0.0, end - eOut);
            record->eOut = eOut;
            startTimer();
        }
        record->group = group;
        PlayingV.push_back(record);
        return channel;
    } catch (const std::exception& e) {
        Log::debug(std::string("PlaySoundErr1:") + e.what(), Log::ERROR);
        return nullptr;
    }
}

// ----- the tick -----

void PlaySound::startTimer() {
    if (timerRuntime_) return;
    // The runtime is remembered so that stopTimer cancels the timer on the one that created it.
    timerRuntime_ = &Util::runtime();
    timerId_ = timerRuntime_->setInterval(kTickMs, [] { positionTimerHandler(); });
}

void PlaySound::stopTimer() {
    if (!timerRuntime_) return;
    timerRuntime_->cancelTimer(timerId_);
    timerRuntime_ = nullptr;
}

void PlaySound::positionTimerHandler() {
    // The timer is left running while everything is paused, so the work carries on after startAll
    // without being started again.
    if (isPauseAll) return;
    bool keep = false;
    // Walks a copy because completion functions can change PlayingV during the loop.
    const std::vector<std::shared_ptr<Record>> walk(PlayingV.rbegin(), PlayingV.rend());
    for (const auto& record : walk) {
        // A completion function may have stopped or replaced records.
        if (!isListed(record)) continue;
        Record& r = *record;
        const double position = r.sc->position();
        if (!std::isnan(r.endTime)) {
            // Set before onComplete on purpose of order: a completion function may start a sound
            // that needs the timer, and startTimer does nothing while one is running, so this tick
            // must not stop it.
            keep = true;
            if (r.endTime <= position) {
                onComplete(r.sc);
                continue;
            }
        }
        const bool on = Util::isPlaySound();
        // The volume that the fades below multiply; a running glide replaces it with its own value
        // while the switch is on.
        double base = r.volume * groupScale(r.group);
        // A scale glide takes precedence, and a volume glide waits until it ends. With srcV 0.8,
        // mv -0.3, mStartTime 1000 and mAllTime 500, position 1250 gives 0.65.
        if (r.hasScaleGlide) {
            double value;
            // A glide of no length has an empty range and goes straight to its final value, which
            // also avoids dividing by a zero mAllTime.
            if (r.mStartTime <= position && position < r.mEndTime) {
                value = r.srcV + r.mv * (position - r.mStartTime) / r.mAllTime;
            } else {
                value = r.srcV + r.mv;
                r.hasScaleGlide = false;
            }
            value = round2(value);
            r.cv = value;
            applyVolume(r, value);
            if (on) base = value;
            keep = true;
        } else if (r.hasVolumeGlide) {
            // A glide of no length (also of a paused channel) is at its end.
            const double f = r.mEnd <= 0 ? 1 : std::min(1.0, (position - r.sEnd) / r.mEnd);
            // sEnd is the position where the glide began and mEnd its length. With stv 1, tv -0.5,
            // sEnd 2000 and mEnd 1000, position 2500 gives 0.75. The requested volume itself
            // moves, so later scale changes build on the glided value.
            r.volume = r.stv + r.tv * f;
            const double value = r.volume * groupScale(r.group);
            r.cv = value;
            applyVolume(r, value);
            if (on) base = value;
            if (f >= 1) r.hasVolumeGlide = false;
            keep = true;
        }
        bool faded = false;
        if (!std::isnan(r.eOut)) {
            keep = true;
            if (position > r._eOut) {
                // Falls linearly to 0: base 0.8, _eOut 4200 and eOut 800 give 0.4 at position
                // 4600. A length of 0 is silent at once instead of dividing by zero.
                const double value = r.eOut <= 0 ? 0 : std::max(0.0, base - base * (position - r._eOut) / r.eOut);
                r.cv = value;
                applyVolume(r, value);
                faded = true;
            }
        }
        // Once the fade-out has set the volume in this tick, the fade-in must not overwrite it.
        if (!std::isnan(r.eIn) && !faded) {
            keep = true;
            const double e = std::max(0.0, position - r.startTime);
            // The fade ends at full volume, and needs no more ticks.
            const double value = e < r.eIn ? base * e / r.eIn : base;
            if (e >= r.eIn) r.eIn = NaN;
            r.cv = value;
            applyVolume(r, value);
        }
    }
    // No remaining record has an end point, fade or glide, so the timer rests until a startTimer
    // call.
    if (!keep) stopTimer();
}

// ----- completion -----

void PlaySound::callFinish(const Record& record, const char* errorPrefix) {
    if (!record.finRet) return;
    // Exceptions are contained here, so a failing completion function does not interrupt the tick
    // or the stopping of other records.
    try {
        record.finRet.call(record.finArgas);
    } catch (const std::exception& e) {
        Log::debug(std::string(errorPrefix) + e.what(), Log::ERROR);
    }
}

void PlaySound::onComplete(const Channel& channel) {
    channel->stop();
    // The record leaves the list before any function is called, so a repeated completion of the
    // same channel finds nothing and ends here.
    auto record = drop(channel);
    if (!record) return;
    // A repeating track does not call its completion function but hands it on to the next round.
    // soundOut sets type to 0, so music that is fading out finishes normally instead of starting
    // over.
    if (record->type == 3 && sameGroup(record->group, kBgGroup)) {
        // The music starts again from its start time, in the same channel.
        Channel again = playSound(record->s, 3, 0, record->volume, record->group, record->startTime, record->endTime,
                                  NaN, NaN, record->finRet, record->finArgas, 0);
        if (again && again != channel) {
            // The new record is pointed at the old handle, which then adopts the new playback, so
            // a caller's handle from the first start still controls the music.
            if (auto fresh = newestWith(again)) fresh->sc = channel;
            channel->adopt(*again);
        }
        return;
    }
    callFinish(*record, "PlaySoundErr2:");
}

// ----- stopping -----

std::shared_ptr<PlaySound::Record> PlaySound::stopSoundChannel(const Channel& channel) {
    if (!channel) return nullptr;
    channel->stop();
    return drop(channel);
}

double PlaySound::stopSound(const SoundPtr& sound) {
    if (!sound) return 0;
    double position = 0;
    std::vector<std::shared_ptr<Record>> walk;
    for (auto it = PlayingV.rbegin(); it != PlayingV.rend(); ++it)
        if ((*it)->s == sound) walk.push_back(*it);
    for (const auto& record : walk) {
        // A completion function called for an earlier record may already have removed this one.
        // The walk runs from newest to oldest, so the position left at the end is the oldest
        // channel's.
        if (!isListed(record)) continue;
        record->sc->stop();
        position = record->sc->position();
        drop(record->sc);
        callFinish(*record, "PlaySoundErr3:");
    }
    return position;
}

double PlaySound::stop(const Bytes& bytes) {
    if (!bytes) return 0;
    auto it = SoundBaCatch.find(bytes.get());
    // Uses the same identity check as decoding, but never decodes: bytes without a cached sound
    // have nothing to stop.
    if (it == SoundBaCatch.end() || it->second.bytes.lock() != bytes) return 0;
    return stopSound(it->second.sound);
}

void PlaySound::stopAll() {
    // The list is emptied before the channels are stopped, so anything that looks up a record
    // meanwhile finds none. Completion functions are not called.
    auto records = std::move(PlayingV);
    PlayingV.clear();
    for (const auto& record : records) record->sc->stop();
    stopTimer();
}

void PlaySound::flushAll() {
    for (const auto& record : PlayingV) applyVolume(*record, record->cv);
}

// ----- pause -----

void PlaySound::pauseAll() {
    isPauseAll = true;
    // isPause is deliberately untouched here: it marks group pauses only, which lets startAll
    // leave those channels paused.
    for (const auto& record : PlayingV) record->sc->pause();
}

void PlaySound::startAll() {
    isPauseAll = false;
    for (auto it = PlayingV.rbegin(); it != PlayingV.rend(); ++it)
        if (!(*it)->isPause) (*it)->sc->resume();
}

void PlaySound::pauseGroup(const std::string& group) {
    for (const auto& record : groupRecords(group)) {
        record->isPause = true;
        record->sc->pause();
    }
}

void PlaySound::startGroup(const std::string& group) {
    for (const auto& record : groupRecords(group)) {
        if (!record->isPause) continue;
        record->isPause = false;
        record->sc->resume();
    }
}

// ----- fades, glides and group scales -----

void PlaySound::soundOut(const Channel& channel, double time) {
    auto record = newestWith(channel);
    if (!record) return;
    const double position = channel->position();
    // Type 0 takes the record out of the "bg" repeat and out of group-scale glides.
    record->type = 0;
    // The fade is cut at the sound's end: at position 3000 in a 3500 ms sound, a time of 1000
    // gives endTime 3500 and eOut 500. Reaching endTime then completes the record as usual.
    record->endTime = std::min(position + time, record->s->lengthMs());
    record->_eOut = position;
    record->eOut = record->endTime - position;
    startTimer();
}

void PlaySound::outGroup(const std::string& group, double time) {
    for (const auto& record : groupRecords(group)) soundOut(record->sc, time);
}

void PlaySound::cancelOut(const Channel& channel) {
    for (const auto& record : PlayingV) {
        if (record->sc != channel) continue;
        // soundOut wrote all three fields, so all are disarmed; an end time given by the original
        // request is gone as well.
        record->endTime = NaN;
        record->_eOut = NaN;
        record->eOut = NaN;
    }
}

void PlaySound::soundModify(const Channel& channel, double volume, double time) {
    auto record = newestWith(channel);
    if (!record) return;
    const double position = channel->position();
    record->hasVolumeGlide = true;
    // The glide starts from the record's present volume, so one that interrupts another continues
    // without a jump. From 0.4 to 1, tv is 0.6.
    record->tv = volume - record->volume;
    record->stv = record->volume;
    record->sEnd = position;
    record->mEnd = std::min(position + time, record->s->lengthMs()) - position;
    startTimer();
}

void PlaySound::modifyVolumeScaleByGroup(const std::string& group, double scale, double time) {
    if (std::isnan(time)) time = 0;
    if (!groupVolumeScale) groupVolumeScale.emplace();
    if (group == kBgGroup) {
        // The scale is stored before the extra factor is applied, so bgSoundScale can recompute
        // from it. A scale of 0.8 with factor 0.5 registers 0.4, and a later factor of 1 gives 0.8
        // again.
        srcBgSoundNum = scale;
        scale *= _bgSoundScale;
    }
    (*groupVolumeScale)[group] = scale;
    // A scale that is not a number is ignored by the lookups; no glide goes to it.
    if (std::isnan(scale)) return;
    for (const auto& record : groupRecords(group)) {
        // Type 0 records get no glide here.
        if (record->type == 0) continue;
        const double position = record->sc->position();
        const double target = record->volume * scale;
        record->hasScaleGlide = true;
        // Starting from the current volume rather than the nominal one lets a new glide take over
        // from an unfinished one smoothly.
        record->srcV = std::isnan(record->cv) ? record->sc->volume() : record->cv;
        record->mv = round2(target - record->srcV);
        record->mStartTime = position;
        record->mEndTime = std::min(position + time, record->s->lengthMs());
        record->mAllTime = record->mEndTime - record->mStartTime;
        startTimer();
    }
}

void PlaySound::bgSoundScale(double value) {
    if (value == _bgSoundScale) return;
    _bgSoundScale = value;
    // Passes the stored unscaled value; passing the registered one would multiply the factor in
    // twice.
    modifyVolumeScaleByGroup(kBgGroup, srcBgSoundNum, 0);
}

void PlaySound::registerSound(const std::string& key, const std::string& soundName, const std::string& libName,
                              double volume) {
    if (!aliasSoundObj) aliasSoundObj.emplace();
    // Registering an existing key overwrites its alias.
    Alias& alias = (*aliasSoundObj)[key];
    alias.soundName = soundName;
    alias.libName = libName;
    alias.volume = volume;
}

// ----- reset and disposal -----

void PlaySound::init() {
    aliasSoundObj.reset();
    std::vector<std::shared_ptr<Record>> keep;
    for (const auto& record : PlayingV) {
        // Background music survives a reset; other channels are stopped without their completion
        // functions.
        if (sameGroup(record->group, kBgGroup)) {
            keep.push_back(record);
        } else {
            record->sc->stop();
        }
    }
    PlayingV = std::move(keep);
    // Has to precede the reset of the factor it tests. A fade time of 0 sets the end point to the
    // present position, so the next working tick finishes the music.
    if (_bgSoundScale < 0.5) outGroup(kBgGroup, 0);
    _bgSoundScale = 1;
    srcBgSoundNum = 1;
    if (groupVolumeScale) (*groupVolumeScale)[kBgGroup] = 1;
}

void PlaySound::dispose() {
    stopAll();
    // Without the cache, bytes used later are decoded again.
    SoundBaCatch.clear();
}
