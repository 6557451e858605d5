// KGameSprite: the boxes a shown frame gives the sprite (attack, body,
// border, floor and action boxes), their normalisation into the walking-line
// layer with its cache, the size queries and the debug drawing.
//
// Box records are the symbol's own frame data, shared by every clip of the
// symbol and used as they are: a record spanning frames keeps its identity,
// which is how the current border box and the cache recognise it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/foundation/Util.h"
#include "engine/movie/MovieHelpers.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RedrawTracker.h"
#include "platform/gpu/Stage.h"

using namespace fight_detail;

namespace {

bool isAttack(const pf::Value& o) { return !hasType(o); }
bool isAction(const pf::Value& o) { return areaTypeOf(o) == 4; }
bool isBorder(const pf::Value& o) { return boxType(o) == 1 && areaTypeOf(o) == 3; }
bool isFloorBox(const pf::Value& o) {
    if (!o.objectPtr()) return o.get("id").isString() && o.get("id").toString().find("地面") != std::string::npos;
    const pf::Value* id = field(o, "id");
    const auto text = id ? id->asText() : std::nullopt;
    return text && text->find("地面") != std::string::npos;
}

bool isMaskBox(const pf::Value& o) {
    if (!o.objectPtr()) return o.get("oi").isString() && o.get("oi").toString() == "遮罩";
    const pf::Value* oi = field(o, "oi");
    const auto text = oi ? oi->asText() : std::nullopt;
    return text && *text == "遮罩";
}

// Drops the records that match from a held list.
template <class Pred>
void dropFrom(const pf::Value& list, Pred pred) {
    pf::Array* a = list.arrayPtr();
    if (!a) return;
    auto& items = a->items();
    items.erase(std::remove_if(items.begin(), items.end(), pred), items.end());
}

}  // namespace

void KGameSprite::areaHandle(const pf::Value& arr) {
    // The box version moves only when the boxes to be hit on change: the
    // held ones (body boxes, action boxes aside) differ from the records
    // noted at the last frame. A frame that shows the same body keeps it,
    // whether or not anyone has asked for the sprite's hit boxes since.
    auto noteHitBoxes = [this] {
        bool same = true;
        std::size_t n = 0;
        if (pf::Array* held = u_area.arrayPtr())
            for (const pf::Value& o : held->items()) {
                if (!hasType(o) || areaTypeOf(o) == 4) continue;
                if (n == heldHitRecords_.size()) {
                    heldHitRecords_.push_back(o);
                    same = false;
                } else if (heldHitRecords_[n].identity() != o.identity()) {
                    heldHitRecords_[n] = o;
                    same = false;
                }
                ++n;
            }
        if (n != heldHitRecords_.size()) {
            heldHitRecords_.resize(n);
            same = false;
        }
        if (!same) boxesChanged();
    };
    pf::Array* frame = arr.arrayPtr();
    // A label entered again after an action that let its boxes carry over
    // keeps what it holds for its first frame: only the mask is taken.
    if (extendsArea && frame && frame->length() > 0 && extendsArea == getCurrLabel()) {
        extendsArea.reset();
        const std::vector<pf::Value> records = frame->items();
        for (auto it = records.rbegin(); it != records.rend() && !maskQuad; ++it)
            if (isMaskBox(*it)) makeAreaMask(*it);
        return;
    }
    if (frame && sortFrameAgain(frame->items())) return;
    sortedFrame_.valid = false;
    if (!frame || frame->length() == 0) {
        auto spent = [](const pf::Value& o) { return isAttack(o) || isAction(o); };
        dropFrom(u_area2, spent);
        dropFrom(u_area, spent);
        flushDebugArea();
        return;
    }
    const std::vector<pf::Value> records = frame->items();
    for (auto it = records.rbegin(); it != records.rend() && !maskQuad; ++it)
        if (isMaskBox(*it)) makeAreaMask(*it);
    // Body boxes of the frame replace the held ones of their kind.
    for (const pf::Value* held : {&u_area2, &u_area}) {
        bool plainDropped = false;
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            if (!hasType(*it)) continue;
            const int at = areaTypeOf(*it);
            if (at != 2 && at != 4 && !plainDropped) {
                plainDropped = true;
                dropFrom(*held, [](const pf::Value& o) { return hasType(o) && areaTypeOf(o) == 0; });
            }
            if (at == 0) continue;
            dropFrom(*held, [at](const pf::Value& o) { return areaTypeOf(o) == at; });
        }
    }
    bool taken = false, borderChanged = false;
    pf::Value floors = pf::Value::null();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const pf::Value& o = *it;
        if (!o.isObject()) continue;
        if (o.has("showCon") && !checkShowCon(o)) continue;
        if (isFloorBox(o)) {
            if (floors.isNull()) floors = pf::Value::array();
            floors.arrayPtr()->push(o);
            continue;
        }
        if (isBorder(o) && o.identity() != borderArea_.identity()) {
            borderArea_ = o;
            srcHalfX = static_cast<double>(o.get("w").toInt32() >> 1);
            halfX = srcHalfX * std::abs(scaleX());
            borderChanged = true;
        }
        const int at = areaTypeOf(o);
        if (boxType(o) == 1 && (at == 1 || at == 2 || at == 3)) {
            shadowWidthFrom(o);
            if (at == 1) continue;  // a shadow box is never held
        }
        if (isAction(o)) checkAreaAction(o);
        if (disposing_) {
            noteHitBoxes();
            return;
        }
        if (!taken) {
            taken = true;
            if (u_area2.isNull()) u_area2 = pf::Value::array();
            if (u_area.isNull()) u_area = pf::Value::array();
            auto spent = [](const pf::Value& r) { return isAttack(r) || isAction(r); };
            dropFrom(u_area2, spent);
            dropFrom(u_area, spent);
        }
        u_area2.arrayPtr()->push(o);
        u_area.arrayPtr()->push(o);
    }
    if (!floors.isNull()) floorArr = floors;
    noteHitBoxes();
    if (taken) noteSortedFrame(records);
    if (!taken) {
        if (borderChanged) checkBorder();
        return;
    }
    // The pass may take the sprite out of the scene for good (a target's
    // reaction): it lives until the frame's boxes are done with.
    const auto keep = sharedFromThis();
    execAreas();
    if (borderChanged) checkBorder();
}

namespace {

// The same plain records in the same order (a remembered frame holds plain
// records only, so the objects answer for identity).
bool sameRecords(const std::vector<pf::Value>& now, const std::vector<pf::Value>& kept) {
    return now.size() == kept.size() &&
           std::equal(now.begin(), now.end(), kept.begin(), [](const pf::Value& x, const pf::Value& y) {
               return x.objectPtr() == y.objectPtr();
           });
}

}  // namespace

void KGameSprite::noteSortedFrame(const std::vector<pf::Value>& records) {
    SortedFrame& m = sortedFrame_;
    m.valid = false;
    pf::Array* held2 = u_area2.arrayPtr();
    pf::Array* held = u_area.arrayPtr();
    if (!held2 || !held || held2 == held || !sameRecords(held2->items(), held->items())) return;
    // Only frames whose sorting has no effect of its own and reads nothing
    // but the records' kinds: no show condition, floor, mask or action box.
    m.kinds.clear();
    for (const pf::Value& o : records) {
        const BoxKind k = boxKindOf(o);
        if (!k.plain || k.showCon || k.floor || k.mask || k.areaType == 4) return;
        m.kinds.push_back(k);
    }
    m.heldKinds.clear();
    for (const pf::Value& o : held2->items()) {
        const BoxKind k = boxKindOf(o);
        if (!k.plain) return;
        m.heldKinds.push_back(k);
    }
    m.records = records;
    m.held = held2->items();
    m.valid = true;
}

bool KGameSprite::sortFrameAgain(const std::vector<pf::Value>& records) {
    SortedFrame& m = sortedFrame_;
    if (!m.valid) return false;
    pf::Array* held2 = u_area2.arrayPtr();
    pf::Array* held = u_area.arrayPtr();
    if (!held2 || !held || held2 == held) return false;
    if (!sameRecords(records, m.records) || !sameRecords(held2->items(), m.held)) return false;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (boxKindOf(records[i]) != m.kinds[i]) return false;
    // Held records of this frame were looked at above.
    for (std::size_t i = 0; i < m.held.size(); ++i) {
        const pf::Object* id = m.held[i].objectPtr();
        if (std::none_of(records.begin(), records.end(), [id](const pf::Value& r) { return r.objectPtr() == id; }) &&
            boxKindOf(m.held[i]) != m.heldKinds[i])
            return false;
    }
    // u_area: the list, or the list short of attack boxes the pass spent.
    const std::vector<pf::Value>& now = held->items();
    std::size_t j = 0;
    for (std::size_t i = 0; i < m.held.size(); ++i) {
        if (j < now.size() && now[j].objectPtr() == m.held[i].objectPtr()) ++j;
        else if (m.heldKinds[i].typed) return false;
    }
    if (j != now.size()) return false;
    // A border box the sprite does not hold as its border is taken anew.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (m.kinds[i].type == 1 && m.kinds[i].areaType == 3 && records[i].objectPtr() != borderArea_.objectPtr())
            return false;
    if (now.size() != m.held.size()) held->items() = m.held;
    // What the sorting does besides: the shadow width of the body boxes that
    // carry it, from the last record to the first.
    for (std::size_t i = records.size(); i-- > 0;) {
        const BoxKind& k = m.kinds[i];
        if (k.type != 1 || k.areaType < 1 || k.areaType > 3) continue;
        shadowWidthFrom(records[i]);
    }
    execAreas();
    return true;
}

void KGameSprite::makeAreaMask(const pf::Value& o) {
    pf::gpu::DisplayObjectContainer* layer = parent();
    if (!layer) return;
    // A unit quad stretched over the box, in the sprite's own transformation.
    auto q = std::make_shared<pf::gpu::Quad>(1, 1, 0xFF0000);
    q->setX(o.get("x").toNumber());
    q->setY(o.get("y").toNumber());
    q->setScaleX(o.get("w").toNumber());
    q->setScaleY(o.get("h").toNumber());
    pf::gpu::Matrix m = q->transformationMatrix();
    m.concat(static_cast<const pf::gpu::DisplayObject&>(*this).transformationMatrix());
    q->setTransformationMatrix(m);
    q->setTouchable(false);
    layer->addChild(q);
    maskQuad = q;
    setMask(q);
}

void KGameSprite::clearAreaMask() { removeMaskQuad(); }

void KGameSprite::checkAreaAction(const pf::Value& o) {
    std::string text = o.get("oi").isNullish() ? std::string() : o.get("oi").toString();
    if (text.empty()) return;
    if (text.starts_with("配置:")) {
        const std::optional<std::string> row = Util::getPeizhi(text);
        if (!row) return;
        text = *row;
    }
    const std::vector<std::string> pieces = movie::splitFields(text, ';');
    if (!formatArea(o)) return;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->empty()) continue;
        // Each effect stands at the box: a fresh position record per piece.
        playEffectByStr(pf::Value(*it), nullptr, pf::Value::null(), false, getFormatAreaObj(o));
        if (disposing_) return;
    }
}

void KGameSprite::shadowWidthFrom(const pf::Value& o) {
    double w;
    if (const BoxDigest* d = digestOf(o)) {
        w = d->w * scale();
        if (d->ss == d->ss) w *= d->ss;
    } else {
        w = o.get("w").toNumber() * scale();
        if (o.has("ss") && o.get("ss").isNumber()) w *= o.get("ss").toNumber();
    }
    if (w != shadowW_) takeShadowWidth(w);
}

void KGameSprite::takeShadowWidth(double w) {
    shadowW_ = w;
    if (shadow.isObject()) shadow.set("w", w);
    else shadow = pf::Value::object({{"w", w}});
    if (shadowType == 0)
        if (auto img = shadowImage()) {
            img->setWidth(w * shadowWScale);
            shadowImgY = std::abs(img->scaleX());
            img->setScaleY(shadowImgY);
        }
    if (KWorld* wd = world()) wd->flushShadows(10);
}

const AreaBox* KGameSprite::formatArea(const pf::Value& o) {
    if (!o.isObject()) return nullptr;
    pf::gpu::DisplayObjectContainer* layer = parent();
    if (!layer || !world() || !onStage()) return nullptr;
    // Keyed on the exact drawn scale (a scale change inside one unit must
    // not keep old boxes), the whole x and the whole drawn y; the sign of
    // scaleX covers turning. A record whose members changed is read again.
    const double sx = scaleX(), sy = scaleY();
    const double kx = std::floor(x()), ky = std::floor(superY());
    const BoxDigest* d = digestOf(o);
    const std::uint64_t members = d ? d->serial : 0;
    auto found = areaCache_.find(o.identity());
    if (found != areaCache_.end()) {
        const CachedArea& c = found->second;
        if (c.scale == sx && c.scaleY == sy && c.x == kx && c.y == ky && c.members == members) return &c.box;
    }
    const pf::gpu::DisplayObject* space = this;
    std::shared_ptr<pf::gpu::DisplayObject> km;
    if (!d || d->km) km = o.get("km").asHost<pf::gpu::DisplayObject>();
    if (km) space = km.get();
    const pf::gpu::Matrix m = space->getTransformationMatrix(layer);
    const double lx = d ? d->x : o.get("x").toNumber(), ly = d ? d->y : o.get("y").toNumber();
    const double lw = d ? d->w : o.get("w").toNumber(), lh = d ? d->h : o.get("h").toNumber();
    const pf::gpu::Point a = m.transformPoint(lx, ly);
    const pf::gpu::Point b = m.transformPoint(lx + lw, ly + lh);
    AreaBox box;
    box.x = std::min(a.x, b.x);
    box.x2 = std::max(a.x, b.x);
    box.y = std::min(a.y, b.y);
    box.y2 = std::max(a.y, b.y);
    box.w = box.x2 - box.x;
    box.h = box.y2 - box.y;
    box.o = o;
    CachedArea& c = areaCache_[o.identity()];
    c = CachedArea{box, sx, sy, kx, ky, members};
    return &c.box;
}

bool KGameSprite::onStage() {
    // Only a parent change anywhere can take the sprite off the stage, and
    // every one counts as a move.
    const std::uint64_t places = pf::gpu::PlaceTracker::count();
    if (places == onStageAt_) return true;
    if (!stage()) return false;
    onStageAt_ = places;
    return true;
}

pf::Value KGameSprite::getFormatAreaObj(const pf::Value& o, double) {
    const AreaBox* b = formatArea(o);
    if (!b) return pf::Value::null();
    return pf::Value::object(
        {{"x", b->x}, {"y", b->y}, {"x2", b->x2}, {"y2", b->y2}, {"w", b->w}, {"h", b->h}});
}

pf::Value KGameSprite::getUnderattackAreaObj(bool isGetCurr) {
    pf::Value list = u_area2;
    if (!isGetCurr) {
        const pf::Value first = mcObj().get("areaObject").get("0");
        if (first.isArray()) list = first;
    }
    pf::Array* a = list.arrayPtr();
    if (!a) return pf::Value::null();
    const auto& items = a->items();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (isBorder(*it)) return *it;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (boxType(*it) == 1) return *it;
    return pf::Value::null();
}

pf::Value KGameSprite::getUAreaObj() {
    pf::Array* a = u_area2.arrayPtr();
    if (!a) return pf::Value::null();
    const auto& items = a->items();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (isBorder(*it)) return *it;
    for (const pf::Value& o : items)
        if (boxType(o) == 1) return o;
    return pf::Value::null();
}

// The held body's size in local units, else the clip's.
double KGameSprite::areaSize(std::string_view key, double clipSize, double scale) {
    const pf::Value o = getUAreaObj();
    const double v = o.isObject() ? o.get(key).toNumber() : 0;
    if (v != 0 && !std::isnan(v)) return v;
    const double s = std::abs(scale);
    return s > 0 ? clipSize / s : clipSize;
}

double KGameSprite::getAreaHeight() { return areaSize("h", height(), scaleY()); }

double KGameSprite::getAreaWidth() { return areaSize("w", width(), scaleX()); }

void KGameSprite::flushDebugArea() {
    if (!isDebugArea) return;
    pf::gpu::DisplayObjectContainer* layer = parent();
    if (!layer) return;
    if (!debugCross_) {
        debugCross_ = std::make_shared<pf::gpu::Quad>(10, 10, 0x9900FF);
        debugCross_->setPivotX(5);
        debugCross_->setPivotY(5);
    }
    debugCross_->setX(x());
    debugCross_->setY(y_);
    layer->addChild(debugCross_);
    const bool hasBoxes = u_area2.length() > 0 || floorArr.length() > 0;
    if (!hasBoxes) return;
    for (auto& q : debugQuads_) q->removeFromParent(true);
    debugQuads_.clear();
    auto draw = [&](const pf::Value& o) {
        const AreaBox* b = formatArea(o);
        if (!b) return;
        std::uint32_t color = 0x0000FF;
        if (isFloorBox(o)) color = 0xFFCC00;
        if (isBorder(o)) color = 0xFFFF00;
        if (isAction(o)) color = 0xFF00FF;
        if (isAttack(o)) color = 0xFF0000;
        auto q = std::make_shared<pf::gpu::Quad>(std::max(1.0, b->w), std::max(1.0, b->h), color);
        q->setX(b->x);
        q->setY(b->y);
        q->setAlpha(0.6);
        layer->addChild(q);
        debugQuads_.push_back(q);
    };
    pf::Value named = pf::Value::null();
    if (pf::Array* a = u_area2.arrayPtr())
        for (const pf::Value& o : a->items()) {
            draw(o);
            if (o.get("id").isString() && o.get("id").toString() == "debug") named = o;
        }
    if (pf::Array* a = floorArr.arrayPtr())
        for (const pf::Value& o : a->items()) draw(o);
    if (debugIdQuad_) debugIdQuad_->removeFromParent(true);
    debugIdQuad_.reset();
    if (named.isObject()) {
        debugIdQuad_ = std::make_shared<pf::gpu::Quad>(std::max(1.0, named.get("w").toNumber()),
                                                       std::max(1.0, named.get("h").toNumber()), 0x00FF00);
        debugIdQuad_->setX(named.get("x").toNumber());
        debugIdQuad_->setY(named.get("y").toNumber());
        debugIdQuad_->setAlpha(0.6);
        addChild(debugIdQuad_);
    }
}
