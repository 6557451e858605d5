// MyMC: the app-timed wrapper of a bundle frame clip or an engine-clip adapter.
#include "bundle/view/MyMC.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "bundle/view/MyKMovieClip.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MainManagerOne.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"

// Plays a clip by counting app frames as milliseconds and stepping the clip once enough time has
// gathered for its own frame rate. create registers and attaches the clip; play hooks onEnterFrame
// to the frame loop, which goes through enterPlayF and nextFrame to jumpTo, where the frame is
// shown and the callbacks run. goTo sets the startFrame to endFrame range that these steps obey.
// If skeletonSelfPlay is on, engine clips keep their own time and are only watched. The registry
// holds shared pointers, so a clip lives until destroyF or removeF takes it out.
int MyMC::countid = 1;
bool MyMC::skeletonSelfPlay = false;
std::map<int, std::shared_ptr<MyMC>> MyMC::dicAll;
double MyMC::timescale_ = 1;

namespace {
// The engine's frame rate, against which a self-playing engine clip's speed is set.
constexpr double kEngineFps = 30;
}  // namespace

MyMC::MyMC() = default;

MyMC::~MyMC() {
    if (mmo) mmo->destroyF();
}

double MyMC::timescale() { return timescale_; }

// Only self-playing engine clips feel this factor; the frame time of clips stepped here does not
// use it.
void MyMC::setTimescale(double value) {
    timescale_ = value;
    // A copy: setting fps never changes the registry, but stay safe.
    const auto all = dicAll;
    for (const auto& [id, mc] : all)
        if (mc) mc->setFps(mc->fps());
}

std::shared_ptr<MyMC> MyMC::onNewByMc(const std::shared_ptr<pf::gpu::DisplayObject>& mc) {
    if (!mc) return nullptr;
    return create(mc);
}

std::shared_ptr<MyMC> MyMC::create(const std::shared_ptr<pf::gpu::DisplayObject>& mc) {
    auto me = std::make_shared<MyMC>();
    me->countID = countid++;
    // MC has to be set before setFps and setLoop, because both look at the kind of clip.
    me->MC = mc;
    // Whole milliseconds: 60 app frames per second give 16. The lower limit of 1 avoids a division
    // by zero.
    me->TimeFrame = static_cast<int>(1000 / std::max(1u, Config::playSpeedTrue));
    me->setFps(me->swfClip() ? static_cast<int>(Config::playSpeedTrue) : 30);
    me->setLoop(false);
    addF(me);
    if (mc) {
        Tool_SpriteUtils::onAddchild_ChangeParent(me, mc);
        me->gotoAndStop(pf::Value(0));
    }
    return me;
}

void MyMC::addF(const std::shared_ptr<MyMC>& mc) {
    if (mc) dicAll[mc->countID] = mc;
}

void MyMC::removeF(const std::shared_ptr<MyMC>& mc) {
    if (mc) dicAll.erase(mc->countID);
}

void MyMC::pauseF_All() {
    const auto all = dicAll;
    for (const auto& [id, mc] : all)
        if (mc) mc->pauseF();
}

void MyMC::resumeF_All() {
    const auto all = dicAll;
    for (const auto& [id, mc] : all)
        if (mc) mc->resumeF();
}

void MyMC::destroyF_All() {
    // destroyF erases from dicAll, which would break a loop running over the map itself.
    const auto all = dicAll;
    for (const auto& [id, mc] : all) {
        if (!mc) continue;
        mc->destroyF();
    }
    dicAll.clear();
    countid = 1;
}

void MyMC::installHooks() {
    CoreHooks::pauseClips = [] { pauseF_All(); };
    CoreHooks::resumeClips = [] { resumeF_All(); };
}

SwfMovieClip* MyMC::swfClip() const { return dynamic_cast<SwfMovieClip*>(MC.get()); }
MyKMovieClip* MyMC::kClip() const { return dynamic_cast<MyKMovieClip*>(MC.get()); }

void MyMC::setFps(int value) {
    // Values below 1 become 1, so needTime_ stays finite and is at most 1000 ms.
    fps_ = std::max(1, value);
    needTime_ = 1000.0 / fps_;
    // For example, fps 60 with a timescale of 0.5 gives 60 / 30 * 0.5 = 1, the engine's normal
    // speed.
    if (auto* k = kClip(); k && skeletonSelfPlay && k->kGameMc)
        k->kGameMc->setTimeScale(fps_ / kEngineFps * timescale_);
}

void MyMC::setLoop(bool value) {
    loop_ = value;
    if (auto* k = kClip()) k->setLoop(value);
}

int MyMC::currentFrame() const {
    if (!MC) return 999999;
    if (auto* k = kClip()) return static_cast<int>(k->currentFrame() * k->timeScale());
    if (auto* s = swfClip()) return s->currentFrame();
    // A display object that is neither kind of clip gets this large number too, so isComplete
    // finds it at its end.
    return 999999;
}

int MyMC::totalFrames() const {
    if (auto* k = kClip()) return k->totalFrames();
    if (auto* s = swfClip()) return s->totalFrames();
    return 0;
}

// ----- play, stop, pause -----

void MyMC::play() {
    isPlay = true;
    if (auto* k = kClip(); k && skeletonSelfPlay) k->play();
    // One registration is enough; playing again while already hooked must not add a second step
    // per app frame.
    if (mmo) return;
    mmo = std::make_unique<MainManagerOne>();
    if (!frameStep_) {
        // This object owns both the function and the loop entry that holds it, so a shared pointer
        // would keep it alive forever.
        std::weak_ptr<MyMC> weak = std::static_pointer_cast<MyMC>(sharedFromThis());
        frameStep_ = pf::Fn::make([weak] {
            if (auto me = weak.lock()) me->onEnterFrame();
        });
    }
    mmo->addEnterFrameFun(frameStep_);
}

void MyMC::stop() {
    pastTime = 0;
    isPlay = false;
    lastFrame = -1;
    if (auto* k = kClip()) k->stop();
    if (mmo) {
        // Safe during the registry's own pass: its state outlives the owner.
        mmo->destroyF();
        mmo.reset();
    }
}

void MyMC::pauseF() {
    // Only a playing clip is marked, so resumeF does not start one that was already stopped. The
    // shown frame stays, but time gathered towards the next one is lost through stop.
    if (!isPlay || isPause) return;
    isPause = true;
    stop();
}

void MyMC::resumeF() {
    if (!isPause) return;
    isPause = false;
    play();
}

void MyMC::onEnterFrame() {
    if (auto* k = kClip(); k && skeletonSelfPlay) {
        // Remembers the furthest frame seen, so that isComplete can tell when a clip that should
        // not loop has jumped back.
        if (!loop_ && lastFrame < currentFrame()) lastFrame = currentFrame();
        return;
    }
    enterPlayF();
    // A callback run during the step may have called destroyF, which empties MC.
    if (!MC) {
        if (mmo) {
            mmo->destroyF();
            mmo.reset();
        }
        return;
    }
    if (!loop_ && isComplete()) stop();
}

// ----- time and frame steps -----

void MyMC::enterPlayF(double time) {
    // A given time replaces what has gathered instead of adding to it; 0 means one more app frame.
    if (time != 0) pastTime = time;
    else pastTime += TimeFrame;
    // With TimeFrame 16 and 30 fps, needTime_ is 33.33: two calls reach 32 and show nothing, the
    // third reaches 48, steps once and leaves 14.67 for later.
    const auto n = static_cast<long>(std::floor(pastTime / needTime_));
    for (long i = 0; i < n && MC; ++i) {
        nextFrame();
        pastTime -= needTime_;
    }
}

void MyMC::enterPrePlayF(double time) {
    if (time != 0) pastTime = time;
    else pastTime += TimeFrame;
    const auto n = static_cast<long>(std::floor(pastTime / needTime_));
    for (long i = 0; i < n && MC; ++i) {
        preFrame();
        pastTime -= needTime_;
    }
}

void MyMC::nextFrame() {
    if (!MC) return;
    // Taken before the move, so a later frame number below it means the clip went back.
    lastFrame = currentFrame();
    if (isComplete()) {
        if (loop_) jumpTo(startFrame);
        return;
    }
    jumpTo(currentFrame() + 1);
}

void MyMC::preFrame() {
    if (!MC) return;
    // Going backwards, the start is the turning point: a looping clip continues from endFrame,
    // another stays where it is.
    if (currentFrame() <= startFrame) {
        if (loop_) jumpTo(endFrame);
        return;
    }
    jumpTo(currentFrame() - 1);
}

bool MyMC::isComplete() {
    if (!MC) return true;
    const int now = currentFrame();
    // If lastFrame was 11 and the clip now shows 0, it has wrapped by itself and counts as
    // finished.
    if (now < lastFrame) {
        Config::Log("MyMc动画在不可循环下自动回到更早的帧：" + std::to_string(lastFrame) + "," + std::to_string(now));
        return true;
    }
    return now >= endFrame;
}

void MyMC::jumpTo(int frame) {
    if (!MC) return;
    // With endFrame 11, asking for 15 from frame 4 shows 11; if the clip is already complete,
    // nothing moves and no callback runs.
    if (frame > endFrame) {
        if (isComplete()) return;
        frame = endFrame;
    }
    if (auto* k = kClip()) k->gotoAndStop(pf::Value(frame), autoStopChild);
    else if (auto* s = swfClip()) s->gotoAndStop(pf::Value(frame), autoStopChild);
    if (frameFunction) {
        // Copies: a callback may clear or replace itself, or destroy us.
        pf::Fn call = frameFunction;
        call();
    }
    // Checked after frameFunction, which may have moved the clip; if it called destroyF, compFun
    // is empty and this is skipped.
    if (compFun && isComplete()) {
        pf::Fn call = compFun;
        call();
    }
}

// ----- ranges -----

void MyMC::gotoAndStop(const pf::Value& f) {
    goTo(f);
    stop();
}

void MyMC::gotoAndPlay(const pf::Value& f) {
    pastTime = 0;
    goTo(f);
    play();
}

void MyMC::goTo(const pf::Value& f) {
    // Without this reset, a deliberate jump to an earlier frame would look like a wrap to
    // isComplete.
    lastFrame = -1;
    if (f.isString()) {
        const std::string label = f.toString();
        nowLabel = label;
        if (auto* s = swfClip()) {
            s->gotoAndStop(pf::Value(label), autoStopChild);
            startFrame = s->startFrame();
            endFrame = s->endFrame();
        } else if (auto* k = kClip()) {
            k->gotoAndStopLable(label);
            // The adapter counts from the label's beginning, so the range starts at 0, whereas a
            // bundle clip reports its label's own start and end. Label jumps bypass jumpTo and so
            // run neither frameFunction nor compFun.
            startFrame = 0;
            endFrame = k->totalFrames() - needLast;
        }
    } else {
        nowLabel.reset();
        startFrame = 0;
        // The range must be set before jumpTo, which limits the frame to endFrame.
        endFrame = totalFrames() - needLast;
        jumpTo(f.toInt32());
    }
}

// ----- events -----

void MyMC::addEvent(const pf::Value& fun) {
    if (auto* s = swfClip()) {
        s->eventFunction = fun.asFunction() ? *fun.asFunction() : pf::Fn();
        return;
    }
    auto* k = kClip();
    if (!k) return;
    FunEvent = fun;
    // The listener is added once and looks up FunEvent at each event, so later calls only swap the
    // function.
    if (skeletonListening_ || !k->kGameMc || !k->kGameMc->hasSkeletonPlayer()) return;
    skeletonListening_ = true;
    std::weak_ptr<MyMC> weak = std::static_pointer_cast<MyMC>(sharedFromThis());
    k->addSkeletonEventListener([weak](int, const IKGameMovieClip::SkeletonEvent& e) {
        if (auto me = weak.lock()) me->onSkeletonEvent(e.name, e.stringValue, e.intValue);
    });
}

void MyMC::onSkeletonEvent(const std::string& name, const std::string& str, int value) {
    if (FunEvent.isNullish()) return;
    // An event "hit" with value 3 arrives as an object with name, str and int; with empty text and
    // value 0 only the name is passed, as plain text.
    if (!str.empty() || value != 0) {
        pf::Value data = pf::Value::object();
        data.set("name", pf::Value(name));
        data.set("str", pf::Value(str));
        data.set("int", pf::Value(value));
        Tool_Function::onRunFunction(FunEvent, data);
    } else {
        Tool_Function::onRunFunction(FunEvent, pf::Value(name));
    }
}

void MyMC::onWindowFit(bool needclearBG, double type) {
    auto* s = swfClip();
    if (!s) return;
    if (needclearBG && s->numChildren() > 0) {
        auto backdrop = s->getChildAt(0);
        if (auto* bundled = dynamic_cast<SwfSprite*>(backdrop.get())) s->removeChildFromAllFrame(bundled->classLink);
        else if (auto* bundledImage = dynamic_cast<SwfImage*>(backdrop.get())) s->removeChildFromAllFrame(bundledImage->classLink);
        // The backdrop moves from the clip to the bottom of this wrapper, beneath the clip.
        addChildAt(backdrop, 0);
    }
    Tool_ViewFit::onWindowFitScreen(sharedFromThis(), type);
}

void MyMC::destroyF() {
    // Leaving the registry may drop the last shared pointer, and the rest of this method still
    // needs the object.
    auto keep = std::static_pointer_cast<MyMC>(sharedFromThis());
    dicAll.erase(countID);
    frameFunction = pf::Fn();
    compFun = pf::Fn();
    FunEvent = pf::Value::null();
    if (mmo) {
        mmo->destroyF();
        mmo.reset();
    }
    isPlay = false;
    if (MC) {
        // MC is emptied before the clip is torn down, so calls made meanwhile, or a second
        // destroyF, find no clip.
        auto mc = std::move(MC);
        if (auto* k = dynamic_cast<MyKMovieClip*>(mc.get())) k->destroyF();
        else Tool_ObjUtils::destroyDisplayObj(pf::Value(std::static_pointer_cast<pf::Host>(mc)));
    }
    removeFromParent(true);
}
