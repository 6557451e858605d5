#pragma once
// MySoundManager: the app's one sound manager. It loads sounds by name (an
// updated copy in app storage first, else the packaged file under "Sound"),
// registers them in its sound library, plays, fades, stops and removes them
// by name, keeps the master volume and the mute, and pauses or resumes every
// live sound group (MySoundManagerOne) when the app goes to the background
// or comes back.
//
// Names: a list entry [name, folder, type] is registered under its full
// name, the name alone without folder, folder + name when the folder ends
// with "/", else folder + "/" + name. The file is always full name + ".mp3";
// type does not change it. The updated copy is "mp3/" + name + ".mp3" in app
// storage, taken when the hot update's store (the resource loaders' update
// store, while the resource manager runs on the new store) gives the name,
// without folder, a version above 0.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/audio/SoundInstance.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/dyn/Value.h"

class MyLoader;
class MySoundManagerOne;

class MySoundManager : public std::enable_shared_from_this<MySoundManager> {
public:
    // The manager, made on first use.
    static MySoundManager& instance();
    static std::shared_ptr<MySoundManager> shared();
    static bool exists() { return static_cast<bool>(instance_); }
    // Fills the core's seams (teardown on restart, close and the GPU
    // layer's close; the pause and resume of every group with the app's
    // activation) and the resource loaders' sound hooks.
    static void installHooks();

    // The full name of a list entry's name and folder.
    static std::string fullName(std::string_view name, const pf::Value& folder);

    MySoundManager();
    ~MySoundManager();
    MySoundManager(const MySoundManager&) = delete;
    MySoundManager& operator=(const MySoundManager&) = delete;

    // The packaged folder of sounds.
    std::string DirPath = "Sound";
    // The live sound groups by id.
    std::map<int, MySoundManagerOne*> Dic_smo;

    // Loads the entries of `list` (an array of [name, folder, type]; the
    // array is emptied as they are taken), then runs `callback`. A list given
    // while another loads waits for it.
    void addSounds(const pf::Value& list, const pf::Value& callback);
    // The playing instance, or null for an unknown name or no free channel.
    // `loop` -1 loops without end; `vol` 0 or below is the master volume.
    std::shared_ptr<pf::audio::SoundInstance> play(std::string_view name, int loop = 0, double vol = -1);
    // Stops now, or fades to silence over `fadeTime` ms and then stops.
    void stop(std::string_view name, double fadeTime = 0);
    void pause(std::string_view name);
    void resume(std::string_view name);
    // Every live group pauses (resumes) all of its sounds.
    void pauseAll();
    void resumeAll();
    // Stops the sound, forgets that it was tried and unregisters it.
    void removeSound(std::string_view name);
    void stopAll();
    // Without a name, the master volume; with one, that sound's volume
    // (vol times the master volume) when it plays.
    void setVol(double vol, const pf::Value& name = pf::Value::null());
    bool mute() const { return muted_; }
    void setMute(bool on);
    // Stops and removes every sound and clears the singleton.
    void destroyF();

    // Whether a full name has been tried (loaded or not).
    bool isKnown(std::string_view fullName) const { return known_.count(std::string(fullName)) > 0; }
    pf::audio::SoundLibrary& library() { return library_; }
    bool isLoading() const { return loading_; }

private:
    struct PendingList {
        pf::Value list;
        pf::Value callback;
    };

    static double updatedVersion(const std::string& name);
    // Takes entries until a load has to wait for its bytes or the lists run out.
    void pump();
    // Sets awaitingBytes_ while the entry's bytes are on the way.
    void takeEntry(const pf::Value& entry);
    void onBytes(const std::string& full, const pf::Value& bytes);
    bool hasLive(std::string_view name) const;

    static inline std::shared_ptr<MySoundManager> instance_;

    pf::audio::SoundLibrary library_;
    double rememberedVolume_ = 1;
    bool muted_ = false;
    pf::Value currentList_;
    pf::Value currentCallback_;
    std::deque<PendingList> waiting_;
    bool loading_ = false;
    bool awaitingBytes_ = false;
    bool pumping_ = false;
    std::shared_ptr<MyLoader> loader_;
    std::set<std::string, std::less<>> known_;
};
