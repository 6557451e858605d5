// The on-screen debug log.
#include "ui/MyDebugInfo.h"

#include <algorithm>

#include "core/Config.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/classic/TextFormat.h"

namespace {

// Keeps the full log in one string and shows as much of its end as fits the text area. Trace makes
// the overlay when there is none, adds it to the stage and appends, and each append rebuilds the
// shown text. destroyF lets go of the overlay, so the next Trace starts with an empty log.
constexpr double kTop = 30;
constexpr double kMarginW = 150;
constexpr double kMarginH = 100;

// Drops the first line (up to its "\n"); false when only one is left.
bool dropFirstLine(std::string& text) {
    const std::size_t nl = text.find('\n');
    // A newline at the very end closes the last line and does not start another, so "b\n" is kept
    // whole. The false result ends the caller's loop even if that line alone is too tall.
    if (nl == std::string::npos || nl + 1 >= text.size()) return false;
    text.erase(0, nl + 1);
    return true;
}

}  // namespace

void MyDebugInfo::Trace(std::string_view str) {
    // Without a stage the overlay takes its size from Config and still collects lines. A later
    // Trace adds it once a stage exists, but does not resize it.
    auto on = stage.lock();
    if (!Instance) {
        const double w = on ? on->stageWidth() : Config::deviceWidth;
        const double h = on ? on->stageHeight() : Config::deviceHeight;
        Instance = std::make_shared<MyDebugInfo>(w, h);
    }
    auto overlay = Instance;
    if (on) on->addChild(overlay);
    overlay->append(str);
}

void MyDebugInfo::destroyF() {
    auto overlay = std::move(Instance);
    Instance = nullptr;
    if (overlay && overlay->parent()) overlay->parent()->removeChild(overlay.get());
}

MyDebugInfo::MyDebugInfo(double width, double height) {
    label_ = std::make_shared<pf::classic::TextField>();
    label_->setMouseEnabled(false);
    label_->setY(kTop);
    addChild(label_);

    TX = std::make_shared<pf::classic::TextField>();
    pf::classic::TextFormat format = pf::classic::TextFormat::defaults();
    format.size = kTextSize;
    format.color = Col;
    TX->setDefaultTextFormat(format);
    TX->setMultiline(true);
    TX->setWordWrap(true);
    TX->setSelectable(false);
    TX->setMouseEnabled(false);
    // A stage of 1000 by 600 gives an area of 850 by 500. Stages smaller than the margins give 0,
    // not a negative size.
    TX->setBoxSize(std::max(0.0, width - kMarginW), std::max(0.0, height - kMarginH));
    TX->setX(label_->x() + label_->boxWidth());
    TX->setY(kTop);
    addChild(TX);

    btn = std::make_shared<pf::classic::Sprite>();
    btn->graphics().beginFill(kDiscColour);
    // Centred at 10 with radius 20, the disc reaches from -10 to 30, so it ends where the text
    // area's top begins.
    btn->graphics().drawCircle(10, 10, kDiscRadius);
    btn->graphics().endFill();
    addChild(btn);
    btn->addEventListener(pf::classic::MouseEvent::kMouseDown, [this](pf::gpu::Event&) {
        TX->setVisible(!TX->visible());
    });
}

void MyDebugInfo::append(std::string_view str) {
    log_ += str;
    showLatest();
}

void MyDebugInfo::showLatest() {
    // Each line takes at least one line of the area, so the last `capacity`
    // lines always fill it; earlier ones are dropped until the rest fits.
    const int capacity = static_cast<int>(TX->boxHeight() / kTextSize) + 1;
    std::size_t from = 0;
    int seen = 0;
    for (std::size_t i = log_.size(); i-- > 0;) {
        // Scans from the end and skips the log's closing newline. The 32nd newline found has
        // exactly 32 lines after it, so the text starts there.
        if (log_[i] == '\n' && i + 1 < log_.size() && ++seen >= capacity) {
            from = i + 1;
            break;
        }
    }
    std::string shown = log_.substr(from);
    // Set before measuring, because the height depends on how the lines wrap.
    TX->setText(shown);
    while (TX->textHeight() > TX->boxHeight() && dropFirstLine(shown)) TX->setText(shown);
}
