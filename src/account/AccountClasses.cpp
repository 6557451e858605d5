/*
 * Draws the account cancellation page from plain shapes and text, and offers the account screens
 * to the rest of the app by class name in a module and as hooks on HallScreens. The page's parts
 * carry the names buttonConfirm, goPhone and buttonExit; Logout finds them by these names to
 * attach its clicks, so both sides must change together. The page holds no state of its own: its
 * two-frame clips show consent by their frame, and Logout moves them.
 */
#include "account/AccountClasses.h"

#include "account/AccountSettings.h"
#include "account/View_BindPhone.h"
#include "account/View_HeadSelect.h"
#include "account/View_Licence.h"
#include "account/View_customer.h"
#include "account/View_messageSend.h"
#include "core/Config.h"
#include "hall/HallScreens.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/ClassRegistry.h"

namespace {

using pf::classic::MovieClip;
using pf::classic::Sprite;

constexpr std::uint32_t kPage = 0xFFF6E0;
constexpr std::uint32_t kInk = 0x553311;
constexpr std::uint32_t kOff = 0xBBBBBB;
constexpr std::uint32_t kOn = 0xF5A623;

std::shared_ptr<pf::classic::TextField> text(const std::string& content, double x, double y, double w, double size) {
    auto tf = std::make_shared<pf::classic::TextField>();
    pf::classic::TextFormat format;
    format.size = size;
    format.color = kInk;
    format.align = "center";
    tf->setDefaultTextFormat(format);
    // The box is 1.6 times the font size high, so size 40 gets a box 64 high.
    tf->setBoxSize(w, size * 1.6);
    tf->setSelectable(false);
    tf->setText(content);
    tf->setX(x);
    tf->setY(y);
    return tf;
}

std::shared_ptr<Sprite> box(double w, double h, std::uint32_t fill) {
    auto s = std::make_shared<Sprite>();
    s->graphics().beginFill(fill);
    s->graphics().drawRoundRect(0, 0, w, h, 20, 20);
    s->graphics().endFill();
    return s;
}

// A two-frame clip: `off` on frame 1, `on` on frame 2.
std::shared_ptr<MovieClip> twoFrames(const std::string& name, double x, double y, double w, double h,
                                     const std::string& label) {
    auto clip = std::make_shared<MovieClip>(2);
    clip->setName(name);
    clip->placeOnFrames(box(w, h, kOff), 1, 1);
    clip->placeOnFrames(box(w, h, kOn), 2, 2);
    // The label belongs to no frame range, unlike the two boxes. With h = 60 it starts at y 12 and
    // its box is 35.2 high, so its middle (29.6) sits almost on the clip's middle (30).
    clip->addChild(text(label, 0, h / 2 - 18, w, 22));
    clip->stop();
    clip->setX(x);
    clip->setY(y);
    return clip;
}

// The cancellation page: the notice, the consent tick, the call button and the way back.
std::shared_ptr<Sprite> cancellationPage() {
    // Before Config has a stage size the page falls back to 1280 × 640. At that width
    // buttonConfirm runs from x 380 to 900, centred.
    const double w = Config::stageW > 0 ? Config::stageW : 1280, h = Config::stageH > 0 ? Config::stageH : 640;
    auto page = box(w, h, kPage);
    page->setName(Logout::kClass);
    page->addChild(text("注销账号", 0, 60, w, 40));
    page->addChild(text("注销后，账号的学习记录将无法找回。请致电客服办理注销。", 0, 160, w, 24));
    page->addChild(twoFrames("buttonConfirm", w / 2 - 260, 260, 520, 60, "我已了解注销的后果"));
    page->addChild(twoFrames("goPhone", w / 2 - 160, 360, 320, 70, "拨打客服电话"));
    auto exit = box(160, 60, kOn);
    exit->setName("buttonExit");
    exit->addChild(text("返回", 0, 12, 160, 24));
    exit->setX(40);
    exit->setY(40);
    page->addChild(exit);
    return page;
}

}  // namespace

void registerAccountClasses(pf::ModuleClasses& module) {
    View_HeadSelect::registerClass(module);
    View_Licence::registerClass(module);
    View_customer::registerClass(module);
    View_messageSend::registerClass(module);
    // Each construction builds a new page and ignores its arguments. Logout::open looks the class
    // up under the same constant.
    module.add(Logout::kClass).factory([](std::span<const pf::Value>) {
        return pf::Value(std::static_pointer_cast<pf::Host>(cancellationPage()));
    });
}

void installAccountScreens() {
    HallScreens::licence = [](const pf::Value& onReturn) {
        return pf::Value(std::static_pointer_cast<pf::Host>(View_Licence::create(onReturn)));
    };
    HallScreens::customer = [] { return pf::Value(std::static_pointer_cast<pf::Host>(View_customer::create())); };
    // The returned view is dropped here, so this hook keeps no reference to it.
    HallScreens::bindPhone = [](const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite, const pf::Value& onEnd) {
        View_BindPhone::create(sprite, onEnd);
    };
}
