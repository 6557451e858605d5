/*
 * Lets pictures be dragged into boxes until the slots are full. `setup` gathers pictures, boxes
 * and slots by number, and `DragPictures` reports drags by picture index. `onDropped` looks for
 * the box under the dragged copy, reserves its next slot and sends the real picture there with a
 * tween, whose end calls `checkWin`. A box's `filled` count links these steps: it is the number of
 * places taken and also the index of the next free slot.
 */
#include "lesson/MyGame_DragSamePicToBox.h"

#include "bundle/tools/Tool_SpriteUtils.h"
#include "bundle/tween/TmpTween.h"
#include "lesson/DragPictures.h"
#include "lesson/GameEvents.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Rectangle.h"
#include "platform/gpu/Tween.h"
#include "ui/MyGesture_DragAndCopy.h"

std::shared_ptr<MyGame_DragSamePicToBox> MyGame_DragSamePicToBox::create(int mission) {
    std::shared_ptr<MyGame_DragSamePicToBox> game(new MyGame_DragSamePicToBox());
    pf::Value record = GameEvents::mission(mission);
    pf::Value sources = pf::Value::array();
    if (record.get("音效").isString()) sources.asArray()->push(pf::Value::array({record.get("音效"), pf::Value("mp3")}));
    // The closing sound named in the record is loaded along with the bundle, so it is there before
    // play begins.
    if (record.get("数据").get("结束音效").isString())
        sources.asArray()->push(pf::Value::array({record.get("数据").get("结束音效"), pf::Value("mp3")}));
    game->start(mission, sources);
    return game;
}

MyGame_DragSamePicToBox::~MyGame_DragSamePicToBox() = default;

std::shared_ptr<pf::gpu::DisplayObject> MyGame_DragSamePicToBox::picture(int index) const {
    // Pictures are counted from 0 here, boxes from 1 as in their names: `picture(0)` is "mc1" and
    // `box(1)` is "box1".
    return index >= 0 && index < static_cast<int>(pictures_.size()) ? pictures_[static_cast<std::size_t>(index)] : nullptr;
}

std::shared_ptr<pf::gpu::DisplayObjectContainer> MyGame_DragSamePicToBox::box(int n) const {
    return n >= 1 && n <= static_cast<int>(boxes_.size()) ? boxes_[static_cast<std::size_t>(n - 1)].wrapper : nullptr;
}

int MyGame_DragSamePicToBox::filled(int n) const {
    return n >= 1 && n <= static_cast<int>(boxes_.size()) ? boxes_[static_cast<std::size_t>(n - 1)].filled : 0;
}

int MyGame_DragSamePicToBox::slots(int n) const {
    return n >= 1 && n <= static_cast<int>(boxes_.size())
               ? static_cast<int>(boxes_[static_cast<std::size_t>(n - 1)].slots.size())
               : 0;
}

void MyGame_DragSamePicToBox::setup() {
    // Numbering must have no gaps: with "mc1", "mc2" and "mc4" the search ends at 3 and "mc4" is
    // not draggable. Boxes and slots follow the same rule.
    for (int n = 1;; ++n) {
        auto pic = sprMission_->getChildByName("mc" + std::to_string(n));
        if (!pic) break;
        pictures_.push_back(pic);
    }
    for (int n = 1;; ++n) {
        auto original = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
            sprMission_->getChildByName("box" + std::to_string(n)));
        if (!original) break;
        Box box;
        box.wrapper = std::make_shared<pf::gpu::Sprite>();
        // The hit test uses the wrapper's position and size, and `onDropped` reads slot positions
        // as the wrapper's coordinates, so the box inside must keep the two in agreement.
        Tool_SpriteUtils::onAddchild_ChangeParent(box.wrapper, original);
        for (int k = 1;; ++k) {
            auto slot = original->getChildByName("po" + std::to_string(k));
            if (!slot) break;
            // Slots serve as position markers; hidden, they still give the x and y a picture moves
            // to.
            slot->setVisible(false);
            box.slots.push_back(slot);
        }
        boxes_.push_back(box);
    }
    // These checks come before `drags_` is made, so a mission reported as unplayable never gets
    // drag handlers.
    if (pictures_.empty()) {
        unplayable("mc1");
        return;
    }
    if (boxes_.empty()) {
        unplayable("box1");
        return;
    }
    for (std::size_t n = 0; n < boxes_.size(); ++n)
        if (boxes_[n].slots.empty()) {
            unplayable("box" + std::to_string(n + 1) + ".po1");
            return;
        }
    std::weak_ptr<MyGame_DragSamePicToBox> weak = weakSelf<MyGame_DragSamePicToBox>();
    drags_ = std::make_unique<DragPictures>(DragPictures::Handlers{
        [weak](int i, MyGesture_DragAndCopy& gesture) {
            if (auto g = weak.lock()) g->onStarted(i, gesture);
        },
        [weak](int i, MyGesture_DragAndCopy& gesture, const pf::gpu::Point&) {
            if (auto g = weak.lock()) g->onDropped(i, gesture);
        }});
    for (std::size_t i = 0; i < pictures_.size(); ++i) drags_->add(pictures_[i], static_cast<int>(i));
    begin();
}

void MyGame_DragSamePicToBox::onStarted(int, MyGesture_DragAndCopy& gesture) {
    // The copy's position is read as global on release, outside the mission sprite's scaling, so
    // it is given the sprite's scale to look the same size as the picture.
    if (gesture.copyTar) {
        gesture.copyTar->setScaleX(sprMission_->scaleX());
        gesture.copyTar->setScaleY(sprMission_->scaleY());
    }
}

void MyGame_DragSamePicToBox::onDropped(int index, MyGesture_DragAndCopy& gesture) {
    if (destroyed() || !sprMission_ || !gesture.copyTar) return;
    auto& copy = gesture.copyTar;
    // Corner and centre are turned into the mission sprite's coordinates, where boxes and pictures
    // are placed. With the sprite at the origin and scale 0.5, a 40 by 20 copy at (100, 60) has
    // its centre at (120, 70), which becomes (240, 140), and its corner becomes (200, 120).
    const pf::gpu::Point corner = sprMission_->globalToLocal({copy->x(), copy->y()});
    const pf::gpu::Point c =
        sprMission_->globalToLocal({copy->x() + copy->width() / 2, copy->y() + copy->height() / 2});
    Box* hit = nullptr;
    for (auto& box : boxes_) {
        const auto& w = box.wrapper;
        // The centre decides, and a point on the edge is outside. Where boxes overlap, the lowest
        // number wins, even if it is full and the other has room.
        if (c.x > w->x() && c.x < w->x() + w->width() && c.y > w->y() && c.y < w->y() + w->height()) {
            hit = &box;
            break;
        }
    }
    if (!hit || hit->filled >= static_cast<int>(hit->slots.size())) {
        GameEvents::send(GameEvents::StepFailed);
        return;
    }
    // Slots fill in order, whichever picture comes: with `filled` at 1 the next one goes to "po2".
    const auto& slot = hit->slots[static_cast<std::size_t>(hit->filled)];
    const pf::gpu::Point to = sprMission_->globalToLocal(hit->wrapper->localToGlobal({slot->x(), slot->y()}));
    auto pic = pictures_[static_cast<std::size_t>(index)];
    // Puts the real picture where the copy was let go, so the move to the slot starts there and
    // not at its old place.
    pic->setX(corner.x);
    pic->setY(corner.y);
    gesture.pause = true;
    // Counted at the drop, not at the end of the move, so a second picture dropped meanwhile gets
    // the next slot.
    ++hit->filled;
    GameEvents::send(GameEvents::StepDone);
    auto tween = std::make_shared<pf::gpu::Tween>(pic, kToSlotSeconds);
    tween->moveTo(to.x, to.y);
    std::weak_ptr<MyGame_DragSamePicToBox> weak = weakSelf<MyGame_DragSamePicToBox>();
    // Kept in `moves_` so that `destroyGame` can end a move still under way.
    moves_.push_back(TmpTween::create(tween, pf::Value(pf::Fn::make([weak, c] {
                                          if (auto g = weak.lock()) g->checkWin(c);
                                      }))));
}

void MyGame_DragSamePicToBox::checkWin(const pf::gpu::Point& c) {
    // Two last drops in quick succession fill the boxes before either move ends. The first move to
    // end then completes the game, and `completed_` keeps the second from sending the event again.
    if (destroyed() || completed_) return;
    for (const auto& box : boxes_)
        if (box.filled < static_cast<int>(box.slots.size())) return;
    completed_ = true;
    GameEvents::send(GameEvents::Complete, pf::Value::object({{"x", pf::Value(c.x)}, {"y", pf::Value(c.y)}}));
}

void MyGame_DragSamePicToBox::destroyGame() {
    // Dragging ends first, so no new drop can start a move while the moves and then the lists are
    // cleared.
    if (drags_) drags_->destroyF();
    drags_ = nullptr;
    for (auto& move : moves_) move->destroyF();
    moves_.clear();
    pictures_.clear();
    boxes_.clear();
}
