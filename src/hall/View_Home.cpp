/*
 * Builds the home screen and turns taps on it into scenes, popups and windows. build() lays out
 * either a fixed picture or, with isTmp set, a carousel of three subjects whose centre is
 * nowIndex. A tap goes from onClick(), which records it, to act(), which picks the action by the
 * child's name. busy_ is the lock across all of this: it goes up before a scene, popup, blocking
 * window or carousel turn, and comes down through a failed open, an end callback or the last part
 * of a turn. Callbacks hold the screen weakly and mostly test destroyed_ too.
 */
#include "hall/View_Home.h"

#include <array>

#include "bundle/sound/MySoundManager.h"
#include "bundle/sound/MySoundManagerOne.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "bundle/tween/TmpTween.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/Strings.h"
#include "core/tools/Tool_ObjUtils.h"
#include "hall/CloseProgram.h"
#include "hall/HallClick.h"
#include "hall/HallScenes.h"
#include "hall/HallScreens.h"
#include "hall/HallWindow.h"
#include "hall/Hall_chart.h"
#include "hall/ReportWindow.h"
#include "net/MyStatisticManager.h"
#include "net/Net_SocketCMD.h"
#include "net/PlayerMain.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Tween.h"
#include "ui/AlertSmall.h"
#include "ui/LoadingSmall.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/MyViewAllCompsController.h"

namespace {

using pf::gpu::DisplayObject;
using pf::gpu::DisplayObjectContainer;

// The carousel's places 1..3.
const std::array<std::string, 3> kPlaces = {"国学", "数学", "拼音"};
// The bundles the screen prefetches for what its taps open.
const std::array<const char*, 5> kCacheSwf = {"SWF_guoxue", "SWF_shuxue", "SWF_pinyin", "SWF_licence", "SWF_Default"};
constexpr const char* kHeadSwf = "SWF_xuanzhetouxiang";

// Puts `fresh` where `old` stands (parent, index, position, scale) and
// destroys `old`.
void replaceChild(DisplayObjectContainer& parent, const std::shared_ptr<DisplayObject>& old,
                  const std::shared_ptr<DisplayObject>& fresh, const std::string& name) {
    fresh->setX(old->x());
    fresh->setY(old->y());
    fresh->setScaleX(old->scaleX());
    fresh->setScaleY(old->scaleY());
    fresh->setName(name);
    // The new child takes the old one's index while the old one is still in the list; after
    // removal that index would be lost.
    parent.addChildAt(fresh, parent.getChildIndex(old.get()));
    old->removeFromParent(true);
}

// This only builds the tween; the caller sets its targets and hands it to TmpTween::create() with
// an end function.
std::shared_ptr<pf::gpu::Tween> tween(const std::shared_ptr<DisplayObject>& target, const char* transition) {
    return std::make_shared<pf::gpu::Tween>(target, View_Home::kRotateSeconds, transition);
}

}  // namespace

// The music group belongs to no single screen, so the music plays on when one home screen goes and
// another comes.
std::unique_ptr<MySoundManagerOne>& View_Home::smo() {
    static std::unique_ptr<MySoundManagerOne> group;
    return group;
}

// An existing group means the music was already started, so opening the screen again doesn't
// restart it.
void View_Home::checkBGM() {
    if (smo()) return;
    smo() = std::make_unique<MySoundManagerOne>();
    smo()->playBackMusic(kMusic);
}

// Clearing the pointer is what makes hasBGM() false and lets the next checkBGM() start the music
// anew.
void View_Home::stopBGM() {
    if (!smo()) return;
    smo()->stopAll(true);
    smo()->destroyF();
    smo().reset();
}

bool View_Home::hasBGM() { return static_cast<bool>(smo()); }

// Brings any place into 1..3, so callers can step by one without a check: 0 becomes 3 and 4
// becomes 1.
int View_Home::wrap(int place) {
    while (place < 1) place += 3;
    while (place > 3) place -= 3;
    return place;
}

// Places count from 1 and the array from 0, so place 2 gives 数学 and place 0, wrapped to 3, gives
// 拼音. The reference points into a constant array and stays valid.
const std::string& View_Home::subjectAt(int place) { return kPlaces[static_cast<std::size_t>(wrap(place) - 1)]; }

std::shared_ptr<View_Home> View_Home::create() {
    std::shared_ptr<View_Home> screen(new View_Home());
    screen->build();
    return screen;
}

View_Home::~View_Home() = default;

// Null means no source manager or no such picture, and each caller has its own fallback: build()
// keeps the bundle's child, rotate() uses an empty sprite.
std::shared_ptr<DisplayObject> View_Home::picture(const std::string& link) const {
    if (!MySourceManager::instance) return nullptr;
    return MySourceManager::getInstance().getImgFromSwf(swfName_, link);
}

void View_Home::build() {
    LoadingSmall::removeF();
    checkBGM();

    swfName_ = isTmp ? Strings::SWF_HomeTmp : Strings::SWF_Home;
    if (MySourceManager::instance)
        sprView_ = std::dynamic_pointer_cast<DisplayObjectContainer>(
            MySourceManager::getInstance().getSprFromSwf(swfName_, "spr_View"));
    // An empty sprite stands in for the missing layout, so the code below still has a parent to
    // work on and its child lookups just find nothing.
    if (!sprView_) {
        Config::Log("大厅界面缺少spr_View：" + swfName_);
        sprView_ = std::make_shared<pf::gpu::Sprite>();
    }
    addChild(sprView_);
    Tool_ViewFit::onViewFitF(sprView_);
    ac_ = MyViewAllCompsController::create(sprView_);

    if (isTmp) {
        const std::string& subject = subjectAt(nowIndex);
        // The layout's centre child is called 数学 whatever nowIndex says. Its replacement gets the
        // name of the subject shown, since act() chooses the course by that name.
        if (auto placeholder = sprView_->getChildByName("数学")) {
            if (auto centre = picture("img_" + subject + "按钮")) {
                replaceChild(*sprView_, placeholder, centre, subject);
                nowMap_ = centre;
            } else {
                nowMap_ = placeholder;
            }
        }
        if (auto old = sprView_->getChildByName("bg")) {
            if (auto back = picture("img_" + subject + "背景")) {
                replaceChild(*sprView_, old, back, "bg");
                bg_ = back;
            } else {
                bg_ = old;
            }
        }
        pre_ = std::dynamic_pointer_cast<SwfMovieClip>(sprView_->getChildByName("Pre"));
        next_ = std::dynamic_pointer_cast<SwfMovieClip>(sprView_->getChildByName("Next"));
        // At nowIndex 2 the previews are places 1 and 3; at nowIndex 1 the left one is 0, which
        // showPreviews() wraps to 3.
        showPreviews(nowIndex - 1, nowIndex + 1);
    }

    showPlayerInfo();

    if (auto panel = std::dynamic_pointer_cast<DisplayObjectContainer>(sprView_->getChildByName("_聊天"))) {
        // The ticker is made although the panel gets hidden, so a missing message list is still
        // requested.
        chart_ = Hall_chart::create(panel);
        panel->setVisible(false);
    }
    if (auto board = sprView_->getChildByName("留言")) board->setVisible(false);

    mme_ = MyMouseEventGpu::create(sprView_);
    std::weak_ptr<View_Home> weak = weakSelf();
    mme_->addClickHandler(pf::Value(pf::Fn::make([weak](const pf::Value& point) {
        if (auto self = weak.lock()) self->onClick(point.get("x").toNumber(), point.get("y").toNumber());
    })));

    if (MySourceManager::instance) {
        mso_ = MySourceManagerOne::make();
        pf::Value list = pf::Value::array();
        // Each entry is a pair of bundle name and kind. The loader is kept in mso_ so that
        // destroyF() can end it with the screen.
        for (const char* name : kCacheSwf) list.asArray()->push(pf::Value::array({pf::Value(name), pf::Value("swf")}));
        mso_->addSource(list, pf::Value(pf::Fn::make([] { Config::Log("大厅缓存资源加载完成"); })), pf::Value(false));
    }
}

void View_Home::showPreviews(int left, int right) {
    // A preview clip's frame index counted from 0 is its subject's place minus 1.
    if (pre_) {
        pre_->gotoAndStop(pf::Value(wrap(left) - 1));
        pre_->setVisible(true);
    }
    if (next_) {
        next_->gotoAndStop(pf::Value(wrap(right) - 1));
        next_->setVisible(true);
    }
}

// Runs when the screen is built and again when the profile popup closes, so the old picture is
// taken away first. A player without a head id gets picture 1; an empty or overlong id gets none.
void View_Home::showPlayerInfo() {
    PlayerMain& player = PlayerMain::getPlayer();
    ac_->setText("tx_nick", pf::Value(player.Nick.value_or("")));
    ac_->setText("tx_id", pf::Value("ID:" + std::to_string(player.ID)));
    if (icon_) icon_->removeFromParent(true);
    icon_ = nullptr;
    const std::string head = player.head.value_or("1");
    if (head.empty() || head.size() > kMaxHeadIdLength || !MySourceManager::instance) return;
    auto image = MySourceManager::getInstance().getImgFromSwf(kHeadSwf, "img_头像圆" + head);
    auto holder = std::dynamic_pointer_cast<DisplayObjectContainer>(ac_->getChildByName("_head"));
    if (!image || !holder) return;
    holder->removeChildren(0, -1, true);
    holder->addChild(image);
    icon_ = image;
}

void View_Home::onClick(double x, double y) {
    // While busy_ is up a tap is dropped whole: no sound, no statistics and no action.
    if (busy_ || destroyed_) return;
    // The carousel's pictures fill their bounds; the fixed layout's have
    // transparent corners, so it asks the pixels.
    auto child = HallClick::clickWho(x, y, sprView_, !isTmp);
    if (!child || child->name().empty()) return;
    const std::string name = child->name();
    Config::Log("点击 ——> " + name);
    if (MySoundManager::exists()) MySoundManager::instance().play(kClickSound);
    MySceneManager::addControllMess("Hall.点击:" + name);
    // The statistics go out before act() looks at the name, so taps on children without an action
    // are counted as well.
    Net_SocketCMD cmd(kStatisticsCommand);
    cmd.writeValue_Dic("操作", pf::Value("界面统计"));
    cmd.writeValue_Dic("按钮", pf::Value(name));
    cmd.sendF(false, false);
    MyStatisticManager::customEvent(name, pf::Value::null());
    act(name);
}

void View_Home::act(const std::string& name) {
    if (name == "识字" || name == "拼音" || name == "数学" || name == "国学") {
        busy_ = true;
        const pf::Value args[] = {pf::Value(name)};
        // A failed open must give the taps back; after a successful one busy_ stays up on this
        // screen.
        if (!HallScenes::open("View_Map", args, true)) busy_ = false;
    } else if (name == "nextMap" || name == "preMap") {
        if (!isTmp) return;
        busy_ = true;
        // The flag tells which way the pictures travel, so nextMap moves them right and brings in
        // the left neighbour: place 2 turns to place 1.
        rotate(name == "nextMap");
    } else if (name == "隐私协议") {
        busy_ = true;
        if (!HallScenes::open("View_Licence", {}, true)) busy_ = false;
    } else if (name == "留言") {
        HallScenes::open("View_messageSend");
    } else if (name == "我的班级") {
        // Classes are not open yet: the child hears the click and sees why
        // nothing opens.
        AlertSmall::showF(pf::Value(kClassSoon));
    } else if (name == "combo_head") {
        // The profile popup, a child of this screen; closing it shows the
        // player's new record.
        std::weak_ptr<View_Home> weak = weakSelf();
        const pf::Value args[] = {pf::Value(pf::Fn::make([weak] {
            // destroyF() clears ac_, which showPlayerInfo() uses, so a popup closing after the
            // screen's end must not get that far.
            if (auto s = weak.lock(); s && !s->destroyed_) {
                s->busy_ = false;
                s->showPlayerInfo();
            }
        }))};
        auto popup = std::dynamic_pointer_cast<pf::gpu::DisplayObject>(HallScenes::make("View_HeadSelect", args).asHost());
        // busy_ goes up only once the popup exists; otherwise no end callback would ever bring it
        // down.
        if (!popup) return;
        busy_ = true;
        addChild(popup);
    } else if (name == "账号设置") {
        auto spr = HallWindow::sprite("SWF_Default", "spr_账号");
        // Both the sprite and the installed function are needed. Checking before the sprite is
        // added avoids a window that nothing drives and a lock that nothing releases.
        if (!spr || !HallScreens::bindPhone) return;
        busy_ = true;
        sprView_->addChild(spr);
        Tool_ViewFit::onWindowFitScreen(std::static_pointer_cast<pf::gpu::DisplayObject>(spr), 4);
        HallScreens::bindPhone(spr, windowEnd());
    } else if (name == "退出") {
        if (auto spr = HallWindow::sprite("SWF_Default", "spr_close")) {
            busy_ = true;
            sprView_->addChild(spr);
            closeWindow_ = CloseProgram::create(spr, windowEnd());
        }
    } else if (name == "客服" || name == "举报") {
        // The home screen goes on taking taps under these.
        if (auto spr = HallWindow::sprite("SWF_Default", name == "客服" ? "spr_customer" : "spr_举报")) {
            sprView_->addChild(spr);
            // No end callback is passed because busy_ was not raised; standsBare() asks the kept
            // window itself whether it is still open.
            serviceWindow_ = ReportWindow::create(spr, pf::Value::null(), name);
        }
    } else {
        Config::Log("没有处理的点击对象" + name);
    }
}

// The end callback for windows that hold busy_. It takes the screen weakly, so a window closing
// after the screen has gone does nothing here.
pf::Value View_Home::windowEnd() {
    std::weak_ptr<View_Home> weak = weakSelf();
    return pf::Value(pf::Fn::make([weak] {
        if (auto s = weak.lock()) s->busy_ = false;
    }));
}

// Turns the carousel by one place. The caller has raised busy_, so leaving early has to lower it.
// Three new pictures and a new background are put in beside the old centre and background, six
// tweens run together, and four of their end functions report to partDone().
void View_Home::rotate(bool right) {
    if (!nowMap_ || !pre_ || !next_ || !bg_) {
        busy_ = false;
        return;
    }
    // Turning right from place 2 gives place 1, with 3 as its new left and 2 as its new right
    // neighbour.
    const int place = wrap(right ? nowIndex - 1 : nowIndex + 1);
    const int left = wrap(place - 1), rightPlace = wrap(place + 1);
    const double previewScale = pre_->scaleX();
    const std::shared_ptr<DisplayObject> centre = nowMap_;
    const double cx = centre->x(), cy = centre->y(), centreScale = centre->scaleX();
    const double px = pre_->x(), py = pre_->y(), nx = next_->x(), ny = next_->y();

    auto make = [&](int at, double x, double y) {
        const std::string& subject = subjectAt(at);
        auto image = picture("img_" + subject + "按钮");
        // An empty sprite replaces a missing picture, so its tween still has a target and its end
        // function still counts towards the turn.
        if (!image) image = std::make_shared<pf::gpu::Sprite>();
        image->setName(subject);
        image->setScaleX(previewScale);
        image->setScaleY(previewScale);
        image->setX(x);
        image->setY(y);
        return image;
    };
    auto fresh = make(place, right ? px : nx, right ? py : ny);
    // Right: the old left neighbour comes in from one slot further left and
    // the old right neighbour leaves; left: the mirror image.
    auto leftOne = right ? make(left, px - (cx - px), py) : make(wrap(left - 1), px, py);
    auto rightOne = right ? make(wrap(rightPlace + 1), nx, ny) : make(rightPlace, nx + (nx - cx), ny);
    // Inserting at the index of an existing child puts the new one just beneath it, so the
    // stacking order of the layout is kept.
    sprView_->addChildAt(fresh, sprView_->getChildIndex(centre.get()));
    sprView_->addChildAt(leftOne, sprView_->getChildIndex(pre_.get()));
    sprView_->addChildAt(rightOne, sprView_->getChildIndex(next_.get()));
    // The moving pictures take the place of the preview clips during the turn; showPreviews()
    // brings the clips back with their new frames.
    pre_->setVisible(false);
    next_->setVisible(false);
    // The place changes at the start of the turn, and being static it also decides where the next
    // home screen opens.
    nowIndex = place;

    std::weak_ptr<View_Home> weak = weakSelf();
    auto t = tween(fresh, "easeOut");
    t->moveTo(cx, cy);
    t->scaleTo(centreScale);
    TmpTween::create(t, pf::Value(pf::Fn::make([weak, left, rightPlace] {
                         if (auto self = weak.lock(); self && !self->destroyed_) {
                             self->showPreviews(left, rightPlace);
                             self->partDone();
                         }
                     })));

    t = tween(centre, "easeOut");
    t->moveTo(right ? nx : px, right ? ny : py);
    t->scaleTo(previewScale);
    // The old centre is captured strongly and removed before the screen is checked, so it goes
    // even when the screen has ended meanwhile. Until this runs nowMap_ is still the old picture.
    TmpTween::create(t, pf::Value(pf::Fn::make([weak, centre, fresh] {
                         centre->removeFromParent(true);
                         auto self = weak.lock();
                         if (!self || self->destroyed_) return;
                         self->nowMap_ = fresh;
                         fresh->setTouchable(true);
                         self->partDone();
                     })));

    // The neighbours slide one slot and go.
    t = tween(leftOne, "easeOut");
    t->moveTo(right ? px : px - (cx - px), py);
    TmpTween::create(t, pf::Value(pf::Fn::make([leftOne] { leftOne->removeFromParent(true); })));
    t = tween(rightOne, "easeOut");
    t->moveTo(right ? nx + (nx - cx) : nx, ny);
    TmpTween::create(t, pf::Value(pf::Fn::make([rightOne] { rightOne->removeFromParent(true); })));

    const std::shared_ptr<DisplayObject> oldBg = bg_;
    // Renaming the old background leaves the name bg to the new one while both are children.
    oldBg->setName("oldBg");
    auto newBg = picture("img_" + subjectAt(place) + "背景");
    if (!newBg) newBg = std::make_shared<pf::gpu::Sprite>();
    newBg->setName("bg");
    newBg->setX(oldBg->x());
    newBg->setY(oldBg->y());
    newBg->setScaleX(oldBg->scaleX());
    newBg->setScaleY(oldBg->scaleY());
    newBg->setAlpha(0);
    // The new background lies beneath the old one and fades in from 0 as the old one fades to 0.1.
    // The old one is removed when the new one's tween ends, not its own.
    sprView_->addChildAt(newBg, sprView_->getChildIndex(oldBg.get()));
    bg_ = newBg;
    t = tween(oldBg, "linear");
    t->fadeTo(0.1);
    TmpTween::create(t, pf::Value(pf::Fn::make([weak] {
                         if (auto self = weak.lock(); self && !self->destroyed_) self->partDone();
                     })));
    t = tween(newBg, "linear");
    t->fadeTo(1);
    TmpTween::create(t, pf::Value(pf::Fn::make([weak, oldBg, newBg] {
                         oldBg->removeFromParent(true);
                         auto self = weak.lock();
                         if (!self || self->destroyed_) return;
                         newBg->setTouchable(true);
                         self->partDone();
                     })));
}

// The report and service windows leave busy_ down, so an open one has to be asked for separately.
bool View_Home::standsBare() const { return !busy_ && !destroyed_ && (!serviceWindow_ || serviceWindow_->destroyed()); }

// Makes the lock readable by name for dynamic callers; other names are left to Sprite.
bool View_Home::hasProperty(std::string_view name) const { return name == "busy" || Sprite::hasProperty(name); }

pf::Value View_Home::getProperty(std::string_view name) const {
    if (name == "busy") return pf::Value(busy_);
    return Sprite::getProperty(name);
}

// Counts the finished parts of a turn; taps return with the last one, and the counter starts from
// 0 for the next turn.
void View_Home::partDone() {
    if (++finishNum_ < kRotateParts) return;
    finishNum_ = 0;
    busy_ = false;
}

// The flag goes up first, so a second call returns and late tween callbacks leave the screen
// alone. The helpers and windows working on sprView_ are ended before it is removed. The music is
// not touched here; stopBGM() ends it.
void View_Home::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    if (mso_) mso_->destroyF();
    mso_ = nullptr;
    if (mme_) mme_->destroyF();
    mme_ = nullptr;
    if (ac_) ac_->destroyF();
    ac_ = nullptr;
    if (chart_) chart_->destroyF();
    chart_ = nullptr;
    if (closeWindow_) closeWindow_->destroyF();
    closeWindow_ = nullptr;
    if (serviceWindow_) serviceWindow_->destroyF();
    serviceWindow_ = nullptr;
    removeFromParent();
    if (sprView_) sprView_->removeFromParent(true);
    sprView_ = nullptr;
    nowMap_ = bg_ = icon_ = nullptr;
    pre_ = next_ = nullptr;
}

// Goes back to the fixed layout and to place 2, which is 数学.
void View_Home::restoreDefaults() {
    isTmp = false;
    nowIndex = 2;
    stopBGM();
}

void View_Home::registerClass(pf::ModuleClasses& module) {
    // The factory ignores its arguments: build() takes the layout and the centre from isTmp and
    // nowIndex, so these have to be set before a screen is made.
    module.add("Hall.View_Home")
        .factory([](std::span<const pf::Value>) {
            return pf::Value(std::static_pointer_cast<pf::Host>(View_Home::create()));
        })
        .staticVar("isTmp", isTmp)
        .staticVar("nowIndex", nowIndex)
        .staticMethod("checkBGM", pf::Fn::make([] { checkBGM(); }))
        .staticMethod("stopBGM", pf::Fn::make([] { stopBGM(); }));
}
