/*
 * Plays a hunt for hidden things in a picture. create collects the sounds and bundles to load and
 * hands them to start; beforeFit and setup look up the parts, and setup checks what the round
 * needs before it calls begin. Taps arrive through tracker_ at onTap, which reveals a target,
 * raises found_ and sends the step and completion events. The optional opening holds taps back
 * through tracker_->pausing and introRunning_ until its end callback clears both.
 */
#include "lesson/MyGame_GameFindpic.h"

#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/sound/MySoundManager.h"
#include "bundle/sound/MySoundManagerOne.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "bundle/view/TmpMovieClip.h"
#include "lesson/GameEvents.h"
#include "lesson/View_GameMain.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "ui/MyEffect_WindowAppear_Scale.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/MyViewAllCompsController.h"

namespace {

constexpr const char* kTargetMark = "_圆圈";
constexpr double kDefaultFit = 4;
constexpr double kBarFit = 5;
constexpr double kIntroFit = 4.1;

pf::Value mp3(const pf::Value& name) { return pf::Value::array({name, pf::Value("mp3")}); }

std::string choiceName(int k) { return "img_选择0" + std::to_string(k); }

// The link name of a bundle image or frame clip, empty for anything else.
std::string linkOf(const pf::gpu::DisplayObject& child) {
    if (auto* image = dynamic_cast<const SwfImage*>(&child)) return image->classLink;
    if (auto* clip = dynamic_cast<const SwfMovieClip*>(&child)) return clip->classLink;
    return {};
}

}  // namespace

std::shared_ptr<MyGame_GameFindpic> MyGame_GameFindpic::create(int mission) {
    std::shared_ptr<MyGame_GameFindpic> game(new MyGame_GameFindpic());
    pf::Value record = GameEvents::mission(mission);
    pf::Value data = record.get("数据");
    pf::Value sources = pf::Value::array();
    if (record.get("数字音频").isArray())
        for (const pf::Value& name : record.get("数字音频").asArray()->items()) {
            // A name that is not a string still takes a slot, as an empty string, because onTap
            // picks the sound by position: with [a, null, c] the second find is silent and the
            // third plays c.
            game->numberSounds_.push_back(name.isString() ? name.toString() : std::string());
            if (name.isString()) sources.asArray()->push(mp3(name));
        }
    if (data.get("开场").toBoolean()) {
        sources.asArray()->push(pf::Value::array({pf::Value(kIntroSwf), pf::Value("swf")}));
        if (data.get("开场音效").isString()) sources.asArray()->push(mp3(data.get("开场音效")));
    }
    if (record.get("音效").isString()) sources.asArray()->push(mp3(record.get("音效")));
    // playIntro uses sounds_ without a null check, so the manager is made before start is called.
    game->sounds_ = std::make_unique<MySoundManagerOne>();
    game->start(mission, sources);
    return game;
}

MyGame_GameFindpic::~MyGame_GameFindpic() = default;

double MyGame_GameFindpic::windowFitMode() const {
    pf::Value mode = data().get("适配");
    return mode.isNumber() ? mode.toNumber() : kDefaultFit;
}

void MyGame_GameFindpic::beforeFit() {
    if (auto count = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprMission_->getChildByName("计数")))
        counter_ = MyViewAllCompsController::create(count);
}

void MyGame_GameFindpic::setup() {
    for (int i = 0; i < sprMission_->numChildren(); ++i) {
        auto child = sprMission_->getChildAt(i);
        // linkOf gives an empty string for a child that is neither image nor frame clip, so the
        // search fails and the child is left as it is.
        if (linkOf(*child).find(kTargetMark) == std::string::npos) continue;
        child->setVisible(false);
        targets_.push_back(child);
    }
    if (targets_.empty()) {
        unplayable(kTargetMark);
        return;
    }
    const bool intro = data().get("开场").toBoolean();
    // playIntro calls into mc1 to mc5 without null checks, so a missing one has to stop the game
    // here, before begin.
    if (intro) {
        for (int k = 1; k <= kChoices; ++k) {
            if (!sprMission_->getChildByName("mc" + std::to_string(k))) {
                unplayable("mc" + std::to_string(k));
                return;
            }
            if (!mso_->getImgFromSwf(swfName(), choiceName(k))) {
                unplayable(choiceName(k));
                return;
            }
        }
        if (!mso_->getMcFromSwf(kIntroSwf, "mc_动画")) {
            unplayable(std::string(kIntroSwf) + ".mc_动画");
            return;
        }
    }
    const std::string total = std::to_string(targets_.size());
    bar_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
        mso_->getSprFromSwf(View_GameMain::kSwf, "spr_ui_find"));
    // The bar is optional: when it is absent barAc_ stays null, and onTap tests for that before it
    // writes the count.
    if (bar_) {
        addChild(bar_);
        Tool_ViewFit::onWindowFitScreen(std::static_pointer_cast<pf::gpu::DisplayObject>(bar_), kBarFit);
        barAc_ = MyViewAllCompsController::create(bar_);
        barAc_->setText("tx_name", pf::Value("找出所有的" + data().get("name").toString() + ":"));
        barAc_->setNum("num_数量", pf::Value("0/" + total));
    }
    tracker_ = MyMouseEventGpu::create(sprMission_);
    // The handler holds the game weakly: the game owns tracker_, and a strong pointer kept there
    // would form a cycle that keeps both alive.
    std::weak_ptr<MyGame_GameFindpic> weak = weakSelf<MyGame_GameFindpic>();
    tracker_->addClickHandler(pf::Value(pf::Fn::make([weak](const pf::Value& p) {
        if (auto g = weak.lock()) g->onTap({p.get("x").toNumber(), p.get("y").toNumber()});
    })));
    begin();
    if (intro) playIntro();
}

void MyGame_GameFindpic::playIntro() {
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> choices;
    for (int k = 1; k <= kChoices; ++k) {
        auto choice = sprMission_->getChildByName("mc" + std::to_string(k));
        choice->setVisible(false);
        choices.push_back(choice);
    }
    tracker_->pausing = true;
    introRunning_ = true;
    auto clip = mso_->getMcFromSwf(kIntroSwf, "mc_动画");
    if (auto* mc = dynamic_cast<SwfMovieClip*>(clip.get()))
        for (int k = 1; k <= kChoices; ++k) {
            std::string bundle = swfName();
            auto* group = mso_.get();
            // Each placeholder is paired with the choice image of the same number, so
            // spr_zhanwei03 gets img_选择03.
            Tool_SpriteUtils::onReplaceChild(mc, "spr_zhanwei0" + std::to_string(k),
                                             [group, bundle, k] { return group->getImgFromSwf(bundle, choiceName(k)); });
        }
    std::weak_ptr<MyGame_GameFindpic> weak = weakSelf<MyGame_GameFindpic>();
    auto holder = TmpMovieClip::create(clip, pf::Fn::make([weak, choices] {
        auto g = weak.lock();
        // The callback may come when the game is gone or torn down; it must then neither touch its
        // state nor start new effects.
        if (!g || g->destroyed()) return;
        g->introRunning_ = false;
        g->intro_ = nullptr;
        if (g->tracker_) g->tracker_->pausing = false;
        for (const auto& choice : choices) {
            choice->setVisible(true);
            // The effects are stored so that destroyGame can destroy them together with the game.
            g->popIns_.push_back(
                std::make_shared<MyEffect_WindowAppear_Scale>(choice, pf::Value::null(), pf::Value("self")));
        }
    }));
    intro_ = holder;
    addChild(holder);
    holder->onWindowFit(false, kIntroFit);
    pf::Value sound = data().get("开场音效");
    if (sound.isString()) sounds_->playSound(sound.toString());
}

void MyGame_GameFindpic::onTap(const pf::gpu::Point& p) {
    if (!playable() || done_ || introRunning_) return;
    std::shared_ptr<pf::gpu::DisplayObject> hit;
    for (const auto& target : targets_) {
        // Targets already found are skipped, so a tap on one of them counts as wrong unless a
        // hidden target lies there too. Where rectangles overlap, the first in child order wins,
        // and one tap reveals a single target.
        if (target->visible()) continue;
        // x and y are taken as the rectangle's top left corner: a target at x 100 with width 50
        // accepts taps from 100 to 150.
        const double x = target->x(), y = target->y(), w = target->width(), h = target->height();
        if (p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h) {
            hit = target;
            break;
        }
    }
    if (!hit) {
        GameEvents::send(GameEvents::StepFailed);
        return;
    }
    hit->setVisible(true);
    // A frame clip is restarted at frame 0 with looping off as it appears; an image just becomes
    // visible.
    if (auto* clip = dynamic_cast<SwfMovieClip*>(hit.get())) {
        clip->loop = false;
        clip->gotoAndPlay(pf::Value(0));
    }
    ++found_;
    if (counter_) counter_->setText("tx_num", pf::Value(std::to_string(found_)));
    // found_ has already been raised, so the third find reads slot 2. A list shorter than the
    // number of targets leaves the later finds silent.
    const auto index = static_cast<std::size_t>(found_ - 1);
    if (index < numberSounds_.size() && !numberSounds_[index].empty() && MySoundManager::exists())
        MySoundManager::instance().play(numberSounds_[index]);
    if (barAc_) barAc_->setNum("num_数量", pf::Value(std::to_string(found_) + "/" + std::to_string(targets_.size())));
    GameEvents::send(GameEvents::StepDone);
    // The last target sends StepDone first and Complete after it. done_ and the paused tracker
    // then shut out further taps, and Complete carries the tap point, not the target's position.
    if (found_ < static_cast<int>(targets_.size())) return;
    done_ = true;
    tracker_->pausing = true;
    GameEvents::send(GameEvents::Complete, pf::Value::object({{"x", pf::Value(p.x)}, {"y", pf::Value(p.y)}}));
}

void MyGame_GameFindpic::destroyGame() {
    if (tracker_) tracker_->destroyF();
    tracker_ = nullptr;
    if (sounds_) sounds_->destroyF();
    if (counter_) counter_->destroyF();
    counter_ = nullptr;
    if (barAc_) barAc_->destroyF();
    barAc_ = nullptr;
    // intro_ is null once the opening has ended by itself, so this destroys only a clip that has
    // not finished.
    if (auto holder = std::dynamic_pointer_cast<TmpMovieClip>(intro_)) holder->destroyF();
    intro_ = nullptr;
    for (auto& popIn : popIns_) popIn->destroyF();
    popIns_.clear();
    bar_ = nullptr;
    targets_.clear();
}
