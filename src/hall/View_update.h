#pragma once
// View_update: the gate that brings one resource group up to date before the
// app goes on (group 0 after the login, a lesson's group before the lesson,
// and the next lesson's group in the background). The hot update does the
// work; the gate adds up to five attempts, the progress dialog for a download
// above 0.5 MiB, the failure alert, and the restart when an update replaced
// the main module or the default bundle.
//
// A gate ends exactly once: its end callback with true (up to date), with
// false (after the fifth failed attempt; after the alert's OK when the
// dialog is in use), or the restart, which never calls it. Only the update
// record counts as success: an error text, whatever it begins with, is a
// failed attempt. Gates started while another runs wait in the hot update's
// queue, so each one ends on its own.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "net/MyResourceVersion.h"
#include "platform/dyn/Value.h"
#include "core/tools/IDestroyable.h"
#include "platform/gpu/Sprite.h"

class MyEventManagerOne;
class MyViewAllCompsController;

class View_update : public pf::gpu::Sprite, public IDestroyable {
public:
    using End = std::function<void(bool upToDate)>;
    // One attempt: the hot update's check of a group for a player.
    using Attempt = std::function<void(MyResourceVersion::UpdateEnd end, MyResourceVersion::SizePrompt prompt,
                                       int group, const pf::Value& uid)>;

    static constexpr int kMaxAttempts = 5;
    static constexpr double kDialogBytes = 0.5 * 1048576;
    static constexpr const char* kDialogSwf = "SWF_jiazai";
    static constexpr const char* kDialogSprite = "spr_加载图";
    static constexpr const char* kFailText = "更新失败,请检查网络";
    static constexpr const char* kAutoLoginKey = "needAutoLogin";

    // Where attempts go; empty means the hot update itself.
    static inline Attempt attempt;

    // Starts the first attempt at once; the gate keeps itself alive until it
    // ends.
    static std::shared_ptr<View_update> create(End endF = {}, int group = 0, bool checkNeedRestartResource = false,
                                               bool showSprite = true);
    ~View_update() override;

    void destroyF() override;
    std::string_view className() const override { return "View_update"; }

    int groupID() const { return groupID_; }
    int reTryCount() const { return reTryCount_; }
    bool showSprite() const { return showSprite_; }
    const std::shared_ptr<pf::gpu::DisplayObject>& sprView() const { return sprView_; }
    // The ratio last shown on the dialog's "pb_1" (-1 before any).
    double shownRatio() const { return shownRatio_; }
    // Gates that have not ended yet.
    static std::size_t running() { return running_.size(); }

    // True when an attempt's result is the update record.
    static bool isUpdateRecord(const pf::Value& result);

private:
    View_update() = default;
    void startAttempt();
    void onSize(double bytes, const std::function<void(bool)>& go);
    void onAttemptEnd(const pf::Value& result);
    void onProgress(const pf::Value& ratio);
    void showRatio(double ratio);
    void dropDialog();
    void finish(bool ok);
    std::shared_ptr<View_update> self() { return std::static_pointer_cast<View_update>(sharedFromThis()); }

    End endF_;
    int groupID_ = 0;
    bool checkNeedRestartResource_ = false;
    bool showSprite_ = true;
    int reTryCount_ = 0;
    bool ended_ = false;
    bool following_ = false;
    double shownRatio_ = -1;
    std::shared_ptr<pf::gpu::DisplayObject> sprView_;
    std::shared_ptr<MyViewAllCompsController> ac_;
    std::unique_ptr<MyEventManagerOne> meo_;
    pf::Value progressFn_;
    static inline std::set<std::shared_ptr<View_update>> running_;
};
