// The counted busy indicator.
#include "ui/LoadingSmall.h"

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/layers/LayerManager.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "platform/gpu/RedrawTracker.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/TextField.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "ui/ClassicClips.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewTXController.h"

namespace {
// Window fit modes of Tool_ViewFit.
constexpr double kFitVisibleArea = 4;
constexpr double kFitStretch = 0;
}  // namespace

// Each call adds one to the count and all callers share one indicator, with the latest text. Two
// calls need two removals of 1: the count goes 2, 1, 0 and only then does the indicator go. org
// matters only for the call that creates it.
void LoadingSmall::showF(const pf::Value& str, bool org) {
    ++countNum;
    if (!One) {
        One = std::make_shared<LoadingSmall>(org);
        One->setText(str);
    } else {
        One->setText(str);
    }
}

void LoadingSmall::removeF(int num) {
    if (!One) {
        countNum = 0;
        return;
    }
    // Removing more than was shown is allowed; the count goes back to 0 below and never stays
    // negative.
    countNum -= num;
    if (countNum > 0) return;
    countNum = 0;
    // One is emptied before teardown, so a showF reached from destroy would build a new indicator;
    // the local pointer keeps the old one alive meanwhile.
    const std::shared_ptr<LoadingSmall> one = std::exchange(One, nullptr);
    one->destroy();
}

// Prefers the GPU clip unless org is set and a classic class exists. Without the sprite or the GPU
// layer it falls back to the classic clip. The onHideF(true) here is paired with onHideF(false) in
// destroy.
LoadingSmall::LoadingSmall(bool org) {
    MyTextInput::onHideF(true);
    if (!(org && !class_org.isNullish()) && MySourceManager::instance) {
        sprBack = MySourceManager::getInstance().getSprFromSwf(kBundle, kSymbol);
        if (sprBack && LayerGpuManager::instance) {
            Tool_ViewFit::onWindowFitScreen(sprBack, kFitVisibleArea);
            LayerGpuManager::instance->LayerTop->addChild(sprBack);
            mt = std::make_shared<MyViewTXController>(
                std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprBack));
            Tool_Function::onTouchable(pf::Value(sprBack));
            return;
        }
        sprBack = nullptr;
    }
    if (class_org.isNullish()) return;
    auto clip = ClassicClips::make(class_org);
    auto layer = ClassicClips::topLayer();
    // With no clip or layer the object shows nothing but still takes part in the counting.
    if (!clip || !layer) return;
    orgOne = std::make_shared<pf::classic::Sprite>();
    orgOne->addChild(clip);
    layer->addChild(orgOne);
    if (Config::TypeFit == 2 && !LayerManager::fit) Tool_ViewFit::onWindowFitScreen(orgOne, kFitStretch);
    for (auto type : {pf::classic::MouseEvent::kMouseUp, pf::classic::MouseEvent::kMouseDown,
                      pf::classic::MouseEvent::kRollOut, pf::classic::MouseEvent::kMouseMove})
        orgOne->addEventListener(type, [](pf::gpu::Event& e) { e.stopPropagation(); });
}

LoadingSmall::~LoadingSmall() = default;

void LoadingSmall::setText(const pf::Value& str) {
    const std::string text = str.isNullish() ? std::string() : str.toString();
    // Whichever display was built gets the text; with neither, the call does nothing.
    if (mt) mt->setText(kTextName, pf::Value(text));
    if (orgOne && orgOne->numChildren() > 0) {
        auto* clip = dynamic_cast<pf::classic::DisplayObjectContainer*>(orgOne->getChildAt(0));
        if (auto* tx = ClassicClips::textField(clip, "tx")) tx->setText(text);
    }
}

bool LoadingSmall::visible() const { return visible_; }

void LoadingSmall::setVisible(bool on) {
    visible_ = on;
    if (sprBack) sprBack->setVisible(on);
    if (orgOne) orgOne->setVisible(on);
}

void LoadingSmall::destroy() {
    MyTextInput::onHideF(false);
    // The controller was built over sprBack, so it is torn down while that sprite still exists.
    if (mt) mt->destroyF();
    mt = nullptr;
    if (sprBack) Tool_ObjUtils::destroyF_One(std::exchange(sprBack, nullptr));
    if (orgOne) {
        if (auto* parent = orgOne->parent()) parent->removeChild(orgOne.get());
        orgOne->removeEventListeners();
        // Dropping the pointer also makes a later setText or setVisible skip the classic clip.
        orgOne = nullptr;
        // The GPU layer skips frames in which nothing changed.
        pf::gpu::RedrawTracker::touch();
    }
}

bool LoadingSmall::hasProperty(std::string_view name) const { return name == "visible"; }

pf::Value LoadingSmall::getProperty(std::string_view name) const {
    if (name == "visible") return pf::Value(visible_);
    return pf::Host::getProperty(name);
}

bool LoadingSmall::setProperty(std::string_view name, const pf::Value& value) {
    // Only "visible" is handled here, through setVisible so the displays follow; other names go to
    // the base class.
    if (name != "visible") return pf::Host::setProperty(name, value);
    setVisible(value.toBoolean());
    return true;
}
