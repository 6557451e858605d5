// The mixer in the engine's dynamic data: sounds and channels as values, and
// the mixer plugged into the engine's sound lookup and play-by-name.
#include "engine/foundation/Util.h"
#include "engine/media/PlaySound.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/audio/Sound.h"
#include "platform/dyn/Host.h"

namespace {

// Wraps sounds and channels as host values and fills the function slots of Util::soundMixer, so
// that code holding only a pf::Value can look up, decode, play and close sounds. valueOf packs a
// pointer, and soundOf and channelOf unpack it again, giving null when the value holds no such
// host. Channel values go through one shared table, while a sound gets a new wrapper on each call.
// The slots work only after install has run.
class SoundValue : public pf::Host {
public:
    explicit SoundValue(PlaySound::SoundPtr sound) : sound(std::move(sound)) {}
    std::string_view className() const override { return "Sound"; }
    PlaySound::SoundPtr sound;
};

class ChannelValue : public pf::Host {
public:
    explicit ChannelValue(PlaySound::Channel channel) : channel(std::move(channel)) {}
    std::string_view className() const override { return "SoundChannel"; }
    PlaySound::Channel channel;
};

// One value per channel, so that values of one channel compare equal.
std::unordered_map<const KSoundChannel*, std::weak_ptr<ChannelValue>>& channelValues() {
    // Weak entries, because a ChannelValue owns its channel: strong ones would keep each channel
    // that was ever wrapped alive.
    static std::unordered_map<const KSoundChannel*, std::weak_ptr<ChannelValue>> values;
    return values;
}

}  // namespace

pf::Value PlaySound::valueOf(const SoundPtr& sound) {
    return sound ? pf::Value(std::make_shared<SoundValue>(sound)) : pf::Value::null();
}

pf::Value PlaySound::valueOf(const Channel& channel) {
    if (!channel) return pf::Value::null();
    auto& values = channelValues();
    // Each call sweeps out the dead entries, so the table does not grow with every channel played.
    // This must come before the slot is taken: a fresh slot holds an empty weak_ptr, which also
    // counts as expired, so a later sweep would erase it and leave the reference dangling.
    std::erase_if(values, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = values[channel.get()];
    auto value = slot.lock();
    // The raw address is enough as a key, since a live value holds its channel and that address
    // cannot pass to another channel meanwhile.
    if (!value || value->channel != channel) {
        value = std::make_shared<ChannelValue>(channel);
        slot = value;
    }
    return pf::Value(value);
}

PlaySound::SoundPtr PlaySound::soundOf(const pf::Value& value) {
    auto host = value.asHost<SoundValue>();
    return host ? host->sound : nullptr;
}

PlaySound::Channel PlaySound::channelOf(const pf::Value& value) {
    auto host = value.asHost<ChannelValue>();
    return host ? host->channel : nullptr;
}

void PlaySound::install() {
    installSwitchHook();
    // Gives a new object for each known key, and null when there is no alias table or the key is
    // not in it.
    Util::soundMixer.alias = [](const std::string& key) {
        if (!aliasSoundObj) return pf::Value::null();
        auto it = aliasSoundObj->find(key);
        if (it == aliasSoundObj->end()) return pf::Value::null();
        return pf::Value::object({{"soundName", it->second.soundName},
                                  {"libName", it->second.libName},
                                  {"volume", it->second.volume}});
    };
    Util::soundMixer.getSoundByByteArray = [](const pf::Value& bytes) {
        return valueOf(getSoundByByteArray(bytes.asByteArray()));
    };
    // A sound file under the roots, read whole and decoded once per path
    // (Util keeps it until disposeAllSoundCatch closes it).
    Util::soundMixer.streamSound = [](const std::string& path) {
        if (!Util::getFileByteArray) return pf::Value::null();
        // Nothing is stored here: each call reads and decodes the file again. A missing reader and
        // an unreadable file both answer null.
        std::optional<Util::Bytes> bytes = Util::getFileByteArray(path);
        if (!bytes) return pf::Value::null();
        return valueOf(pf::audio::Sound::decode(*bytes, Util::runtime()));
    };
    Util::soundMixer.closeSound = [](const pf::Value& sound) {
        if (SoundPtr s = soundOf(sound)) stopSound(s);
    };
    Util::soundMixer.play = [](const pf::Value& sound, const SoundPlay& play) {
        Group group;
        // A group that is not a string leaves Group as default-built. In the same way, a finRet
        // that is no function becomes an empty Fn, and argas that is no array becomes an empty
        // argument list.
        if (play.group.isString()) group = play.group.toString();
        pf::Fn fin = play.finRet.asFunction() ? *play.finRet.asFunction() : pf::Fn();
        pf::ValueList args;
        if (auto list = play.argas.asArray()) args = list->items();
        // A value that is not a sound reaches playSound as a null pointer, and a null channel
        // coming back turns into a null value.
        return valueOf(playSound(soundOf(sound), play.type, play.position, play.volume, group, play.startTime,
                                 play.endTime, play.eIn, play.eOut, fin, args, play.loopNum));
    };
}
