// The lesson animation player.
#include "lesson/View_Animate.h"

#include <algorithm>

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/sound/MySoundManager.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/swf/Swf.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "bundle/view/TmpMovieClip.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_Function.h"
#include "hall/LessonRoute.h"
#include "lesson/AnimateController.h"
#include "lesson/PlayerClips.h"
#include "lesson/View_GameMain.h"
#include "net/SData.h"
#include "platform/classic/LoadedModule.h"
#include "platform/classic/MovieClip.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/io/Files.h"
#include "ui/AlertWindow.h"
#include "ui/ClassicClips.h"

namespace {

// One entry of a source list for addSource: the name, then its type, "swf" or "mp3".
pf::Value tuple(const std::string& name, const char* type) {
    return pf::Value::array({pf::Value(name), pf::Value(type)});
}

}  // namespace

std::shared_ptr<View_Animate> View_Animate::create(const std::string& url, const pf::Value& funend,
                                                   const pf::Value& options) {
    auto view = std::make_shared<View_Animate>();
    // ".swf" anywhere in the url counts as the ending being there; "a/b" becomes "a/b.swf".
    view->nowURL = url.find(".swf") == std::string::npos ? url + ".swf" : url;
    view->Fun = funend;
    view->options = options;
    // The player joins the layer before sitAtDeviceOrigin(), which measures its parent and does
    // nothing without one.
    if (auto layer = ClassicClips::viewLayer()) layer->addChild(view);
    view->sitAtDeviceOrigin();
    // Config and the player both hold these functions, so they refer to the player weakly; a
    // strong reference would keep it alive for good. They are stored as members so that destroyF()
    // can take the same ones off again.
    std::weak_ptr<View_Animate> weak = view;
    view->act_ = pf::Fn::make([weak] {
        if (auto self = weak.lock()) self->onActF();
    });
    view->deact_ = pf::Fn::make([weak] {
        if (auto self = weak.lock()) self->onDeact();
    });
    Config::addActiveFun(view->act_);
    Config::addDeActiveFun(view->deact_);
    view->initF();
    return view;
}

// A player dropped without destroyF still lets go of the movie before its
// module goes: the module's code must outlive every object it made.
View_Animate::~View_Animate() { destroyF(); }

// Other subjects give an empty name, and prefetch() then asks for no subject bundle.
std::string View_Animate::subjectBundle(const std::string& subject) {
    if (subject == "数学") return "SWF_shuxue";
    if (subject == "拼音") return "SWF_pinyin";
    if (subject == "国学") return "SWF_guoxue";
    return {};
}

// ----- loading -----

void View_Animate::initF() {
    mso = MySourceManagerOne::make();
    std::weak_ptr<View_Animate> weak = weakSelf();
    // Storage first (signed copies of the hot update), then "assets/".
    Tool_SpriteUtils::getOrgSwfAsMc(pf::io::Files::instance(), nowURL, "",
                                    [weak](const std::shared_ptr<pf::classic::LoadedModule>& movie) {
                                        auto self = weak.lock();
                                        if (!self || self->destroyed_) {
                                            // The player went away during loading, so nobody else
                                            // will take this movie over and it is unloaded here.
                                            if (movie) movie->unload();
                                            return;
                                        }
                                        self->onLoaded(movie);
                                    });
}

void View_Animate::onLoaded(const std::shared_ptr<pf::classic::LoadedModule>& movie) {
    std::shared_ptr<pf::classic::MovieClip> root;
    if (movie) {
        const pf::ClassRecord* cls = movie->rootClass().empty() ? nullptr : movie->findClass(movie->rootClass());
        // No root class, one that cannot be constructed, and a constructor that throws all end the
        // same way: root stays null and the not-found alert comes up.
        try {
            if (cls && cls->constructible()) root = cls->construct().asHost<pf::classic::MovieClip>();
        } catch (...) {
            root = nullptr;
        }
    }
    if (!root) {
        // module_ is not set yet, so releaseMovie() would not reach this movie; it has to be
        // unloaded here.
        if (movie) movie->unload();
        onMissing();
        return;
    }
    module_ = movie;
    mc = root;
    // Its clips reach the movie's own timeline as their root.
    mc->setMovieRoot(true);
    addChild(mc);
    // Measured before the scale is set, as scaling would change the width that the choice of
    // design size rests on.
    const double width = mc->width();
    Config::Log("mc.width:", pf::Value(width));
    designWidth = width < kWideContent ? 1280 : 1440;
    if (width < kWideContent) Config::Log("mc.width:", pf::Value(width), "判定视频尺寸为1280*640");
    // The height decides the scale, so the movie fills the device from top to bottom and y comes
    // out as 0. At scale 1.5 on a device 2400 wide, a 1280 design gets x = (2400 - 1920) / 2 =
    // 240. A movie wider than the device gets a negative x and loses the same on both sides.
    const double scale = Config::deviceHeight / kDesignHeight;
    mc->setScaleX(scale);
    mc->setScaleY(scale);
    mc->setX((Config::deviceWidth - designWidth * scale) / 2);
    mc->setY((Config::deviceHeight - kDesignHeight * scale) / 2);

    std::weak_ptr<View_Animate> weak = weakSelf();
    auto bar = std::dynamic_pointer_cast<pf::classic::Sprite>(PlayerClips::make(PlayerClips::kBar));
    // The bar and its buttons stand over the movie, in the player's device pixels.
    sitAtDeviceOrigin();
    auto stage = parent() ? std::static_pointer_cast<pf::classic::DisplayObjectContainer>(sharedFromThis())
                          : std::shared_ptr<pf::classic::DisplayObjectContainer>();
    con = AnimateController::create(stage, bar, mc, pf::Fn::make([weak] {
                                        if (auto self = weak.lock()) self->onPlayEnd();
                                    }));
    if (options.isObject() && options.get("无UI").toBoolean()) con->onHide();
    prefetch();
}

// Reads the layer's scale and origin from where it maps three points, then applies the inverse.
// With scale 1.5 and origin (240, 0), the player gets scale 1 / 1.5 and x = -240 / 1.5 = -160, and
// 240 + 1.5 * -160 = 0.
void View_Animate::sitAtDeviceOrigin() {
    // The view layer follows the design stage's fit (scaled and centred);
    // the player undoes that, so that its own pixels are the device's.
    const pf::classic::DisplayObject* layer = parent();
    if (!layer) return;
    const pf::gpu::Point origin = layer->localToGlobal({0, 0});
    const double sx = layer->localToGlobal({1, 0}).x - origin.x;
    const double sy = layer->localToGlobal({0, 1}).y - origin.y;
    // A layer scaled to nothing or mirrored cannot be undone this way, so the present position
    // stays.
    if (sx <= 0 || sy <= 0) return;
    setScaleX(1 / sx);
    setScaleY(1 / sy);
    setX(-origin.x / sx);
    setY(-origin.y / sy);
}

void View_Animate::onMissing() {
    std::weak_ptr<View_Animate> weak = weakSelf();
    AlertWindow::showF(kNotFound, pf::Value::null(), pf::Value(pf::Fn::make([weak] {
                           if (auto self = weak.lock()) self->toMap();
                       })));
}

// Looked up on each call, so it follows LessonRoute's current subject and class. Callers that
// count the steps first check that it is an array.
pf::Value View_Animate::steps() const {
    const pf::Value lesson =
        SData_Class::getInstance().Dic.get(std::string_view(LessonRoute::subject())).get(
        std::string_view(std::to_string(LessonRoute::nowClass)));
    return lesson.get("步骤");
}

// Asks early for what the next step will need, while this movie plays; nothing waits for it, so no
// callback is given. With nowStep 0 and a next entry of 57, it reads mission "57". Where the next
// entry is no number, as after the last step, there is nothing to fetch.
void View_Animate::prefetch() {
    if (!mso) return;
    const pf::Value next = steps().get(pf::Value(LessonRoute::nowStep + 1));
    if (!next.isNumber()) return;
    const pf::Value mission = SData_Mission::getInstance().Dic.get(std::string_view(next.toString()));
    if (!mission.isObject()) return;
    pf::Value list = pf::Value::array();
    const std::string bundle = subjectBundle(LessonRoute::subject());
    if (!bundle.empty()) list.asArray()->push(tuple(bundle, "swf"));
    if (!mission.get("音效").isNullish() && !mission.get("音效").toString().empty())
        list.asArray()->push(tuple(mission.get("音效").toString(), "mp3"));
    const pf::Value data = mission.get("数据").get("swf");
    if (data.isString()) list.asArray()->push(tuple(data.toString(), "swf"));
    if (list.asArray()->length() > 0) mso->addSource(list, pf::Value::null(), pf::Value(false));
}

// ----- the end -----

void View_Animate::onPlayEnd() {
    if (endRequested_ || destroyed_) return;
    endRequested_ = true;
    // destroyF() takes the player off its parent, which may hold the last reference; this one
    // keeps it alive until the method returns.
    auto keep = shared_from_this();
    if (!options.isNullish()) {
        const pf::Value fun = Fun;
        // Torn down before Fun runs, so whatever Fun opens finds the player off the display and
        // its movie released.
        destroyF();
        Tool_Function::onRunFunction(fun);
        return;
    }
    std::weak_ptr<View_Animate> weak = weakSelf();
    pf::Value list = pf::Value::array({tuple(kEndBundle, "swf")});
    for (const char* sound : kEndSounds) list.asArray()->push(tuple(sound, "mp3"));
    if (mso)
        mso->addSource(list, pf::Value(pf::Fn::make([weak] {
                           if (auto self = weak.lock()) {
                               self->isSource = true;
                               self->checkRealCanEnd();
                           }
                       })),
                       pf::Value(false));
    else isSource = true;
    LessonRoute::complete(pf::Value(pf::Fn::make([weak] {
            if (auto self = weak.lock()) {
                self->isNet = true;
                self->checkRealCanEnd();
            }
        })));
}

void View_Animate::checkRealCanEnd() {
    // Both jobs call this in either order, and the first call stops here as the other flag is
    // still false. ending_ lets the rest run once.
    if (!isNet || !isSource || ending_ || destroyed_) return;
    ending_ = true;
    auto keep = shared_from_this();
    if (con) con->destroyF();
    con.reset();
    if (mc) {
        mc->stop();
        // The clip leaves the display but mc still holds it, so the module stays loaded until
        // releaseMovie().
        removeChild(mc.get());
    }
    const pf::Value list = steps();
    // A lesson of a single step goes straight back to the map, without the end clip.
    if (list.isArray() && list.asArray()->length() == 1) {
        toMap();
        return;
    }
    playEndClip();
}

void View_Animate::playEndClip() {
    std::shared_ptr<Swf> swf = MySourceManager::getInstance().getSwf(kEndBundle);
    std::shared_ptr<SwfMovieClip> clip = swf && swf->hasMovieClip(kEndClip) ? swf->createMovieClip(kEndClip) : nullptr;
    std::shared_ptr<pf::gpu::Sprite> layer = LayerGpuManager::instance ? LayerGpuManager::instance->LayerView : nullptr;
    // Without the clip or a layer to show it, the lesson moves on at once instead of waiting for
    // an end that would not come.
    if (!clip || !layer) {
        onRealEnd();
        return;
    }
    if (MySoundManager::exists())
        for (const char* sound : kEndSounds) MySoundManager::instance().play(sound);
    std::weak_ptr<View_Animate> weak = weakSelf();
    auto holder = TmpMovieClip::create(clip, pf::Fn::make([weak] {
        // Stops the sounds before looking for the player, so they end with the clip even if the
        // player is gone by then.
        for (const char* sound : kEndSounds)
            if (MySoundManager::exists()) MySoundManager::instance().stop(sound);
        if (auto self = weak.lock()) self->onRealEnd();
    }));
    holder->onWindowFit(true, 4);
    layer->addChild(holder);
}

void View_Animate::onRealEnd() {
    if (destroyed_) return;
    auto keep = shared_from_this();
    if (!Fun.isNullish()) {
        Tool_Function::onRunFunction(Fun);
        return;
    }
    const pf::Value list = steps();
    const int count = list.isArray() ? static_cast<int>(list.asArray()->length()) : 0;
    // A reference, so the increment below moves LessonRoute itself on, and it must do so before
    // start(). With 3 steps, step 1 goes on to 2, while step 2 goes to the map, as does an empty
    // list.
    int& step = LessonRoute::nowStep;
    if (step + 1 >= count) {
        toMap();
        return;
    }
    step += 1;
    // The callback captures nothing of the player, so the scene change works even if the player is
    // gone when it runs. Effect is set for this one setScene and cleared right after.
    LessonRoute::start(LessonRoute::nowClass, pf::Value::null(), pf::Value(pf::Fn::make([] {
                           MySceneManager::Effect = pf::Value(true);
                           MySceneManager::setScene(
                               pf::Value(std::static_pointer_cast<pf::Host>(View_GameMain::create())));
                           MySceneManager::Effect = pf::Value::null();
                       })),
                       false);
}

void View_Animate::toMap() {
    LessonRoute::backToMap(false);
}

// ----- keys, activation, teardown -----

void View_Animate::onKeyBoardF(int key) {
    // The back key does what the controller's end button does. While the movie loads, or once the
    // end has begun, there is no controller and the key does nothing.
    if (key == MySceneManager::kBackKey && con) con->clickEnd();
}

void View_Animate::onActF() {
    // onDeact() stops in every case, but only a controller that is hidden for good is started
    // again here; otherwise the stop remains.
    if (con && con->hiddenForGood()) con->clickPlay();
}

void View_Animate::onDeact() {
    if (con) con->clickStop();
}

void View_Animate::releaseMovie() {
    if (mc) {
        mc->stop();
        // checkRealCanEnd() may have taken the clip off already, hence the check for a parent.
        if (mc->parent()) mc->parent()->removeChild(mc.get());
    }
    mc.reset();
    // Nothing of the module's code is held any more.
    if (module_) {
        // Moved out first, so module_ is already empty while unload() runs. The clip was let go
        // above, as its code lives in the module.
        auto module = std::move(module_);
        module->unload();
    }
}

void View_Animate::destroyF() {
    if (destroyed_) return;
    // Set before anything else, so that a call coming back in during the teardown, or later from
    // the destructor, returns at once.
    destroyed_ = true;
    if (act_) Config::removeActiveFun(act_);
    if (deact_) Config::removeDeActiveFun(deact_);
    if (con) con->destroyF();
    con.reset();
    if (mso) mso->destroyF();
    mso.reset();
    releaseMovie();
    // Comes last because the parent may hold the last reference; no member is touched after it.
    if (parent()) parent()->removeChild(this);
}

// Offers onKeyBoardF to lookups by name. This and getProperty() must know the same names.
bool View_Animate::hasProperty(std::string_view name) const {
    return name == "onKeyBoardF" || Sprite::hasProperty(name);
}

pf::Value View_Animate::getProperty(std::string_view name) const {
    if (name == "onKeyBoardF") {
        // The returned handler may be kept longer than the player, so it holds it weakly and does
        // nothing once it is gone.
        std::weak_ptr<const pf::Host> weak = weak_from_this();
        return pf::Value(pf::Fn::make([weak](int key) {
            if (auto self = std::const_pointer_cast<pf::Host>(weak.lock()))
                static_cast<View_Animate*>(self.get())->onKeyBoardF(key);
        }));
    }
    return Sprite::getProperty(name);
}
