/*
 * Runs a colouring picture by pairing one chosen swatch with tapped parts. `setup` sorts the
 * children into parts and swatches by name prefix and gives them click trackers that call back
 * with an index. `chooseSwatch` moves the highlight, and `tapItem` paints with the chosen colour,
 * then asks `solved` whether the picture is finished. Both ignore input until `begin` has run and
 * after `done_` is set. The indexes stay valid because the lists do not change between setup and
 * `destroyGame`.
 */
#include "lesson/MyGame_ColorFill.h"

#include <map>

#include "bundle/tools/Tool_Filters.h"
#include "core/Config.h"
#include "lesson/FillItem.h"
#include "lesson/GameEvents.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "ui/MyMouseEventGpu.h"

namespace {

constexpr std::string_view kFill = "fill_";
// Starts with `kFill` too, so targets are gathered along with the other parts and told apart later
// by `isTarget`.
constexpr std::string_view kTarget = "fill_tar";
constexpr std::string_view kSwatch = "color_";

bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The group of a target: the one character after "fill_tar".
std::string groupOf(const std::string& name) {
    // A bare "fill_tar" has no group character; such parts share the empty group.
    if (name.size() <= kTarget.size()) return {};
    std::size_t len = 1;
    // The first byte gives the length of a UTF-8 character, so a Chinese group sign is not cut in
    // the middle: "fill_tar红1" has lead byte 0xE7, takes 3 bytes and gives "红", while "fill_tarA2"
    // gives "A".
    const auto lead = static_cast<unsigned char>(name[kTarget.size()]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    return name.substr(kTarget.size(), len);
}

}  // namespace

std::shared_ptr<MyGame_ColorFill> MyGame_ColorFill::create(int mission) {
    std::shared_ptr<MyGame_ColorFill> game(new MyGame_ColorFill());
    pf::Value record = GameEvents::mission(mission);
    pf::Value sources = pf::Value::array();
    if (record.get("音效").isString()) sources.asArray()->push(pf::Value::array({record.get("音效"), pf::Value("mp3")}));
    // Read before `start`, so the rule is in place however soon loading leads on to play.
    game->sameColor_ = record.get("数据").get("sameColor").toBoolean();
    game->start(mission, sources);
    return game;
}

MyGame_ColorFill::~MyGame_ColorFill() = default;

// Stops at the first character that is no hexadecimal digit: "color_FF8000_2" gives 0xFF8000. A
// name without digits gives 0, black. With more than six digits the mask keeps the last six, so
// "color_12345678" gives 0x345678.
std::uint32_t MyGame_ColorFill::swatchColor(const std::string& name) {
    std::uint32_t value = 0;
    for (std::size_t i = kSwatch.size(); i < name.size(); ++i) {
        const char c = name[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) break;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return value & 0xFFFFFF;
}

void MyGame_ColorFill::setup() {
    area_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprMission_->getChildByName(kMissionSprite));
    if (!area_) area_ = sprMission_;
    // Parts are gathered first and wrapped in a later loop, so nothing `wrap` does to the child
    // list can upset this walk by index.
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> parts;
    for (int i = 0; i < area_->numChildren(); ++i) {
        auto child = area_->getChildAt(i);
        const std::string& name = child->name();
        if (name.empty()) continue;
        if (startsWith(name, kFill)) parts.push_back(child);
        else if (startsWith(name, kSwatch)) swatches_.push_back({child, swatchColor(name)});
    }
    if (swatches_.empty()) {
        unplayable(std::string(kSwatch));
        return;
    }
    if (parts.empty()) {
        unplayable(std::string(kFill));
        return;
    }
    std::weak_ptr<MyGame_ColorFill> weak = weakSelf<MyGame_ColorFill>();
    for (const auto& part : parts) {
        auto item = FillItem::wrap(part);
        const std::size_t index = items_.size();
        items_.push_back(item);
        auto tracker = MyMouseEventGpu::create(item);
        tracker->addClickHandler(pf::Value(pf::Fn::make([weak, index](const pf::Value&) {
            if (auto g = weak.lock()) g->tapItem(index);
        })));
        trackers_.push_back(tracker);
    }
    for (std::size_t index = 0; index < swatches_.size(); ++index) {
        auto tracker = MyMouseEventGpu::create(swatches_[index].view);
        tracker->addClickHandler(pf::Value(pf::Fn::make([weak, index](const pf::Value&) {
            if (auto g = weak.lock()) g->chooseSwatch(index);
        })));
        trackers_.push_back(tracker);
    }
    begin();
    // Has to follow `begin`, because `chooseSwatch` returns at once while the game is not
    // playable.
    chooseSwatch(0);
}

void MyGame_ColorFill::chooseSwatch(std::size_t index) {
    if (!playable() || done_ || index >= swatches_.size()) return;
    // The growth is added and later subtracted, so a swatch returns to its own scale, as in 0.5,
    // 0.6, 0.5. Choosing the same swatch again shrinks it first, so it does not keep growing.
    if (chosen_) {
        auto& before = swatches_[*chosen_].view;
        before->setScaleX(before->scaleX() - kChosenGrowth);
        before->setScaleY(before->scaleY() - kChosenGrowth);
        Tool_Filters::onClearFilters(before.get());
    }
    auto& now = swatches_[index];
    now.view->setScaleX(now.view->scaleX() + kChosenGrowth);
    now.view->setScaleY(now.view->scaleY() + kChosenGrowth);
    Tool_Filters::addGlowFilter(*now.view, now.color, 1, kGlowBlur, 1);
    chosen_ = index;
}

// Does no range check; callers pass an index below `items_.size()`.
bool MyGame_ColorFill::isTarget(std::size_t index) const { return startsWith(items_[index]->name(), kTarget); }

void MyGame_ColorFill::tapItem(std::size_t index) {
    if (!playable() || done_ || !chosen_ || index >= items_.size()) return;
    items_[index]->fill(swatches_[*chosen_].color);
    // A set of indexes, so recolouring a target does not count it twice.
    if (isTarget(index)) filledTargets_.insert(index);
    if (!solved()) return;
    done_ = true;
    Config::Log("过关");
    const auto& item = items_[index];
    // The event carries the global position of the part whose tap finished the picture, taken from
    // its x and y within `area_`.
    const pf::gpu::Point at = area_->localToGlobal({item->x(), item->y()});
    GameEvents::send(GameEvents::Complete, pf::Value::object({{"x", pf::Value(at.x)}, {"y", pf::Value(at.y)}}));
}

bool MyGame_ColorFill::solved() const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (isTarget(i) && !filledTargets_.count(i)) return false;
    if (!sameColor_) return true;
    std::map<std::string, std::uint32_t> groupColor;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!isTarget(i)) continue;
        // `emplace` stores a colour for the group's first part and leaves it alone for later ones,
        // which are compared with it. Red then blue in group "A" is not solved until one is
        // repainted; two groups may share a colour.
        auto [it, first] = groupColor.emplace(groupOf(items_[i]->name()), items_[i]->color());
        if (!first && it->second != items_[i]->color()) return false;
    }
    return true;
}

void MyGame_ColorFill::destroyGame() {
    // Trackers end before the items and swatches they were made on are released.
    for (auto& tracker : trackers_) tracker->destroyF();
    trackers_.clear();
    items_.clear();
    swatches_.clear();
    area_ = nullptr;
}
