// The list binding: lists read from their bundle samples, template copies,
// placement of items.
#include "ui/MyViewSlideMCs.h"

#include <cmath>

#include "bundle/source/MySourceManager.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfSprite.h"
#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Rectangle.h"
#include "platform/gpu/Sprite.h"
#include "ui/MyScoll.h"
#include "ui/MySlideMC.h"
#include "ui/MySlideMC_defaultOne.h"
#include "ui/UiTrace.h"

namespace {

// A record entry that is given and not 0.
bool given(const pf::Value& record, std::string_view key) {
    // Missing, zero and unreadable entries all count as not given, so a 0 in the metadata means
    // "work it out" rather than a real size.
    const pf::Value v = record.get(key);
    return !v.isNullish() && v.toNumber() != 0 && !std::isnan(v.toNumber());
}

double num(const pf::Value& record, std::string_view key) { return record.get(key).toNumber(); }

// Drops the fraction, so positions that differ by less than a pixel, such as 10.2 and 10.7,
// compare as equal.
long whole(double v) { return static_cast<long>(v); }

// Sprites and images keep their class link in unrelated fields, so both types are tried; other
// objects give an empty string.
std::string linkOf(const pf::gpu::DisplayObject* object) {
    if (auto* s = dynamic_cast<const SwfSprite*>(object)) return s->classLink;
    if (auto* i = dynamic_cast<const SwfImage*>(object)) return i->classLink;
    return {};
}

std::string bundleOf(const pf::gpu::DisplayObject* object) {
    if (auto* s = dynamic_cast<const SwfSprite*>(object)) return s->swfName;
    if (auto* i = dynamic_cast<const SwfImage*>(object)) return i->swfName;
    return {};
}

}  // namespace

// Binds each matching container child in turn. A child that can't be bound is skipped with a trace
// line, and the others still work.
std::shared_ptr<MyViewSlideMCs> MyViewSlideMCs::create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite) {
    std::shared_ptr<MyViewSlideMCs> self(new MyViewSlideMCs());
    if (!sprite) return self;
    Tool_Function::onTouchable(pf::Value(std::static_pointer_cast<pf::Host>(sprite)));
    // Kept as the default bundle for item copies when a caller names none.
    self->swfName = bundleOf(sprite.get());
    for (int i = 0; i < sprite->numChildren(); ++i) {
        auto child = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprite->getChildAt(i));
        if (child && child->name().starts_with(kPrefix)) self->bindOne(child);
    }
    return self;
}

MyViewSlideMCs::~MyViewSlideMCs() = default;

std::string MyViewSlideMCs::listName(const std::string& name) {
    return name.starts_with(kPrefix) ? name.substr(kPrefix.size()) : name;
}

// Reads a list's layout from its design samples: "_layer" gives the viewport, "one" the item
// template and start position, and "one2", "one3" and so on the spacing. Metadata supplies or
// overrides parts of this. The samples are then taken out and a MySlideMC is put to work on a
// fresh content sprite. Both required children are checked before anything is changed, so a failed
// bind leaves the child as it was.
void MyViewSlideMCs::bindOne(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& s) {
    const std::string n = listName(s->name());
    auto layer = s->getChildByName("_layer");
    if (!layer) {
        UiTrace::line("解析MyViewSlideMCs错误，没有_layer");
        return;
    }
    auto o = std::dynamic_pointer_cast<SwfSprite>(s->getChildByName("one"));
    if (!o) {
        UiTrace::line("解析MyViewSlideMCs错误，没有one");
        return;
    }
    auto* bundleSprite = dynamic_cast<SwfSprite*>(s.get());
    const pf::Value meta = bundleSprite && bundleSprite->metaData.isObject() ? bundleSprite->metaData
                                                                             : pf::Value::object();
    const bool hasDirection = !meta.get("方向").isNullish();
    // Without a stated direction the layer's shape decides: wider than tall scrolls horizontally.
    // The samples may still correct this below.
    bool horizontal = hasDirection ? meta.get("方向").toString() == "x" : layer->width() > layer->height();
    const std::string edge = meta.get("边界").isNullish() ? "mid" : meta.get("边界").toString();
    const double lx = layer->x(), ly = layer->y(), lw = layer->width(), lh = layer->height();

    // The content sprite takes over the layer's position. The layer leaves the display list but
    // stays alive through its pointer, and is handed to the list further down.
    auto content = std::make_shared<pf::gpu::Sprite>();
    content->setX(lx);
    content->setY(ly);
    s->addChild(content);
    s->removeChild(layer.get());

    pf::Value rec = pf::Value::object();
    for (const char* key : {"w", "h", "mid"})
        if (given(meta, key)) rec.set(key, meta.get(key));
    // Both keys end up under "每排数量": it is the number of items in one line across the scroll
    // direction, whether that line is a row or a column.
    if (given(meta, "每排数量")) rec.set("每排数量", meta.get("每排数量"));
    else if (given(meta, "每列数量")) rec.set("每排数量", meta.get("每列数量"));
    if (!meta.get("one大小").isNullish()) rec.set("one大小", meta.get("one大小"));

    s->removeChild(o.get());
    const std::string url = o->classLink;
    DicOneURL[n] = url;
    const double ox = o->x(), oy = o->y(), ow = o->width(), oh = o->height();
    // Item positions are relative to the content sprite, which sits at the layer's corner. With
    // the layer at (10, 20) and "one" at (14, 26), the start is (4, 6).
    rec.set("startX", pf::Value(ox - lx));
    rec.set("startY", pf::Value(oy - ly));

    auto sample = [&](int k) { return s->getChildByName("one" + std::to_string(k)); };
    if (auto t = s->getChildByName("one2")) {
        s->removeChild(t.get());
        const double tx = t->x(), ty = t->y();
        // A second sample that is off on both axes means a staggered list: it may have its own
        // template, stored under the name plus "_间隔", and its offset across the scroll direction
        // is where every second item goes.
        if (ty != oy && tx != ox) {
            rec.set("间隔排列", pf::Value(true));
            DicOneURL[n + "_间隔"] = linkOf(t.get());
            if (horizontal) rec.set("h", pf::Value(ty - oy));
            else rec.set("w", pf::Value(tx - ox));
        } else {
            if (!hasDirection) {
                // The step from "one" to "one2" gives a first guess. A later sample that differs
                // from "one2" on both axes shows that the first two only filled a line, so the
                // guess is turned round. For samples at (0, 0), (100, 0) and (0, 100) the guess is
                // horizontal, and the third makes the list vertical.
                horizontal = whole(tx) != whole(ox);
                for (int k = 3; auto next = sample(k); ++k)
                    if (next->x() != tx && next->y() != ty) {
                        horizontal = !horizontal;
                        break;
                    }
            }
            if (!given(rec, "每排数量")) {
                // True when "one2" sits beside "one" across the scroll direction, so that one line
                // holds several items.
                const bool across = horizontal ? oy != ty : ox != tx;
                if (across) {
                    const double size = horizontal ? oh : ow;
                    const double mid = horizontal ? ty - oy - oh : tx - ox - ow;
                    const double span = horizontal ? lh : lw;
                    rec.set("mid", pf::Value(mid));
                    if (size + mid > 0) {
                        // Counts how many items fit across. The last one needs no gap after it, so
                        // a remainder as large as an item adds one more: a span of 320 with items
                        // of 100 and gaps of 10 gives floor(320 / 110) = 2, rest 100, so 3.
                        const double rows = std::floor(span / (size + mid));
                        const double rest = span - rows * (size + mid);
                        rec.set("每排数量", pf::Value(rows + (rest >= size ? 1 : 0)));
                    }
                }
            }
            // Only when nothing else fixes the spacing is the distance between the first two
            // samples taken as the step along the scroll direction.
            if (!given(rec, "w") && !given(rec, "h") && !given(rec, "mid")) {
                if (horizontal) rec.set("w", pf::Value(tx - ox));
                else rec.set("h", pf::Value(ty - oy));
            }
        }
        // Walks the remaining samples until one leaves the first line. Those still on it raise the
        // count per line to at least their own number; the first one off it gives the step between
        // lines, replacing a value from the metadata, and ends the walk.
        for (int k = 3; auto next = sample(k); ++k) {
            s->removeChild(next.get());
            const bool stays = horizontal ? whole(next->x()) == whole(ox) : whole(next->y()) == whole(oy);
            if (stays) {
                if (given(rec, "每排数量") && num(rec, "每排数量") < k) rec.set("每排数量", pf::Value(k));
                continue;
            }
            if (horizontal) rec.set("w", pf::Value(next->x() - ox));
            else rec.set("h", pf::Value(next->y() - oy));
            break;
        }
        // Fills in the step across the scroll direction if nothing has set it. A result of 0
        // counts as not given, so addSlideMc then measures the first item instead.
        if (horizontal && rec.get("h").isNullish()) rec.set("h", pf::Value(ty - oy));
        if (!horizontal && rec.get("w").isNullish()) rec.set("w", pf::Value(tx - ox));
        // Clears leftover samples of the same template, such as those after the walk's break. It
        // runs backwards because each removal shifts the indices after it.
        for (int i = s->numChildren() - 1; i >= 0; --i) {
            auto copy = std::dynamic_pointer_cast<SwfSprite>(s->getChildAt(i));
            if (copy && copy->classLink == url) s->removeChild(copy.get(), true);
        }
    }
    Dic_Meta.set(std::string_view(n), rec);

    auto list = MySlideMC::create(content, horizontal, !horizontal, pf::gpu::Rectangle{0, 0, lw, lh}, edge);
    list->setName(s->name());
    // Left at the list's own default when neither metadata nor samples gave a count.
    if (given(rec, "每排数量")) list->numOneRow = static_cast<int>(num(rec, "每排数量"));
    if (auto bar = std::dynamic_pointer_cast<pf::gpu::Sprite>(s->getChildByName("_滑动条")))
        list->setValue("滑动条", pf::Value(std::static_pointer_cast<pf::Host>(MyScoll::create(bar))));
    list->setValue("透明图", pf::Value(std::static_pointer_cast<pf::Host>(layer)));
    if (auto line = s->getChildByName("_分割线")) {
        s->removeChild(line.get());
        // The divider is kept as a description (bundle, class link, position) instead of the
        // object itself, which has just left the display list.
        list->setValue("分割线", pf::Value::object({{"swf", pf::Value(bundleOf(line.get()))},
                                                  {"url", pf::Value(linkOf(line.get()))},
                                                  {"x", pf::Value(line->x())},
                                                  {"y", pf::Value(line->y())}}));
    }
    // Stays hidden until addSlideMc supplies items.
    list->setVisible(false);
    DicMc[n] = list;
}

std::shared_ptr<MySlideMC> MyViewSlideMCs::getSlide(const std::string& name) const {
    const auto it = DicMc.find(listName(name));
    return it == DicMc.end() ? nullptr : it->second;
}

// Picks the template class for item number `count`, counted from 0. In a staggered list odd
// numbers use the second template, which matches the placement in addSlideMc, where every second
// item is offset. Other lists use the first one throughout.
std::optional<std::string> MyViewSlideMCs::getOneClass_ByName(const std::string& name, int count) const {
    const std::string n = listName(name);
    const auto first = DicOneURL.find(n);
    if (first == DicOneURL.end()) return std::nullopt;
    if (count % 2 != 0 && Dic_Meta.get(std::string_view(n)).get("间隔排列").toBoolean())
        if (const auto second = DicOneURL.find(n + "_间隔"); second != DicOneURL.end()) return second->second;
    return first->second;
}

// Makes a display object from the list's first template. Gives null for an unknown list or while
// no source manager exists; without a bundle name, the one the sprite came from is used.
std::shared_ptr<pf::gpu::DisplayObject> MyViewSlideMCs::getSlideOne_ByNameFromSwf(
    const std::optional<std::string>& bundle, const std::string& name) const {
    const auto it = DicOneURL.find(listName(name));
    if (it == DicOneURL.end() || !MySourceManager::instance) return nullptr;
    return MySourceManager::getInstance().getSprFromSwf(bundle.value_or(swfName), it->second);
}

// The same copy wrapped as a default item, the type addSlideMc recognises for rows of varying
// height.
std::shared_ptr<MySlideMC_defaultOne> MyViewSlideMCs::getDefaultOne(const std::optional<std::string>& bundle,
                                                                    const std::string& name) const {
    auto copy = getSlideOne_ByNameFromSwf(bundle, name);
    if (!copy) return nullptr;
    auto one = MySlideMC_defaultOne::create();
    one->initF(copy);
    return one;
}

// Fills a list from `args`: the item array, a callback and an optional third value. Items are
// placed by the record that bindOne stored, with missing steps measured from the first item.
// Returns false only for an unknown list; a first entry that isn't an array is logged and the list
// is still shown, with no items added.
bool MyViewSlideMCs::addSlideMc(const std::string& name, const pf::Value& args) {
    const std::string n = listName(name);
    auto list = getSlide(n);
    if (!list) return false;
    list->setVisible(true);
    const pf::Value items = args.at(0);
    const pf::Value rec = Dic_Meta.get(std::string_view(n));
    double w = 0, h = 0;
    bool placedAny = false;
    if (!items.isArray()) {
        Config::Log("MyViewSlideMCs：add按钮集：参数格式错误，应该为[Arr_One,fun]");
    } else {
        // One item per line is the fallback, which makes the list a single row or column.
        const int perRow = given(rec, "每排数量") ? static_cast<int>(num(rec, "每排数量")) : 1;
        const double sx = whole(num(rec, "startX")), sy = whole(num(rec, "startY"));
        const bool alternate = rec.get("间隔排列").toBoolean();
        const bool hasMid = given(rec, "mid");
        const double mid = hasMid ? num(rec, "mid") : 0;
        bool haveW = given(rec, "w"), haveH = given(rec, "h");
        w = haveW ? num(rec, "w") : 0;
        h = haveH ? num(rec, "h") : 0;
        int inLine = 0, c = 0, r = 0, placed = 0;
        double runningY = sy;
        bool first = true;
        const auto& all = items.asArray()->items();
        for (const pf::Value& entry : all) {
            auto item = entry.asHost<pf::gpu::DisplayObject>();
            // Entries that aren't display objects are skipped before any counter moves, so they
            // leave no hole in the layout.
            if (!item) continue;
            auto* one = dynamic_cast<MySlideMC_defaultOne*>(item.get());
            // Decided by the first usable item alone, and only for one item per line, since rows
            // of varying height make no sense in a grid.
            if (first) list->isDefaultOne = one && perRow == 1;
            first = false;
            list->Layer->addChild(item);
            auto pitch = [&](double size) {
                // Without a known gap a tenth of the size is added: an item 95.5 wide gives
                // floor(95 + 9.55) = 104.
                return std::floor(whole(size) + (hasMid ? mid : size / 10));
            };
            // Measured once, from the first item, then kept for all, so the grid stays even when
            // later items differ in size.
            if (!haveW) w = pitch(item->width()), haveW = true;
            if (!haveH) h = pitch(item->height()), haveH = true;
            ++inLine;
            ++placed;
            double x = 0, y = 0;
            if (list->canX && !list->canY) {
                if (alternate) {
                    x = c * w + sx;
                    // `placed` already counts this item, so the second, fourth and so on are
                    // shifted down by h.
                    y = placed % 2 == 0 ? sy + h : sy;
                    ++c;
                } else if (inLine == perRow) {
                    // A horizontal list fills downwards first. This item ends its column, so the
                    // next starts at the top of the following one: with three per line, the fourth
                    // item gets c = 1 and r = 0.
                    inLine = 0;
                    x = c * w + sx;
                    y = r * h + sy;
                    ++c;
                    r = 0;
                } else {
                    x = c * w + sx;
                    y = r * h + sy;
                    ++r;
                }
            } else if (alternate) {
                y = r * h + sy;
                ++r;
                // The same stagger turned for a vertical list: every second item moves right by w,
                // and each item takes a new row.
                x = placed % 2 == 0 ? sx + w : sx;
                ++c;
            } else if (inLine == perRow) {
                inLine = 0;
                x = c * w + sx;
                if (list->isDefaultOne) {
                    y = runningY;
                    // Default items may be taller than the step, so rows are stacked by a running
                    // total instead of r * h. With h = 50 and items 80 and 40 high, the first
                    // three start at 0, 80 and 130 below sy.
                    runningY += std::max<double>(one ? one->H() : 0, h);
                } else {
                    y = r * h + sy;
                }
                c = 0;
                ++r;
            } else {
                x = c * w + sx;
                y = r * h + sy;
                ++c;
            }
            item->setX(x);
            item->setY(y);
            placedAny = true;
        }
        // The item array is passed on as received, including entries skipped above, so its indices
        // stay those of the caller.
        list->setValue("按钮集", pf::Value::array({items, args.at(1), args.length() > 2 ? args.at(2) : pf::Value()}));
    }
    // Called once the items are on the layer and before maxX and maxY are read below to position
    // it.
    list->checkMINXY();
    // The steps are reported to the list as whole pixels, or as 0 when nothing was placed.
    list->w0 = placedAny ? static_cast<int>(w) : 0;
    list->h0 = placedAny ? static_cast<int>(h) : 0;
    if (items.isArray()) {
        list->Layer->setX(list->maxX);
        list->Layer->setY(list->maxY);
    }
    // Comes last, because the layer must be at its starting position before visibility is worked
    // out.
    list->onCheckVisible();
    return true;
}

// No name addresses every list; an unknown name is ignored.
void MyViewSlideMCs::setPauseF(const std::optional<std::string>& name, bool busy) {
    if (!name) {
        for (auto& [key, list] : DicMc) list->setValue("暂停", pf::Value(busy));
        return;
    }
    if (auto list = getSlide(*name)) list->setValue("暂停", pf::Value(busy));
}

void MyViewSlideMCs::destroyF() {
    for (auto& [key, list] : DicMc) list->destroyF();
    DicMc.clear();
    DicOneURL.clear();
    // Replaced by an empty object rather than null, so that it can still be read by key
    // afterwards. With the maps cleared as well, getSlide gives null and addSlideMc returns false.
    Dic_Meta = pf::Value::object();
}

pf::Value MyViewSlideMCs::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    auto optText = [&](std::size_t i) {
        // Keeps a missing or null argument apart from text, so that it means "default bundle" or
        // "every list" instead of a name.
        return arg(i).isNullish() ? std::optional<std::string>() : std::optional<std::string>(arg(i).toString());
    };
    // Turns an empty pointer into a null Value, so script callers can test the result.
    auto host = [](const auto& p) { return p ? pf::Value(std::static_pointer_cast<pf::Host>(p)) : pf::Value::null(); };
    if (name == "getSlide") return host(getSlide(arg(0).toString()));
    if (name == "getOneClass_ByName") {
        const auto url = getOneClass_ByName(arg(0).toString(), args.size() > 1 ? arg(1).toInt32() : -1);
        return url ? pf::Value(*url) : pf::Value::null();
    }
    if (name == "getSlideOne_ByNameFromSwf") return host(getSlideOne_ByNameFromSwf(optText(0), arg(1).toString()));
    if (name == "getDefaultOne") return host(getDefaultOne(optText(0), arg(1).toString()));
    if (name == "addSlideMc") return pf::Value(addSlideMc(arg(0).toString(), arg(1)));
    if (name == "setPauseF") setPauseF(optText(0), arg(1).toBoolean());
    else if (name == "destroyF") destroyF();
    else return pf::Host::callMethod(name, args);
    return pf::Value();
}
