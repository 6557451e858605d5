/*
 * Builds the card list in two stages: create starts loading the screen's own bundle, and initF
 * runs from the load callback to set up the view, the click handlers and one card per table row.
 * Saved progress is read before the load starts, because the stars are set while the cards are
 * built. The busy flag starts true, drops once the cards are up, and goes true again when a card
 * opens its game or the screen is destroyed, so taps count only in between. Callbacks hold a weak
 * pointer and check the destroyed flag, so a late load or click does nothing.
 */
#include "lesson/View_PinYinWrite.h"

#include "bundle/source/MySourceManagerOne.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/MySceneManager.h"
#include "core/util/LSOManager.h"
#include "hall/LessonRoute.h"
#include "hall/View_Map.h"
#include "lesson/MyGame_Draw.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "ui/LoadingSmall.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/MyViewAllCompsController.h"
#include "ui/MyViewTXController.h"
#include "ui/Tool_View.h"

using pf::gpu::DisplayObject;
using pf::gpu::DisplayObjectContainer;

namespace {

std::shared_ptr<DisplayObjectContainer> container(const std::shared_ptr<DisplayObject>& o) {
    return std::dynamic_pointer_cast<DisplayObjectContainer>(o);
}

pf::Value tuple(const std::string& name) { return pf::Value::array({pf::Value(name), pf::Value("swf")}); }

}  // namespace

// The keys run from 1 without gaps, and the ordered map gives the cards that order. This lets a
// card's position in Arr_one equal its letter number. The same number, as text, is the key into
// the saved progress, so renumbering a row would attach a child's stars to another letter.
const std::map<int, View_PinYinWrite::Letter>& View_PinYinWrite::writeData() {
    static const std::map<int, Letter> table = {
        {1, {"SWF_PinYinA", "spr_view", "a", "韵母a共两笔，a先写左半圆，再写竖右弯。"}},
        {2, {"SWF_PinYinA", "spr_view", "o", "韵母o共一笔，o由左上逆时针起笔，一笔写成。"}},
        {3, {"SWF_PinYinA", "spr_view", "e", "韵母e共一笔，中间起笔从左至右画多半圆，一笔写成。"}},
        {4, {"SWF_PinYinA", "spr_view", "i", "韵母i共两笔，先在中格画竖线，后在上格写一点。"}},
        {5, {"SWF_PinYinA", "spr_view", "u", "韵母u共两笔，第一笔竖又弯，再写竖。"}},
        {6, {"SWF_PinYinA", "spr_view", "v", "韵母ü共四笔，第一笔竖又弯，再写竖，最后在上面点两个点。"}},
        {7, {"SWF_PinYinA", "spr_view", "b", "声母b共两笔，第一笔先写竖，占上-中格，再写右半圆，占中格。"}},
        {8, {"SWF_PinYinA", "spr_view", "p", "声母p共两笔，第一笔先写竖，占中-下格，再写右半圆，占中格。"}},
        {9, {"SWF_PinYinA", "spr_view", "m", "声母m共三笔，第一笔先写竖，再写两个右弯竖，占中格。"}},
        {10, {"SWF_PinYinA", "spr_view", "f", "声母f共两笔，从上格开始写左弯竖到中格碰底线，再写一短横，于第二横线。"}},
        {11, {"SWF_PinYinA", "spr_view", "d", "声母d共两笔，先在中格写半圆，再从上格开始写竖线。"}},
        {12, {"SWF_PinYinA", "spr_view", "t", "声母t共两笔，先从上格开始写竖右弯，再二横线处画一横。"}},
        {13, {"SWF_PinYinA", "spr_view", "n", "声母n共两笔，第一笔先写竖，再写右弯竖，占中格。"}},
        {14, {"SWF_PinYinA", "spr_view", "l", "声母l共一笔，从上格中间位置起笔到中格底线。"}},
        {15, {"SWF_PinYinA", "spr_view", "g", "声母g共两笔，先在中格写半圆，然后再写竖弯勾。"}},
        {16, {"SWF_PinYinA", "spr_view", "k", "声母k共两笔，先写一竖，然后再写斜弯折。"}},
        {17, {"SWF_PinYinA3", "spr_view", "h", "声母h共两笔，先从上格开始写竖线，再从这里写弯竖。"}},
        {18, {"SWF_PinYinA2", "spr_view", "j", "声母j共两笔，先从中格写竖弯，然后在上格正中写圆点。"}},
        {19, {"SWF_PinYinA2", "spr_view", "q", "声母q共两笔，先在中格写左半圆，再在右边写竖线。"}},
        {20, {"SWF_PinYinA2", "spr_view", "x", "声母x共两笔，共两笔，先写左斜线，再写右斜线。"}},
        {21, {"SWF_PinYinA3", "spr_view", "z", "声母z共一笔，在中格写横-斜-横，像2字硬弯着。"}},
        {22, {"SWF_PinYinA3", "spr_view", "zh", "声母zh共三笔，是z和h的组合，先写z，然后再写h。"}},
        {23, {"SWF_PinYinA3", "spr_view", "c", "声母c共一笔，一笔写成多半圆，上下紧挨二三线。"}},
        {24, {"SWF_PinYinA3", "spr_view", "ch", "声母ch共两笔，是c和h的组合，先写c，然后再写h。"}},
        {25, {"SWF_PinYinA3", "spr_view", "s", "声母s共一笔，先向左画半圆，再向右画半圆。"}},
        {26, {"SWF_PinYinA2", "spr_view", "sh", "声母sh共两笔，是s和h的组合，先写s，然后再写h。"}},
        {27, {"SWF_PinYinA2", "spr_view", "r", "声母r共两笔，共两笔，短竖写中间，右上一小弯。"}},
        {28, {"SWF_PinYinA2", "spr_view", "y", "声母y共两笔，第一笔右斜倒中间，第二笔左斜到下三线。"}},
        {29, {"SWF_PinYinA2", "spr_view", "w", "声母w共两笔，第一笔斜下再斜上，第二笔一样斜下再斜上。"}},
    };
    return table;
}

// Holds each bundle named in the swf column of writeData, plus "SWF_pinyin". A row that uses a new
// bundle needs its name here too, or that bundle is not prefetched.
const std::vector<std::string>& View_PinYinWrite::CacheSWF() {
    static const std::vector<std::string> list = {"SWF_pinyin", "SWF_PinYinA", "SWF_PinYinA2", "SWF_PinYinA3"};
    return list;
}

std::shared_ptr<View_PinYinWrite> View_PinYinWrite::create() {
    std::shared_ptr<View_PinYinWrite> v(new View_PinYinWrite());
    v->progress = LSOManager::get(MyGame_Draw::kProgressKey);
    // With nothing saved, or a value of another kind, an empty object takes its place, so the
    // lookups in refreshStar find no entry and show zero stars.
    if (!v->progress.isObject()) v->progress = pf::Value::object();
    v->mso = MySourceManagerOne::make();
    std::weak_ptr<View_PinYinWrite> weak = v;
    // The source manager belongs to this screen, so its callback takes a weak pointer; a strong
    // one could keep the screen alive through its own member.
    v->mso->addSource(pf::Value::array({tuple(kSwf)}), pf::Value(pf::Fn::make([weak] {
                          if (auto s = weak.lock(); s && !s->destroyed_) s->initF();
                      })),
                      pf::Value(false));
    return v;
}

View_PinYinWrite::~View_PinYinWrite() = default;

void View_PinYinWrite::initF() {
    LoadingSmall::removeF();
    LessonRoute::nowClass = -1;
    sprView = container(mso->getSprFromSwf(kSwf, "spr_view"));
    // When the bundle lacks the view, an empty sprite stands in, so the calls below have an object
    // to work on. ready() is then true with no cards shown.
    if (!sprView) sprView = std::make_shared<pf::gpu::Sprite>();
    addChild(sprView);
    Tool_ViewFit::onViewFitF(sprView);
    if (auto slide = container(sprView->getChildByName(std::string("slide_") + kList)))
        Tool_View::适配宽高(slide->getChildByName("_layer").get());
    ac = MyViewAllCompsController::create(sprView);
    std::weak_ptr<View_PinYinWrite> weak = std::static_pointer_cast<View_PinYinWrite>(sharedFromThis());
    ac->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->clickUIF(name.toString());
    })));

    // Index 0 is filled with null so that Arr_one[5] is the card of letter 5.
    Arr_one.assign(1, nullptr);
    if (ac->getSlideOne(std::string("slide_") + kList)) {
        pf::Value cards = pf::Value::array();
        // The array handed to the slide gets the same null at index 0 and so keeps the same
        // numbering as Arr_one.
        cards.asArray()->push(pf::Value::null());
        for (const auto& [number, letter] : writeData()) {
            auto card = container(ac->getSlideOneSprite(std::string(kSwf), kList));
            // Building stops at the first card that can't be made. Skipping just that one would
            // shift the later cards away from their letter numbers.
            if (!card) break;
            initOne(card, number);
            Arr_one.push_back(card);
            cards.asArray()->push(pf::Value(std::static_pointer_cast<pf::Host>(card)));
        }
        ac->addSlideMc(kList, pf::Value::array({cards}));
    }
    // Taps are accepted from here on. The prefetch below has no callback and nothing waits for it,
    // so a letter can be opened before its bundle has arrived.
    busy = false;
    pf::Value prefetch = pf::Value::array();
    for (const std::string& name : CacheSWF()) prefetch.asArray()->push(tuple(name));
    mso->addSource(prefetch, pf::Value::null(), pf::Value(false));
}

// Fills one card: tap handler, description, picture, lock and stars. The number must be a key of
// writeData, since at() throws otherwise. The mouse and text controllers are kept in arrays so
// that they live as long as the screen and destroyF can reach them.
void View_PinYinWrite::initOne(const std::shared_ptr<DisplayObjectContainer>& card, int number) {
    const Letter& letter = writeData().at(number);
    auto mme = MyMouseEventGpu::create(card);
    std::weak_ptr<View_PinYinWrite> weak = std::static_pointer_cast<View_PinYinWrite>(sharedFromThis());
    mme->setValue("点击", pf::Value(pf::Fn::make([weak, number](const pf::Value&) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->oneClick(number);
    })));
    Arr_MME.push_back(mme);
    auto mt = std::make_shared<MyViewTXController>(card);
    mt->setText("tx_des", pf::Value(letter.des));
    Arr_MT.push_back(mt);
    // The letter picture replaces the placeholder "char", taking over its position, scale, name
    // and depth. It is inserted before the placeholder is removed, because the depth is read from
    // the placeholder while it is still a child. Without a picture the placeholder stays.
    if (auto holder = card->getChildByName("char")) {
        if (auto image = mso->getImgFromSwf(kSwf, "img_" + letter.letter)) {
            image->setX(holder->x());
            image->setY(holder->y());
            image->setScaleX(holder->scaleX());
            image->setScaleY(holder->scaleY());
            image->setName("char");
            card->addChildAt(image, card->getChildIndex(holder.get()));
            card->removeChild(holder.get(), true);
        }
    }
    refreshLock(card);
    refreshStar(card, number);
}

// Hides the lock whatever the progress is, so each letter is open from the start.
void View_PinYinWrite::refreshLock(const std::shared_ptr<DisplayObjectContainer>& card) {
    if (auto lock = card->getChildByName("lock")) lock->setVisible(false);
}

// The count selects the frame of the star clip, limited to the frames it has. With four frames, 2
// shows frame 2, 7 shows frame 3 and -1 shows frame 0. A missing or non-numeric entry counts as 0,
// and the inner max keeps the upper limit at 0 for a clip without frames.
void View_PinYinWrite::refreshStar(const std::shared_ptr<DisplayObjectContainer>& card, int number) {
    const pf::Value entry = progress.get(pf::Value(std::to_string(number)));
    int p = entry.isNumber() ? entry.toInt32() : 0;
    if (auto star = std::dynamic_pointer_cast<SwfMovieClip>(card->getChildByName("star")))
        star->gotoAndStop(pf::Value(std::clamp(p, 0, std::max(0, star->totalFrames() - 1))));
}

// Effect is a static shared by every scene change, so it is switched on for this one call and then
// set to false, whatever it was before.
void View_PinYinWrite::fadeTo(const pf::Value& scene) {
    MySceneManager::Effect = pf::Value(true);
    MySceneManager::setScene(scene);
    MySceneManager::Effect = pf::Value(false);
}

void View_PinYinWrite::oneClick(int number) {
    if (busy || destroyed_) return;
    auto it = writeData().find(number);
    if (it == writeData().end()) return;
    // Set before the game is created, so a second tap during the change can't open another game.
    // Nothing here clears it again.
    busy = true;
    const Letter& l = it->second;
    fadeTo(pf::Value(std::static_pointer_cast<pf::Host>(
        MyGame_Draw::create(l.swf, l.view, l.letter, number, pf::Value(pf::Fn::make([] {}))))));
}

void View_PinYinWrite::clickUIF(const std::string& name) {
    if (name != "btn_exit") return;
    fadeTo(pf::Value(std::static_pointer_cast<pf::Host>(View_Map::create("拼音"))));
}

void View_PinYinWrite::destroyF() {
    if (destroyed_) return;
    // Set before anything is torn down, so callbacks fired during the teardown return at once and
    // a second destroyF call does nothing.
    destroyed_ = true;
    busy = true;
    if (ac) ac->destroyF();
    ac = nullptr;
    if (mso) mso->destroyF();
    mso = nullptr;
    if (sprView) sprView->removeFromParent(true);
    sprView = nullptr;
    removeFromParent();
    // The mouse handlers are held outside the display tree, so each is destroyed explicitly before
    // its pointer is dropped.
    for (auto& mme : Arr_MME)
        if (mme) mme->destroyF();
    Arr_MME.clear();
    Arr_MT.clear();
    Arr_one.clear();
}

// The factory ignores its arguments; the created screen is still loading when it is returned.
void registerPinYinWriteClasses(pf::ModuleClasses& classes) {
    classes.add("View_PinYinWrite").factory([](std::span<const pf::Value>) {
        return pf::Value(std::static_pointer_cast<pf::Host>(View_PinYinWrite::create()));
    });
}
