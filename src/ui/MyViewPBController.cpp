// The progress binding of a screen's "pb_" children.
#include "ui/MyViewPBController.h"

#include <cmath>

#include "bundle/swf/SwfMovieClip.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/TextField.h"
#include "ui/MyViewNumsController.h"
#include "ui/ProgressBar.h"

namespace {

// Lets callers name a bar either way: "pb_hp" and "hp" both lead to the record "hp".
std::string stripped(std::string name) {
    if (name.starts_with(MyViewPBController::kPrefix)) name.erase(0, MyViewPBController::kPrefix.size());
    return name;
}

// A text read as a number; anything unreadable is 0.
double numberOf(std::string text) {
    // NaN must not get through, because it would spread into the ratio and from there into the
    // bar.
    const double v = pf::Value(std::move(text)).toNumber();
    return std::isnan(v) ? 0 : v;
}

// Removes one trailing percent sign, so "50%" becomes "50"; other text stays as it is.
std::string dropPercent(std::string text) {
    if (!text.empty() && text.back() == '%') text.pop_back();
    return text;
}

}  // namespace

MyViewPBController::MyViewPBController(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr) {
    if (!spr) return;
    // The matching children are copied out first, so that changes to the sprite's child list while
    // bars are built can't disturb the loop.
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> children;
    for (const auto& child : spr->children())
        if (child->name().starts_with(kPrefix)) children.push_back(child);
    for (const auto& c : children) {
        Record r;
        r.bar = std::make_shared<ProgressBar>();
        auto sprite = std::dynamic_pointer_cast<pf::gpu::Sprite>(c);
        // A movie clip is treated as plain even when it is a sprite: it is not searched for a
        // "进度条" and gets a scaling bar with no text or digits.
        const bool plain = !sprite || dynamic_cast<SwfMovieClip*>(c.get());
        auto bar = plain ? nullptr : sprite->getChildByName("进度条");
        if (!bar) {
            r.bar->initScaling(pf::Value(c));
        } else {
            // One pixel of tolerance absorbs rounding in the artwork: 40 by 41 counts as square,
            // 40 by 60 does not.
            if (std::abs(bar->width() - bar->height()) <= 1)
                r.bar->initQuadSection(pf::Value(c));
            else
                r.bar->initScaling(pf::Value(c));
            r.spr = sprite;
            r.text = std::dynamic_pointer_cast<pf::gpu::TextField>(sprite->getChildByName("tx_num"));
            r.nums = std::make_shared<MyViewNumsController>(sprite);
        }
        // The key is the stripped name, so of two children with the same name the later one
        // replaces the earlier record.
        DicBP[stripped(c->name())] = std::move(r);
    }
}

MyViewPBController::~MyViewPBController() = default;

// Turns any accepted progress form into a ratio and a readout. Text holding "/" or "%" is shown
// exactly as given, while a bare number gets a readout made from its ratio. The ratio is not
// clamped to 0..1 here.
std::pair<double, std::string> MyViewPBController::readProgress(const pf::Value& v) {
    auto readout = [](double ratio) {
        // Truncates instead of rounding, so 0.999 reads "99%" and "100%" appears only once the
        // ratio reaches 1.
        return pf::Value(std::trunc(ratio * 100)).toString() + "%";
    };
    if (v.isString()) {
        const std::string text = v.toString();
        if (const auto slash = text.find('/'); slash != std::string::npos) {
            const std::string rest = text.substr(slash + 1);
            const double a = numberOf(dropPercent(text.substr(0, slash)));
            const double b = numberOf(dropPercent(rest.substr(0, rest.find('/'))));
            // The numerator is tested first, which also keeps the division away from zero: "3/4"
            // gives 0.75, "0/0" gives 0 and "5/0" gives 1. Text after a second slash doesn't
            // count, so "1/2/9" gives 0.5.
            return {a <= 0 ? 0.0 : b == 0 ? 1.0 : a / b, text};
        }
        // The last character is dropped as the percent sign: "50%" gives 0.5.
        if (text.find('%') != std::string::npos) return {numberOf(text.substr(0, text.size() - 1)) / 100, text};
        const double ratio = numberOf(text);
        return {ratio, readout(ratio)};
    }
    const double ratio = v.isNullish() ? 0 : v.toNumber();
    return {ratio, readout(ratio)};
}

double MyViewPBController::getRatio(const std::string& name) const {
    const auto found = DicBP.find(stripped(name));
    return found == DicBP.end() ? -1 : found->second.bar->ratio();
}

std::shared_ptr<ProgressBar> MyViewPBController::getBar(const std::string& name) const {
    const auto found = DicBP.find(stripped(name));
    return found == DicBP.end() ? nullptr : found->second.bar;
}

// Parses the value once and gives the same result to the bar, the text field and the digits, so
// the three agree. An unknown name is ignored.
void MyViewPBController::setRatio(const std::string& name, const pf::Value& ratio) {
    const auto found = DicBP.find(stripped(name));
    if (found == DicBP.end()) return;
    const Record& r = found->second;
    const auto [value, text] = readProgress(ratio);
    r.bar->setRatio(value);
    if (r.text) r.text->setText(text);
    if (r.nums) r.nums->onShowF("num_num", pf::Value(text));
}

void MyViewPBController::destroyF() {
    // The records leave DicBP before anything is destroyed, so lookups made meanwhile find no
    // half-destroyed bar.
    auto records = std::move(DicBP);
    DicBP.clear();
    for (auto& [name, r] : records) {
        r.bar->destroyF();
        if (r.nums) r.nums->destroyF();
        // Only children that had a "进度条" keep their sprite in the record; for plain ones the bar's
        // own destroyF is the only step.
        if (r.spr) Tool_ObjUtils::destroyDisplayObj(pf::Value(r.spr));
    }
}

pf::Value MyViewPBController::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    if (name == "getRatio") return pf::Value(getRatio(arg(0).toString()));
    if (name == "setRatio") setRatio(arg(0).toString(), arg(1));
    else if (name == "destroyF") destroyF();
    return pf::Value();
}
