#pragma once
// MySoundManagerOne: the sounds of one owner (a screen or a game): one
// looping background music, further music, and one-shot effects with
// completion callbacks, all stopped together when the owner lets the group
// go. Sounds are shared by name in the manager's library: a group's pause or
// stop acts on the one instance of that name, whoever started it.
//
// The group is registered with the manager from construction to destroyF
// (or its destruction), and only registered groups take part in the pause
// and resume with the app's activation.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/SoundInstance.h"
#include "platform/dyn/Value.h"

class MySoundManager;

class MySoundManagerOne {
public:
    MySoundManagerOne();
    // Lets the group go as destroyF does, when the owner did not.
    ~MySoundManagerOne();
    MySoundManagerOne(const MySoundManagerOne&) = delete;
    MySoundManagerOne& operator=(const MySoundManagerOne&) = delete;

    // Whether destroyF stops every sound of the group or only its background music.
    bool autoClear = true;
    // The current background music, or null.
    pf::Value nowMic = pf::Value::null();
    // Music the group has started.
    std::vector<std::string> Arr_Mic;

    int id() const { return id_; }
    const std::vector<std::string>& effects() const { return *effects_; }

    // Stops the current background music and loops `name` from the start.
    void playBackMusic(std::string_view name, double vol = -1);
    // Nothing when the group already has that music.
    void playMusic(std::string_view name, int loop = -1, double vol = -1);
    // Plays once; false (after running onComplete at once) when it cannot.
    bool playSound(std::string_view name, double vol = -1, const pf::Value& onComplete = pf::Value::null());
    void stopMusic(std::string_view name, double fadeTime = 0);
    // The group's music and effects of that name (all of them for null).
    void pause(const pf::Value& name);
    void resume(const pf::Value& name);
    void setVol(std::string_view name, double vol);
    void stopAll(bool stopBG = true);
    void destroyF();

private:
    struct Pending {
        std::string name;
        pf::audio::SoundListenerId listener;
    };

    // The library's instance of `name` in the manager the group belongs to.
    std::shared_ptr<pf::audio::SoundInstance> instanceOf(std::string_view name) const;
    std::vector<std::string> selected(const pf::Value& name) const;
    void dropListeners(std::string_view name);

    static inline int nextId_ = 1;

    int id_;
    std::shared_ptr<MySoundManager> manager_;
    // Shared with the completion listeners, which hold it weakly, so an
    // effect that ends after the group is gone touches nothing.
    std::shared_ptr<std::vector<std::string>> effects_ = std::make_shared<std::vector<std::string>>();
    // The listeners the group put on instances, removed when the group
    // stops that sound or goes, so a stopped effect's callback does not fire
    // at the end of a later playback of the same name.
    std::shared_ptr<std::vector<Pending>> listeners_ = std::make_shared<std::vector<Pending>>();
};
