/*
 * Shows one subject's course as a wide map that is dragged sideways, with a fixed layer of buttons
 * above it, and leads from a tapped lesson through the resource update into the lesson. Creation
 * loads the bundles, onLoaded() builds both layers and the lesson nodes, and onReady() connects
 * the pointer and logs in first if that has not happened yet. The busy flag ties the parts
 * together: taps are dropped while it is set, and whoever sets it must see that it is cleared or
 * that the screen is left. Callbacks hold the map weakly, since loads, replies and windows can
 * outlast it.
 */
#include "hall/View_Map.h"

#include "bundle/map/MyMap.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/sound/MySoundManager.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "core/util/LSOManager.h"
#include "hall/CloseProgram.h"
#include "hall/Hall_ClassOne.h"
#include "hall/HallScreens.h"
#include "hall/LessonRoute.h"
#include "hall/ReportWindow.h"
#include "hall/View_update.h"
#include "core/Strings.h"
#include "net/CmdListenerOne.h"
#include "net/NetMessageModel.h"
#include "net/PlayerMain.h"
#include "net/SData.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "ui/AlertWindow.h"
#include "ui/LoadingSmall.h"
#include "ui/MyViewAllCompsController.h"

namespace {

// The pair of bundle name and kind in which addSource() is given its list.
pf::Value tuple(const std::string& name) { return pf::Value::array({pf::Value(name), pf::Value("swf")}); }

// Bundles a subject's map queues for the screens it leads to.
std::vector<std::string> prefetchOf(const std::string& subject) {
    if (subject == "拼音") return {"SWF_PinYinWrite", "SWF_PinYinCard"};
    if (subject == "数学") return {"SWF_practice"};
    return {};
}

// These products open straight on the course map, as the login screen's firstScene() shows, so the
// map uses its "Hall" layout with the player id and filing number.
bool hallProduct() { return Config::NameProgram == "Ziver算术" || Config::NameProgram == "Ziver拼音"; }

pf::Value point(double x, double y) { return pf::Value::object({{"x", pf::Value(x)}, {"y", pf::Value(y)}}); }

}  // namespace

// ----- opening -----

std::shared_ptr<View_Map> View_Map::create(const std::string& mapName, const pf::Value& initF) {
    std::shared_ptr<View_Map> v(new View_Map());
    v->mapName = mapName;
    // The map data is static and shared: creating a map replaces the data of the one before it.
    data = std::make_shared<MapData>(mapName);
    v->initFun = initF;
    v->oldClickClass = LSOManager::get(kOldClickKey);
    // Maps a subject to the node last opened in it. With nothing usable stored it starts as an
    // empty object, so clickOneF() can set into it.
    if (!v->oldClickClass.isObject()) v->oldClickClass = pf::Value::object();
    v->mso = MySourceManagerOne::make();
    pf::Value list = pf::Value::array({tuple("SWF_Hall")});
    if (!data->swfName().empty()) list.asArray()->push(tuple(data->swfName()));
    std::weak_ptr<View_Map> weak = v;
    v->mso->addSource(list, pf::Value(pf::Fn::make([weak] {
                          if (auto self = weak.lock(); self && !self->destroyed_) self->onLoaded();
                      })),
                      pf::Value(false));
    return v;
}

View_Map::~View_Map() = default;

std::shared_ptr<View_Map> View_Map::self() { return std::static_pointer_cast<View_Map>(sharedFromThis()); }

// Nodes count from 1, as index 0 holds an empty place. Zero, a negative number, one past the end
// or a cleared list gives null, so callers must check.
std::shared_ptr<Hall_ClassOne> View_Map::node(int number) const {
    return number > 0 && static_cast<std::size_t>(number) < Arr_one.size() ? Arr_one[number] : nullptr;
}

void View_Map::onLoaded() {
    LoadingSmall::removeF();
    pf::Value prefetch = pf::Value::array();
    for (const std::string& name : prefetchOf(mapName)) prefetch.asArray()->push(tuple(name));
    // Loaded without a callback: the map does not wait for the bundles of the screens behind it.
    if (prefetch.length() > 0) mso->addSource(prefetch, pf::Value::null(), pf::Value(false));

    mapBg = HallWindow::sprite(data->swfName(), "spr_view");
    // Empty sprites replace missing art, here and for the button layer below. With an empty
    // background the node loop finds no "c1" and the map has no lessons.
    if (!mapBg) mapBg = std::make_shared<pf::gpu::Sprite>();
    sprView = HallWindow::sprite("SWF_Hall", data->sprContName() + (hallProduct() ? "Hall" : ""));
    if (!sprView) sprView = std::make_shared<pf::gpu::Sprite>();
    addChild(sprView);
    Tool_ViewFit::onViewFitF(sprView);
    ac = MyViewAllCompsController::create(sprView);
    std::weak_ptr<View_Map> weak = self();
    ac->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->clickBtn(name.toString());
    })));
    if (hallProduct()) {
        ac->setText("tx_id", pf::Value("ID:" + std::to_string(PlayerMain::getPlayer().ID)));
        const std::string filing = HallScreens::filingNumber ? HallScreens::filingNumber(Config::NameProgram) : "";
        ac->setText("tx_备案号", pf::Value("备案号：" + filing));
    }
    // The sound cards are the maths map's. The pinyin map keeps its
    // extension button: it is the one way to the writing list and the
    // letter tracing behind it.
    if (mapName == "拼音") ac->onVisibleBtn("btn_卡片", false);

    // The course tables come in a push of their own after the login's
    // answer and may come after the map is built: its lessons are locked
    // until they do, and are checked again then.
    courseData_ = std::make_shared<CmdListenerOne>();
    courseData_->listenF(Strings::CMD_SData, pf::Value(pf::Fn::make([weak](const pf::Value& body) {
                             auto s = weak.lock();
                             if (!s || s->destroyed_) return;
                             // The tables in place whichever listener of the push runs first.
                             SData::onPush(body);
                             s->checkLocks();
                             for (const auto& one : s->Arr_one)
                                 if (one) one->onshowStep();
                         })));

    const bool loggedIn = NetMessageModel::getInstance().isLogin;
    Arr_one.assign(1, nullptr);
    // Nodes are found by name, "c1", "c2" and on, and the search ends at the first gap: with c1,
    // c2 and c4 the map has two lessons. The push order makes the index in Arr_one equal to the
    // number in the name.
    for (int n = 1;; ++n) {
        auto child = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(mapBg->getChildByName("c" + std::to_string(n)));
        if (!child) break;
        auto one = Hall_ClassOne::create(child, n);
        Arr_one.push_back(one);
        // The baseline that checkStarAni() compares with. When not logged in it is left to
        // loginOnMap(), which records it after the reply; a count already recorded is kept.
        if (loggedIn && !lastClassStep.count(one->ID)) lastClassStep[one->ID] = one->step;
    }
    // Buttons drawn into the map move with it, so onMapClick() tests them itself instead of
    // leaving them to the controller of the fixed layer.
    for (const auto& child : mapBg->children())
        if (child->name().starts_with("btn_")) Arr_mapBtns.push_back(child);

    MyMap_opition option;
    option.xMin = 0;
    option.xMax = data->mapWidth();
    option.yMin = 0;
    option.yMax = 640;
    map = std::make_shared<MyMap>(option);
    // Put at index 0, below the button layer that was added earlier.
    addChildAt(map, 0);
    map->addChildToLayer(mapBg, 4);
    map->A_Slide = 15;
    map->spdMax = 40;

    // Set before initF(), so that onReady() can clear it whenever it is called; until then taps do
    // nothing.
    busy = true;
    map->initF(pf::Value(pf::Fn::make([weak] {
                   if (auto s = weak.lock(); s && !s->destroyed_) s->onReady();
               })),
               pf::Value(pf::Fn::make([weak] {
                   if (auto s = weak.lock(); s && !s->destroyed_) s->onCameraChange();
               })));
    if (HallScreens::checkBGM) HallScreens::checkBGM();
    Tool_Function::onRunFunction(initFun);
    const pf::Value old = oldClickClass.get(std::string_view(mapName));
    // Returns to the node stored by clickOneF(), with a duration of 0. A stored number this map
    // has no node for leaves the camera alone.
    if (old.isNumber() && old.toInt32() != 0)
        if (auto one = node(old.toInt32())) map->onMoveToTar(point(one->x(), one->y()), 0);
    // The section is worked out from the camera, so this follows the move above.
    if (mapName == "拼音") showStepBtn(getMinKey(), true);
    ready_ = true;
}

void View_Map::onReady() {
    busy = false;
    std::weak_ptr<View_Map> weak = self();
    map->addMouseMovieHandler(pf::Value(pf::Fn::make([weak](const pf::Value& slide) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->map->onMoveWithSlideDic(slide);
    })));
    map->addAutoEnterFrame();
    map->addMouseClickHandler(pf::Value(pf::Fn::make([weak](const pf::Value& p) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->onMapClick(p.get("x").toNumber(), p.get("y").toNumber());
    })));
    // A player already logged in gets the position, the locks and a possible star animation at
    // once; otherwise the login comes first and its end callback frees the screen.
    if (NetMessageModel::getInstance().isLogin) {
        MySceneManager::addControllMess("Hall.isLogin");
        moveToLastClass();
        checkLocks();
        checkStarAni();
    } else {
        MySceneManager::addControllMess("Hall开始登录");
        busy = true;
        loginOnMap(pf::Value(pf::Fn::make([weak] {
            if (auto s = weak.lock(); s && !s->destroyed_) {
                s->busy = false;
                s->moveToLastClass();
            }
        })));
    }
}

void View_Map::onCameraChange() {
    // While busy the step buttons are left alone. On a glide from the first section to the fourth
    // they stay on the fourth instead of running through those passed on the way.
    if (!busy && mapName == "拼音" && ac) showStepBtn(getMinKey());
}

void View_Map::moveToLastClass() {
    // Holds the id of the last lesson tapped, which nodeOf() turns into a node number; without
    // such a node the camera stays.
    const pf::Value last = LSOManager::get(kLastClassKey);
    if (!last.isNumber()) return;
    if (auto one = node(data->nodeOf(last.toInt32()))) map->changeCameraPositionDirect(one->x(), one->y());
}

void View_Map::checkLocks() {
    for (const auto& one : Arr_one)
        if (one) one->checkLock();
}

// Plays at most one animation a call, for the first lesson whose step count has grown since it was
// recorded: recorded 1 and now 2 plays from 1 to 2. Lessons at 0 or 3 steps, or without a record,
// are passed over. The screen is busy until the animation reports its end.
void View_Map::checkStarAni() {
    busy = true;
    std::weak_ptr<View_Map> weak = self();
    auto done = pf::Value(pf::Fn::make([weak] {
        if (auto s = weak.lock(); s && !s->destroyed_) {
            s->busy = false;
            MySceneManager::addControllMess("Hall.可以操作");
        }
    }));
    for (const auto& one : Arr_one) {
        if (!one || one->step == 0 || one->step == 3) continue;
        const auto seen = lastClassStep.find(one->ID);
        if (seen == lastClassStep.end() || one->step <= seen->second) continue;
        const int from = seen->second;
        // Recorded before the animation starts, so the same gain is not played again by a later
        // call.
        seen->second = one->step;
        one->onPlayStarAni(from, one->step, done);
        return;
    }
    // With nothing to play the end step is still needed, as it clears the busy flag set above.
    Tool_Function::onRunFunction(done);
}

// The end callback is kept in a member so that a retry after a failed login can be given the same
// one. It replaces the star check: with a null callback a successful login goes on to
// checkStarAni().
void View_Map::loginOnMap(const pf::Value& end) {
    funLoginEnd_ = end;
    busy = true;
    LoadingSmall::showF();
    std::weak_ptr<View_Map> weak = self();
    NetMessageModel::getInstance().onStaticLogin(
        PlayerMain::getPlayer().getLoginData(), pf::Value(pf::Fn::make([weak](const pf::Value& reply) {
            // Taken down before the map is looked up, so the indicator goes even when the map was
            // closed during the login.
            LoadingSmall::removeF();
            auto s = weak.lock();
            if (!s || s->destroyed_) return;
            s->busy = false;
            Config::Log("登录结果：", reply);
            if (!reply.isObject() || !reply.get("结果").toBoolean()) {
                const std::string reason = reply.get("失败原因").isNullish() ? "" : reply.get("失败原因").toString();
                MySceneManager::addControllMess("Hall.登录失败:" + reason);
                const pf::Value end = s->funLoginEnd_;
                AlertWindow::showF("登录失败！" + reason, pf::Value::null(), pf::Value(pf::Fn::make([weak, end] {
                                       if (auto again = weak.lock(); again && !again->destroyed_)
                                           again->loginOnMap(end);
                                   })));
                return;
            }
            MySceneManager::addControllMess("Hall.登录成功");
            s->checkLocks();
            pf::Value seen = pf::Value::object();
            for (const auto& one : s->Arr_one) {
                if (!one) continue;
                // The nodes are refreshed before their steps are recorded; lessons recorded
                // earlier keep their older count, so a gain can still be noticed.
                one->onshowStep();
                if (!lastClassStep.count(one->ID)) lastClassStep[one->ID] = one->step;
            }
            for (const auto& [id, count] : lastClassStep) seen.set(std::string_view(std::to_string(id)), pf::Value(count));
            Config::Log("保存的上次步骤：", seen);
            if (!s->funLoginEnd_.isNullish()) Tool_Function::onRunFunction(s->funLoginEnd_);
            else s->checkStarAni();
        })));
}

// ----- taps -----

void View_Map::onMapClick(double x, double y) {
    if (busy) return;
    for (const auto& one : Arr_one) {
        if (!one || !data->hitsNode(one->x(), one->y(), x, y)) continue;
        clickOneF(one->ID);
        return;
    }
    for (const auto& button : Arr_mapBtns) {
        const double bx = button->x(), by = button->y();
        // The box runs right and down from the button's position, edges included: at x 100 and
        // width 50 it takes 100 to 150.
        if (x < bx || x > bx + button->width() || y < by || y > by + button->height()) continue;
        if (button->name() == "btn_exit") goHome();
        return;
    }
}

void View_Map::clickOneF(int id) {
    if (busy) return;
    busy = true;
    // Stored before the checks below, so a lesson that is not ready also becomes the place
    // moveToLastClass() returns to.
    LSOManager::put(kLastClassKey, pf::Value(id));
    if (MySoundManager::exists()) MySoundManager::instance().play(kClickSound);
    const pf::Value rec = SData_Class::getInstance().Dic.get(std::string_view(mapName)).get(
        std::string_view(std::to_string(id)));
    const pf::Value steps = rec.isObject() ? rec.get("步骤") : pf::Value();
    auto one = node(data->nodeOf(id));
    // A lesson needs a record with at least one step in the course tables and an unlocked node.
    // Otherwise the alert keeps the screen busy until it is answered.
    if (!rec.isObject() || !steps.isArray() || steps.length() == 0 || (one && one->isLocked)) {
        std::weak_ptr<View_Map> weak = self();
        AlertWindow::showF(kNotReady, pf::Value::null(), pf::Value(pf::Fn::make([weak] {
                               if (auto s = weak.lock()) s->busy = false;
                           })));
        return;
    }
    // The last two digits are stored as the node number that onLoaded() looks up: 203 is kept as
    // 3.
    oldClickClass.set(std::string_view(mapName), pf::Value(id % 100));
    LSOManager::put(kOldClickKey, oldClickClass);
    std::weak_ptr<View_Map> weak = self();
    View_update::create(
        [weak, id](bool ok) {
            auto s = weak.lock();
            if (!s || s->destroyed_) return;
            // A failed update frees the map for another tap. After a successful one busy stays
            // set, because the lesson takes over.
            if (!ok) {
                s->busy = false;
                return;
            }
            if (HallScreens::stopBGM) HallScreens::stopBGM();
            LessonRoute::start(id, pf::Value(pf::Fn::make([weak] {
                                   if (auto again = weak.lock()) again->goHome();
                               })),
                               pf::Value::null(), true);
        },
        id, false, true);
}

// The effect flag is global to the scene manager, so it is switched on for this one change and off
// again; a null scene changes nothing.
void View_Map::fadeTo(const pf::Value& scene) {
    if (scene.isNullish()) return;
    MySceneManager::Effect = pf::Value(true);
    MySceneManager::setScene(scene);
    MySceneManager::Effect = pf::Value(false);
}

void View_Map::goHome() {
    if (HallScreens::home) fadeTo(HallScreens::home());
}

// The common end of the account, report and exit windows: drops both window references and makes
// the screen take touches again.
void View_Map::onWindowEnd() {
    busy = false;
    closeWindow = nullptr;
    reportWindow = nullptr;
    Tool_Function::onTouchable(pf::Value(std::static_pointer_cast<pf::Host>(self())));
}

// The report window is asked for separately because opening it does not set busy.
bool View_Map::standsBare() const { return !busy && !destroyed_ && (!reportWindow || reportWindow->destroyed()); }

void View_Map::clickBtn(const std::string& name) {
    if (busy) return;
    std::weak_ptr<View_Map> weak = self();
    auto windowEnd = pf::Value(pf::Fn::make([weak] {
        if (auto s = weak.lock(); s && !s->destroyed_) s->onWindowEnd();
    }));
    // Opens a screen from a slot that may be unset; in that case the tap does nothing and busy
    // stays clear.
    auto screen = [this](const std::function<pf::Value()>& make) {
        if (!make) return;
        busy = true;
        fadeTo(make());
    };
    if (name == "btn_账号设置") {
        auto spr = HallWindow::sprite("SWF_Default", "spr_账号");
        // Checked before busy is set, so a missing picture or slot cannot leave the screen locked.
        if (!spr || !HallScreens::bindPhone) return;
        busy = true;
        sprView->addChild(spr);
        HallScreens::bindPhone(spr, windowEnd);
    } else if (name == "btn_隐私协议") {
        if (!HallScreens::licence) return;
        busy = true;
        // Copied because the way back from the licence builds a new map of the same subject, even
        // if this one no longer exists.
        const std::string subject = mapName;
        fadeTo(HallScreens::licence(pf::Value(pf::Fn::make([weak, subject] {
            if (auto s = weak.lock()) s->busy = false;
            MySceneManager::Effect = pf::Value(true);
            MySceneManager::setScene(pf::Value(std::static_pointer_cast<pf::Host>(View_Map::create(subject))));
            MySceneManager::Effect = pf::Value(false);
        }))));
    } else if (name == "btn_举报") {
        if (auto spr = HallWindow::sprite("SWF_Default", "spr_举报")) {
            sprView->addChild(spr);
            reportWindow = ReportWindow::create(spr, windowEnd, "举报");
        }
    } else if (name == "btn_退出") {
        if (auto spr = HallWindow::sprite("SWF_Default", "spr_close")) {
            busy = true;
            sprView->addChild(spr);
            closeWindow = CloseProgram::create(spr, windowEnd);
        }
    } else if (name == "btn_客服") {
        if (HallScreens::customer) fadeTo(HallScreens::customer());
    } else if (name == "btn_exit") {
        goHome();
    } else if (name == "btn_拓展练习") {
        if (mapName == "数学") screen(HallScreens::practice);
        else if (mapName == "拼音") screen(HallScreens::pinyinWrite);
    } else if (name == "btn_卡片") {
        screen(HallScreens::pinyinCard);
    } else {
        for (const auto& [button, first] : kSections) {
            if (name != button) continue;
            // The buttons change at once, before the glide; busy then keeps onCameraChange() from
            // changing them until the camera has arrived.
            showStepBtn(name, false);
            auto one = node(first);
            if (!one) return;
            busy = true;
            map->onMoveToTar(point(one->x(), one->y()), 0.5, "easeOut", pf::Value(pf::Fn::make([weak] {
                                 if (auto s = weak.lock(); s && !s->destroyed_) s->busy = false;
                             })));
            return;
        }
    }
}

// ----- sections -----

std::string View_Map::getMinKey() const {
    // Finds the last node at or left of the camera, then the last section starting at or before
    // it. Both loops rely on order: nodes by rising x, sections by rising first node. If sections
    // began at nodes 1, 6 and 12 and the camera had passed node 7, the second would be chosen.
    int k = 0;
    for (std::size_t n = 1; n < Arr_one.size(); ++n) {
        if (!Arr_one[n] || Arr_one[n]->x() > map->camera.x) break;
        k = static_cast<int>(n);
    }
    // With the camera left of the first node k stays 0, and the first section is the answer.
    std::string key = kSections[0].first;
    for (const auto& [button, first] : kSections)
        if (first <= k) key = button;
    return key;
}

void View_Map::showStepBtn(const std::string& b, bool first) {
    // Both forms of the five step buttons are hidden first, so the code below has just to show
    // what belongs to the chosen section.
    for (int i = 1; i <= 5; ++i) {
        ac->onVisibleBtn("btn_step" + std::to_string(i), false);
        ac->onVisibleBtn("btn_step" + std::to_string(i) + "_s", false);
    }
    const bool sectionOne = b == kSections[0].first;
    // Once the title is up it stays while the camera remains in the first section, though
    // onCameraChange() passes false. Leaving the section clears isFirst, and coming back shows the
    // step buttons instead.
    if (isFirst && sectionOne) first = true;
    if (Config::NameProgram == "Ziver拼音") first = false;
    if (first && sectionOne) {
        ac->onVisibleBtn("btn_title", true);
        ac->onVisibleOneChild("dbg", false);
        isFirst = true;
        return;
    }
    isFirst = false;
    ac->onVisibleBtn("btn_title", false);
    ac->onVisibleOneChild("dbg", true);
    for (const auto& [button, start] : kSections) {
        const std::string small = button;
        // The chosen section shows the button without the last two characters of its key, as
        // "btn_step2" for "btn_step2_s"; the others show the one named by the key itself.
        if (small == b) ac->onVisibleBtn(small.substr(0, small.size() - 2), true);
        else ac->onVisibleBtn(small, true);
    }
}

// ----- end -----

bool View_Map::hasProperty(std::string_view name) const {
    // The names answered here must match those in getProperty(); other names go to the sprite.
    return name == "mapName" || name == "busy" || Sprite::hasProperty(name);
}

pf::Value View_Map::getProperty(std::string_view name) const {
    if (name == "mapName") return pf::Value(mapName);
    if (name == "busy") return pf::Value(busy);
    return Sprite::getProperty(name);
}

void View_Map::destroyF() {
    if (destroyed_) return;
    // Set before anything is taken apart, so callbacks set off by the steps below find the map
    // closed; a second call returns above.
    destroyed_ = true;
    if (closeWindow) closeWindow->destroyF();
    if (reportWindow) reportWindow->destroyF();
    closeWindow = nullptr;
    reportWindow = nullptr;
    if (mso) mso->destroyF();
    mso = nullptr;
    if (courseData_) courseData_->destroyF();
    courseData_ = nullptr;
    if (ac) ac->destroyF();
    ac = nullptr;
    // The nodes wrap children of the map's background, so they are ended before the map itself.
    // The static data stays, as a newer map may already be using it.
    for (auto& one : Arr_one)
        if (one) one->destroyF();
    Arr_one.clear();
    Arr_mapBtns.clear();
    Tool_ObjUtils::destroyF_One(map);
    map = nullptr;
    mapBg = nullptr;
    Tool_ObjUtils::destroyF_One(sprView);
    sprView = nullptr;
    removeFromParent();
}
