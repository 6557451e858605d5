// KBookEffect (the page turn) and EffectLogic (the brush wipe).
#include "fight/effect/KBookEffect.h"

#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/KFlipBook.h"
#include "engine/movie/KMovieClip.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RenderTexture.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/Tween.h"

namespace {

// An empty function is skipped. A std::exception ends here, so one failing callback does not keep
// the next from running; other thrown types pass through.
void callSafely(const std::function<void()>& f) {
    if (!f) return;
    try {
        f();
    } catch (const std::exception&) {
    }
}

pf::gpu::Stage* currentStage() {
    if (Util::stage) return Util::stage;
    pf::gpu::GpuRuntime* g = pf::gpu::GpuRuntime::current();
    return g ? &g->stage() : nullptr;
}

// Half of a display drawn into a texture of half × h: the left half, or
// the right one shifted left by half.
std::shared_ptr<pf::gpu::RenderTexture> half(pf::gpu::DisplayObject& d, double w, double h, bool right) {
    auto t = std::make_shared<pf::gpu::RenderTexture>(w, h);
    // An invalid texture gives null, which the callers test for.
    if (!t->isValid()) return nullptr;
    t->clear(0, 0);
    pf::gpu::Matrix m = d.transformationMatrix();
    // Applied after the display's own matrix, so the shift is in pixels of the target: with w 400,
    // what stood at 400 lands at 0.
    if (right) m.translate(-w, 0);
    t->draw(d, m);
    return t;
}

// The brush picture's own asset manager; it outlives every wipe.
KAssetManager& brushAssets() {
    static KAssetManager* assets = new KAssetManager();
    return *assets;
}

}  // namespace

// ----- KBookEffect -----

std::shared_ptr<KBookEffect> KBookEffect::getInstance() {
    if (!instance_) instance_ = std::shared_ptr<KBookEffect>(new KBookEffect());
    return instance_;
}

KBookEffect::~KBookEffect() = default;

pf::gpu::Stage* KBookEffect::stage() { return currentStage(); }

// A book that is off the stage does not count as turning; start() disposes of it.
bool KBookEffect::isTurning() const { return book_ && book_->stage(); }

int KBookEffect::heldSnapshots() const { return (s1_ ? 1 : 0) + (s2_ ? 1 : 0) + (s3_ ? 1 : 0) + (s4_ ? 1 : 0); }

void KBookEffect::release(std::shared_ptr<pf::gpu::RenderTexture>& t) {
    // Disposed outright and not left to the last reference, since images were built on the same
    // texture.
    if (t) t->dispose();
    t.reset();
}

bool KBookEffect::start(std::function<void()> finRet, std::shared_ptr<pf::gpu::DisplayObject> next, double delayMs,
                        double speed) {
    if (isTurning()) {
        // Refused: it runs when the turn on the stage is over.
        if (finRet) waiting_.push_back(std::move(finRet));
        return false;
    }
    pf::gpu::Stage* st = stage();
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    // This false drops finRet without calling it, unlike the one during a turn, which queues it.
    if (!st || !clock) return false;
    finRet_ = std::move(finRet);
    if (book_) {
        book_->dispose();
        book_.reset();
    }
    release(s1_), release(s2_), release(s3_), release(s4_);
    // Cut to whole pixels: a stage 1001 wide gives halves of 500.
    const double hw = static_cast<int>(st->stageWidth() / 2), h = st->stageHeight();
    // Both halves are taken before the book joins the stage, or the book would be in its own
    // pictures.
    s1_ = half(*st, hw, h, false);
    s2_ = half(*st, hw, h, true);
    if (!s1_ || !s2_) {
        release(s1_), release(s2_);
        // As without a stage, finRet is dropped uncalled.
        finRet_ = nullptr;
        return false;
    }
    // Kept for two later uses: redrawing the halves after a lost context and placing the display
    // under the book in turnEnd.
    next_ = next;
    // After a lost context the halves are drawn again: the stage's as it
    // shows beneath the book, the next display's from it.
    std::weak_ptr<KBookEffect> self = weak_from_this();
    // Builds the redraw function for one half: ofNext picks the display, right the side. It holds
    // this object weakly, because this object owns the textures that keep the function.
    auto redraw = [self, hw](bool ofNext, bool right) {
        return [self, hw, ofNext, right](pf::gpu::RenderTexture& t) {
            auto me = self.lock();
            pf::gpu::Stage* st = stage();
            pf::gpu::DisplayObject* d = ofNext ? (me ? me->next_.get() : nullptr) : st;
            if (!me || !d) return;
            const bool shown = me->book_ && me->book_->visible();
            // By now the book is on the stage, so it is hidden while the stage is drawn and then
            // given back the visibility it had.
            if (me->book_) me->book_->setVisible(false);
            t.clear(0, 0);
            pf::gpu::Matrix m = d->transformationMatrix();
            if (right) m.translate(-hw, 0);
            t.draw(*d, m);
            if (me->book_) me->book_->setVisible(shown);
        };
    };
    s1_->setOnRestore(redraw(false, false));
    s2_->setOnRestore(redraw(false, true));
    std::shared_ptr<pf::gpu::Image> back;
    // Without a next display, or where one of its textures is invalid, the turn runs without that
    // image.
    if (next) {
        s3_ = half(*next, hw, h, false);
        s4_ = half(*next, hw, h, true);
        if (s3_) s3_->setOnRestore(redraw(true, false));
        if (s4_) s4_->setOnRestore(redraw(true, true));
        if (s3_) back = std::make_shared<pf::gpu::Image>(s3_);
        if (s4_) {
            img4_ = std::make_shared<pf::gpu::Image>(s4_);
            // Starts unseen; the fadeIn_ tween below brings it up.
            img4_->setAlpha(0);
        }
    }
    book_ = KFlipBook::create(std::make_shared<pf::gpu::Image>(s1_), std::make_shared<pf::gpu::Image>(s2_), back);
    if (img4_) book_->addPaper(img4_, nullptr);
    else book_->addPaper(nullptr, nullptr);
    book_->speed = speed;
    // At 0 the book covers the screen, its fold in the middle.
    st->addChild(book_);
    book_->addEventListener(KFlipBook::EVENT_PAGE_MOVIE_END, [self](pf::gpu::Event&) {
        if (auto me = self.lock()) me->turnEnd();
    });
    if (img4_) {
        // The fade lasts half of speed and waits as long as the page does. With speed 1 and a
        // delay of 200 ms it runs from 0.2 s to 0.7 s; the tween counts in seconds.
        fadeIn_ = std::make_shared<pf::gpu::Tween>(img4_, speed * 0.5);
        fadeIn_->setDelay(delayMs / 1000);
        fadeIn_->fadeTo(1);
        clock->add(fadeIn_);
    }
    if (delayMs <= 0) {
        book_->next();
    } else {
        std::weak_ptr<KFlipBook> weakBook = book_;
        // The id is kept so that dispose can cancel a turn that has not begun. The timer holds the
        // book weakly and does nothing once it is gone.
        delayTimer_ = KSetTimeout::getInstance().setTimeout(
            [weakBook] {
                if (auto b = weakBook.lock()) b->next();
            },
            delayMs);
    }
    return true;
}

void KBookEffect::turnEnd() {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!book_) return;
    // Inserted at the book's own index, the display lands right beneath it and shows through as
    // the book fades.
    if (next_)
        if (auto* p = book_->parent()) p->addChildAt(next_, p->getChildIndex(book_.get()));
    // The other two halves stay until dispose, as the book still shows them during the fade.
    release(s1_), release(s2_);
    if (!clock) {
        // With no clock there is no fade, and the turn ends at once.
        dispose();
        return;
    }
    std::weak_ptr<KBookEffect> self = weak_from_this();
    fade_ = std::make_shared<pf::gpu::Tween>(book_, 0.5);
    fade_->fadeTo(0);
    fade_->setOnComplete([self] {
        // The normal end of a turn is dispose itself, which also runs the callbacks.
        if (auto me = self.lock()) me->dispose();
    });
    clock->add(fade_);
}

void KBookEffect::dispose() {
    // Holds the object until the callbacks have run, even if one of them lets go of the last other
    // reference.
    auto keep = weak_from_this().lock();
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
        if (fade_) clock->remove(fade_.get());
        if (fadeIn_) clock->remove(fadeIn_.get());
    }
    fade_.reset(), fadeIn_.reset();
    if (delayTimer_ != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(delayTimer_);
    delayTimer_ = 0;
    if (book_) {
        book_->removeFromParent();
        book_->dispose();
    }
    book_.reset();
    img4_.reset();
    // Drops only the reference; a display that turnEnd placed stays where it is.
    next_.reset();
    release(s1_), release(s2_), release(s3_), release(s4_);
    // Callbacks are moved out and run last, with the state already cleared, so one of them may
    // call start() again. If it does, a later one that also calls start() is refused and queued in
    // the fresh waiting_.
    std::function<void()> f = std::move(finRet_);
    // A moved-from std::function is left in an unspecified state, hence the explicit null.
    finRet_ = nullptr;
    std::vector<std::function<void()>> waiting = std::move(waiting_);
    waiting_.clear();
    callSafely(f);
    for (const auto& w : waiting) callSafely(w);
}

// ----- EffectLogic -----

std::shared_ptr<EffectLogic> EffectLogic::getInstance() {
    if (!instance_) instance_ = std::shared_ptr<EffectLogic>(new EffectLogic());
    return instance_;
}

EffectLogic::~EffectLogic() = default;

void EffectLogic::show(double color) {
    pf::gpu::Stage* st = currentStage();
    if (!st) return;
    if (still_) Util::disposeDisplay(still_);
    if (picture_) picture_->dispose();
    still_.reset();
    picture_ = std::make_shared<pf::gpu::RenderTexture>(st->stageWidth(), st->stageHeight());
    // Without a valid picture there is no still, and a following sweep goes straight to end().
    if (!picture_->isValid()) {
        picture_.reset();
        return;
    }
    picture_->clear(0, 0);
    // The colour is laid beneath the stage's drawing and shows where that is see-through; NaN
    // means no backing.
    if (!std::isnan(color)) {
        pf::gpu::Quad q(st->stageWidth(), st->stageHeight(), static_cast<std::uint32_t>(color));
        picture_->draw(q);
    }
    // Drawn before the still joins the stage, so the picture does not contain itself.
    picture_->draw(*st);
    still_ = std::make_shared<pf::gpu::Image>(picture_);
    still_->setTouchable(false);
    st->addChild(still_);
}

void EffectLogic::start(std::function<void()> finRet) {
    if (brush_) {
        sweep(std::move(finRet));
        return;
    }
    std::weak_ptr<EffectLogic> self = weak_from_this();
    // A shared holder lets the callback move finRet out when it runs, however often the callback
    // itself is copied.
    auto done = std::make_shared<std::function<void()>>(std::move(finRet));
    brushAssets().addLoad("shuaxiao.png", pf::Value("other"), pf::Fn::make([self, done](const pf::Value& got) {
        auto me = self.lock();
        // If this object is gone by the time the picture arrives, finRet is not run.
        if (!me) return;
        // If the picture did not load, brush_ stays null; sweep then ends the wipe at once and
        // finRet still runs.
        if (auto t = TextureValue::of(got)) {
            me->brush_ = std::make_shared<pf::gpu::Image>(t);
            // Drawing with "erase" takes away what the picture holds under the brush, which
            // uncovers the stage behind the still.
            me->brush_->setBlendMode("erase");
        }
        me->sweep(std::move(*done));
    }));
    brushAssets().loadStart();
}

void EffectLogic::sweep(std::function<void()> finRet) {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!brush_ || !picture_ || !clock || brush_->width() <= 0) {
        end(std::move(finRet));
        return;
    }
    // The stroke, as tall as the picture, starts left of it and ends beyond it.
    const double h = picture_->height(), w = picture_->width();
    // Worked out before the size is changed. A brush of 200 × 100 on a picture 600 high becomes
    // 1200 wide.
    const double bw = brush_->width() * h / brush_->height();
    brush_->setHeight(h);
    brush_->setWidth(bw);
    struct Sweep : pf::Host {
        // A bare pointer: tween_ belongs to this object, and end() takes it off the clock.
        EffectLogic* e;
        explicit Sweep(EffectLogic* e) : e(e) {}
        std::string_view className() const override { return "BrushSweep"; }
        bool hasProperty(std::string_view n) const override { return n == "x"; }
        pf::Value getProperty(std::string_view) const override { return pf::Value(e->sweepX_); }
        // Each tween step lands here and erases a bit more; the picture is not cleared in between,
        // so what is gone stays gone.
        bool setProperty(std::string_view, const pf::Value& v) override {
            e->sweepX_ = v.toNumber();
            if (e->picture_ && e->brush_) {
                // Everything left of the stroke is gone, the stroke erases its own shape.
                pf::gpu::Quad gone(std::max(1.0, e->sweepX_), e->picture_->height());
                gone.setBlendMode("erase");
                e->picture_->draw(gone);
                e->brush_->setX(e->sweepX_);
                e->picture_->draw(*e->brush_);
            }
            return true;
        }
    };
    // The tween reads its start through getProperty, so this is set before it runs. With a picture
    // 1000 wide and a stroke of 300, x goes from -300 to 1000.
    sweepX_ = -bw;
    tween_ = std::make_shared<pf::gpu::Tween>(std::make_shared<Sweep>(this), 0.5, "easeIn");
    tween_->animate("x", w);
    auto done = std::make_shared<std::function<void()>>(std::move(finRet));
    std::weak_ptr<EffectLogic> self = weak_from_this();
    tween_->setOnComplete([self, done] {
        if (auto me = self.lock()) me->end(std::move(*done));
    });
    clock->add(tween_);
}

void EffectLogic::end(std::function<void()> finRet) {
    // Resetting instance_ below may drop the last owner while this method is still running.
    auto keep = weak_from_this().lock();
    if (tween_)
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(tween_.get());
    tween_.reset();
    if (still_) Util::disposeDisplay(still_);
    still_.reset();
    if (picture_) picture_->dispose();
    picture_.reset();
    if (brush_) brush_->dispose();
    brush_.reset();
    // Each wipe uses up its object: the next getInstance() makes a new one, which loads the brush
    // again. A newer instance is left alone.
    if (instance_.get() == this) instance_.reset();
    // Run last, so a finRet that starts another wipe gets a new object and not this emptied one.
    callSafely(finRet);
}
