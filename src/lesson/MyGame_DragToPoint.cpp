/*
 * Runs a picture-to-spot matching game from a mission record. create() starts it with the record's
 * sounds; setup() collects the cards, may shuffle them, and hangs a drag on each. Drops come back
 * through onDropped(), which judges them in the coordinates of area_ and, after a right one, asks
 * checkWin() whether the game is over. cards_ is the shared state: card N sits at index N - 1, and
 * the drags carry the same N.
 */
#include "lesson/MyGame_DragToPoint.h"

#include <algorithm>

#include "core/tools/Tool_ArrayUtils.h"
#include "core/tools/Tool_Function.h"
#include "lesson/DragPictures.h"
#include "lesson/GameEvents.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Rectangle.h"
#include "ui/MyGesture_DragAndCopy.h"
#include "ui/MySlideMC.h"

std::shared_ptr<MyGame_DragToPoint> MyGame_DragToPoint::create(int mission) {
    std::shared_ptr<MyGame_DragToPoint> game(new MyGame_DragToPoint());
    pf::Value record = GameEvents::mission(mission);
    pf::Value data = record.get("数据");
    // Each sound becomes a pair of its path and "mp3"; a field that is not text adds nothing, so
    // the list may stay empty.
    pf::Value sources = pf::Value::array();
    if (record.get("音效").isString()) sources.asArray()->push(pf::Value::array({record.get("音效"), pf::Value("mp3")}));
    if (data.get("结束音效").isString())
        sources.asArray()->push(pf::Value::array({data.get("结束音效"), pf::Value("mp3")}));
    game->start(mission, sources);
    return game;
}

MyGame_DragToPoint::~MyGame_DragToPoint() = default;

// Numbers run from 1; 0, a number past the last card, or any number after destroyGame() gives
// null.
std::shared_ptr<pf::gpu::DisplayObject> MyGame_DragToPoint::picture(int n) const {
    return n >= 1 && n <= static_cast<int>(cards_.size()) ? cards_[static_cast<std::size_t>(n - 1)].picture : nullptr;
}

std::shared_ptr<pf::gpu::DisplayObject> MyGame_DragToPoint::target(int n) const {
    return n >= 1 && n <= static_cast<int>(cards_.size()) ? cards_[static_cast<std::size_t>(n - 1)].target : nullptr;
}

bool MyGame_DragToPoint::placed(int n) const {
    return n >= 1 && n <= static_cast<int>(cards_.size()) && cards_[static_cast<std::size_t>(n - 1)].placed;
}

void MyGame_DragToPoint::setup() {
    area_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprMission_->getChildByName("combo_mission"));
    if (!area_) area_ = sprMission_;
    // The first missing number ends the search: with mc1, mc2 and mc4 only two cards are made. The
    // start is saved here, before the shuffle moves anything.
    for (int n = 1;; ++n) {
        auto pic = area_->getChildByName("mc" + std::to_string(n));
        if (!pic) break;
        Card card;
        card.picture = pic;
        card.target = area_->getChildByName("po" + std::to_string(n));
        if (card.target) card.target->setVisible(false);
        card.start = {pic->x(), pic->y()};
        cards_.push_back(card);
    }
    if (cards_.empty()) {
        unplayable("mc1");
        return;
    }
    if (std::none_of(cards_.begin(), cards_.end(), [](const Card& p) { return p.target != nullptr; })) {
        unplayable("po1");
        return;
    }
    // The new layer sits unscaled at the origin of area_, so the pictures keep their coordinates
    // when they move into it.
    layer_ = std::make_shared<pf::gpu::Sprite>();
    area_->addChild(layer_);
    for (auto& card : cards_) layer_->addChild(card.picture);

    if (data().get("不交换").isNullish()) {
        pf::Value order = pf::Value::array();
        for (std::size_t k = 0; k < cards_.size(); ++k) order.asArray()->push(pf::Value(static_cast<int>(k)));
        Tool_ArrayUtils::onRadomSort(order);
        // Places are read from the saved starts, not from the live positions, so pictures already
        // moved don't disturb the later ones. With the order 2, 0, 1, mc1 goes to mc3's place, mc2
        // to mc1's and mc3 to mc2's.
        for (std::size_t k = 0; k < cards_.size(); ++k) {
            const auto& place = cards_[static_cast<std::size_t>(order.get(pf::Value(static_cast<int>(k))).toInt32())].start;
            cards_[k].picture->setX(place.x);
            cards_[k].picture->setY(place.y);
        }
    }
    const bool sliding = !data().get("滑动").isNullish();
    if (sliding) {
        auto rect = sprMission_->getChildByName("_layer");
        pf::gpu::Rectangle rec = rect ? pf::gpu::Rectangle{rect->x(), rect->y(), rect->width(), rect->height()}
                                      : pf::gpu::Rectangle{0, 0, 0, 0};
        list_ = MySlideMC::create(layer_, false, true, rec);
    }
    // The game owns drags_, which is given these handlers; a strong pointer in them could keep the
    // game alive through itself.
    std::weak_ptr<MyGame_DragToPoint> weak = weakSelf<MyGame_DragToPoint>();
    drags_ = std::make_unique<DragPictures>(DragPictures::Handlers{
        [weak](int n, MyGesture_DragAndCopy&) {
            if (auto g = weak.lock()) g->onStarted(n);
        },
        [weak](int n, MyGesture_DragAndCopy& gesture, const pf::gpu::Point& finger) {
            if (auto g = weak.lock()) g->onDropped(n, gesture, finger);
        }});
    for (std::size_t k = 0; k < cards_.size(); ++k) {
        auto gesture = drags_->add(cards_[k].picture, static_cast<int>(k + 1));
        if (sliding) gesture->startDragNeedX = kListDragNeedX;
    }
    Tool_Function::onTouchable(pf::Value(std::static_pointer_cast<pf::Host>(area_)));
    begin();
}

void MyGame_DragToPoint::onStarted(int) {
    if (list_) list_->onStopSlide();
}

void MyGame_DragToPoint::onDropped(int n, MyGesture_DragAndCopy& gesture, const pf::gpu::Point& finger) {
    if (!playable()) return;
    Card& card = cards_[static_cast<std::size_t>(n - 1)];
    const pf::gpu::Point p = area_->globalToLocal(finger);
    bool right = false;
    // A decoy or an already placed card leaves right false and so counts as a failed step. For a
    // spot at x 100 and 50 wide, 100 and 150 miss while 101 hits.
    if (card.target && !card.placed) {
        const pf::gpu::Rectangle b = card.target->getBounds(area_.get());
        right = p.x > b.x && p.x < b.x + b.width && p.y > b.y && p.y < b.y + b.height;
    }
    if (!right) {
        GameEvents::send(GameEvents::StepFailed);
        return;
    }
    card.placed = true;
    // The gap is closed before the picture changes parent, while its y is still the one it had in
    // the list. With y 100 and height 80, a picture at 180 moves up to 100 and one at 20 stays.
    if (list_) {
        const double gap = card.picture->height(), from = card.picture->y();
        for (auto& other : cards_)
            if (!other.placed && other.picture->parent() == layer_.get() && other.picture->y() > from)
                other.picture->setY(other.picture->y() - gap);
        list_->setValue("改变y", pf::Value(0));
    }
    // The spots are children of area_, so the picture must be one too for the spot's position and
    // scale to mean the same; this also takes it out of the scrolling layer.
    area_->addChild(card.picture);
    card.picture->setX(card.target->x());
    card.picture->setY(card.target->y());
    card.picture->setScaleX(card.target->scaleX());
    card.picture->setScaleY(card.target->scaleY());
    GameEvents::send(GameEvents::StepDone);
    double w = gesture.copyTar ? gesture.copyTar->width() : 0, h = gesture.copyTar ? gesture.copyTar->height() : 0;
    checkWin(sprMission_->localToGlobal({p.x + w / 2, p.y + h / 2}));
}

void MyGame_DragToPoint::checkWin(const pf::gpu::Point& point) {
    if (won_) return;
    // Comparing doubles exactly works because onDropped() copies the spot's coordinates unchanged.
    // Cards without a spot are skipped, so decoys never hold back the win.
    for (const auto& card : cards_)
        if (card.target && (card.picture->x() != card.target->x() || card.picture->y() != card.target->y()))
            return;
    // Set before the event goes out, so Complete is sent at most once.
    won_ = true;
    drags_->pauseAll();
    GameEvents::send(GameEvents::Complete, pf::Value::object({{"x", pf::Value(point.x)}, {"y", pf::Value(point.y)}}));
}

void MyGame_DragToPoint::destroyGame() {
    if (drags_) drags_->destroyF();
    drags_ = nullptr;
    if (list_) list_->destroyF();
    list_ = nullptr;
    cards_.clear();
    area_ = nullptr;
    layer_ = nullptr;
}
