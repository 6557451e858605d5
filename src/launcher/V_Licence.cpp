// V_Licence: the two agreement pages, their layout and their buttons.
#include "launcher/V_Licence.h"

#include "platform/classic/KeyboardEvent.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextEvent.h"
#include "platform/classic/TextFormat.h"
#include "platform/runtime/LogOutput.h"
#include <algorithm>

namespace pf {

namespace {

constexpr double kTextSize = 18;
// Texts longer than kWideTextChars wrap at this width; shorter ones stay as wide as their text.
constexpr double kWideText = 400;
constexpr std::size_t kWideTextChars = 10;
constexpr double kPanelMargin = 10;
constexpr double kButtonLift = 50;
// Free space between the message's last line and the buttons' top edge.
constexpr double kButtonGap = 10;
// Below the message: the gap, the buttons and their lift above the edge.
constexpr double kButtonSpace = kButtonGap + V_Licence::kButtonHeight + kButtonLift;
constexpr double kCorner = 20;
constexpr std::uint32_t kPanelColour = 0x333333;
constexpr std::uint32_t kAcceptColour = 0x1E6FD9;
constexpr std::uint32_t kOtherColour = 0xBBBBBB;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kEnterKey = 13;
constexpr double kBarHeight = 50;
constexpr double kBackTextSize = 30;
// The page view leaves this much of the stage's width and height free: half
// on each side, and the bar's height above.
constexpr double kPageInset = 50;

// Counts characters by skipping UTF-8 continuation bytes, whose top two bits are 10. "同意并接受" has
// 15 bytes but counts as 5, so it stays under the limit of 10; a byte count would make this button
// label a 400 wide wrapped field.
std::size_t countChars(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// `event` comes back as the text of the TextEvent when the link is clicked, and openLink picks the
// page by it.
std::string link(const std::string& event, const std::string& text) {
    return "<a href=\"event:" + event + "\"><font color=\"#3399FF\"><u>" + text + "</u></font></a>";
}

// The string passed here only decides whether the field wraps; the caller sets the content
// afterwards, as plain text or as HTML. For the message the markup is counted too, which keeps it
// on the wrapping side.
std::shared_ptr<classic::TextField> makeText(const std::string& plainForWidth, double size, std::uint32_t colour,
                                             bool bold) {
    auto field = std::make_shared<classic::TextField>();
    classic::TextFormat format;
    format.size = size;
    format.color = colour;
    format.bold = bold;
    field->setDefaultTextFormat(format);
    field->setSelectable(false);
    field->setMultiline(true);
    const bool wide = countChars(plainForWidth) > kWideTextChars;
    field->setWordWrap(wide);
    // The height can start at 0 because auto-sizing grows the field to its text; with word wrap
    // on, the width stays as set here.
    if (wide) field->setBoxSize(kWideText, 0);
    field->setAutoSize("left");
    return field;
}

}  // namespace

// The listeners are attached here and not in the constructor, because a weak pointer to the screen
// needs a shared owner first. Nothing is drawn until the screen is added to a stage, which
// triggers onAdded.
std::shared_ptr<V_Licence> V_Licence::create(const Value& data, Funback accepted, const std::string& mainHost,
                                             Runtime& runtime, MyWebView_App::Hosts pageHosts) {
    std::shared_ptr<V_Licence> screen(new V_Licence(std::move(accepted), runtime));
    if (pageHosts.pages.empty()) pageHosts.pages = mainHost;
    if (pageHosts.website.empty()) pageHosts.website = mainHost;
    screen->pageHosts_ = std::move(pageHosts);
    screen->url1 = mainHost + "/ziver/agreement/ploc/privacy.html";
    screen->url2 = mainHost + "/ziver/agreement/ploc/use.html";
    if (data.get("url1").isString()) screen->url1 = data.get("url1").toString();
    if (data.get("url2").isString()) screen->url2 = data.get("url2").toString();
    // The screen owns these listeners, so capturing it strongly would make it own itself and never
    // be freed.
    std::weak_ptr<V_Licence> weak = screen;
    screen->addEventListener(gpu::Event::kAddedToStage, [weak](gpu::Event&) {
        if (auto self = weak.lock()) self->onAdded();
    });
    // Link clicks from the message field bubble up to the screen, so this one listener serves each
    // page that showPage builds.
    screen->addEventListener(classic::TextEvent::kLink, [weak](gpu::Event& e) {
        auto self = weak.lock();
        auto* text = dynamic_cast<classic::TextEvent*>(&e);
        if (self && text) self->openLink(text->text);
    });
    return screen;
}

V_Licence::V_Licence(Funback accepted, Runtime& runtime) : funback_(std::move(accepted)), runtime_(runtime) {}

// Runs on every addition to a stage: the notice is drawn afresh each time, while keysHooked_ keeps
// the key listener from being added twice.
void V_Licence::onAdded() {
    if (!keysHooked_) {
        keysHooked_ = true;
        std::weak_ptr<V_Licence> weak = std::static_pointer_cast<V_Licence>(shared_from_this());
        // Key presses reach the stage; the screen listens there only while on it.
        if (auto* s = stage()) {
            s->addEventListener(classic::KeyboardEvent::kKeyDown, [weak](gpu::Event& e) {
                auto self = weak.lock();
                auto* key = dynamic_cast<classic::KeyboardEvent*>(&e);
                // The listener stays on the stage after the screen has left it, so it checks both
                // that the screen still exists and that it is on display.
                if (self && key && self->stage() && key->keyCode == kEnterKey) self->showNotice();
            });
        }
    }
    showNotice();
}

void V_Licence::showNotice() {
    showPage("权限声明",
             "请您务必审慎阅读、充分理解《" + link("1", str1) + "》和《" + link("2", str2) +
                 "》的各条款。包括但不限于为了更好的服务，我们需要收集您的设备标识、操作文件读写等用于分析、优化应用。"
                 "\n如果您同意，请点击下面同意按钮。",
             "拒绝");
}

void V_Licence::showConfirm() {
    step = 2;
    showPage("确认提示",
             "进入应用前，你需先同意《" + link("1", str1) + "》和《" + link("2", str2) + "》，否则将退出应用。",
             "退出应用");
}

// Builds a whole new layer in place of the previous one, so no field or button may be kept across
// pages. The order matters: the text is set, then measured, then the panel is fitted around it,
// and the buttons are placed from the panel's edges.
void V_Licence::showPage(const std::string& titleText, const std::string& messageHtml, const std::string& second) {
    if (layer) removeChild(layer.get());
    layer = std::make_shared<classic::Sprite>();
    // Off the stage the size counts as 0 and the page is centred on the origin; adding the screen
    // to a stage draws it again with the real size.
    const double stageW = stage() ? stage()->stageWidth() : 0;
    const double stageH = stage() ? stage()->stageHeight() : 0;

    title_ = makeText(titleText, kTextSize, kWhite, true);
    title_->setText(titleText);
    message_ = makeText(messageHtml, kTextSize, kWhite, false);
    message_->setHtmlText(messageHtml);

    const double msgW = message_->width();
    const double msgH = message_->height();
    const double titleW = title_->width();
    const double titleH = title_->height();
    // The message itself is centred on the stage and the title stands above it. The panel reaches
    // further down than up, so its own middle lies lower.
    message_->setX((stageW - msgW) / 2);
    message_->setY((stageH - msgH) / 2);
    title_->setX((stageW - titleW) / 2);
    title_->setY(message_->y() - kPanelMargin - titleH);

    // Whichever of title and message reaches further sets each side, so a long title widens the
    // panel too.
    const double left = std::min(message_->x(), title_->x()) - kPanelMargin;
    const double right = std::max(message_->x() + msgW, title_->x() + titleW) + kPanelMargin;
    const double top = title_->y() - kPanelMargin;
    // A message ending at y 300 gives a bottom edge of 400 (10 gap, 40 button, 50 lift), and the
    // buttons then span 310 to 350.
    const double bottom = message_->y() + msgH + kButtonSpace;
    layer->graphics().beginFill(kPanelColour);
    layer->graphics().drawRoundRect(left, top, right - left, bottom - top, kCorner, kCorner);
    layer->graphics().endFill();
    layer->addChild(title_);
    layer->addChild(message_);

    accept_ = makeButton("同意并接受", kAcceptColour, kWhite);
    other_ = makeButton(second, kOtherColour, kBlack);
    // Splits the free width into three equal gaps: left, between and right. A panel 420 wide
    // leaves (420 - 240) / 3 = 60, so the buttons start 60 and 240 from its left edge and the
    // second ends 60 before the right one.
    const double gap = ((right - left) - 2 * kButtonWidth) / 3;
    const double buttonY = bottom - kButtonLift - kButtonHeight;
    accept_->setX(left + gap);
    accept_->setY(buttonY);
    other_->setX(left + 2 * gap + kButtonWidth);
    other_->setY(buttonY);
    layer->addChild(accept_);
    layer->addChild(other_);

    std::weak_ptr<V_Licence> weak = std::static_pointer_cast<V_Licence>(shared_from_this());
    accept_->addEventListener(classic::MouseEvent::kClick, [weak](gpu::Event&) {
        if (auto self = weak.lock()) self->accept();
    });
    other_->addEventListener(classic::MouseEvent::kClick, [weak](gpu::Event&) {
        if (auto self = weak.lock()) self->second();
    });
    // Index 0 puts the new page beneath any other children of the screen.
    addChildAt(layer, 0);
}

std::shared_ptr<classic::Sprite> V_Licence::makeButton(const std::string& text, std::uint32_t fill,
                                                       std::uint32_t ink) {
    auto button = std::make_shared<classic::Sprite>();
    button->graphics().beginFill(fill);
    button->graphics().drawRoundRect(0, 0, kButtonWidth, kButtonHeight, kCorner, kCorner);
    button->graphics().endFill();
    button->setButtonMode(true);
    auto label = makeText(text, kTextSize, ink, false);
    // The text must be set before the label is centred, since its size follows from the text.
    label->setText(text);
    label->setX((kButtonWidth - label->width()) / 2);
    label->setY((kButtonHeight - label->height()) / 2);
    button->addChild(label);
    return button;
}

// Only reports the consent. The screen does not remove itself, so taking it down is up to the
// receiver of the callback.
void V_Licence::accept() {
    if (funback_) funback_("ok");
}

// On the notice (step 1) this leads to the confirmation, which raises step to 2; from then on it
// asks the runtime to exit. Nothing here lowers step again, so a second refusal exits even if
// Enter has brought the notice back in between.
void V_Licence::second() {
    if (step == 1) {
        showConfirm();
    } else {
        runtime_.requestExit(0);
    }
}

// Any event other than "1" opens url2, so a third link would need its own case here.
void V_Licence::openLink(const std::string& event) {
    const std::string& url = event == "1" ? url1 : url2;
    // Comes before the stage check, so an earlier page is closed even when no new one can be
    // opened.
    closePage();
    auto* s = stage();
    if (!s) return;
    titleBar_ = std::make_shared<classic::Sprite>();
    titleBar_->graphics().beginFill(kBlack);
    titleBar_->graphics().drawRect(0, 0, s->stageWidth(), kBarHeight);
    titleBar_->graphics().endFill();
    auto back = makeText("< 返回", kBackTextSize, kWhite, false);
    back->setText("< 返回");
    titleBar_->addChild(back);
    std::weak_ptr<V_Licence> weak = std::static_pointer_cast<V_Licence>(shared_from_this());
    back->addEventListener(classic::MouseEvent::kClick, [weak](gpu::Event&) {
        if (auto self = weak.lock()) self->closePage();
    });
    // The bar is a child of the stage, not of this screen: rebuilding the layer leaves it alone,
    // and closePage has to take it off explicitly.
    s->addChild(titleBar_);

    // On a stage of 800 by 600 the view is 750 by 550 at (25, 50), so it starts right under the
    // bar and ends at the bottom edge.
    const Value view = Value::object({{"width", s->stageWidth() - kPageInset},
                                      {"height", s->stageHeight() - kPageInset},
                                      {"x", kPageInset / 2},
                                      {"y", kBarHeight}});
    webPage_ = MyWebView_App::create(
        url, Value::object({{"airweb", true}}), [] { pf::LogOutput::write("网页关闭"); }, *s, view, pageHosts_, runtime_);
    webPage_->uiTitle = titleBar_;
}

// Serves the back button as well as openLink, and may run with nothing open. The bar is forgotten
// once removed, but webPage_ is kept so that webPage() still returns the last window; closeWin
// must therefore bear repeated calls.
void V_Licence::closePage() {
    if (webPage_) webPage_->closeWin();
    if (titleBar_) {
        if (auto* parent = titleBar_->parent()) parent->removeChild(titleBar_.get());
        titleBar_.reset();
    }
}

}  // namespace pf
