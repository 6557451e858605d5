/*
 * Takes a mission from its id to a running game. `start` reads the record and queues the sources,
 * `initF` puts the sprite up once they have loaded, and the kind's `setup` then ends in `begin` or
 * `unplayable`. A recorded `missing_` is final: after it neither of the two sends anything.
 * `destroyed_` makes a late load callback harmless.
 */
#include "lesson/MyGameFrame.h"

#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "lesson/GameEvents.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "ui/AlertWindow.h"
#include "ui/LoadingSmall.h"

MyGameFrame::~MyGameFrame() = default;

void MyGameFrame::start(int mission, const pf::Value& extraSources) {
    mission_ = mission;
    record_ = GameEvents::mission(mission);
    data_ = record_.get("数据");
    if (data_.get("swf").isString()) swfName_ = data_.get("swf").toString();
    if (record_.get("音效").isString()) soundTitle = record_.get("音效").toString();

    // The bundle goes in first, then the kind's own sources; without a bundle name the list may
    // stay empty, and `initF` reports the lack.
    pf::Value list = pf::Value::array();
    if (!swfName_.empty()) list.asArray()->push(pf::Value::array({pf::Value(swfName_), pf::Value("swf")}));
    if (extraSources.isArray())
        for (const pf::Value& source : extraSources.asArray()->items()) {
            // A source with an empty name (a key the record leaves out) is no source.
            if (source.get(pf::Value(0)).isString() && !source.get(pf::Value(0)).toString().empty())
                list.asArray()->push(source);
        }
    mso_ = MySourceManagerOne::make();
    // `weakSelf` needs a game already held by a `shared_ptr`, so `start` cannot run in a
    // constructor. The weak capture keeps the callback from holding the game that owns its loader.
    std::weak_ptr<MyGameFrame> weak = weakSelf<MyGameFrame>();
    mso_->addSource(list, pf::Value(pf::Fn::make([weak] {
                        if (auto g = weak.lock()) g->initF();
                    })),
                    pf::Value(false));
}

void MyGameFrame::initF() {
    if (destroyed_) return;
    // Comes before the checks, so a mission that cannot start loses its loading display too.
    LoadingSmall::removeF();
    if (swfName_.empty()) {
        unplayable("数据.swf");
        return;
    }
    sprMission_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
        MySourceManager::getInstance().getSprFromSwf(swfName_, kMissionSprite));
    if (!sprMission_) {
        std::string alert = missingSpriteAlert();
        if (!alert.empty()) AlertWindow::showF(alert);
        unplayable(kMissionSprite);
        return;
    }
    addChild(sprMission_);
    beforeFit();
    if (fitMode() == Fit::PerChild) Tool_ViewFit::onViewFitF(sprMission_);
    else Tool_ViewFit::onWindowFitScreen(std::static_pointer_cast<pf::gpu::DisplayObject>(sprMission_), windowFitMode());
    setup();
}

void MyGameFrame::begin() {
    if (destroyed_ || !missing_.empty()) return;
    ready_ = true;
    GameEvents::send(GameEvents::Start);
}

void MyGameFrame::unplayable(const std::string& what) {
    if (destroyed_ || !missing_.empty()) return;
    // Set before the event goes out, so a listener asking `missing()` already gets the reason; the
    // first reason is the one kept.
    missing_ = what;
    ready_ = false;
    Config::Log("关卡数据无法完成,mid:" + std::to_string(mission_) + " swf:" + swfName_ + " 缺少" + what);
    GameEvents::send(GameEvents::StepFailed);
}

void MyGameFrame::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    ready_ = false;
    // Runs while `sprMission_` still exists but `playable()` is already false, so a kind can let
    // go of its pieces without new input acting on them.
    destroyGame();
    if (mso_) mso_->destroyF();
    mso_ = nullptr;
    if (sprMission_) sprMission_->removeFromParent(true);
    sprMission_ = nullptr;
    removeChildren(0, -1, true);
}
