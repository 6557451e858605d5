#pragma once
// MyGameFrame: what the mini-games built on a mission bundle share. A game is
// made with its mission id, reads the mission record itself, loads its
// sources through a resource group of its own (nothing is shown before they
// are in), then takes a new copy of the bundle's "spr_mission", adds and fits
// it, and hands over to its own setup. Destroying the game ends the group
// and its display tree; a kind adds what it owns in `destroyGame`.
//
// A mission whose record or bundle lacks what its kind needs does not start:
// the game logs "关卡数据无法完成,mid:<id> swf:<bundle> 缺少<what>", sends
// "课程步骤失败" once so the host answers, sends no "课程开始" and takes no input;
// the host's exit button stays the way out. A bundle without "spr_mission"
// is reported the same way, and with an alert for the kinds that show one.
#include <memory>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class MySourceManagerOne;

class MyGameFrame : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kMissionSprite = "spr_mission";

    ~MyGameFrame() override;

    // The mission's title sound ("音效"), empty when it has none.
    std::string soundTitle;

    void destroyF() override;

    int mission() const { return mission_; }
    const std::string& swfName() const { return swfName_; }
    // The mission sprite once set up, else null.
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprMission() const { return sprMission_; }
    // Set up and playable: "课程开始" was due.
    bool ready() const { return ready_; }
    // The mission lacked what its kind needs; the text names what.
    const std::string& missing() const { return missing_; }

protected:
    enum class Fit { PerChild, Window };
    MyGameFrame() = default;

    // Reads the record, sets `soundTitle` and loads `sources` (the kind's
    // list of [name, "swf" | "mp3"]; the bundle is put first); setup runs
    // once they are in.
    void start(int mission, const pf::Value& extraSources);
    // The record's "数据" (an object, or null).
    const pf::Value& data() const { return data_; }
    const pf::Value& record() const { return record_; }

    // How the mission sprite is fitted.
    virtual Fit fitMode() const { return Fit::PerChild; }
    virtual double windowFitMode() const { return 4; }
    // The alert shown for a bundle without "spr_mission", or empty for none.
    virtual std::string missingSpriteAlert() const { return {}; }
    // The kind's own setup, on the fitted mission sprite; ends by `begin()`.
    virtual void setup() = 0;
    // What the kind releases besides the frame's group and display tree.
    virtual void destroyGame() {}
    // Optional setup before the fit (the counter of the find game).
    virtual void beforeFit() {}

    // Marks the game playable and sends "课程开始".
    void begin();
    // The configuration check's failure: log, "课程步骤失败", no start.
    void unplayable(const std::string& what);
    bool destroyed() const { return destroyed_; }
    bool playable() const { return ready_ && !destroyed_; }

    template <class T>
    std::weak_ptr<T> weakSelf() {
        return std::static_pointer_cast<T>(sharedFromThis());
    }

    std::shared_ptr<MySourceManagerOne> mso_;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprMission_;

private:
    void initF();

    int mission_ = 0;
    std::string swfName_;
    pf::Value record_ = pf::Value::null();
    pf::Value data_ = pf::Value::null();
    bool ready_ = false;
    bool destroyed_ = false;
    std::string missing_;
};
