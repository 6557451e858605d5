// The full-screen video player.
#include "engine/video/KStageVideo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include "engine/foundation/BytearrayToDisplay.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/gpu/TextureValue.h"
#include "engine/video/KVideoImage.h"
#include "engine/video/VideoPath.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RenderTexture.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/Texture.h"
#include "platform/media/VideoStream.h"
#include "platform/media/VideoSurface.h"

using pf::gpu::Rectangle;

namespace {
// Runs a play as a chain of callbacks and timers. play() opens the stream on the surface, and
// start() fits the picture, then either shows the video or pauses it while the intro loads.
// startBook() and kbookEffectRet() turn to the intro and resume the stream, and playComplete()
// closes down and ends in playFin(). phase_ tells which awaited answer is still accepted, so a
// late load or a late guard timer is ignored. The GPU layer is hidden during the video;
// playComplete() and dispose() are what bring it back.
constexpr int kPhaseIntro = 1;
constexpr int kPhaseTurn = 2;

// Signed 32-bit cut of a length, then halved rounding down.
double halfSpare(double spare) {
    // Infinity and NaN have no integer value to cast to, so they count as no spare room.
    if (!std::isfinite(spare)) return 0;
    // The fraction is cut toward zero, but the shift rounds down: 5.7 gives 5 and then 2, while
    // -5.7 gives -5 and then -3.
    const auto cut = static_cast<std::int32_t>(static_cast<std::int64_t>(std::trunc(spare)));
    return cut >> 1;
}

std::string text(const pf::Value& v) { return v.isNullish() ? std::string() : v.toString(); }
}  // namespace

KStageVideo& KStageVideo::getInstance() {
    if (!instance_) {
        instance_.reset(new KStageVideo());
        KStageVideo* self = instance_.get();
        Util::addInstanceManage(self, [self] {
            // The check keeps an old registration from disposing of a player that has since taken
            // its place.
            if (instance_.get() == self) self->dispose();
        });
    }
    return *instance_;
}

void KStageVideo::configure(VideoEffects effects) { effects_ = std::move(effects); }

KStageVideo::KStageVideo() {
    KAssetManager::getInstance();
    if (pf::gpu::GpuRuntime* g = gpu()) {
        const Rectangle& v = g->viewPort();
        // The parking place: the full view size moved up and left by nine tenths. A 1000 x 600
        // view at the origin gives (-900, -540), so just a 100 x 60 corner of the plane stays in
        // view.
        minRect_ = Rectangle{-0.9 * v.width, -0.9 * v.height, v.width, v.height};
        sv_ = pf::media::VideoSurface::of(g);
        if (sv_) Util::log("StageVideoLen:1", 0);
    }
}

KStageVideo::~KStageVideo() {
    if (!disposed_) {
        disposed_ = true;
        // The render callback captures this unguarded, so it is cleared here when the player goes
        // without dispose().
        if (sv_) sv_->onRenderState = nullptr;
    }
}

void KStageVideo::later(double ms, std::function<void()> step) {
    Util::runtime().setTimeout(ms, [alive = std::weak_ptr<bool>(alive_), step = std::move(step)] {
        if (!alive.expired()) step();
    });
}

pf::gpu::GpuRuntime* KStageVideo::gpu() const { return pf::gpu::GpuRuntime::current(); }

Rectangle KStageVideo::fit(const Rectangle& view, double vw, double vh, int scaleType) {
    // Written as a negation so that NaN is caught along with zero and negative sizes. The view's
    // own size then gives a factor of 1 and the whole view as the result.
    if (!(vw > 0) || !(vh > 0)) {
        vw = view.width;
        vh = view.height;
    }
    double s = 0;
    if (scaleType == 1)
        s = vw > vh ? vh : vw;
    else
        s = vw > vh ? vw : vh;
    // Type 1 scales by the picture's shorter side, other types by its longer one. For 1920 x 1080
    // in a 1000 x 600 view, type 1 matches the height: about 1066.7 x 600 with x = -33, cropped at
    // the sides. Type 0 matches the width: 1000 x 562.5 with y = 18, leaving bars. A square
    // picture matches the height under either rule.
    const double f = s == vh ? view.height / vh : view.width / vw;
    Rectangle r{0, 0, vw * f, vh * f};
    r.x = halfSpare(view.width - r.width) + view.x;
    r.y = halfSpare(view.height - r.height) + view.y;
    return r;
}

void KStageVideo::setLayerVisible(bool visible) {
    pf::gpu::GpuRuntime* g = gpu();
    if (!g) return;
    if (visible) {
        if (g->root()) g->root()->setVisible(true);
        g->setSurfaceVisible(true);
        g->start();
    } else {
        g->setSurfaceVisible(false);
        if (g->root()) g->root()->setVisible(false);
    }
}

void KStageVideo::play(const std::string& path, int scaleType, const pf::Value& showType, const pf::Value& outType,
                       const pf::Fn& outStartFun) {
    if (!sv_ || disposed_) return;
    const auto resolved = engine_video::resolvePath(path, false);
    // An unresolved path returns before anything is touched: a running play goes on and no
    // completion listener is called.
    if (!resolved) return;
    isPlaying = true;
    // Everything an earlier play scheduled is overtaken from here on.
    ++generation_;
    const std::uint64_t generation = generation_;
    if (ns_) {
        ns_->close();
        ns_.reset();
    }
    sv_->attachStream(nullptr);
    sv_->setStill(nullptr);
    dropEffectImg();
    l_.reset();
    phase_ = 0;
    isStart_ = false;
    // The view of this play: a resize since the last play moves it.
    if (pf::gpu::GpuRuntime* g = gpu()) {
        srcRect_ = g->viewPort();
        minRect_ = Rectangle{-0.9 * srcRect_.width, -0.9 * srcRect_.height, srcRect_.width, srcRect_.height};
    }
    showType_ = showType;
    outType_ = outType;
    outStartFun_ = outStartFun;
    scaleType_ = scaleType;
    path_ = *resolved;

    ns_ = std::make_shared<pf::media::VideoStream>(Util::runtime());
    // playComplete() hands the stream to KVideoImage::videoDispose, where it can outlive the
    // player, so this callback must not own the surface.
    std::weak_ptr<pf::media::VideoSurface> surface = sv_;
    ns_->onStatus = [this, generation](pf::media::VideoStatus status) {
        onPlayStatus(generation, static_cast<int>(status));
    };
    ns_->onPicture = [surface] {
        if (auto s = surface.lock()) s->pictureArrived();
    };
    ns_->play(path_);
    sv_->attachStream(ns_.get());
    // Type 0 covers the view at once. Other types stay parked until showWithoutIntro() or
    // kbookEffectRet() sets the fitted rectangle.
    sv_->setViewPort(scaleType == 0 ? srcRect_ : minRect_);
    sv_->onRenderState = [this, generation] { start(generation); };
}

void KStageVideo::onPlayStatus(std::uint64_t generation, int status) {
    if (!current(generation)) return;
    try {
        switch (static_cast<pf::media::VideoStatus>(status)) {
            case pf::media::VideoStatus::PlayStart: start(generation); break;
            case pf::media::VideoStatus::StreamNotFound:
                Util::log("没有找到视频: " + path_, Log::ERROR);
                // A missing stream closes the same way as a finished one, so the listeners still
                // run and isPlaying falls back to false.
                playComplete();
                break;
            case pf::media::VideoStatus::PlayComplete:
                Util::log("视频播放完毕", 0);
                playComplete();
                break;
        }
    } catch (const std::exception&) {
    }
}

void KStageVideo::start(std::uint64_t generation) {
    // Both the surface's render state and the PlayStart status lead here; isStart_ lets only the
    // first of them through in a play.
    if (!current(generation) || isStart_) return;
    isStart_ = true;
    if (sv_) sv_->onRenderState = nullptr;
    rect_ = fit(srcRect_, sv_ ? sv_->videoWidth() : 0, sv_ ? sv_->videoHeight() : 0, scaleType_);
    if (showType_.isNullish()) {
        showWithoutIntro();
        return;
    }
    // The video waits on pause so that none of it runs unseen while the intro loads and turns;
    // kbookEffectRet() or showWithoutIntro() resumes it.
    if (ns_) ns_->pause();
    KAssetManager& asset = KAssetManager::getInstance();
    std::weak_ptr<bool> alive = alive_;
    asset.addLoad(text(showType_), pf::Value("video"),
                  pf::Fn::make([this, alive, generation](const pf::Value&, const pf::Value&) {
                      if (!alive.expired()) loadImgRet(generation);
                  }));
    asset.loadStart();
    guard(generation, kPhaseIntro);
}

void KStageVideo::showWithoutIntro() {
    phase_ = 0;
    setLayerVisible(false);
    if (sv_) sv_->setViewPort(rect_);
    if (ns_) ns_->resume();
}

void KStageVideo::guard(std::uint64_t generation, int phase) {
    phase_ = phase;
    later(kWaitLimitMs, [this, generation, phase] {
        // A phase that has moved on makes this timer stale. If the intro loads after 2 seconds and
        // the turn begins, the loading timer finds phase 2 at 10 seconds and does nothing; the
        // turn has its own 10 seconds.
        if (!current(generation) || phase_ != phase) return;
        // What was awaited never came: the play goes on without it.
        dropEffectImg();
        l_.reset();
        showWithoutIntro();
    });
}

void KStageVideo::loadImgRet(std::uint64_t generation) {
    // Once the guard has given up, phase_ is 0, so an intro that arrives late cannot interrupt the
    // running video.
    if (!current(generation) || phase_ != kPhaseIntro) return;
    if (!TextureValue::of(KAssetManager::getInstance().getLibObj(text(showType_)))) {
        // The intro did not load: the video shows without it.
        showWithoutIntro();
        return;
    }
    if (outType_.isNullish()) {
        startBook(generation);
        return;
    }
    auto bytes = KAssetManager::getInstance().readByteArray("video/" + text(outType_));
    if (!bytes || bytes->empty()) {
        startBook(generation);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    // The out picture is decoded before the page turn begins. phase_ stays at the intro meanwhile,
    // so the guard's limit covers this wait as well.
    BytearrayToDisplay::loadBinaryData(*bytes, [this, alive, generation](std::shared_ptr<pf::gpu::BitmapData> bmp) {
        if (alive.expired() || !current(generation) || phase_ != kPhaseIntro) return;
        // A picture that does not decode is left out.
        l_ = std::move(bmp);
        startBook(generation);
    });
}

void KStageVideo::placeOnStage(const std::shared_ptr<pf::gpu::Image>& image) {
    // rect_ includes the view's own offset, while stage positions start at the view's corner, so
    // the offset is taken off again.
    image->setX(rect_.x - srcRect_.x);
    image->setY(rect_.y - srcRect_.y);
    image->setWidth(rect_.width);
    image->setHeight(rect_.height);
}

void KStageVideo::startBook(std::uint64_t generation) {
    KAssetManager& asset = KAssetManager::getInstance();
    const pf::Value lib = asset.getLibObj(text(showType_));
    auto intro = TextureValue::of(lib);
    pf::gpu::GpuRuntime* g = gpu();
    const double w = Util::stage ? Util::stageW : (g ? g->stage().stageWidth() : 0);
    const double h = Util::stage ? Util::stageH : (g ? g->stage().stageHeight() : 0);
    // The intro is drawn over black into a texture of the full stage size, so the areas that the
    // fitted picture leaves free turn with it as black rather than transparent.
    composite_ = intro && w > 0 && h > 0 ? std::make_shared<pf::gpu::RenderTexture>(w, h) : nullptr;
    if (composite_ && composite_->isValid()) {
        composite_->clear(0x000000, 1.0);
        auto holder = std::make_shared<pf::gpu::Sprite>();
        holder->addChild(std::make_shared<pf::gpu::Quad>(w, h, 0x000000));
        auto picture = std::make_shared<pf::gpu::Image>(intro);
        placeOnStage(picture);
        holder->addChild(picture);
        composite_->draw(*holder);
        holder->dispose();
    }
    // Released only after the draw above, which reads the library's texture; the composite now
    // holds the picture.
    asset.disposeLib(lib);
    if (!composite_ || !composite_->isValid()) {
        composite_.reset();
        showWithoutIntro();
        return;
    }
    effectImg_ = std::make_shared<pf::gpu::Image>(composite_);
    // Set before the turn starts, because kbookEffectRet() ignores a call that comes in another
    // phase.
    phase_ = kPhaseTurn;
    const bool turning = effects_.pageTurn &&
                         effects_.pageTurn->start(
                             [this, alive = std::weak_ptr<bool>(alive_), generation] {
                                 if (!alive.expired()) kbookEffectRet(generation);
                             },
                             effectImg_);
    if (turning) {
        guard(generation, kPhaseTurn);
    } else if (g) {
        // No page turn to be had: the intro picture shows at once.
        g->stage().addChild(effectImg_);
        kbookEffectRet(generation);
    }
    if (effects_.disposeFightScene) {
        // A failure here is swallowed: the play is already under way and must still reach its end.
        try {
            effects_.disposeFightScene();
        } catch (const std::exception&) {
        }
    }
}

void KStageVideo::kbookEffectRet(std::uint64_t generation) {
    if (!current(generation) || phase_ != kPhaseTurn) return;
    phase_ = 0;
    if (sv_) sv_->setViewPort(rect_);
    if (ns_) ns_->resume();
    // The video resumes beneath the intro, which stays on top for another 300 ms and covers the
    // restart.
    later(kRevealMs, [this, generation] {
        if (!current(generation)) return;
        // The intro must go before checkOut(), which reuses effectImg_ for the out picture.
        dropEffectImg();
        setLayerVisible(false);
        checkOut();
    });
}

void KStageVideo::checkOut() {
    // Only kbookEffectRet() leads here, so a play without an intro neither calls outStartFun_ nor
    // prepares an out picture.
    if (outStartFun_) {
        try {
            outStartFun_();
        } catch (const std::exception&) {
        }
    }
    if (!l_) return;
    auto texture = pf::gpu::Texture::fromBitmapData(l_);
    if (!texture) return;
    effectImg_ = std::make_shared<pf::gpu::Image>(texture);
    placeOnStage(effectImg_);
}

void KStageVideo::dropEffectImg() {
    if (effectImg_) {
        // The composite is left to the block below, so that it is not disposed of twice.
        if (effectImg_->texture() && effectImg_->texture() != composite_) effectImg_->texture()->dispose();
        Util::disposeDisplay(effectImg_);
        effectImg_.reset();
    }
    if (composite_) {
        composite_->dispose();
        composite_.reset();
    }
}

void KStageVideo::playComplete() {
    // Makes pending steps stale. A video that ends 200 ms after the turn, for example, must not
    // have its layer hidden by the 300 ms reveal step.
    ++generation_;
    const std::uint64_t generation = generation_;
    phase_ = 0;
    if (sv_) {
        sv_->onRenderState = nullptr;
        sv_->setViewPort(minRect_);
    }
    bool outPicture = false;
    if (effectImg_) {
        pf::gpu::GpuRuntime* g = gpu();
        if (l_ && sv_) {
            // The out picture over black beneath the hidden GPU layer.
            sv_->setStill(effectImg_->texture(), rect_);
            outPicture = true;
        }
        if (g) {
            auto black = std::make_shared<pf::gpu::Quad>(Util::stage ? Util::stageW : g->stage().stageWidth(),
                                                         Util::stage ? Util::stageH : g->stage().stageHeight(),
                                                         0x000000);
            g->stage().addChild(black);
            g->stage().addChild(effectImg_);
            if (effects_.wipe) effects_.wipe->show(0);
            Util::disposeDisplay(black);
        }
        // With an out picture only the display object goes: the surface's still goes on using its
        // texture, which the last step below disposes of.
        if (!outPicture) dropEffectImg();
        else Util::disposeDisplay(effectImg_);
    }
    later(kCloseMs, [this, generation, outPicture] {
        if (!current(generation)) return;
        setLayerVisible(true);
        try {
            // The list takes over ownership before ns_ lets go, so the stream is still alive while
            // the surface detaches from it.
            if (ns_) KVideoImage::videoDispose.push_back(ns_);
            if (sv_) sv_->attachStream(nullptr);
            ns_.reset();
        } catch (const std::exception&) {
        }
        if (!outPicture) {
            playFin();
            return;
        }
        later(kOutPictureMs, [this, generation] {
            if (!current(generation)) return;
            // The surface drops the still before the texture behind it is disposed of.
            if (sv_) sv_->setStill(nullptr);
            if (effectImg_) {
                if (effectImg_->texture()) effectImg_->texture()->dispose();
                effectImg_.reset();
            }
            l_.reset();
            if (effects_.wipe) effects_.wipe->start([] {});
            playFin();
        });
    });
}

void KStageVideo::playFin() {
    // Cleared before the listeners run, since one of them may call play(), which sets it to true
    // again.
    isPlaying = false;
    // The copy lets listeners add or remove entries while the loop runs; such changes count from
    // the next completion. The last one added is called first.
    const std::vector<pf::Fn> listeners = finV_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        try {
            (*it)();
        } catch (const std::exception&) {
        }
    }
}

void KStageVideo::addFinListener(const pf::Fn& fun) {
    // A function already in the list is not added again, so it runs once per completion. The list
    // is kept from one play to the next.
    if (!fun || std::find(finV_.begin(), finV_.end(), fun) != finV_.end()) return;
    finV_.push_back(fun);
}

void KStageVideo::removeFinListener(const pf::Fn& fun) { std::erase(finV_, fun); }

void KStageVideo::dispose() {
    if (disposed_) return;
    ++generation_;
    if (ns_) {
        ns_->close();
        ns_.reset();
    }
    if (sv_) {
        sv_->onRenderState = nullptr;
        sv_->attachStream(nullptr);
        sv_->setStill(nullptr);
        sv_->setViewPort(minRect_);
    }
    dropEffectImg();
    l_.reset();
    // A play cut short leaves the screen as it was before it.
    setLayerVisible(true);
    disposed_ = true;
    Util::removeInstanceManage(this);
    if (instance_.get() == this) {
        // Destroyed after this call returns.
        KStageVideo* self = instance_.release();
        // Expires the weak guards now, so callbacks that run before the delayed delete already
        // find the player gone.
        alive_.reset();
        // dispose() may be called from a listener inside playFin(), whose frame still uses this
        // object, so the delete waits for a timer.
        Util::runtime().setTimeout(0, [self] { delete self; });
    }
}
