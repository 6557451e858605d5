/*
 * Runs update attempts for one resource group until one succeeds or the attempts run out.
 * startAttempt hands the updater two callbacks: onSize, which prepares the dialog and answers
 * whether to go on, and onAttemptEnd, which retries, restarts the app or goes to finish. The
 * static set running_ owns a gate from create to destroyF, while the callbacks hold weak
 * references only. Once ended_ is set, late results are ignored and late size prompts are refused.
 */
#include "hall/View_update.h"

#include <cmath>
#include <cstdio>

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "core/MyEventManagerOne.h"
#include "core/util/LSOManager.h"
#include "net/PlayerDefault.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "ui/AlertWindow.h"
#include "ui/LoadingSmall.h"
#include "ui/MyViewAllCompsController.h"

namespace {

// The size in MiB with two decimals, "0.1" standing for "0.00".
std::string mebibytes(double bytes) {
    // 1572864 bytes give "1.50"; 5000 bytes round to "0.00" and so read "0.1".
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", bytes / 1048576);
    std::string out = text;
    return out == "0.00" ? "0.1" : out;
}

bool listHolds(const pf::Value& list, std::string_view id) {
    if (!list.isArray()) return false;
    for (const pf::Value& v : list.asArray()->items())
        if (v.isString() && v.toString() == id) return true;
    return false;
}

}  // namespace

std::shared_ptr<View_update> View_update::create(End endF, int group, bool checkNeedRestartResource,
                                                 bool showSprite) {
    std::shared_ptr<View_update> gate(new View_update());
    gate->endF_ = std::move(endF);
    gate->groupID_ = group;
    gate->checkNeedRestartResource_ = checkNeedRestartResource;
    gate->showSprite_ = showSprite;
    // This must come before startAttempt: the callbacks do not keep the gate alive, and an attempt
    // that ends at once already erases it from the set.
    running_.insert(gate);
    gate->startAttempt();
    return gate;
}

View_update::~View_update() = default;

// Only the key's presence counts, whatever is listed under it.
bool View_update::isUpdateRecord(const pf::Value& result) {
    return result.isObject() && result.has("更新");
}

void View_update::startAttempt() {
    std::weak_ptr<View_update> weak = self();
    MyResourceVersion::UpdateEnd end = [weak](const pf::Value& result) {
        if (auto self = weak.lock()) self->onAttemptEnd(result);
    };
    MyResourceVersion::SizePrompt prompt = [weak](double bytes, std::function<void(bool)> go) {
        // With the gate gone the prompt is still answered, with a refusal, so that the updater is
        // not left without a reply.
        if (auto self = weak.lock()) self->onSize(bytes, go);
        else if (go) go(false);
    };
    pf::Value uid = PlayerDefault::player ? pf::Value(PlayerDefault::player->ID) : pf::Value::null();
    if (attempt) attempt(end, prompt, groupID_, uid);
    else MyResourceVersion::getInstance().checkUpdate(end, prompt, groupID_, uid);
}

void View_update::onSize(double bytes, const std::function<void(bool)>& go) {
    if (ended_) {
        if (go) go(false);
        return;
    }
    // The flag stays false for later attempts too, so after a small download the last failure
    // shows no alert and the callback runs directly.
    if (bytes <= kDialogBytes) showSprite_ = false;
    if (showSprite_) {
        LoadingSmall::removeF();
        if (LayerGpuManager::instance && LayerGpuManager::instance->LayerTop)
            LayerGpuManager::instance->LayerTop->addChild(sharedFromThis());
    }
    // A retry may prompt again; the old dialog goes first so that the gate holds one at most.
    dropDialog();
    if (MySourceManager::instance)
        sprView_ = MySourceManager::getInstance().getSprFromSwf(kDialogSwf, kDialogSprite);
    if (auto container = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprView_)) {
        addChild(sprView_);
        Tool_ViewFit::onWindowFitScreen(sprView_, 4);
        ac_ = MyViewAllCompsController::create(container);
        showRatio(0);
    } else {
        sprView_ = nullptr;
        Config::Log("更新界面缺少" + std::string(kDialogSprite));
    }
    // following_ keeps a second prompt in the same attempt from adding another listener.
    if (showSprite_ && !following_) {
        meo_ = std::make_unique<MyEventManagerOne>();
        std::weak_ptr<View_update> weak = self();
        progressFn_ = pf::Value(pf::Fn::make([weak](const pf::Value& ratio) {
            if (auto self = weak.lock()) self->onProgress(ratio);
        }));
        meo_->addListenerF(MyResourceVersion::EVENT_Progress, progressFn_);
        following_ = true;
    }
    Config::Log("开始更新 size:" + mebibytes(bytes) + "mb");
    if (go) go(true);
}

void View_update::onProgress(const pf::Value& ratio) {
    if (!ac_) return;
    // Rounds to four decimals: 0.123456 becomes 1235 / 10000 = 0.1235.
    double r = std::round(ratio.toNumber() * 10000) / 10000;
    showRatio(r);
}

void View_update::showRatio(double ratio) {
    if (!ac_) return;
    ac_->setPBRatio("pb_1", pf::Value(ratio));
    shownRatio_ = ratio;
}

void View_update::dropDialog() {
    // The controller is torn down before the sprite it was created on.
    if (ac_) ac_->destroyF();
    ac_ = nullptr;
    if (sprView_) sprView_->removeFromParent(true);
    sprView_ = nullptr;
}

void View_update::onAttemptEnd(const pf::Value& result) {
    if (ended_) return;
    if (!isUpdateRecord(result)) {
        // Listener and dialog belong to one attempt; the next one builds its own if it gets as far
        // as a size prompt.
        if (meo_) meo_->destroyF();
        meo_ = nullptr;
        following_ = false;
        dropDialog();
        ++reTryCount_;
        Config::Log("group:" + std::to_string(groupID_) + "更新失败 " + std::to_string(reTryCount_) + "：" +
                    result.toString());
        // The count was raised above, so failures one to four start again and the fifth, 5 < 5
        // being false, falls through to the end.
        if (reTryCount_ < kMaxAttempts) {
            startAttempt();
            return;
        }
        ended_ = true;
        if (showSprite_) {
            // The alert gets its own copy of the callback because the gate is destroyed right
            // below, before the player answers. Clearing endF_ keeps finish from calling it as
            // well.
            End endF = endF_;
            AlertWindow::showF(kFailText, pf::Value::null(), pf::Value(pf::Fn::make([endF] {
                if (endF) endF(false);
            })));
            endF_ = nullptr;
        }
        finish(false);
        return;
    }
    if (!sprView_) {
        Config::Log("group:" + std::to_string(groupID_) + "的所有资源已经是最新，不需要更新。");
    } else {
        showRatio(1);
        Config::Log("group:" + std::to_string(groupID_), "更新完成!", result, pf::Value(result.kindName()));
        if (checkNeedRestartResource_ &&
            (listHolds(result.get("更新"), "Main") || listHolds(result.get("更新"), "SWF_Default"))) {
            // The restart replaces the callback: endF_ is dropped uncalled, and the login flag is
            // stored before onRestart.
            ended_ = true;
            LSOManager::put(kAutoLoginKey, pf::Value(true));
            endF_ = nullptr;
            destroyF();
            Config::onRestart();
            return;
        }
    }
    ended_ = true;
    finish(true);
}

void View_update::finish(bool ok) {
    // The callback is moved out and runs last, when the gate has already left running_, so it can
    // start another gate. keep holds the object while destroyF gives up the set's reference.
    End endF = std::move(endF_);
    endF_ = nullptr;
    auto keep = self();
    destroyF();
    if (endF) endF(ok);
}

void View_update::destroyF() {
    ended_ = true;
    dropDialog();
    if (meo_) meo_->destroyF();
    meo_ = nullptr;
    following_ = false;
    removeFromParent();
    running_.erase(self());
}
