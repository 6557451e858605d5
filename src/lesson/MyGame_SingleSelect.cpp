/*
 * Runs a choice game played on the buttons of a mission sprite. create reads the record and starts
 * the load, whose callback initF builds the view and checks that the mission can be solved. Clicks
 * go through clickF to funSuc or funBad, and busy_ blocks further clicks while the feedback runs.
 * Callbacks hold the game weakly, and destroyed_ tells late ones that the game has ended.
 */
#include "lesson/MyGame_SingleSelect.h"

#include <algorithm>

#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "lesson/GameEvents.h"
#include "lesson/MyGameTool.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "ui/AlertWindow.h"
#include "ui/BTN_Gpu.h"
#include "ui/MyViewBtnController.h"

std::shared_ptr<MyGame_SingleSelect> MyGame_SingleSelect::create(int mission) {
    std::shared_ptr<MyGame_SingleSelect> game(new MyGame_SingleSelect());
    game->mission_ = mission;
    pf::Value record = GameEvents::mission(mission);
    pf::Value data = record.get("数据");
    game->swfName_ = data.get("swf").isString() ? data.get("swf").toString() : std::string();
    pf::Value answers = data.get("answers");
    if (answers.isArray()) {
        // The flag keeps a missing list apart from an empty one: without a list btn_1 is the
        // answer, while an empty list makes the mission unsolvable.
        game->hasAnswers_ = true;
        for (const pf::Value& a : answers.asArray()->items()) game->answers_.push_back(a.toString());
    }
    pf::Value sound = record.get("音效");
    if (sound.isString()) game->soundTitle = sound.toString();

    pf::Value list = pf::Value::array();
    if (!game->swfName_.empty()) list.asArray()->push(pf::Value::array({pf::Value(game->swfName_), pf::Value("swf")}));
    if (!game->soundTitle.empty())
        list.asArray()->push(pf::Value::array({pf::Value(game->soundTitle), pf::Value("mp3")}));
    game->mso_ = MySourceManagerOne::make();
    std::weak_ptr<MyGame_SingleSelect> weak = game;
    game->mso_->addSource(list, pf::Value(pf::Fn::make([weak] {
                              if (auto g = weak.lock()) g->initF();
                          })),
                          pf::Value(false));
    return game;
}

MyGame_SingleSelect::~MyGame_SingleSelect() = default;

std::shared_ptr<pf::gpu::DisplayObject> MyGame_SingleSelect::choice(const std::string& name) const {
    if (!mbc_) return nullptr;
    return mbc_->getBtnByName(name);
}

bool MyGame_SingleSelect::solvable() const {
    if (!hasAnswers_) return choice("btn_1") != nullptr;
    if (answers_.empty()) return false;
    // Each listed answer needs a button of that name, since the round ends only when as many right
    // clicks as answers have been counted.
    return std::all_of(answers_.begin(), answers_.end(), [this](const std::string& a) { return choice(a) != nullptr; });
}

void MyGame_SingleSelect::initF() {
    // The load may finish after destroyF, and the view must not be built then.
    if (destroyed_) return;
    auto spr = MySourceManager::getInstance().getSprFromSwf(swfName_, kMissionSprite);
    sprView_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(spr);
    if (!sprView_) {
        AlertWindow::showF(swfName_ + "里没有找到spr_mission");
        return;
    }
    addChild(sprView_);
    Tool_ViewFit::onViewFitF(sprView_);
    std::weak_ptr<MyGame_SingleSelect> weak = std::static_pointer_cast<MyGame_SingleSelect>(sharedFromThis());
    mbc_ = MyViewBtnController::create(sprView_, pf::Value(pf::Fn::make([weak](const pf::Value& name) {
                                           if (auto g = weak.lock()) g->clickF(name.toString());
                                       })));
    // The check looks buttons up through mbc_, so it has to follow the controller's creation. A
    // mission that fails it reports StepFailed and returns without sending Start or clearing
    // busy_.
    if (!solvable()) {
        unsolvable_ = true;
        Config::Log("关卡数据无法完成,mid:" + std::to_string(mission_) + " swf:" + swfName_);
        GameEvents::send(GameEvents::StepFailed);
        return;
    }
    busy_ = false;
    GameEvents::send(GameEvents::Start);
}

void MyGame_SingleSelect::clickF(const std::string& name) {
    // Both flags are tested because funBad's callback can clear busy_ after destroyF has set it.
    if (busy_ || destroyed_) return;
    busy_ = true;
    bool right = false;
    if (hasAnswers_) {
        bool listed = std::find(answers_.begin(), answers_.end(), name) != answers_.end();
        // A right answer counts once; clicking it again is treated as wrong.
        bool taken = std::find(clickAnswers_.begin(), clickAnswers_.end(), name) != clickAnswers_.end();
        right = listed && !taken;
        if (right) clickAnswers_.push_back(name);
    } else {
        right = name == "btn_1";
    }
    if (right) funSuc(name);
    else funBad(name);
}

void MyGame_SingleSelect::funSuc(const std::string& name) {
    auto btn = mbc_->getBtnByName(name);
    std::weak_ptr<MyGame_SingleSelect> weak = std::static_pointer_cast<MyGame_SingleSelect>(sharedFromThis());
    auto done = pf::Value(pf::Fn::make([weak, name] {
        auto g = weak.lock();
        if (!g || g->destroyed_) return;
        if (g->hasAnswers_) {
            ++g->count_;
            // With 3 answers the first two callbacks raise count_ to 1 and 2 and free the buttons.
            // The third goes on to Complete and leaves busy_ set, so no click follows. Without an
            // answer list the first right click completes the round.
            if (g->count_ < static_cast<int>(g->answers_.size())) {
                g->busy_ = false;
                return;
            }
        }
        auto b = g->mbc_ ? g->mbc_->getBtnByName(name) : nullptr;
        // Complete carries the button's centre: x 100 and width 60 give 130. The button is looked
        // up again when the feedback ends, and if it is not found the point is 0, 0.
        double w = b && b->MC ? b->MC->width() : 0, h = b && b->MC ? b->MC->height() : 0;
        double x = b ? b->x() + w / 2 : 0, y = b ? b->y() + h / 2 : 0;
        GameEvents::send(GameEvents::Complete, pf::Value::object({{"x", pf::Value(x)}, {"y", pf::Value(y)}}));
    }));
    auto tick = MyGameTool::ins().clickRightTar(btn, done, true, false);
    // The tick is kept so that destroyF can take it off the display.
    if (tick) startCache_.push_back(tick);
}

void MyGame_SingleSelect::funBad(const std::string& name) {
    // The failure is reported at once, but busy_ is cleared only in the feedback's callback, so
    // clicks made in between are dropped.
    GameEvents::send(GameEvents::StepFailed);
    std::weak_ptr<MyGame_SingleSelect> weak = std::static_pointer_cast<MyGame_SingleSelect>(sharedFromThis());
    MyGameTool::ins().clickErrorTar(mbc_->getBtnByName(name), pf::Value(pf::Fn::make([weak] {
                                        if (auto g = weak.lock()) g->busy_ = false;
                                    })));
}

void MyGame_SingleSelect::destroyF() {
    // A second call does nothing. The flags are set before the parts are released, so a callback
    // arriving during the teardown finds the game already ended.
    if (destroyed_) return;
    destroyed_ = true;
    busy_ = true;
    if (mbc_) mbc_->destroyF();
    mbc_ = nullptr;
    if (mso_) mso_->destroyF();
    mso_ = nullptr;
    for (auto& tick : startCache_) tick->removeFromParent(true);
    startCache_.clear();
    if (sprView_) sprView_->removeFromParent(true);
    sprView_ = nullptr;
}
