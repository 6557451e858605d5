/*
 * Runs the missions of one lesson. create() loads the shared bundle and then calls init(), which
 * builds the star column and wires up the game events; onClickClassF() makes the game for a
 * mission id. A solved game arrives in onCompOne(), which starts the star flight, the praise voice
 * and the step report. These end in voiceEnded(), sucwinEnd() and netCompStep(), and nextStep()
 * goes on once both endSoundFinish and endAniNetFinish are set. The place in the lesson lives in
 * LessonRoute::nowClass and nowStep, so code that reads the steps depends on when nextStep()
 * advances them.
 */
#include "lesson/View_GameMain.h"

#include <cmath>
#include <random>

#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/sound/MySoundManagerOne.h"
#include "bundle/tools/MyFLyCoin.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "bundle/tween/TmpTween.h"
#include "bundle/view/TmpMovieClip.h"
#include "core/Config.h"
#include "core/MyEventManagerOne.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "hall/LessonRoute.h"
#include "hall/View_update.h"
#include "lesson/GameEvents.h"
#include "lesson/MyGame_ColorFill.h"
#include "lesson/MyGame_DragSamePicToBox.h"
#include "lesson/MyGame_DragToPoint.h"
#include "lesson/MyGame_GameFindpic.h"
#include "lesson/LineGame.h"
#include "lesson/MyGame_FindOneToMany.h"
#include "lesson/MyGame_LineConnection.h"
#include "lesson/MyGame_LineOneToMore.h"
#include "lesson/MyGame_SingleSelect.h"
#include "lesson/View_Animate.h"
#include "net/MyStatisticManager.h"
#include "net/NetMessageModel.h"
#include "net/Net_SocketCMD.h"
#include "net/PlayerMain.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Tween.h"
#include "ui/AlertWindow.h"
#include "ui/LoadingSmall.h"
#include "ui/MyViewAllCompsController.h"

namespace {

// Child name that records a star as won. onShowStep() looks for it before adding a mark and
// starDone() tests for it, so the display tree itself holds the state.
constexpr const char* kDoneMark = "_done";

// Picks the subject's bundle that init() loads in the background. A subject not listed gives "",
// and init() then loads nothing.
std::string cacheSwf(const std::string& subject) {
    if (subject == "拼音") return "SWF_pinyin";
    if (subject == "数学") return "SWF_shuxue";
    if (subject == "国学") return "SWF_guoxue";
    return {};
}

// Builds the [name, type] pair that addSource() takes for each entry, for example ["zhengque",
// "mp3"].
pf::Value tuple(const std::string& name, const char* type) {
    return pf::Value::array({pf::Value(name), pf::Value(type)});
}

// Fetches a display object from the shared bundle by link name. The result can be null, also when
// there is no source manager, so callers test it before use.
std::shared_ptr<pf::gpu::DisplayObject> object(const char* link) {
    if (!MySourceManager::instance) return nullptr;
    return MySourceManager::getInstance().getObjFromSwf(pf::Value(View_GameMain::kSwf), pf::Value(link));
}

// Both bounds are included, so the result is 0, 1 or 2 and matches the three praise voices in
// onCompOne(). The engine is static and is seeded once, on the first call.
int randomVoice() {
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 2)(engine);
}

}  // namespace

// Returns the host before its screen exists: sprBack_, acUI and the stars are made in init(),
// after the sources have loaded. Code that gets the host from here must not count on them yet.
std::shared_ptr<View_GameMain> View_GameMain::create() {
    std::shared_ptr<View_GameMain> host(new View_GameMain());
    host->sm = std::make_unique<MySoundManagerOne>();
    host->meo = std::make_unique<MyEventManagerOne>();
    host->mso = MySourceManagerOne::make();
    std::weak_ptr<View_GameMain> weak = host;
    pf::Value list = pf::Value::array({tuple(kSwf, "swf"), tuple(kMusic, "mp3"), tuple("chenggong_01", "mp3"),
                                       tuple("chenggong_02", "mp3"), tuple("chenggong_03", "mp3"),
                                       tuple("tongguanyinyue", "mp3"),
                                       // The star sound of every solved game; no screen before loads it.
                                       tuple("xingxingshouji", "mp3")});
    // The callback holds a weak pointer, so a pending load does not keep a closed host alive; if
    // the host is gone, nothing runs.
    host->mso->addSource(list, pf::Value(pf::Fn::make([weak] {
                             if (auto h = weak.lock()) h->init();
                         })),
                         pf::Value(false));
    return host;
}

View_GameMain::~View_GameMain() = default;

std::string View_GameMain::subject() const { return LessonRoute::subject(); }

// Reads the step list afresh for the current subject and class. A missing lesson gives an empty
// array, so callers can use length() and get() without a check of their own.
pf::Value View_GameMain::lessonSteps() const {
    pf::Value steps = GameEvents::lesson(subject(), LessonRoute::nowClass).get("步骤");
    return steps.isArray() ? steps : pf::Value::array();
}

// A lesson may open with a string instead of a mission id. That entry has no star, so star indexes
// then run one behind step indexes.
bool View_GameMain::firstStepIsText() const {
    pf::Value steps = lessonSteps();
    return steps.length() > 0 && steps.get(pf::Value(0)).isString();
}

// The title sound sits in three separate game classes, so each is tried in turn on tmpGame.
// Another kind of game, or none, gives "", which hides the tip button and makes onPlayTitleSound()
// do nothing.
std::string View_GameMain::gameSoundTitle() const {
    if (auto g = std::dynamic_pointer_cast<MyGame_SingleSelect>(tmpGame)) return g->soundTitle;
    if (auto g = std::dynamic_pointer_cast<MyGameFrame>(tmpGame)) return g->soundTitle;
    if (auto g = std::dynamic_pointer_cast<LineGame>(tmpGame)) return g->soundTitle;
    return {};
}

void View_GameMain::init() {
    if (destroyed_) return;
    sprBack_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
        MySourceManager::getInstance().getSprFromSwf(kSwf, "spr_View"));
    // Without the bundle's view an empty sprite stands in, so the later calls on sprBack_ still
    // have an object to work on; the lookup of the star column then finds nothing.
    if (!sprBack_) {
        Config::Log("没有找到游戏界面spr_View");
        sprBack_ = std::make_shared<pf::gpu::Sprite>();
    }
    addChild(sprBack_);
    Tool_ViewFit::onViewFitF(sprBack_);
    std::weak_ptr<View_GameMain> weak = self();
    acUI = MyViewAllCompsController::create(sprBack_);
    acUI->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto h = weak.lock()) h->onClickUIF(name.toString());
    })));
    // The games report through these four events. All the handlers hold the host weakly, as the
    // event manager belongs to the host and a strong pointer would keep both alive.
    meo->addListenerF(GameEvents::Start, pf::Value(pf::Fn::make([weak] {
                          if (auto h = weak.lock()) h->onStartOne();
                      })));
    meo->addListenerF(GameEvents::StepDone, pf::Value(pf::Fn::make([weak] {
                          if (auto h = weak.lock()) h->onCompStep();
                      })));
    meo->addListenerF(GameEvents::StepFailed, pf::Value(pf::Fn::make([weak] {
                          if (auto h = weak.lock()) h->onBadStep();
                      })));
    meo->addListenerF(GameEvents::Complete, pf::Value(pf::Fn::make([weak](const pf::Value& v) {
                          if (auto h = weak.lock()) h->onCompOne(v);
                      })));

    if (auto column = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprBack_->getChildByName("_进度"))) {
        // The children are copied first, because the loop below removes and adds children of the
        // same column and would upset a walk by index.
        std::vector<std::shared_ptr<pf::gpu::DisplayObject>> places;
        for (int i = 0; i < column->numChildren(); ++i) places.push_back(column->getChildAt(i));
        for (const auto& place : places) {
            auto star = std::make_shared<pf::gpu::Sprite>();
            star->setX(place->x());
            star->setY(place->y());
            star->setName(place->name());
            // The index is read before the removal, so the new star takes the same place in the
            // drawing order as well as the old position and name.
            int index = column->getChildIndex(place.get());
            column->removeChild(place, true);
            column->addChildAt(star, index);
            if (auto back = object("img_星星底")) star->addChild(back);
            Arr_starMc.push_back(star);
        }
        // Sorts by falling y, so index 0 is the lowest star on screen and progress climbs upwards.
        // The star indexes in onShowStep() and onCompOne() rely on this order.
        std::stable_sort(Arr_starMc.begin(), Arr_starMc.end(),
                         [](const auto& a, const auto& b) { return a->y() > b->y(); });
    }
    onShowStep(LessonRoute::nowStep);

    // The current step must be a mission number with a record. A string or a step past the end
    // leaves the record null and ends in the alert, which leads back to the map.
    pf::Value steps = lessonSteps();
    pf::Value id = steps.get(pf::Value(LessonRoute::nowStep));
    pf::Value record = id.isNumber() ? GameEvents::mission(id.toInt32()) : pf::Value::null();
    if (record.isNull()) {
        AlertWindow::showF("没有找到此游戏的配置,mid:" + id.toString(), pf::Value::null(),
                           pf::Value(pf::Fn::make([weak] {
                               if (auto h = weak.lock()) h->backToMapF();
                           })));
        return;
    }
    // When there is a following lesson, it is handed to View_update now, with an empty callback,
    // so nothing here waits for it.
    int next = LessonRoute::nowClass + 1;
    if (!GameEvents::lesson(subject(), next).isNull()) View_update::create({}, next, false, false);

    pf::Value intro = record.get("数据").get("开场swf动画");
    if (intro.isString() && !intro.toString().empty()) {
        // busy_ blocks the buttons and onClickClassF() while the intro plays. The end function has
        // to clear it before it calls onClickClassF(), or the first game would never be made.
        busy_ = true;
        acUI->setBusy(true);
        int mission = id.toInt32();
        // The intro plays in the lesson player without its bar; the player
        // takes itself away at the end.
        View_Animate::create(intro.toString(), pf::Value(pf::Fn::make([weak, mission] {
                                       auto h = weak.lock();
                                       if (!h || h->destroyed_) return;
                                       h->busy_ = false;
                                       h->acUI->setBusy(false);
                                       h->sm->playBackMusic(kMusic);
                                       h->onClickClassF(mission);
                                   })),
                             pf::Value::object({{"无UI", pf::Value(true)}}));
        return;
    }
    sm->playBackMusic(kMusic);
    onClickClassF(id.toInt32());
    std::string cache = cacheSwf(subject());
    if (!cache.empty()) mso->addSource(pf::Value::array({tuple(cache, "swf")}), pf::Value::null(), pf::Value(false));
}

// Each name is also kept in played_, in the order of the calls. onEnd is handed on to the sound
// manager.
void View_GameMain::playSound(const std::string& name, const pf::Value& onEnd) {
    played_.push_back(name);
    sm->playSound(name, -1, onEnd);
}

// Marks the stars before the given step as won and hides those beyond the lesson's length. With 5
// steps of which the first is text, 4 stars show, and step 3 marks stars 0 and 1; without text, 5
// show and stars 0 to 2 are marked. Marks are only added, so a smaller step does not take one
// away.
void View_GameMain::onShowStep(int step) {
    int n = static_cast<int>(lessonSteps().length());
    bool text = firstStepIsText();
    for (int i = 0; i < static_cast<int>(Arr_starMc.size()); ++i) {
        auto& star = Arr_starMc[static_cast<std::size_t>(i)];
        bool done = text ? i < step - 1 : i < step;
        bool hidden = text ? i >= n - 1 : i >= n;
        star->setVisible(!hidden);
        if (done && !star->getChildByName(kDoneMark)) {
            if (auto mark = object("spr_星星套2")) {
                mark->setName(kDoneMark);
                star->addChild(mark);
            }
        }
    }
}

bool View_GameMain::starDone(int index) const {
    if (index < 0 || index >= static_cast<int>(Arr_starMc.size())) return false;
    return Arr_starMc[static_cast<std::size_t>(index)]->getChildByName(kDoneMark) != nullptr;
}

// Makes the game for mission m and swaps it in for the current one. It returns at once while busy_
// is set, so callers that lock the screen must unlock it first. The next step is read from
// nowStep, which must already point at mission m's step.
void View_GameMain::onClickClassF(int m) {
    if (busy_ || destroyed_) return;
    // Collects the sounds and bundles of the step after this one. They are requested at the very
    // end, once this mission's game has been made. On the last step the next id is no number and
    // the list stays empty.
    pf::Value prefetch = pf::Value::array();
    pf::Value steps = lessonSteps();
    pf::Value nextId = steps.get(pf::Value(LessonRoute::nowStep + 1));
    pf::Value nextRecord = nextId.isNumber() ? GameEvents::mission(nextId.toInt32()) : pf::Value::null();
    if (!nextRecord.isNull()) {
        pf::Value data = nextRecord.get("数据");
        if (nextRecord.get("音效").isString()) prefetch.asArray()->push(tuple(nextRecord.get("音效").toString(), "mp3"));
        if (data.get("结束音效").isString()) prefetch.asArray()->push(tuple(data.get("结束音效").toString(), "mp3"));
        if (data.get("开场").toBoolean()) {
            prefetch.asArray()->push(tuple("SWF_donghua_21ti", "swf"));
            if (data.get("开场音效").isString())
                prefetch.asArray()->push(tuple(data.get("开场音效").toString(), "mp3"));
        }
        if (data.get("swf").isString()) prefetch.asArray()->push(tuple(data.get("swf").toString(), "swf"));
    }
    pf::Value record = GameEvents::mission(m);
    // A mission without a record is reported to the server and no game is made; the game on screen
    // stays.
    if (record.isNull()) {
        auto cmd = std::make_shared<Net_SocketCMD>(106);
        cmd->writeValue_Dic("操作", pf::Value("缺少关卡数据"));
        cmd->writeValue_Dic("按钮", pf::Value(std::to_string(m)));
        cmd->sendF(false, false);
        return;
    }
    std::string kind = record.get("类型").toString();
    MySceneManager::addControllMess("开始课程" + std::to_string(m) + "-类型= " + kind);
    // Hidden first and shown again below only if the new game has a title sound and its data does
    // not switch the button off.
    acUI->onVisibleBtn("btn_tip", false);
    std::shared_ptr<pf::gpu::DisplayObject> game;
    if (kind == "单选") game = MyGame_SingleSelect::create(m);
    else if (kind == "拖动") game = MyGame_DragToPoint::create(m);
    else if (kind == "拖动相同") game = MyGame_DragSamePicToBox::create(m);
    else if (kind == "找出目标") game = MyGame_GameFindpic::create(m);
    else if (kind == "填色") game = MyGame_ColorFill::create(m);
    else if (kind == "连线") game = MyGame_LineConnection::create(m);
    else if (kind == "一对多连线") game = MyGame_FindOneToMany::create(m);
    else if (kind == "单对多连线") game = MyGame_LineOneToMore::create(m);
    else Config::Log("没有处理的游戏类型" + kind);
    if (game) {
        // tmpGame must be set before gameSoundTitle() is called, as that reads the title from it.
        tmpGame = game;
        bool noTip = record.get("数据").get("不要题目音效按钮").toBoolean();
        acUI->onVisibleBtn("btn_tip", !gameSoundTitle().empty() && !noTip);
        // A new mission: the flight of the one before no longer counts.
        isFinish = 0;
        ++solveSerial_;
        pf::Value title = record.get("title");
        acUI->setText("tx_title", pf::Value(title.isString() ? title.toString() : std::string("title")));
        // The new game goes in at the bottom of the host, so the old one lies over it and fades
        // out to reveal it. The old game is destroyed only after the half-second fade; the
        // callback keeps its own pointer because vGame is overwritten right away.
        addChildAt(game, 0);
        if (auto old = vGame) {
            auto t = std::make_shared<pf::gpu::Tween>(old, 0.5);
            t->fadeTo(0);
            TmpTween::create(t, pf::Value(pf::Fn::make([old] { Tool_ObjUtils::destroyF_One(old); })));
        }
        vGame = game;
    }
    mso->addSource(prefetch, pf::Value::null(), pf::Value(false));
}

void View_GameMain::onClickUIF(const std::string& name) {
    if (busy_ || destroyed_) return;
    if (name == "btn_exit") {
        LoadingSmall::removeF();
        // Leaving by the button counts as a failed mission and is recorded before the route goes
        // back to the map.
        MyStatisticManager::onMissionFailed(
            pf::Value(LessonRoute::missionStatisticName),
            "btn_exit");
        backToMapF();
    } else if (name == "btn_tip") {
        onPlayTitleSound();
    }
}

// Plays the task's title, cutting off whatever sounds. While isTitleSounding is set, onBadStep()
// stays silent so that a wrong try does not interrupt the title; a right one does interrupt it.
void View_GameMain::onPlayTitleSound() {
    if (busy_ || destroyed_) return;
    std::string title = gameSoundTitle();
    if (title.empty()) return;
    isTitleSounding = true;
    sm->stopAll(false);
    std::weak_ptr<View_GameMain> weak = self();
    playSound(title, pf::Value(pf::Fn::make([weak] {
                  if (auto h = weak.lock()) h->isTitleSounding = false;
              })));
}

void View_GameMain::onStartOne() { onPlayTitleSound(); }

void View_GameMain::onCompStep() {
    stopEffects();
    playSound("zhengque");
}

void View_GameMain::onBadStep() {
    if (isTitleSounding) return;
    stopEffects();
    playSound("cuowu");
}

// Stops the sounds and settles what was waiting for them. A praise voice cut off here counts as
// ended, since nextStep() would otherwise wait for an end that may not come.
void View_GameMain::stopEffects() {
    sm->stopAll(false);
    isTitleSounding = false;
    if (voicePending_) voiceEnded();
}

// Opens the sound gate once per voice. The end of the sound and stopEffects() can both arrive
// here, and the voicePending_ test lets just the first through. If the game gave a "fun", it
// receives a function to call when it is done, and that call goes on to nextStep().
void View_GameMain::voiceEnded() {
    if (!voicePending_) return;
    voicePending_ = false;
    endSoundFinish = true;
    std::weak_ptr<View_GameMain> weak = self();
    pf::Value go = pf::Value(pf::Fn::make([weak] {
        if (auto h = weak.lock()) h->nextStep();
    }));
    // Taken out of the member before it runs, so the same function cannot be run again by a later
    // voice.
    pf::Value fun = voiceFun_;
    voiceFun_ = pf::Value::null();
    if (fun.isFunction()) Tool_Function::onRunFunction(fun, go);
    else nextStep();
}

// Handles a solved game. The value is either an object with x, y and an optional "fun", or an
// array whose first item is a function to run before going on and whose second is that object.
void View_GameMain::onCompOne(const pf::Value& value) {
    if (destroyed_) return;
    busy_ = true;
    std::weak_ptr<View_GameMain> weak = self();
    bool loggedIn = NetMessageModel::hasInstance() && NetMessageModel::getInstance().isLogin;
    // A known player who is not logged in is logged in first, and the whole call is then repeated
    // with the same value. This comes before any state of the solve is touched, so a repeat does
    // not convert the coordinates twice or start a second flight. With no player at all, the solve
    // simply goes on.
    if (!loggedIn && PlayerMain::hasPlayer()) {
        NetMessageModel::getInstance().onStaticLogin(
            PlayerMain::getPlayer().getLoginData(), pf::Value(pf::Fn::make([weak, value](const pf::Value& reply) {
                auto h = weak.lock();
                if (!h || h->destroyed_) return;
                if (reply.get("结果").toBoolean()) {
                    h->onCompOne(value);
                    return;
                }
                // The server is away: the solved mission is kept. OK logs in
                // again and, once that works, reports the step as if it had
                // just been solved; Cancel gives it up and leaves for the map.
                AlertWindow::showF(reply.get("失败原因").toString(), pf::Value::null(),
                                   pf::Value(pf::Fn::make([weak, value] {
                                       auto h2 = weak.lock();
                                       if (h2 && !h2->destroyed_) h2->onCompOne(value);
                                   })),
                                   pf::Value::null(), true, pf::Value(pf::Fn::make([weak] {
                                       if (auto h2 = weak.lock()) h2->backToMapF();
                                   })));
            })));
        return;
    }
    // Allows nextStep() to advance once for this solve.
    wentOn_ = false;
    pf::Value v = value;
    if (v.isArray()) {
        FunCompBefore = v.get(pf::Value(0));
        v = v.get(pf::Value(1));
    }
    voiceFun_ = v.isObject() && v.get("fun").isFunction() ? v.get("fun") : pf::Value::null();

    // Converts the point from full stage units to the visible part, shrinking along the axis that
    // lost more and centring the other. On a 1280 x 640 stage with 1024 x 640 visible, dw is 256
    // and s is 0.8, so (1000, 320) becomes x = 800 and y = 256 + 64 = 320.
    double W = Config::stageW, H = Config::stageH;
    double Wv = Config::stageScaleInfo.get("屏幕w").isNumber() ? Config::stageScaleInfo.get("屏幕w").toNumber() : W;
    double Hv = Config::stageScaleInfo.get("屏幕h").isNumber() ? Config::stageScaleInfo.get("屏幕h").toNumber() : H;
    double dw = std::trunc(W - Wv), dh = std::trunc(H - Hv);
    double x = v.get("x").toNumber(), y = v.get("y").toNumber();
    // A missing or unreadable coordinate counts as 0, so that NaN does not reach the tick and the
    // flight.
    if (std::isnan(x)) x = 0;
    if (std::isnan(y)) y = 0;
    if (dw > dh) {
        double s = (W - dw) / W;
        x = x * s;
        y = y * s + H * (1 - s) / 2;
    } else {
        double s = (H - dh) / H;
        x = x * s + W * (1 - s) / 2;
        y = y * s;
    }
    if (v.isObject()) {
        v.set("x", pf::Value(x));
        v.set("y", pf::Value(y));
    }

    // The star of the step just solved. In a lesson that opens with text, step 1 belongs to star
    // 0.
    flyEndIndex = LessonRoute::nowStep - (firstStepIsText() ? 1 : 0);
    bool hasStar = flyEndIndex >= 0 && flyEndIndex < static_cast<int>(Arr_starMc.size());
    if (hasStar) {
        auto& c = Arr_starMc[static_cast<std::size_t>(flyEndIndex)];
        auto* parent = c->parent();
        double psx = parent ? parent->scaleX() : 1, psy = parent ? parent->scaleY() : 1;
        double px = parent ? parent->x() : 0, py = parent ? parent->y() : 0;
        // The star's centre, carried through its parent's scale and position. A star at x 20 and
        // 40 wide, in a column at 100 with scale 2, gives (20 + 20) * 2 + 100 = 180.
        targetX_ = std::trunc((c->x() + c->width() / 2) * psx + px);
        targetY_ = std::trunc((c->y() + c->height() / 2) * psy + py);
    } else {
        Config::Log("没有星星位置可飞,index:" + std::to_string(flyEndIndex));
    }

    // Separates this flight from earlier ones. onClickClassF() raises the number again, so a
    // flight started under 2 finds 3 once the next mission is up, and its stars only land.
    ++solveSerial_;
    if (auto tick = object("mc_棋格_正确")) {
        tick->setX(x);
        tick->setY(y);
        sprBack_->addChild(TmpMovieClip::create(tick));
    }
    if (hasStar) {
        pf::Value make = pf::Value(pf::Fn::make([weak]() -> pf::Value {
            auto h = weak.lock();
            if (!h || h->destroyed_) return pf::Value::null();
            auto star = object("mc_获得星星One");
            if (!star) return pf::Value::null();
            h->sprBack_->addChild(star);
            return pf::Value(star);
        }));
        // The flight belongs to this solve: its stars may still be landing
        // after the host has gone on to the next mission, and those late
        // arrivals only land; counting them would report the next mission
        // as solved before it is played.
        const int serial = solveSerial_;
        // The index and target are copied for late arrivals, as the members may by then describe
        // another solve.
        const int index = flyEndIndex;
        const double tx = targetX_, ty = targetY_;
        pf::Value each = pf::Value(pf::Fn::make([weak, serial, index, tx, ty](const pf::Value& all) {
            auto h = weak.lock();
            if (!h) return;
            if (h->solveSerial_ == serial) h->sucwinEnd(all.toBoolean());
            else h->landStar(index, tx, ty);
        }));
        fly_ = std::make_unique<MyFLyCoin>(make, 5, pf::Value::object({{"x", pf::Value(x - 50)}, {"y", pf::Value(y)}}),
                                           pf::Value::object({{"x", pf::Value(targetX_)}, {"y", pf::Value(targetY_)}}),
                                           each);
        fly_->initF();
    }
    stopEffects();
    playSound("zhengque");
    playSound("xingxingshouji");
    // Cleared after stopEffects(), which can set endSoundFinish through voiceEnded(), and before
    // the calls below that may open the gates again.
    endSoundFinish = false;
    endAniNetFinish = false;

    // Class 1 has no praise voice, so there is no sound to wait for.
    if (LessonRoute::nowClass == 1) {
        endSoundFinish = true;
    } else {
        static const char* voices[] = {"chenggong_01", "chenggong_02", "chenggong_03"};
        // pickVoice, when set, replaces the random choice; the clamp keeps its result inside the
        // three voices.
        int pick = pickVoice ? pickVoice() : randomVoice();
        // Set before the sound starts, because voiceEnded() ignores an end that arrives while it
        // is false.
        voicePending_ = true;
        playSound(voices[std::clamp(pick, 0, 2)], pf::Value(pf::Fn::make([weak] {
                      if (auto h = weak.lock()) h->voiceEnded();
                  })));
    }
    // These two calls do not wait for the flight: the first marks the star and reports the step,
    // the second adds to isFinish. A solve without a star to fly to can therefore still reach 3
    // through the reply.
    sucwinEnd(false);
    sucwinEnd(true);
}

// Shows the landing effect only if the index is valid and that star is on the stage, so arrivals
// after the screen was taken down draw nothing.
void View_GameMain::landStar(int index, double x, double y) {
    if (destroyed_) return;
    bool onScreen = index >= 0 && index < static_cast<int>(Arr_starMc.size()) &&
                    Arr_starMc[static_cast<std::size_t>(index)]->stage() != nullptr;
    if (!onScreen) return;
    if (auto land = object("mc_星星落地")) {
        land->setX(x);
        land->setY(y);
        sprBack_->addChild(TmpMovieClip::create(land));
    }
}

// Counts towards the end of a solve. From 0, the first call with false makes isFinish 1 and
// reports the step; a call with true and the reply in netCompStep() add one each. Reaching exactly
// 3 opens the gate, so further arrivals do not open it again.
void View_GameMain::sucwinEnd(bool all) {
    if (destroyed_) return;
    landStar(flyEndIndex, targetX_, targetY_);
    if (all) {
        if (++isFinish == 3) {
            endAniNetFinish = true;
            nextStep();
        }
        return;
    }
    // Later arrivals with false stop here, so one solve marks its star and sends its report once.
    if (isFinish != 0) return;
    isFinish = 1;
    // nowStep is raised only in nextStep(), so the step just solved is counted as done here by
    // adding 1.
    onShowStep(LessonRoute::nowStep + 1);
    std::weak_ptr<View_GameMain> weak = self();
    LessonRoute::complete(pf::Value(pf::Fn::variadic(
            [weak](std::span<const pf::Value>) {
                if (auto h = weak.lock()) h->netCompStep();
                return pf::Value();
            },
            0)));
}

// The reply to the step report. It may come before or after the call with true; the count does not
// depend on the order.
void View_GameMain::netCompStep() {
    if (destroyed_) return;
    if (++isFinish == 3) {
        endAniNetFinish = true;
        nextStep();
    }
}

// Goes on when the sound and the animation gates are both open. Each source calls it on finishing,
// and whichever comes last gets through; wentOn_ stops further calls for the same solve.
void View_GameMain::nextStep() {
    if (destroyed_ || wentOn_) return;
    if (!endSoundFinish || !endAniNetFinish) return;
    std::weak_ptr<View_GameMain> weak = self();
    if (!FunCompBefore.isNullish()) {
        pf::Value before = FunCompBefore;
        // Cleared before it runs, because its callback comes back into nextStep() and must then
        // find nothing left to run.
        FunCompBefore = pf::Value::null();
        Tool_Function::onRunFunction(before, pf::Value(pf::Fn::make([weak] {
                                         if (auto h = weak.lock()) h->nextStep();
                                     })));
        return;
    }
    wentOn_ = true;
    busy_ = false;
    // Advanced before the next game is made, since onClickClassF() reads the step after nowStep
    // for its loading list. With 3 steps, going from 2 to 3 ends the lesson.
    int step = ++LessonRoute::nowStep;
    pf::Value steps = lessonSteps();
    if (step >= static_cast<int>(steps.length())) {
        if (LessonRoute::nowClass == 1) return;
        playSound("tongguanyinyue");
        sprCompWin = MySourceManager::getInstance().getSprFromSwf(kSwf, "spr_过关弹窗");
        auto win = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprCompWin);
        if (!win) {
            Config::Log("没有找到过关弹窗");
            // Without the window there would be no button to leave by, so the host goes straight
            // to the map.
            backToMapF();
            return;
        }
        addChild(win);
        Tool_ViewFit::onWindowFitScreen(sprCompWin, 4.1);
        acCompWin = MyViewAllCompsController::create(win);
        acCompWin->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
            if (auto h = weak.lock()) h->onClickCompWin(name.toString());
        })));
        // The back key on the pass window is its map button: back to the
        // course map, not the leave question over the window.
        passKeys_ = pf::Value(pf::Fn::make([weak](const pf::Value& key) {
            if (key.toInt32() != MySceneManager::kBackKey) return;
            if (auto h = weak.lock()) h->onClickCompWin("btn_地图");
        }));
        MySceneManager::Fun_keyboard = passKeys_;
        return;
    }
    pf::Value mission = steps.get(pf::Value(step));
    LessonRoute::start(LessonRoute::nowClass, pf::Value::null(), pf::Value(pf::Fn::variadic(
                                                                              [weak, mission](std::span<const pf::Value>) {
                                                                                  auto h = weak.lock();
                                                                                  if (!h || h->destroyed_) return pf::Value();
                                                                                  // onClickClassF() returns while busy_ is set, so the
                                                                                  // lock is lifted again in case it was taken during
                                                                                  // the start.
                                                                                  h->busy_ = false;
                                                                                  h->onClickClassF(mission.toInt32());
                                                                                  return pf::Value();
                                                                              },
                                                                              0)),
                           false);
}

void View_GameMain::onClickCompWin(const std::string& name) {
    if (destroyed_) return;
    // Any choice closes the window's hold on the back key, before the route moves on.
    releasePassKeys();
    int lesson = LessonRoute::nowClass;
    if (name == "btn_重玩") {
        LessonRoute::start(lesson, pf::Value::null(), pf::Value::null(), true);
    } else if (name == "btn_ok") {
        // Goes to the next lesson, but only after View_update reports success. If there is no next
        // lesson, the button leads to the map.
        int next = lesson + 1;
        if (GameEvents::lesson(subject(), next).isNull()) {
            backToMapF();
            return;
        }
        View_update::create(
            [next](bool ok) {
                if (ok) LessonRoute::start(next, pf::Value::null(), pf::Value::null(), true);
            },
            next, false, true);
    } else {
        backToMapF();
    }
}

// The global handler is cleared only if it is still the one set here; a handler that another
// screen has installed since then stays in place.
void View_GameMain::releasePassKeys() {
    if (!passKeys_.isNullish() && MySceneManager::Fun_keyboard == passKeys_) MySceneManager::Fun_keyboard = pf::Value::null();
    passKeys_ = pf::Value::null();
}

void View_GameMain::backToMapF() {
    LessonRoute::backToMap(true);
}

// Takes the host down once; further calls return. destroyed_ is set first so that callbacks fired
// during the teardown find it and stop, and voicePending_ is dropped before the sounds go, so that
// a stopped voice does not lead to nextStep().
void View_GameMain::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    voicePending_ = false;
    if (fly_) fly_->destroyF();
    fly_ = nullptr;
    if (sm) sm->destroyF();
    if (meo) meo->destroyF();
    if (acUI) acUI->destroyF();
    acUI = nullptr;
    if (acCompWin) acCompWin->destroyF();
    acCompWin = nullptr;
    releasePassKeys();
    Tool_ObjUtils::destroyF_One(vGame);
    // Both pointers normally hold the same game, and the comparison keeps it from being destroyed
    // twice.
    if (tmpGame != vGame) Tool_ObjUtils::destroyF_One(tmpGame);
    vGame = tmpGame = nullptr;
    if (sprCompWin) sprCompWin->removeFromParent(true);
    sprCompWin = nullptr;
    if (mso) mso->destroyF();
    mso = nullptr;
    Arr_starMc.clear();
    removeChildren(0, -1, true);
}
