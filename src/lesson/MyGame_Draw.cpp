/*
 * Drives the tracing of one letter as a chain of callbacks. create() loads the bundle and initF()
 * builds the screen; startPass() then lays out a fresh copy of the letter, and startStroke() feeds
 * its strokes one by one to trace_. When no stroke is left, passComplete() flies the copy to the
 * small letter and plays a star, whose end in onStarFrame() counts the pass and calls startPass()
 * again, until exit() stores the result. The flags input_, armed_, exiting_ and destroyed_ decide
 * which callbacks may still act, so each step sets them before it hands over.
 */
#include "lesson/MyGame_Draw.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "bundle/source/MySourceManagerOne.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "bundle/tween/TmpTween.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/util/LSOManager.h"
#include "lesson/View_PinYinWrite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/Tween.h"
#include "ui/LoadingSmall.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/MyViewAllCompsController.h"

using pf::gpu::DisplayObject;
using pf::gpu::DisplayObjectContainer;
using pf::gpu::Point;

namespace {

std::shared_ptr<DisplayObjectContainer> container(const std::shared_ptr<DisplayObject>& o) {
    return std::dynamic_pointer_cast<DisplayObjectContainer>(o);
}

std::shared_ptr<SwfMovieClip> clipIn(const std::shared_ptr<DisplayObjectContainer>& parent, std::string_view name) {
    return parent ? std::dynamic_pointer_cast<SwfMovieClip>(parent->getChildByName(name)) : nullptr;
}

// The number a touch piece's name ends in: its last two characters, or its
// last one when those two are not a number; -1 for none.
int pieceNumber(const std::string& name) {
    auto digits = [](std::string_view s) {
        // std::isdigit needs a value in the unsigned char range; bytes of a non-ASCII name would
        // be negative as plain char.
        return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    // "p12" gives 12 and "p3" gives 3, since "p3" is not all digits; "p112" also gives 12, as no
    // more than two digits are read.
    if (name.size() >= 2 && digits(std::string_view(name).substr(name.size() - 2)))
        return std::stoi(name.substr(name.size() - 2));
    if (!name.empty() && digits(std::string_view(name).substr(name.size() - 1))) return name.back() - '0';
    return -1;
}

}  // namespace

std::shared_ptr<MyGame_Draw> MyGame_Draw::create(const std::string& swf, const std::string& view,
                                                 const std::string& letter, int index, const pf::Value& callback) {
    std::shared_ptr<MyGame_Draw> game(new MyGame_Draw());
    game->swf_ = swf;
    game->view_ = view;
    game->letter_ = letter;
    game->index_ = index;
    game->callback_ = callback;
    game->mso_ = MySourceManagerOne::make();
    // The game owns the loader, so its callback holds the game weakly; destroyed_ covers a game
    // that was closed during loading but is still referenced.
    std::weak_ptr<MyGame_Draw> weak = game;
    game->mso_->addSource(pf::Value::array({pf::Value::array({pf::Value(swf), pf::Value("swf")})}),
                          pf::Value(pf::Fn::make([weak] {
                              if (auto g = weak.lock(); g && !g->destroyed_) g->initF();
                          })),
                          pf::Value(false));
    return game;
}

MyGame_Draw::~MyGame_Draw() = default;

std::shared_ptr<MyGame_Draw> MyGame_Draw::self() {
    return std::static_pointer_cast<MyGame_Draw>(sharedFromThis());
}

// Pixels per display unit for the bitmaps made here. A setting that is not a number, is zero,
// negative or NaN gives 1, so bitmap sizes never collapse to nothing because of it.
double MyGame_Draw::stageScale() const {
    const double s = Config::stageScale.isNumber() ? Config::stageScale.toNumber() : 1.0;
    return s > 0 ? s : 1.0;
}

// The index is looked up as text, the same key form exit() writes; a missing store or an entry
// that is not a number counts as 0.
int MyGame_Draw::storedPasses(int index) {
    const pf::Value stored = LSOManager::get(kProgressKey);
    const pf::Value entry = stored.isObject() ? stored.get(std::string_view(std::to_string(index))) : pf::Value();
    return entry.isNumber() ? entry.toInt32() : 0;
}

std::shared_ptr<DisplayObjectContainer> MyGame_Draw::letterSprite() const {
    return mso_ ? container(mso_->getSprFromSwf(swf_, "spr_" + letter_)) : nullptr;
}

void MyGame_Draw::initF() {
    LoadingSmall::removeF();
    sprView_ = container(mso_->getSprFromSwf(swf_, view_));
    // An empty sprite stands in for a missing view, so the steps below need no null checks; the
    // copy then goes to 0, 0 at scale 1, and there is no small letter or star.
    if (!sprView_) {
        Config::Log("找不到描红界面：" + swf_ + " " + view_);
        sprView_ = std::make_shared<pf::gpu::Sprite>();
    }
    addChild(sprView_);
    Tool_ViewFit::onWindowFitScreen(std::static_pointer_cast<DisplayObject>(sprView_), 4);
    std::weak_ptr<MyGame_Draw> weak = self();
    ac_ = MyViewAllCompsController::create(sprView_);
    ac_->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto g = weak.lock(); g && !g->destroyed_ && name.toString() == "btn_exit") g->exit();
    })));

    std::shared_ptr<DisplayObject> place = sprView_->getChildByName("Draw");
    if (place) {
        drawX_ = place->x();
        drawY_ = place->y();
        drawSX_ = place->scaleX();
        drawSY_ = place->scaleY();
    }
    drawPlace_ = place;  // goes when pass 0 puts its copy there

    // The small letter takes the holder's place, scale and child index, so it keeps the same
    // depth. The index must be read before the holder is removed; if the letter sprite is not
    // found, the holder stays.
    if (auto holder = sprView_->getChildByName("char")) {
        small_ = letterSprite();
        if (small_) {
            small_->setX(holder->x());
            small_->setY(holder->y());
            small_->setScaleX(holder->scaleX());
            small_->setScaleY(holder->scaleY());
            if (auto anim = small_->getChildByName("动画")) anim->setVisible(false);
            sprView_->addChildAt(small_, sprView_->getChildIndex(holder.get()));
            sprView_->removeChild(holder.get(), true);
        }
    }

    star_ = clipIn(sprView_, "star");
    if (star_) {
        star_->loop = false;
        star_->gotoAndStop(pf::Value(0));
        star_->frameFunction = pf::Fn::make([weak] {
            if (auto g = weak.lock(); g && !g->destroyed_) g->onStarFrame();
        });
    }
    armed_ = false;
    trace_.scale = stageScale();
    // A plain this is enough, since trace_ is a member of this object and destroyF() clears the
    // hook.
    trace_.onCanvasChanged = [this] { showCanvas(); };
    startPass();
    mso_->addSource(pf::Value::array({pf::Value::array({pf::Value(kListBundle), pf::Value("swf")})}), pf::Value::null(),
                    pf::Value(false));
}

// Ended tweens are dropped on each call, so the list holds little more than the running ones,
// which destroyF() has to stop.
void MyGame_Draw::track(const std::shared_ptr<TmpTween>& tween) {
    std::erase_if(tweens_, [](const std::shared_ptr<TmpTween>& t) { return !t || t->isEnd(); });
    if (tween) tweens_.push_back(tween);
}

void MyGame_Draw::startPass() {
    // Once the exit has stored the passes, nothing more is earned.
    if (destroyed_ || exiting_) return;
    if (passes_ >= kPasses) {
        exit();
        return;
    }
    input_ = false;
    stroke_ = 0;
    trace_.clearStroke();
    auto copy = letterSprite();
    if (!copy) {
        Config::Log("找不到字母：spr_" + letter_);
        return;
    }
    copy->setX(drawX_);
    copy->setY(drawY_);
    copy->setScaleX(drawSX_);
    copy->setScaleY(drawSY_);
    sprView_->addChild(copy);
    // The old copy goes only after the new one is found and added; with no letter sprite the
    // function has already returned, and what was on screen stays. The canvas texture is disposed
    // after the copy that showed it has been removed.
    if (copy_) copy_->removeFromParent(true);
    if (drawPlace_) drawPlace_->removeFromParent(true);
    drawPlace_ = nullptr;
    if (canvasTexture_) canvasTexture_->dispose();
    canvasTexture_ = nullptr;
    copy_ = copy;

    // The tracker is bound to one copy, so each pass needs a new one.
    if (mme_) mme_->destroyF();
    mme_ = MyMouseEventGpu::create(copy);
    std::weak_ptr<MyGame_Draw> weak = self();
    mme_->addDownHandler(pf::Value(pf::Fn::make([weak](const pf::Value& p) {
        if (auto g = weak.lock()) g->onDown({p.get("x").toNumber(), p.get("y").toNumber()});
    })));
    mme_->addSlideHandler(pf::Value(pf::Fn::make([weak](const pf::Value& record) {
        auto g = weak.lock();
        if (!g || !g->copy_ || !record.get("gx").isNumber() || !record.get("gy").isNumber()) return;
        // Moves arrive with global coordinates and are brought into the copy's space, the one
        // onMove() and the start and end zones use.
        g->onMove(g->copy_->globalToLocal({record.get("gx").toNumber(), record.get("gy").toNumber()}));
    })));
    mme_->addUpHandler(pf::Value(pf::Fn::make([weak](const pf::Value&) {
        if (auto g = weak.lock()) g->onUp();
    })));

    // Must come before begin, which can run at once below. The canvas is made once per pass, so
    // all strokes of a letter share the same bitmap.
    renderCanvas();
    auto anim = clipIn(copy, "动画");
    auto begin = [weak] {
        auto g = weak.lock();
        if (!g || g->destroyed_) return;
        g->input_ = true;
        g->startStroke(1);
    };
    if (passes_ == 0) {
        if (anim && anim->totalFrames() > 1) {
            anim->loop = false;
            std::weak_ptr<SwfMovieClip> weakAnim = anim;
            // Set before playback starts so that the end can't be missed. The clip is held weakly
            // because it stores this function itself. Frames count from 0: a clip of 40 frames is
            // parked on 39.
            anim->completeFunction = pf::Fn::make([weakAnim, begin] {
                if (auto a = weakAnim.lock()) a->gotoAndStop(pf::Value(a->totalFrames() - 1));
                begin();
            });
            anim->gotoAndPlay(pf::Value(0));
        } else {
            begin();
        }
    } else {
        // Later passes skip the demonstration and show its last frame; tracing opens only when the
        // half-second fade has ended.
        copy->setAlpha(0);
        if (anim) anim->gotoAndStop(pf::Value(std::max(0, anim->totalFrames() - 1)));
        auto fade = std::make_shared<pf::gpu::Tween>(copy, 0.5);
        fade->fadeTo(1);
        track(TmpTween::create(fade, pf::Value(pf::Fn::make(begin))));
    }
    setupPieces();
}

// Loads stroke k, counted from 1, into trace_. The first number without a sprite ends the pass:
// with Step1 to Step3, the call for 4 goes to passComplete(). Input stays closed until the new
// stroke is fully set, so no touch is checked against a half-built one.
void MyGame_Draw::startStroke(int k) {
    input_ = false;
    trace_.clearStroke();
    auto step = copy_ ? container(copy_->getChildByName("Step" + std::to_string(k))) : nullptr;
    if (!step) {
        passComplete();
        return;
    }
    const double s = stageScale();
    auto line = step->getChildByName("Line");
    auto area = step->getChildByName("Bottom");
    auto start = step->getChildByName("Start");
    auto end = step->getChildByName("End");
    StrokeTrace::Stroke stroke;
    if (line) stroke.line = Tool_SpriteUtils::onDrawFromOrigin(*line, s);
    if (area) stroke.area = Tool_SpriteUtils::onDrawFromOrigin(*area, s);
    // Zones of the copy's space; an absent zone is a rectangle nothing lies in.
    const pf::gpu::Rectangle none{-1e9, -1e9, -1, -1};
    // Both zones are measured in the copy's space because touch points arrive in it.
    stroke.start = start ? start->getBounds(copy_.get()) : none;
    stroke.end = end ? end->getBounds(copy_.get()) : none;
    std::weak_ptr<DisplayObjectContainer> weakCopy = copy_;
    // Line and Bottom can have their own position and scale inside the step, so a point of the
    // copy goes through global space into theirs. The weak pointers keep trace_ from holding
    // sprites of a removed copy; once either is gone, the point is returned unchanged.
    auto through = [weakCopy](const std::shared_ptr<DisplayObject>& target) -> StrokeTrace::Convert {
        std::weak_ptr<DisplayObject> weakTarget = target;
        return [weakCopy, weakTarget](const Point& q) {
            auto c = weakCopy.lock();
            auto t = weakTarget.lock();
            return c && t ? t->globalToLocal(c->localToGlobal(q)) : q;
        };
    };
    if (line) stroke.toLine = through(line);
    if (area) stroke.toArea = through(area);
    trace_.setStroke(std::move(stroke));
    stroke_ = k;
    input_ = true;
}

void MyGame_Draw::passComplete() {
    input_ = false;
    // Without a small letter there is nowhere to fly, so the star starts at once; without a star
    // either, onStarFrame() is called directly and the pass still counts.
    if (!copy_ || !small_) {
        armed_ = true;
        if (star_) star_->gotoAndPlay(pf::Value(kStarStart[std::min(passes_, kPasses - 1)]));
        else onStarFrame();
        return;
    }
    // Scaling and moving take the same second with the same easing, so they end together and only
    // the move needs a callback.
    auto scale = std::make_shared<pf::gpu::Tween>(copy_, 1.0, "easeOut");
    scale->animate("scaleX", small_->scaleX());
    scale->animate("scaleY", small_->scaleY());
    track(TmpTween::create(scale));
    auto move = std::make_shared<pf::gpu::Tween>(copy_, 1.0, "easeOut");
    move->moveTo(small_->x(), small_->y());
    std::weak_ptr<MyGame_Draw> weak = self();
    track(TmpTween::create(move, pf::Value(pf::Fn::make([weak] {
        auto g = weak.lock();
        if (!g || g->destroyed_) return;
        // Armed before the clip plays, because onStarFrame() ignores every frame until then.
        g->armed_ = true;
        if (g->star_) g->star_->gotoAndPlay(pf::Value(kStarStart[std::min(g->passes_, kPasses - 1)]));
        else g->onStarFrame();
    }))));
}

void MyGame_Draw::onStarFrame() {
    if (!armed_ || destroyed_ || exiting_) return;
    // A star plays from its own start frame to the start of the next one: pass 0 from 0 to 30,
    // pass 1 from 30 to 65, pass 2 from 65 to the last frame, which is 89 in a clip of 90.
    int target = 0;
    if (star_) {
        target = passes_ + 1 < kPasses ? kStarStart[passes_ + 1] : star_->totalFrames() - 1;
        if (star_->currentFrame() != target) return;
    }
    // Disarmed before the clip is stopped, so a frame callback caused by the stop can't count the
    // pass twice.
    armed_ = false;
    if (star_) star_->gotoAndStop(pf::Value(target));
    ++passes_;
    startPass();
}

// A true result from trace_ means the stroke is finished. The next one is loaded here, after
// trace_ has returned, so its stroke is not replaced while it is still working on it.
void MyGame_Draw::onDown(const Point& p) {
    if (!input_ || destroyed_ || exiting_) return;
    if (trace_.down(p)) startStroke(stroke_ + 1);
}

void MyGame_Draw::onMove(const Point& p) {
    if (!input_ || destroyed_ || exiting_) return;
    if (trace_.move(p)) startStroke(stroke_ + 1);
}

// Not guarded by input_: when a stroke ends under a pressed finger, the release still has to reach
// trace_.
void MyGame_Draw::onUp() { trace_.up(); }

void MyGame_Draw::renderCanvas() {
    const double s = stageScale();
    auto draw = copy_ ? copy_->getChildByName("draw") : nullptr;
    trace_.canvas = draw ? Tool_SpriteUtils::onDrawFromOrigin(*draw, s) : nullptr;
    if (!trace_.canvas && copy_) {
        // Nothing drawable: an empty canvas of the copy's size.
        const pf::gpu::Rectangle b = copy_->getBounds(copy_.get());
        // The size runs from the origin to the right and bottom edges, in pixels: an edge at 120
        // with scale 1.5 gives 180. The lower limit of 1 keeps an empty copy from asking for a
        // bitmap without area.
        trace_.canvas = std::make_shared<pf::gpu::BitmapData>(static_cast<int>(std::max(1.0, b.right() * s)),
                                                              static_cast<int>(std::max(1.0, b.bottom() * s)));
    }
}

void MyGame_Draw::showCanvas() {
    auto image = copy_ ? std::dynamic_pointer_cast<pf::gpu::Image>(copy_->getChildByName("draw")) : nullptr;
    if (!image || !trace_.canvas) return;
    std::shared_ptr<pf::gpu::Texture> texture = pf::gpu::Texture::fromBitmapData(trace_.canvas, false, stageScale());
    if (!texture) return;
    // The image gets the new texture before the old one is disposed, so it never shows a disposed
    // one.
    image->setTexture(texture);
    // Only the canvases made here are ours to dispose; the first texture is the bundle's.
    if (canvasTexture_) canvasTexture_->dispose();
    canvasTexture_ = texture;
}

void MyGame_Draw::setupPieces() {
    for (auto& t : pieceTrackers_)
        if (t) t->destroyF();
    pieceTrackers_.clear();
    auto show = copy_ ? container(copy_->getChildByName("show")) : nullptr;
    if (!show) return;
    // Pieces are collected first because setChildIndex() below reorders the children. The map
    // sorts them by number; when two names end in the same number, the later child replaces the
    // earlier, which is then left as it is.
    std::map<int, std::shared_ptr<DisplayObject>> pieces;
    for (const auto& child : show->children())
        if (int n = pieceNumber(child->name()); n >= 1) pieces[n] = child;
    // In increasing number to the back: higher numbers lie further back.
    for (auto& [n, piece] : pieces) {
        // Each piece goes to index 0 and pushes the earlier ones forward, so 1, 2, 3 end up with 3
        // at the back and 1 in front.
        show->setChildIndex(piece.get(), 0);
        piece->setAlpha(0.01);
        auto tracker = MyMouseEventGpu::create(piece);
        std::weak_ptr<DisplayObject> weakPiece = piece;
        std::weak_ptr<MyGame_Draw> weak = self();
        const int number = n;
        tracker->addDownHandler(pf::Value(pf::Fn::make([weak, weakPiece, number](const pf::Value&) {
            auto g = weak.lock();
            auto p = weakPiece.lock();
            if (!g || !p || g->destroyed_) return;
            Config::Log("描红触点", number, "按下");
            auto fade = std::make_shared<pf::gpu::Tween>(p, 0.1);
            fade->fadeTo(1);
            g->track(TmpTween::create(fade));
        })));
        pieceTrackers_.push_back(tracker);
    }
}

void MyGame_Draw::exit() {
    if (destroyed_ || exiting_) return;
    // Set before the scene changes, so that a star or button callback arriving meanwhile can't
    // start a pass or leave a second time.
    exiting_ = true;
    // A pass counts once its star has ended: leaving during the second star stores 1. A stored 2
    // is not lowered by a run of 1, and the whole object is written back so other letters keep
    // their entries.
    if (passes_ > storedPasses(index_)) {
        pf::Value stored = LSOManager::get(kProgressKey);
        if (!stored.isObject()) stored = pf::Value::object();
        stored.set(pf::Value(std::to_string(index_)), pf::Value(passes_));
        LSOManager::put(kProgressKey, stored);
    }
    input_ = false;
    // The flag is static and shared by all scene changes, so it is switched on for this one only
    // and then off again.
    MySceneManager::Effect = pf::Value(true);
    MySceneManager::setScene(pf::Value(std::static_pointer_cast<pf::Host>(View_PinYinWrite::create())));
    MySceneManager::Effect = pf::Value(false);
}

void MyGame_Draw::destroyF() {
    if (destroyed_) return;
    // Set first, so callbacks fired by the teardown below, or arriving after it, find the game
    // closed. A second call returns above.
    destroyed_ = true;
    input_ = false;
    armed_ = false;
    // Controllers, trackers and tweens work on sprites of the view, so they are stopped before the
    // view is disposed.
    if (ac_) ac_->destroyF();
    ac_ = nullptr;
    if (mso_) mso_->destroyF();
    mso_ = nullptr;
    if (mme_) mme_->destroyF();
    mme_ = nullptr;
    for (auto& t : pieceTrackers_)
        if (t) t->destroyF();
    pieceTrackers_.clear();
    for (auto& t : tweens_)
        if (t) t->destroyF();
    tweens_.clear();
    // The star and trace_ hold functions that lead back to the game; they are cleared while both
    // can still be reached.
    if (star_) star_->frameFunction = pf::Fn();
    trace_.onCanvasChanged = nullptr;
    trace_.clearStroke();
    trace_.canvas = nullptr;
    if (sprView_) sprView_->removeFromParent(true);
    sprView_ = nullptr;
    copy_ = nullptr;
    drawPlace_ = nullptr;
    small_ = nullptr;
    star_ = nullptr;
    if (canvasTexture_) canvasTexture_->dispose();
    canvasTexture_ = nullptr;
    // Comes last because leaving the parent may drop a reference that keeps this object alive; no
    // member is used afterwards.
    removeFromParent();
}
