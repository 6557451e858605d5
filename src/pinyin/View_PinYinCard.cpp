/*
 * Loads the card bundles, builds the screen once they are in, and turns taps into letter sounds.
 * create makes the two managers and queues two loads; the first one's callback runs initF, which
 * fills the slide with a card per letter and ties clicks and list movement back to the screen.
 * Card numbers start at 1 throughout, so every table keeps an empty entry at 0. The handlers hold
 * weak pointers and check destroyed_, so a load or tap that comes after destroyF does nothing.
 */
#include "pinyin/View_PinYinCard.h"

#include <array>
#include <cstdio>

#include "bundle/sound/MySoundManagerOne.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_ObjUtils.h"
#include "hall/HallScenes.h"
#include "hall/LessonRoute.h"
#include "hall/View_Map.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "ui/LoadingSmall.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/MySlideMC.h"
#include "ui/MyViewAllCompsController.h"
#include "ui/Tool_View.h"

namespace {

constexpr const char* kList = "课程";

// One entry of a load list: the name first, then the file type.
pf::Value tuple(const std::string& name, const char* type) {
    return pf::Value::array({pf::Value(name), pf::Value(type)});
}

// Stretches `object` along one axis by the part of the design stage the
// device does not show, so a region laid out for 1280 × 640 fills the
// visible area's proportions.
}  // namespace

// The table is built on the first call and shared by all screens. Number 8 gives "p" with the
// sound "PYCARD_08p", and 22 gives "zh" with "PYCARD_22zh".
const View_PinYinCard::Letter& View_PinYinCard::letter(int number) {
    static const std::vector<Letter> table = [] {
        const char* const letters[kLetters] = {"a", "o", "e", "i", "u", "v", "b", "p", "m", "f",
                                               "d", "t", "n", "l", "g", "k", "h", "j", "q", "x",
                                               "z", "zh", "c", "ch", "s", "sh", "r", "y", "w"};
        // Starts with one blank entry, so a letter's number is its index.
        std::vector<Letter> out(1);
        for (int n = 1; n <= kLetters; ++n) {
            char number2[4];
            std::snprintf(number2, sizeof number2, "%02d", n);
            out.push_back({letters[n - 1], std::string("PYCARD_") + number2 + letters[n - 1]});
        }
        return out;
    }();
    // A number outside 1 to 29 falls back to the blank entry 0, so the caller gets empty strings
    // and at() does not throw.
    return table.at(number >= 1 && number <= kLetters ? static_cast<std::size_t>(number) : 0);
}

// The returned screen has its content only after the first load has called initF; ready() tells
// when that is done. Until then list() and card() give null.
std::shared_ptr<View_PinYinCard> View_PinYinCard::create() {
    std::shared_ptr<View_PinYinCard> screen(new View_PinYinCard());
    screen->sm_ = std::make_unique<MySoundManagerOne>();
    // A letter that is sounding when the screen goes plays to its end.
    screen->sm_->autoClear = false;
    screen->mso_ = MySourceManagerOne::make();
    // The screen owns the manager, so a callback with a strong pointer to the screen could keep
    // both alive in a circle.
    std::weak_ptr<View_PinYinCard> weak = screen;
    // Makes a new list on each call, so the sounds pushed onto the second list do not end up in
    // the one handed to the first load.
    auto bundles = [] { return pf::Value::array({tuple("SWF_pinyin", "swf"), tuple(kBundle, "swf")}); };
    screen->mso_->addSource(bundles(), pf::Value(pf::Fn::make([weak] {
                                if (auto s = weak.lock(); s && !s->destroyed_) s->initF();
                            })),
                            pf::Value(false));
    // The group takes one list at a time: the sounds load after the screen
    // is built, and the two bundles it already holds are left out.
    pf::Value all = bundles();
    for (int n = 1; n <= kLetters; ++n) all.asArray()->push(tuple(letter(n).sound, "mp3"));
    // No callback here: nothing waits for the sounds.
    screen->mso_->addSource(all, pf::Value::null(), pf::Value(false));
    return screen;
}

View_PinYinCard::~View_PinYinCard() = default;

std::shared_ptr<View_PinYinCard> View_PinYinCard::self() {
    return std::static_pointer_cast<View_PinYinCard>(sharedFromThis());
}

void registerPinYinCardClasses(pf::ModuleClasses& module) { View_PinYinCard::registerClass(module); }

void View_PinYinCard::registerClass(pf::ModuleClasses& module) {
    // The factory ignores its arguments and makes a new screen each time.
    module.add("Hall.View_PinYinCard").factory([](std::span<const pf::Value>) {
        return pf::Value(std::static_pointer_cast<pf::Host>(create()));
    });
}

// Null before initF has made the controller and again after destroyF, so callers check it.
std::shared_ptr<MySlideMC> View_PinYinCard::list() const { return ac_ ? ac_->getSlideOne(kList) : nullptr; }

// Checks against the real size of Arr_one and not kLetters, because building may have stopped
// early and left fewer cards.
std::shared_ptr<pf::gpu::DisplayObjectContainer> View_PinYinCard::card(int number) const {
    return number > 0 && static_cast<std::size_t>(number) < Arr_one.size() ? Arr_one[number] : nullptr;
}

// ----- building -----

void View_PinYinCard::initF() {
    mso_->addSource(pf::Value::array({tuple("SWF_pinyin", "swf")}), pf::Value::null(), pf::Value(false));
    LoadingSmall::removeF();
    LessonRoute::nowClass = -1;
    sprView_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(mso_->getSprFromSwf(kBundle, "spr_view"));
    // Without the view there is nothing to build on: ready_ stays false and ac_ stays null.
    if (!sprView_) {
        Config::Log("拼音卡片缺少spr_view");
        return;
    }
    addChild(sprView_);
    Tool_ViewFit::onViewFitF(sprView_);
    if (auto slide = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
            sprView_->getChildByName(std::string("slide_") + kList)))
        if (auto area = slide->getChildByName("_layer")) Tool_View::适配宽高(area.get());

    std::weak_ptr<View_PinYinCard> weak = self();
    ac_ = MyViewAllCompsController::create(sprView_);
    ac_->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->clickUIF(name.toString());
    })));

    // The empty entry at 0 puts card n at Arr_one[n]; the items list below is laid out the same
    // way.
    Arr_one.assign(1, nullptr);
    auto slide = list();
    if (slide) {
        pf::Value items = pf::Value::array({pf::Value::null()});
        for (int n = 1; n <= kLetters; ++n) {
            auto one = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
                ac_->getSlideOneSprite(kBundle, kList));
            // Stops at the first card that cannot be made; the cards before it stay in the list
            // and keep working.
            if (!one) break;
            Arr_one.push_back(one);
            initOne(one, n);
            items.asArray()->push(pf::Value(std::static_pointer_cast<pf::Host>(one)));
        }
        ac_->addSlideMc(kList, pf::Value::array({items}));
        // Each move of the list works out again which tab is lit.
        slide->setValue("移动事件", pf::Value(pf::Fn::make([weak] {
                            if (auto s = weak.lock(); s && !s->destroyed_) s->onListMove();
                        })));
    }
    // Reached even when the slide was not found, so ready_ means that the view is up, not that
    // there are cards.
    ready_ = true;
}

// Wires one card to its number and swaps its placeholder "char" for the picture of the letter. The
// tracker is kept in Arr_MME so that destroyF can end it.
void View_PinYinCard::initOne(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& one, int number) {
    auto tracker = MyMouseEventGpu::create(one);
    std::weak_ptr<View_PinYinCard> weak = self();
    tracker->addClickHandler(pf::Value(pf::Fn::make([weak, number](const pf::Value&) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->oneClick(number);
    })));
    Arr_MME.push_back(tracker);
    if (auto place = one->getChildByName("char")) {
        // When the bundle has no such picture, the placeholder stays as it is.
        if (auto image = mso_->getImgFromSwf(kBundle, "img_" + letter(number).character)) {
            image->setName("char");
            image->setX(place->x());
            image->setY(place->y());
            image->setScaleX(place->scaleX());
            image->setScaleY(place->scaleY());
            // The picture goes in at the placeholder's index before the placeholder is removed, so
            // it takes the same depth among the card's children. After the removal that index
            // could no longer be asked for.
            one->addChildAt(image, one->getChildIndex(place.get()));
            one->removeChild(place.get(), true);
        }
    }
    if (auto lock = one->getChildByName("lock")) lock->setVisible(false);
}

// ----- the tabs -----

void View_PinYinCard::onListMove() {
    auto slide = list();
    if (!slide || !slide->Layer) return;
    // With the layer at y 0 the finals tab is lit; at -300, below the limit of -240, the initials
    // tab is. The two calls get opposite values, so one tab is lit at a time.
    const bool finals = slide->Layer->y() >= kFinalsTop;
    showFPS("btn_单韵母", finals ? 1 : 0);
    showFPS("btn_声母", finals ? 0 : 1);
}

// k is the look to show and 1 - k the one to hide, so k must be 0 or 1. A missing button or look
// is skipped.
void View_PinYinCard::showFPS(const std::string& button, int k) {
    auto holder = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(ac_->getChildByName(button));
    if (!holder) return;
    // The button holds the bundle's clip; the looks are the clip's children.
    std::shared_ptr<pf::gpu::DisplayObjectContainer> clip = holder;
    if (!holder->getChildByName("fps0") && holder->numChildren() > 0)
        if (auto inner = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(holder->getChildAt(0)))
            clip = inner;
    if (auto on = clip->getChildByName("fps" + std::to_string(k))) on->setVisible(true);
    if (auto off = clip->getChildByName("fps" + std::to_string(1 - k))) off->setVisible(false);
}

// Takes the button names the controller reports; a name not listed here is ignored.
void View_PinYinCard::clickUIF(const std::string& name) {
    if (destroyed_) return;
    if (name == "btn_exit") {
        HallScenes::fadeTo(pf::Value(std::static_pointer_cast<pf::Host>(View_Map::create("拼音"))));
    } else if (name == "btn_单韵母") {
        if (auto slide = list()) slide->onSlideToOne(1);
    } else if (name == "btn_声母") {
        // Card 6 (ü), the last of the finals, not card 7.
        if (auto slide = list()) slide->onSlideToOne(6);
    }
}

void View_PinYinCard::oneClick(int number) {
    if (destroyed_ || number < 1 || number > kLetters) return;
    // Stops the letter before, so quick taps do not sound over each other.
    sm_->stopAll(false);
    sm_->playSound(letter(number).sound, -1, pf::Value(pf::Fn::make([] {})));
}

// ----- end -----

void View_PinYinCard::destroyF() {
    if (destroyed_) return;
    // Set before anything is torn down, so a handler that fires during the steps below backs out,
    // and a second call returns at once.
    destroyed_ = true;
    // The controller works on sprView_, so it goes before the view does.
    if (ac_) ac_->destroyF();
    ac_ = nullptr;
    if (mso_) mso_->destroyF();
    mso_ = nullptr;
    if (sprView_) Tool_ObjUtils::destroyF_One(pf::Value(std::static_pointer_cast<pf::Host>(sprView_)));
    sprView_ = nullptr;
    removeFromParent();
    for (auto& tracker : Arr_MME)
        if (tracker) tracker->destroyF();
    Arr_MME.clear();
    // Lets go of the cards. sm_ is left alone, so a letter still sounding is not cut off here.
    Arr_one.clear();
}
