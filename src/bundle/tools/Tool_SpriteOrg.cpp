// Tool_SpriteOrg: wrappers in place, full-screen fitting and centring on the
// classic display list.
#include "bundle/tools/Tool_SpriteOrg.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/tools/SpriteControlHooks.h"
#include "core/Config.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/gpu/Rectangle.h"

namespace {

// A layout position stored for a child of a fitted screen.
struct Design {
    pf::gpu::Rectangle bounds;
    // The child's own x and y, which can differ from the corner of its bounds when its content
    // does not start at its origin.
    double x = 0, y = 0;
};

// Returns the stored layout of a named child, or measures it and stores the result. The stored
// figures matter because on适配满屏 moves the child: measuring again would take the moved place for
// the design and shift it further on each call. The name is the key, so named children that share
// a store need distinct names.
Design designOf(pf::classic::DisplayObject& child, const pf::classic::DisplayObjectContainer& spr,
                const pf::Value& store) {
    const std::string& name = child.name();
    if (!name.empty() && !store.isNullish() && store.has(std::string_view(name))) {
        const pf::Value d = store.get(std::string_view(name));
        return Design{{d.get("bx").toNumber(), d.get("by").toNumber(), d.get("bw").toNumber(), d.get("bh").toNumber()},
                      d.get("x").toNumber(),
                      d.get("y").toNumber()};
    }
    Design d{child.getBounds(&spr), child.x(), child.y()};
    if (!name.empty() && !store.isNullish())
        store.set(std::string_view(name), pf::Value::object({{"bx", pf::Value(d.bounds.x)},
                                           {"by", pf::Value(d.bounds.y)},
                                           {"bw", pf::Value(d.bounds.width)},
                                           {"bh", pf::Value(d.bounds.height)},
                                           {"x", pf::Value(d.x)},
                                           {"y", pf::Value(d.y)}}));
    return d;
}

// One axis of the centre rule: `start`, `size` the design bounds on it,
// `origin` the design position, `shift` the letterbox offset, `last` the
// far-edge position for an element in the outer quarter.
double shifted(double start, double size, double origin, double stageSize, double shift, double last) {
    const double half = std::trunc(stageSize / 2);
    const double c = std::trunc(start + size / 2);
    // A stage size under 2 leaves no half to divide by, so the element stays where it is.
    if (half <= 0) return origin;
    if (c <= half) {
        // With a stage of 1000 and a shift of 40, a centre at 400 has ratio 0.8 and moves by 0.2 *
        // -40 / 2 = -4. A centre at 150 has ratio 0.3, so an element starting at 100 moves by -40
        // * 100 / 500 = -8.
        const double ratio = c / half;
        return ratio >= 0.5 ? origin + (1 - ratio) * (-shift) / 2 : origin - shift * (start / half);
    }
    // The far half counts outward from the middle: a centre at 600 has ratio 0.2 and moves by +4,
    // while one at 900 has ratio 0.8 and takes `last`. A centre exactly at 500 falls in the branch
    // above and does not move.
    const double ratio = (c - half) / half;
    return ratio <= 0.5 ? origin - ratio * (-shift) / 2 : last;
}

// The scales are used as divisors, so zero, NaN and infinity are replaced by 1.
double usableScale(double s) { return std::isfinite(s) && s != 0 ? s : 1; }

}  // namespace

void Tool_SpriteOrg::on替换父类(const std::shared_ptr<pf::classic::DisplayObjectContainer>& spr,
                               const std::shared_ptr<pf::classic::DisplayObject>& child) {
    if (!spr || !child) return;
    spr->setX(child->x());
    spr->setY(child->y());
    child->setX(0);
    child->setY(0);
    // Done while the child is still in its parent, because its index there is needed. A child
    // without a parent is still wrapped, but the wrapper is then placed nowhere.
    if (auto* parent = child->parent()) parent->addChildAt(spr, parent->getChildIndex(child.get()));
    spr->addChild(child);
}

void Tool_SpriteOrg::on适配满屏(pf::classic::DisplayObjectContainer* spr, const pf::Value& Dic适配) {
    if (!spr || Config::TypeFit == 0) return;
    if (Config::stageRec.isNullish()) {
        Config::Log("还没有stageRec，无法适配");
        return;
    }
    const double rx = Config::stageRec.get("x").toNumber(), ry = Config::stageRec.get("y").toNumber();
    const double rw = Config::stageRec.get("width").toNumber(), rh = Config::stageRec.get("height").toNumber();
    double sx = 1, sy = 1;
    // Fit type 1 may carry one scale per axis as an array; in the other cases a single number
    // serves both.
    if (Config::TypeFit == 1 && Config::stageScale.isArray()) {
        sx = Config::stageScale.at(0).toNumber();
        sy = Config::stageScale.at(1).toNumber();
    } else {
        sx = sy = Config::stageScale.toNumber();
    }
    sx = usableScale(sx);
    sy = usableScale(sy);

    // The list is collected first and holds its own references, so the loop below does not depend
    // on spr's child list while it changes the children.
    std::vector<std::shared_ptr<pf::classic::DisplayObject>> children;
    for (int i = 0; i < spr->numChildren(); ++i) children.push_back(spr->sharedChildAt(i));
    for (const auto& child : children) {
        if (!child) continue;
        const std::string& name = child->name();
        // The two inner tests are independent: a name with both marks is stretched both ways, and
        // one with "底" alone is left as it is. Backdrops are handled under each fit type other
        // than 0.
        if (name.find("底") != std::string::npos) {
            if (name.find("宽") != std::string::npos) {
                // With rw 1000, rx 40 and sx 2, the width becomes 1080 and x becomes -20.
                child->setWidth(rw + 2 * rx);
                child->setX(-rx / sx);
            }
            if (name.find("高") != std::string::npos) {
                child->setHeight(rh + 2 * ry);
                child->setY(-ry / sy);
            }
            continue;
        }
        if (Config::TypeFit != 1) continue;
        const Design d = designOf(*child, *spr, Dic适配);
        const pf::gpu::Rectangle& b = d.bounds;
        // For bounds from 850 to 950 and rx 40, the far-edge position is 950 + 40 - 100 = 890.
        child->setX(shifted(b.x, b.width, d.x, Config::stageW, rx, std::trunc(b.right()) + rx - b.width));
        child->setY(shifted(b.y, b.height, d.y, Config::stageH, ry, std::trunc(b.bottom()) + ry / sy - b.height));
    }
}

void Tool_SpriteOrg::on居中对齐(pf::classic::DisplayObject* spr, const pf::classic::DisplayObject* parent) {
    if (!spr) return;
    if (!parent) {
        spr->setX((Config::stageW - spr->width()) / 2);
        spr->setY((Config::stageH - spr->height()) / 2);
        return;
    }
    double x = (parent->width() - spr->width()) / 2, y = (parent->height() - spr->height()) / 2;
    // Outside the parent its offset has to be added: a parent at x 50 and 300 wide puts a 100 wide
    // spr at 100 + 50 = 150. This fits objects that share a coordinate space, such as siblings.
    if (parent != spr->parent()) {
        x += parent->x();
        y += parent->y();
    }
    spr->setX(x);
    spr->setY(y);
}

// ----- controls over named children -----

std::shared_ptr<pf::classic::DisplayObject> Tool_SpriteOrg::getBtn(
    const std::shared_ptr<pf::classic::DisplayObjectContainer>& spr, const std::string& url) {
    if (!spr || !SpriteControlHooks::makeClassicButton) return nullptr;
    pf::classic::DisplayObject* child = spr->getChildByName(url);
    if (!child) return nullptr;
    // The lookup gives a bare pointer, while the factory takes shared ownership, so the child
    // supplies its own shared pointer.
    return SpriteControlHooks::makeClassicButton(child->sharedFromThis());
}
