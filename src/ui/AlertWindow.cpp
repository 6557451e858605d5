// The queued modal alert, in GPU and classic form.
#include "ui/AlertWindow.h"

#include <exception>

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/layers/LayerManager.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/TextField.h"
#include "platform/gpu/RedrawTracker.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/TextField.h"
#include "ui/BTN_Gpu.h"
#include "ui/BTN_Original.h"
#include "ui/ClassicClips.h"
#include "ui/LoadingSmall.h"
#include "ui/MyEffect_WindowAppear_Scale.h"
#include "ui/MyTextInput.h"

namespace {

constexpr double kFitVisibleArea = 4;
constexpr double kFitStretch = 0;

// Rethrows the stored exception to learn its type; anything not derived from std::exception has no
// text to read and gets a fixed one.
std::string errorText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown error";
    }
}

// A missing options object and a missing key both give an empty string, which the callers take as
// "not set".
std::string optionText(const pf::Value& viewText, const char* key) {
    if (viewText.isNullish()) return {};
    const pf::Value v = viewText.get(key);
    return v.isNullish() ? std::string() : v.toString();
}

std::shared_ptr<pf::gpu::DisplayObjectContainer> gpuChild(const pf::gpu::DisplayObjectContainer& parent,
                                                          std::string_view name) {
    return std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(parent.getChildByName(name));
}

// Gives the key by which a picture is removed from a clip's frames: the class link for the two swf
// types, the instance name for anything else.
std::string classLinkOf(const pf::gpu::DisplayObject& object) {
    if (auto* s = dynamic_cast<const SwfSprite*>(&object)) return s->classLink;
    if (auto* i = dynamic_cast<const SwfImage*>(&object)) return i->classLink;
    return object.name();
}

// The "_img" picture labels of a GPU button, from its frames 0 and 1 when it
// is a frame clip (left on frame 0 again).
std::vector<std::shared_ptr<pf::gpu::DisplayObject>> pictureLabels(pf::gpu::DisplayObjectContainer& button) {
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> found;
    auto scan = [&] {
        for (int i = 0; i < button.numChildren(); ++i) {
            auto child = button.getChildAt(i);
            // This is a prefix test, so "_img2" counts and "my_img" does not. The search in found
            // drops a child that is present on both frames.
            if (child->name().rfind("_img", 0) == 0 && std::find(found.begin(), found.end(), child) == found.end())
                found.push_back(child);
        }
    };
    if (auto* clip = dynamic_cast<SwfMovieClip*>(&button)) {
        clip->gotoAndStop(pf::Value(0));
        scan();
        clip->gotoAndStop(pf::Value(1));
        scan();
        clip->gotoAndStop(pf::Value(0));
    } else {
        scan();
    }
    return found;
}

// The text label of a GPU button: the given text, or the pictures alone, or
// the default word.
void labelGpuButton(pf::gpu::DisplayObjectContainer& button, const std::string& text, const std::string& fallback) {
    // The scan comes before the label lookup because it switches frames; afterwards a frame clip
    // is back on frame 0, and the label is taken from there.
    auto pictures = pictureLabels(button);
    auto* clip = dynamic_cast<SwfMovieClip*>(&button);
    auto label = std::dynamic_pointer_cast<pf::gpu::TextField>(button.getChildByName("tx_name"));
    if (!text.empty()) {
        if (label) {
            label->setAutoScale(true);
            label->setText(text);
        }
        for (auto& picture : pictures) {
            // In a frame clip the picture has to leave every frame, or it would return when the
            // button changes frame. A plain container has just the one child to destroy.
            if (clip) clip->removeChildFromAllFrame(classLinkOf(*picture));
            else Tool_ObjUtils::destroyF_One(picture);
        }
    } else if (!pictures.empty()) {
        if (clip) clip->removeChildFromAllFrame("tx_name");
        else if (label) Tool_ObjUtils::destroyF_One(label);
    } else if (label) {
        label->setAutoScale(true);
        label->setText(fallback);
    }
}

// Looks at direct children only, by the same "_img" prefix as pictureLabels, but without switching
// frames. A missing button counts as having no picture.
bool hasPictureLabel(const pf::classic::DisplayObjectContainer* button) {
    if (!button) return false;
    for (int i = 0; i < button->numChildren(); ++i)
        if (button->getChildAt(i)->name().rfind("_img", 0) == 0) return true;
    return false;
}

void labelOrgButton(pf::classic::DisplayObjectContainer* button, const std::string& text, const std::string& fallback,
                    bool pictures) {
    if (!button) return;
    // The label may be called "tx_name" or "tx", tried in that order. A given text wins and leaves
    // the pictures in place, unlike the GPU form; with pictures and no text the label is removed.
    pf::classic::TextField* label = ClassicClips::textField(button, "tx_name");
    if (!label) label = ClassicClips::textField(button, "tx");
    if (!label) return;
    if (!text.empty()) label->setText(text);
    else if (pictures) button->removeChild(label);
    else label->setText(fallback);
}

}  // namespace

// ----- queue -----

void AlertWindow::showF(const std::string& str, const pf::Value& viewText, const pf::Value& fok,
                        const pf::Value& okVal, bool haveno, const pf::Value& fno, const pf::Value& noVal) {
    showF(Request{str, viewText, fok, okVal, haveno, fno, noVal, 0});
}

void AlertWindow::showF(const Request& request) {
    MySceneManager::addControllMess("AlertWin-showF:" + request.str);
    const bool recovering = Config::isRecoveringGpu();
    // One queued alert is shown at a time. The request also waits while the app is inactive or the
    // GPU context is being recovered. The queue moves on when the open alert is answered or given
    // up, or through flushWaiting.
    if (Instance || !Config::Active || recovering) {
        Config::Log("缓存Alert：" + request.str, pf::Value(Config::Active), pf::Value(recovering));
        Arr_Waite.push_back(request);
        Config::addActiveFun(flushFn());
        return;
    }
    auto alert = std::shared_ptr<AlertWindow>(new AlertWindow(request, false));
    // Instance is set before build so that a showF made during the build, for example from
    // FunInitWin, queues up, and so that giveUp and clickF recognise this alert as the current
    // one.
    Instance = alert;
    alert->build(强制org, false);
}

// A simple alert takes no part in Instance or the queue, so it opens even while another alert is
// up. Its button callbacks hold it weakly: unless someone keeps the returned pointer, they do
// nothing.
std::shared_ptr<AlertWindow> AlertWindow::showSimpleF(const Request& request, bool forceOrg, bool noPop) {
    MySceneManager::addControllMess("AlertWin-showSimpleF:" + request.str);
    return create(request, forceOrg, noPop, true);
}

std::shared_ptr<AlertWindow> AlertWindow::create(const Request& request, bool forceOrg, bool noPop, bool simple) {
    auto alert = std::shared_ptr<AlertWindow>(new AlertWindow(request, simple));
    alert->build(forceOrg, noPop);
    return alert;
}

// The one shared function object lets removeActiveFun name the same function that addActiveFun was
// given.
const pf::Fn& AlertWindow::flushFn() {
    static const pf::Fn f = pf::Fn::make([] { flushWaiting(); });
    return f;
}

void AlertWindow::flushWaiting() {
    // Unregistering comes first because showF may have to queue the request again, and then
    // registers this function anew.
    Config::removeActiveFun(flushFn());
    while (!Arr_Waite.empty()) {
        const Request next = Arr_Waite.front();
        Arr_Waite.pop_front();
        try {
            showF(next);
            // One opened request is enough; the rest follow as each alert is answered. Only an
            // exception makes the loop go on to the next request.
            return;
        } catch (...) {
            Config::Log("AlertWindow：showWaite报错！" + errorText(std::current_exception()) + "\n" + next.str);
        }
    }
}

void AlertWindow::onRecoverF() {
    if (!Instance) {
        // Requests made while the context was lost, with no alert open, would
        // otherwise wait for the next return from the background.
        if (!Arr_Waite.empty()) flushWaiting();
        return;
    }
    // The copy must be taken before clickF, which clears the callbacks in request_. Past its Busy
    // and closed_ guard, clickF(-1) matches neither button, so no callback runs, and it then opens
    // this request afresh from the front of the queue.
    Arr_Waite.push_front(Instance->request_);
    Instance->clickF(-1);
}

void AlertWindow::clearF() {
    // Emptied before the alert is closed, since clickF would otherwise open the next waiting
    // request.
    Arr_Waite.clear();
    if (!Instance) return;
    const auto current = Instance;
    // Clearing closes even a classic alert that is still opening.
    current->Busy = false;
    current->clickF(-1);
    // clickF returns early for an alert that is already closed, such as one whose build failed and
    // is waiting for its rebuild, so Instance is dropped here as well. The comparison spares an
    // alert opened in the meantime.
    if (Instance == current) Instance = nullptr;
}

void AlertWindow::restoreDefaults() {
    Arr_Waite.clear();
    if (Instance) {
        Instance->Busy = false;
        Instance->clickF(-1);
    }
    Instance = nullptr;
    // While classOrg is null, buildOrg gives up each alert at once, so the classic form needs the
    // class to be set again after this.
    classOrg = pf::Value::null();
    FunInitWin = pf::Value::null();
    强制org = false;
    STR_DefaultSWF = "SWF_Default";
    STR_UrlWindow = "spr_AlertWin";
    STR_Default_OK = "确定";
    STR_Default_NO = "取消";
    Config::removeActiveFun(flushFn());
}

// ----- building -----

AlertWindow::AlertWindow(const Request& request, bool isSimple) : simple(isSimple), request_(request) {}

// Picks the form: GPU when it is in use and classic is not forced, otherwise classic. An exception
// from either builder ends in failed, which cleans up and decides about another try, so it does
// not reach the caller.
void AlertWindow::build(bool forceOrg, bool noPop) {
    if (LoadingSmall::One) LoadingSmall::One->setVisible(false);
    MyTextInput::onHideF(true);
    // Remembers that this alert hid the inputs. Whichever of clickF, failed or giveUp comes first
    // shows them again and clears the flag, so one hide is undone once.
    hidInputs_ = true;
    if (Config::NowGpu && !forceOrg) {
        try {
            buildGpu(noPop);
        } catch (...) {
            failed("gpu", errorText(std::current_exception()));
            return;
        }
        // Reached only when nothing was thrown, so the messages that failed records stay in place
        // after a failure.
        Config::clearErrorMessage();
        return;
    }
    try {
        buildOrg();
    } catch (...) {
        failed("org", errorText(std::current_exception()));
    }
}

void AlertWindow::buildGpu(bool noPop) {
    MySceneManager::addControllMess("AlertWin-initGpu");
    Config::Log("开始alert gpu：" + request_.str);
    std::shared_ptr<pf::gpu::DisplayObjectContainer> window;
    if (MySourceManager::instance)
        window = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
            MySourceManager::getInstance().getSprFromSwf(STR_DefaultSWF, STR_UrlWindow));
    // Without the window symbol or a GPU layer manager the classic form is used instead. It is
    // built inside this call, so an exception there is reported as a "gpu" failure.
    if (!window || !LayerGpuManager::instance) {
        buildOrg();
        return;
    }
    Spr = window;
    layerGpu_ = std::make_shared<pf::gpu::Sprite>();
    LayerGpuManager::instance->LayerTop->addChild(layerGpu_);
    layerGpu_->addChild(window);
    if (Config::TypeFit == 2) Tool_ViewFit::onWindowFitScreen(Spr, kFitVisibleArea);

    if (auto t1 = std::dynamic_pointer_cast<pf::gpu::TextField>(window->getChildByName("t1"))) {
        t1->setIsHtmlText(true);
        t1->setAutoScale(true);
        t1->setText(request_.str);
    }
    const std::string title = optionText(request_.viewText, "title");
    if (!title.empty())
        if (auto tx = std::dynamic_pointer_cast<pf::gpu::TextField>(window->getChildByName("tx_title"))) tx->setText(title);

    auto b1 = gpuChild(*window, "b1");
    auto b2 = gpuChild(*window, "b2");
    if (b1) labelGpuButton(*b1, optionText(request_.viewText, "ok"), "确定");
    // The alert owns the buttons and the buttons own these callbacks; a shared pointer here would
    // close a cycle and keep the alert alive.
    const std::weak_ptr<AlertWindow> weak = std::static_pointer_cast<AlertWindow>(shared_from_this());
    auto answer = [weak](int n) {
        return pf::Value(pf::Fn::make([weak, n] {
            if (auto self = weak.lock()) self->clickF(n);
        }));
    };
    if (!request_.haveno) {
        // Centres the single button over the span of both, and so must run before b2 is destroyed.
        // With b1 at 20 and b2 at 140, each 80 wide, the span is 200 and b1 moves to 20 + 100 - 40
        // = 80.
        if (b1 && b2) b1->setX(b1->x() + (b2->x() + b2->width() - b1->x()) / 2 - b1->width() / 2);
        if (b2) Tool_ObjUtils::destroyF_One(b2);
        b2 = nullptr;
    } else if (b2) {
        labelGpuButton(*b2, optionText(request_.viewText, "no"), "取消");
    }
    if (b1) {
        btnOk_ = BTN_Gpu::create(b1);
        btnOk_->setNoAutoClear();  // the pop-in moves the window off the stage for a moment
        btnOk_->initTouch(pf::Value::null(), pf::Value::null(), answer(0));
        btnOk_->setEventStop(true);
    }
    if (b2) {
        btnNo_ = BTN_Gpu::create(b2);
        btnNo_->setNoAutoClear();
        btnNo_->initTouch(pf::Value::null(), pf::Value::null(), answer(1));
        btnNo_->setEventStop(true);
    }
    Tool_Function::onTouchable(pf::Value(Spr));
    // The hook gets the alert with its texts set and its buttons wired, before the pop-in starts.
    Tool_Function::onRunFunction(FunInitWin, pf::Value(std::static_pointer_cast<pf::Host>(shared_from_this())));
    if (noPop) return;
    effect_ = std::make_shared<MyEffect_WindowAppear_Scale>(
        Spr, pf::Value(pf::Fn::make([weak] {
            if (auto self = weak.lock()) {
                self->Busy = false;
                // The effect is over, so release has nothing left to stop.
                self->effect_ = nullptr;
            }
        })));
}

void AlertWindow::buildOrg() {
    // Builds the classic form. Depending on what is available it gives the alert up, answers it
    // without showing it, or shows the clip; an exception goes to build.
    if (classOrg.isNullish()) {
        // Nothing can show this alert: it is given up at once rather than
        // left in the current-alert place, where it would hold up the queue.
        Config::Log("alert无法显示：" + request_.str);
        giveUp();
        return;
    }
    MySceneManager::addControllMess("AlertWin-initOri");
    Config::Log("开始alert org:" + request_.str);
    auto top = ClassicClips::topLayer();
    if (!top) {
        // No classic list yet: the caller gets its answer at once.
        const int n = !request_.fno.isNullish() ? 1 : 0;
        clickF(n);
        return;
    }
    auto clip = std::dynamic_pointer_cast<pf::classic::DisplayObjectContainer>(ClassicClips::make(classOrg));
    if (!clip) throw std::runtime_error("classOrg makes no clip");
    mcOrg = clip;
    layerOrg_ = std::make_shared<pf::classic::Sprite>();
    top->addChild(layerOrg_);
    layerOrg_->addChild(clip);
    if (Config::TypeFit == 2 && !LayerManager::fit) Tool_ViewFit::onWindowFitScreen(layerOrg_, kFitStretch);

    if (auto* t1 = ClassicClips::textField(clip.get(), "t1")) t1->setHtmlText(request_.str);
    const std::string title = optionText(request_.viewText, "title");
    if (!title.empty())
        if (auto* tx = ClassicClips::textField(clip.get(), "tx_title")) tx->setText(title);

    auto* b1 = dynamic_cast<pf::classic::DisplayObjectContainer*>(clip->getChildByName("b1"));
    auto* b2 = dynamic_cast<pf::classic::DisplayObjectContainer*>(clip->getChildByName("b2"));
    const bool pictures = hasPictureLabel(b1);
    labelOrgButton(b1, optionText(request_.viewText, "ok"), STR_Default_OK, pictures);
    if (!request_.haveno) {
        if (b2) clip->removeChild(b2);
        b2 = nullptr;
        // The shift halves the whole-number difference, so the button lands on a whole pixel:
        // widths 301 and 100 give 201 >> 1 = 100. The result is the centre only if the clip's
        // content starts at x = 0.
        if (b1) b1->setX(static_cast<double>(static_cast<int>(clip->width() - b1->width()) >> 1));
    } else {
        labelOrgButton(b2, optionText(request_.viewText, "no"), STR_Default_NO, pictures);
    }
    const std::weak_ptr<AlertWindow> weak = std::static_pointer_cast<AlertWindow>(shared_from_this());
    auto answer = [weak](int n) {
        return pf::Value(pf::Fn::make([weak, n] {
            if (auto self = weak.lock()) self->clickF(n);
        }));
    };
    if (b1) {
        orgOk_ = BTN_Original::create(b1->sharedFromThis());
        orgOk_->initTouch(pf::Value::null(), pf::Value::null(), answer(0));
    }
    if (b2) {
        orgNo_ = BTN_Original::create(b2->sharedFromThis());
        orgNo_->initTouch(pf::Value::null(), pf::Value::null(), answer(1));
    }
    // Pointer events that reach the alert's layer go no further up the display list, so the layers
    // above it in the hierarchy do not react to them.
    for (auto type : {pf::classic::MouseEvent::kMouseDown, pf::classic::MouseEvent::kMouseMove,
                      pf::classic::MouseEvent::kMouseUp})
        layerOrg_->addEventListener(type, [](pf::gpu::Event& e) { e.stopPropagation(); });
    Tool_Function::onRunFunction(FunInitWin, pf::Value(std::static_pointer_cast<pf::Host>(shared_from_this())));

    auto* timeline = dynamic_cast<pf::classic::MovieClip*>(clip.get());
    // A clip without an opening animation can be answered immediately, so Busy is left alone.
    if (!timeline || timeline->totalFrames() <= 1) return;
    // Blocks clickF while the opening plays. The script on the last frame lifts it: for 12 frames
    // that is index 11, as scripts count from 0 and gotoAndPlay from 1.
    Busy = true;
    const int last = timeline->totalFrames();
    timeline->addFrameScript(last - 1, pf::Fn::make([weak, timeline] {
        auto self = weak.lock();
        if (!self || self->closed_) return;
        timeline->stop();
        self->Busy = false;
    }));
    timeline->gotoAndPlay(1);
}

// ----- failures -----

void AlertWindow::failed(const std::string& where, const std::string& error) {
    // Takes down whatever a broken build left, then either plans a rebuild or gives up. Any member
    // may still be null here, depending on how far the build got.
    MySceneManager::addControllMess("alertWin." + where + "报错：" + error);
    const bool gpu = where == "gpu";
    if (gpu) Config::Log("gpu alert 报错！" + error);
    // The numbered messages are recorded between the clean-up steps, so the last one shows how far
    // it came.
    if (gpu) Config::addErrorMessage(std::string("gpu error step1"));
    if (layerGpu_) layerGpu_->removeFromParent();
    if (gpu) Config::addErrorMessage(std::string("gpu error step2"));
    Tool_ObjUtils::destroyF_One(std::exchange(Spr, nullptr));
    if (gpu) Config::addErrorMessage(std::string("gpu error step3"));
    if (effect_) effect_->destroyF();
    effect_ = nullptr;
    if (layerOrg_)
        if (auto* parent = layerOrg_->parent()) parent->removeChild(layerOrg_.get());
    // Whatever this build hid comes back now; the next build hides it again.
    if (hidInputs_) {
        hidInputs_ = false;
        MyTextInput::onHideF(false);
    }
    if (LoadingSmall::One) LoadingSmall::One->setVisible(true);

    Request again = request_;
    // The count travels in the copied request and so survives from one alert object to the next.
    // With a limit of 2, failures 1 and 2 would each lead to a rebuild and the third would give
    // up.
    ++again.failures;
    if (again.failures > kMaxRebuilds) {
        Config::Log("alert放弃：" + request_.str + "（" + std::to_string(again.failures) + "次失败）");
        giveUp();
        return;
    }
    // Clicks are ignored from now on. Instance still points here, so new requests keep queueing
    // until the rebuild takes its place.
    closed_ = true;
    const bool wasSimple = simple;
    const std::weak_ptr<AlertWindow> weak = std::static_pointer_cast<AlertWindow>(shared_from_this());
    if (!MainManager::_instence) return;
    MainManager::_instence->add_delayFunction(
        pf::Value(pf::Fn::make([weak, again, wasSimple] {
            auto self = weak.lock();
            if (!wasSimple && self && Instance != self) return;  // cleared meanwhile
            Config::addErrorMessage(std::string("gpu error step4"));
            if (wasSimple) {
                create(again, false, false, true);
                return;
            }
            Instance = nullptr;
            // A new object is made because clickF ignores the old one for good once closed_ is
            // set.
            auto alert = std::shared_ptr<AlertWindow>(new AlertWindow(again, false));
            Instance = alert;
            alert->build(false, false);
        })),
        kRebuildDelayFrames);
}

void AlertWindow::giveUp() {
    // When failed has already shown the inputs again the flag is false, which keeps them from
    // being shown twice for one hide.
    if (hidInputs_) {
        hidInputs_ = false;
        MyTextInput::onHideF(false);
    }
    if (LoadingSmall::One) LoadingSmall::One->setVisible(true);
    closed_ = true;
    // Giving up answers nothing: both callbacks are dropped without being run.
    request_.fok = request_.fno = pf::Value::null();
    if (simple) return;
    const auto self = std::static_pointer_cast<AlertWindow>(shared_from_this());
    if (Instance != self) return;
    // Instance has to be empty before showF, or the next request would go straight back into the
    // queue. If that one is given up too, the calls nest until the queue is empty or an alert
    // stays open.
    Instance = nullptr;
    if (Arr_Waite.empty()) return;
    const Request next = Arr_Waite.front();
    Arr_Waite.pop_front();
    showF(next);
}

// ----- answering -----

void AlertWindow::onKeyDownF(int keycode) {
    // Enter answers "ok". Escape, Backspace and Back answer "no", but only when the alert has such
    // a button; otherwise they do nothing.
    if (keycode == kKeyEnter) clickF(0);
    else if ((keycode == kKeyEscape || keycode == kKeyBackspace || keycode == kKeyBack) && request_.haveno) clickF(1);
}

// Closes the alert, runs the callback for n (0 for "ok", 1 for "no", none for other values such as
// -1), then opens the next waiting request.
void AlertWindow::clickF(int n) {
    if (Busy || closed_) return;
    // Set before anything else runs, so a second click or a call from inside a callback is
    // ignored.
    closed_ = true;
    const auto self = std::static_pointer_cast<AlertWindow>(shared_from_this());
    if (LoadingSmall::One) LoadingSmall::One->setVisible(true);
    if (hidInputs_) {
        hidInputs_ = false;
        MyTextInput::onHideF(false);
    }
    // The window is gone before the callbacks run, and they are moved out of request_ first, so
    // neither can run twice.
    release();
    const pf::Value fok = std::exchange(request_.fok, pf::Value::null());
    const pf::Value fno = std::exchange(request_.fno, pf::Value::null());
    if (n == 0 && !fok.isNullish()) {
        // A null okVal means a call with no argument at all, not a call with null.
        if (request_.okVal.isNull()) Tool_Function::onRunFunction(fok);
        else Tool_Function::onRunFunction(fok, request_.okVal);
    } else if (n == 1 && !fno.isNullish()) {
        if (request_.noVal.isNull()) Tool_Function::onRunFunction(fno);
        else Tool_Function::onRunFunction(fno, request_.noVal);
    }
    // Instance stays set during the callback, so a showF made there joins the end of the queue
    // instead of opening at once. If the callback cleared the alerts, Instance no longer matches
    // and nothing more is opened.
    if (simple || Instance != self) return;
    Instance = nullptr;
    if (Arr_Waite.empty()) return;
    const Request next = Arr_Waite.front();
    Arr_Waite.pop_front();
    showF(next);
}

void AlertWindow::release() {
    // The effect works on Spr, so it is stopped before the window is destroyed.
    if (effect_) effect_->destroyF();
    effect_ = nullptr;
    if (layerGpu_) layerGpu_->removeFromParent();
    if (layerOrg_)
        if (auto* parent = layerOrg_->parent()) parent->removeChild(layerOrg_.get());
    Tool_ObjUtils::destroyF_One(std::exchange(Spr, nullptr));
    autoClear = Tool_ObjUtils::destroyF_One(autoClear);
    if (btnOk_) btnOk_->destroyF();
    if (btnNo_) btnNo_->destroyF();
    if (orgOk_) orgOk_->destroyF();
    if (orgNo_) orgNo_->destroyF();
    btnOk_ = btnNo_ = nullptr;
    orgOk_ = orgNo_ = nullptr;
    // The GPU layer goes last, after the window inside it and the buttons have been destroyed.
    if (layerGpu_) Tool_ObjUtils::destroyF_One(std::exchange(layerGpu_, nullptr));
    layerOrg_ = nullptr;
    mcOrg = nullptr;
    pf::gpu::RedrawTracker::touch();
}

pf::Value AlertWindow::callMethod(std::string_view name, std::span<const pf::Value> args) {
    // A missing argument reads as a default Value instead of indexing past the end of the span.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    if (name == "clickF") {
        clickF(arg(0).toInt32());
        return pf::Value();
    }
    if (name == "onKeyDownF") {
        onKeyDownF(arg(0).toInt32());
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}
