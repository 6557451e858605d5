// The resizable UI clip: construction, layout records and the layout.
#include "engine/media/KUI.h"

#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/MatrixBox.h"
#include "engine/movie/LayerElements.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/SubTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/Tween.h"

using pf::gpu::DisplayObject;

namespace {
bool has(const std::string& text, char c) { return text.find(c) != std::string::npos; }
// "C" counts only after the first character.
bool centres(const std::string& p) { return p.find('C', 1) != std::string::npos; }
// Missing fields read as empty text, so the letter and type tests on them simply fail.
std::string text(const pf::Value& v) { return v.isNullish() ? std::string() : v.toString(); }
}  // namespace

// ----- elements -----

const void* KUI::Element::key() const { return d ? static_cast<const void*>(d.get()) : area.asObject().get(); }
std::string KUI::Element::name() const { return d ? d->name() : text(area["name"]); }
double KUI::Element::x() const { return d ? d->x() : area["x"].toNumber(); }
double KUI::Element::y() const { return d ? d->y() : area["y"].toNumber(); }
double KUI::Element::width() const { return d ? d->width() : area["width"].toNumber(); }
double KUI::Element::height() const { return d ? d->height() : area["height"].toNumber(); }
void KUI::Element::setX(double v) const { d ? d->setX(v) : area.set("x", v); }
void KUI::Element::setY(double v) const { d ? d->setY(v) : area.set("y", v); }
void KUI::Element::setWidth(double v) const { d ? d->setWidth(v) : area.set("width", v); }
void KUI::Element::setHeight(double v) const { d ? d->setHeight(v) : area.set("height", v); }
// Areas are laid out through width and height, while their data also carries w and h; this brings
// the second pair into line. Display objects need no copy.
void KUI::Element::copyBack() const {
    if (d) return;
    area.set("w", area["width"]);
    area.set("h", area["height"]);
}

// ----- construction -----

KUI::Options KUI::optionsFor(const pf::Value& lib, const std::string& mcName, bool isInSkeleton,
                             double set_libScale, bool set_blendMode, KMovieClip* parentKM) {
    // An empty name stands for the library's "root" symbol.
    const std::string symbolName = mcName.empty() ? "root" : mcName;
    const pf::Value symbol = lib.isNullish() ? pf::Value::null() : lib["mcObjs"][symbolName];
    // A stage-fit symbol takes its library scale from the design height.
    if (symbol.isObject() && symbol["screenW"].isNumber()) set_libScale = kNaN;
    Options options;
    options.isInSkeleton = isInSkeleton;
    options.set_blendMode = set_blendMode;
    options.set_libScale = set_libScale;
    options.parentKM = parentKM;
    return options;
}

// A string is taken as a library name and looked up; another value is used as the library itself.
pf::Value KUI::libraryOf(const pf::Value& libObj) {
    return libObj.isString() ? KAssetManager::getInstance().getLibObj(libObj.toString()) : libObj;
}

std::shared_ptr<KUI> KUI::create(const pf::Value& libObj, const std::string& mcName, bool isInSkeleton,
                                 double set_libScale, bool set_blendMode, KMovieClip* parentKM) {
    const pf::Value lib = libraryOf(libObj);
    const Options options = optionsFor(lib, mcName, isInSkeleton, set_libScale, set_blendMode, parentKM);
    // The clip must be owned by a shared_ptr before setUp, which hands that pointer to bind.
    auto ui = std::make_shared<KUI>(options);
    setUp(ui, lib, mcName, options);
    return ui;
}

void KUI::setUp(const std::shared_ptr<KUI>& ui, const pf::Value& lib, const std::string& mcName,
                const Options& options) {
    // Comes first: the size, the symbol data and the children read below belong to the bound clip.
    bind(ui, lib, mcName, 1, options);
    // The base class is named explicitly because KUI::width reports the assigned size once
    // hasLayoutData_ is set. srcW and srcH are the unstretched size from which the stretch factors
    // are worked out.
    ui->srcW = ui->KMovieClip::width();
    ui->srcH = ui->KMovieClip::height();
    const pf::Value mc = ui->mcObj();
    ui->hasLayoutData_ =
        mc.isObject() && (mc["screenW"].isNumber() || !mc["uiObj"].isNullish() || !mc["uiObj9"].isNullish());
    ui->initObj9();
    // Records the children's geometry before the first resize moves anything.
    ui->initLayout();
    if (mc.isObject() && mc["screenW"].isNumber()) {
        ui->screenW = mc["screenW"].toNumber() * ui->scaleX();
        ui->screenH = mc["screenH"].toNumber() * ui->scaleY();
        // A stage-fit symbol takes the stage's size and is laid out at once; other symbols keep
        // their own size and wait for a size change.
        ui->_w = Util::stage ? Util::stage->stageWidth() : Util::stageW;
        ui->_h = Util::stage ? Util::stage->stageHeight() : Util::stageH;
        ui->resize();
    } else {
        ui->_w = ui->srcW;
        ui->_h = ui->srcH;
    }
}

KUI::KUI(const Options& options) : KMovieClip(options) {}

KUI::~KUI() = default;

// Captures an element's geometry at first sight; a later call returns that record unchanged.
// Layout computes from these values and not from current ones, so repeated resizes do not add up.
KUI::LayoutRecord* KUI::recordFor(const Element& e, const pf::Value& entry) {
    auto found = initDisplayObj_.find(e.key());
    if (found != initDisplayObj_.end()) return found->second;
    auto r = std::make_unique<LayoutRecord>();
    r->d = e;
    r->p = entry;
    r->x = e.x();
    r->y = e.y();
    r->w = e.width();
    r->h = e.height();
    // records_ owns the record through a unique_ptr, so this raw pointer stays valid in the map
    // and the lists while the vector grows.
    LayoutRecord* raw = r.get();
    records_.push_back(std::move(r));
    initDisplayObj_[e.key()] = raw;
    return raw;
}

// An entry that names a target is filed under that name and kept out of property_, so it is placed
// through checkFollow when its target is handled.
void KUI::place(LayoutRecord* r) {
    const pf::Value followName = r->p["follow"];
    if (!followName.isNullish()) {
        follow_[followName.toString()].push_back(r);
    } else {
        property_.push_back(r);
    }
}

void KUI::initLayout() {
    property_.clear();
    hasProperty_ = false;
    uiType_ = pf::Value::null();
    u_type = 0;
    cutW = cutH = 0;
    initDisplayObj_.clear();
    const pf::Value mc = mcObj();
    if (!mc.isObject()) return;
    // Layout data is keyed by frame number as text; a negative frame reads the entry for 0.
    const pf::Value layout = mc["uiObj"][pf::numberToString(currentFrame() < 0 ? 0 : currentFrame())];
    if (auto entries = layout.asObject()) {
        hasProperty_ = true;
        for (const auto& [key, entry] : *entries) {
            if (key == "uiType") {
                if (entry.isNullish()) continue;
                uiType_ = entry;
                const int type = entry["type"].toInt32();
                // Piecewise frames: cutW and cutH add up the border pieces that keep their size.
                // If child 0 is at y 0 and children 0 and 2 are both 20 high, cutH is 40.
                if (type == 9 || type == 8) {
                    u_type = 1;
                    cutH = childY(0) + childH(0) + childH(2);
                    cutW = childX(0) + childW(0) + childW(type - 1);
                } else if (type == 3) {
                    u_type = 2;
                    // A three-piece strip has borders along one axis only; pType 2 selects the
                    // horizontal one.
                    if (entry["pType"].toInt32() == 2) {
                        cutW = childX(0) + childW(0) + childW(2);
                    } else {
                        cutH = childY(0) + childH(0) + childH(2);
                    }
                }
                continue;
            }
            std::shared_ptr<DisplayObject> child;
            const double index = pf::stringToNumber(key);
            // A numeric key is a child index and another key a child name; whatever finds no child
            // is skipped.
            if (!std::isnan(index)) {
                const int i = pf::toInt32(index);
                if (i >= 0 && i < numChildren()) child = getChildAt(i);
            } else {
                child = getChildByName(key);
            }
            if (!child || !entry.isObject()) continue;
            // "uitype" wins over "type", so later code need read only "type".
            if (entry.has("uitype")) entry.set("type", entry["uitype"]);
            // The same child may be listed by index and by name; the first entry counts, and the
            // child is not placed twice.
            if (initDisplayObj_.count(child.get())) continue;
            place(recordFor(Element{child, {}}, entry));
        }
    }
    auto areas = getCurrArea().asArray();
    if (!areas) return;
    hasProperty_ = true;
    for (std::size_t i = areas->length(); i-- > 0;) {
        pf::Value a = areas->get(i);
        if (!a.isObject()) continue;
        // An area takes part if it has a placement or a type starting with "stretch"; others keep
        // their data untouched.
        const bool qualifies = a.has("p") || text(a["type"]).rfind("stretch", 0) == 0 ||
                               text(a["uitype"]).rfind("stretch", 0) == 0;
        if (!qualifies) continue;
        // Layout writes into the area's own data, so the design values are saved once and restored
        // on each later visit. Without them, a second run would take the stretched box for the
        // original one.
        if (!a.has("srcX")) {
            a.set("srcX", a["x"]);
            a.set("srcY", a["y"]);
            a.set("srcW", a["w"]);
            a.set("srcH", a["h"]);
        }
        a.set("x", a["srcX"]);
        a.set("y", a["srcY"]);
        a.set("w", a["srcW"]);
        a.set("h", a["srcH"]);
        // Element reads width, height and name, so these must be filled before recordFor takes its
        // snapshot.
        a.set("width", a["w"]);
        a.set("height", a["h"]);
        a.set("name", a["id"]);
        if (a.has("uitype")) a.set("type", a["uitype"]);
        place(recordFor(Element{nullptr, a}, a));
    }
}

// A missing child gives NaN, which carries through sums made with it.
double KUI::childX(int i) { return i >= 0 && i < numChildren() ? getChildAt(i)->x() : kNaN; }
double KUI::childY(int i) { return i >= 0 && i < numChildren() ? getChildAt(i)->y() : kNaN; }
double KUI::childW(int i) { return i >= 0 && i < numChildren() ? getChildAt(i)->width() : kNaN; }
double KUI::childH(int i) { return i >= 0 && i < numChildren() ? getChildAt(i)->height() : kNaN; }

double KUI::now() const { return KSetTimeout::getInstance().getNow(); }

// ----- size -----

void KUI::setWidth(double v) {
    _w = v;
    resize();
}

void KUI::setHeight(double v) {
    _h = v;
    resize();
}

// With layout data the size is the assigned one, whatever the children cover; without it the base
// class's size is reported.
double KUI::width() { return hasLayoutData_ ? _w : KMovieClip::width(); }
double KUI::height() { return hasLayoutData_ ? _h : KMovieClip::height(); }

void KUI::transformationMatrix(const pf::gpu::Matrix& m) {
    setX(m.tx);
    setY(m.ty);
    const pf::gpu::Rectangle box = boxUnderMatrix(m, srcW, srcH);
    // The matrix becomes a new layout size instead of a scale. Both setters run the layout, so
    // EVENT_RESIZE is sent twice.
    setWidth(box.width);
    setHeight(box.height);
}

// ----- layout -----

void KUI::resize() {
    const pf::Value mc = mcObj();
    if (!std::isnan(screenW)) {
        const double sx = _w / screenW, sy = _h / screenH;
        // The smaller ratio fits the whole design on the stage, leaving spare room on the other
        // axis in design units. From scale 1, a 960 by 640 design on 1280 by 720 gets ratios 1.333
        // and 1.125; at 1.125 the spare x is 1280 / 1.125 - 960, about 177.8. Equal ratios choose
        // y with no spare.
        const double s = sx > sy ? sy : sx;
        scale(s);
        if (s == sx) {
            spareAxis = 'y';
            spare = _h / scaleY() - mc["screenH"].toNumber();
        } else {
            spareAxis = 'x';
            spare = _w / scaleX() - mc["screenW"].toNumber();
        }
    }
    resizeObj9();
    if (hasProperty_) {
        // Only the part between fixed borders stretches. With srcH 100, cutH 40 and _h 160, fh is
        // 120 / 60 = 2, so a middle piece 60 high becomes 120.
        const double fw = (_w - cutW) / (srcW - cutW);
        const double fh = (_h - cutH) / (srcH - cutH);
        bool haveDB = false, haveDR = false;
        double dB = 0, dR = 0;
        for (LayoutRecord* r : property_) {
            std::unordered_set<const LayoutRecord*> visited;
            const Element& d = r->d;
            const std::string type = text(r->p["type"]);
            const bool stretchH = type == "stretchH", stretchW = type == "stretchW", stretchWH = type == "stretchWH";
            // Sizes are cut to whole numbers: 31 * 1.5 = 46.5 becomes 46.
            if (stretchH || stretchWH) d.setHeight(pf::toInt32(r->h * fh));
            if (stretchW || stretchWH) d.setWidth(pf::toInt32(r->w * fw));
            if (stretchH || stretchW || stretchWH) {
                if (u_type == 1 || u_type == 2) {
                    // Trims only along a stretched axis: stretchH takes 2 off the height, stretchW
                    // 2 off the width and stretchWH both.
                    checkStretch(*r, stretchH ? 0 : 2, stretchW ? 0 : 2);
                } else {
                    checkFollow(*r, visited);
                }
            }
            if (r->p.has("p") && !r->p["p"].isNullish()) {
                const std::string p = text(r->p["p"]);
                if (u_type == 1) {
                    if (has(p, 'B')) {
                        if (!haveDB) {
                            // The first bottom piece goes flush under child 1, and its shift is
                            // reused for the rest to keep the row aligned. If child 1 sits at 20
                            // and is now 120 high, a piece from y 80 lands on 140, so dB is 60.
                            // Child 1 must already have its new height, so it has to come earlier
                            // in property_.
                            d.setY(childY(1) + childH(1));
                            dB = d.y() - r->y;
                            haveDB = true;
                        } else {
                            d.setY(r->y + dB);
                        }
                    }
                    if (has(p, 'R')) {
                        if (!haveDR) {
                            // The same for the right-hand column, measured from the right edge of
                            // child 3.
                            d.setX(childX(3) + childW(3));
                            dR = d.x() - r->x;
                            haveDR = true;
                        } else {
                            d.setX(r->x + dR);
                        }
                    }
                } else if (u_type == 2) {
                    // Strips compare the whole placement text, so a combined value such as "RB"
                    // matches neither test.
                    if (p == "R") d.setX(childX(1) + childW(1));
                    if (p == "B") d.setY(childY(1) + childH(1));
                } else {
                    if (has(p, 'R')) {
                        // Without stage fitting the position grows with the clip. With it, an
                        // element moves by the entire spare on the spare axis and stays put on the
                        // other, which already fits: with spare 177.8, x 900 becomes 1077.8.
                        if (spareAxis == 0) {
                            d.setX(pf::toInt32(r->x * fw));
                        } else if (spareAxis == 'x') {
                            d.setX(r->x + spare);
                        }
                    }
                    if (has(p, 'B')) {
                        if (spareAxis == 0) {
                            d.setY(pf::toInt32(r->y * fh));
                        } else if (spareAxis == 'y') {
                            d.setY(r->y + spare);
                        }
                    }
                    if (centres(p)) {
                        // Centring comes after the edge rules and overrides them. The size is
                        // divided by the scale because children are placed in unscaled units; a
                        // remainder of 937 gives 468.
                        if (has(p, 'H')) d.setX(pf::toInt32(_w / scaleX() - d.width()) >> 1);
                        if (has(p, 'V')) d.setY(pf::toInt32(_h / scaleY() - d.height()) >> 1);
                    }
                    checkFollow(*r, visited);
                }
            }
            d.copyBack();
        }
        // Takes up followers whose target was not handled above, for instance a child without
        // stretch or placement. Targets already stamped with this clock reading are skipped; those
        // without a record cannot serve, as their original geometry is unknown.
        const double stamp = now();
        for (auto& [name, list] : follow_) {
            std::shared_ptr<DisplayObject> target = getChildByName(name);
            if (!target) continue;
            auto rec = initDisplayObj_.find(target.get());
            if (rec == initDisplayObj_.end()) continue;
            auto last = checkFollowTimeCatch_.find(target.get());
            if (last != checkFollowTimeCatch_.end() && last->second == stamp) continue;
            std::unordered_set<const LayoutRecord*> visited;
            checkFollow(*rec->second, visited);
        }
    }
    dispatchEventWith(EVENT_RESIZE);
}

// Moves the followers of r by what has changed since its record was taken, then their followers in
// turn. It expects r itself to be in its final place.
void KUI::checkFollow(LayoutRecord& r, std::unordered_set<const LayoutRecord*>& visited) {
    if (follow_.empty()) return;
    // A chain that comes back to an element placed in this pass stops there.
    if (!visited.insert(&r).second) return;
    checkFollowTimeCatch_[r.d.key()] = now();
    auto list = follow_.find(r.d.name());
    if (list == follow_.end()) return;
    const Element& e = r.d;
    const double dw = e.width() - r.w, dh = e.height() - r.h;
    // This is the travel of the target's right and bottom edges. A target going from x 10, width
    // 100 to x 20, width 150 gives dx 10 + 50 = 60, so a right follower from x 120 lands on 180.
    const double dx = e.x() - r.x + dw, dy = e.y() - r.y + dh;
    for (auto it = list->second.rbegin(); it != list->second.rend(); ++it) {
        LayoutRecord& f = **it;
        const std::string p = text(f.p["p"]);
        const std::string type = text(f.p["type"]);
        if (has(p, 'R')) f.d.setX(f.x + dx);
        if (has(p, 'B')) f.d.setY(f.y + dy);
        if (centres(p)) {
            if (has(p, 'H')) {
                double x = (pf::toInt32(e.width() - f.d.width()) >> 1) + e.x();
                // The position of a display object is that of its pivot, so the scaled pivot
                // offset is added to centre its visible box; areas have no pivot.
                if (f.d.d) x += f.d.d->pivotX() * f.d.d->scaleX();
                f.d.setX(x);
            }
            if (has(p, 'V')) {
                double y = (pf::toInt32(e.height() - f.d.height()) >> 1) + e.y();
                if (f.d.d) y += f.d.d->pivotY() * f.d.d->scaleY();
                f.d.setY(y);
            }
        }
        // Followers grow by the same amount as the target, not by the same factor: a target 50
        // wider makes a follower of 80 into 130.
        if (has(type, 'W')) f.d.setWidth(f.w + dw);
        if (has(type, 'H')) f.d.setHeight(f.h + dh);
        // The follower has its new place and size by now, which the next link of the chain
        // measures from.
        checkFollow(f, visited);
        f.d.copyBack();
    }
}

// Swaps an image's texture for a trimmed one; elements that are not images, or have no texture,
// are left alone.
void KUI::checkStretch(LayoutRecord& r, double cx, double cy) {
    auto* image = dynamic_cast<pf::gpu::Image*>(r.d.d.get());
    if (!image || !image->texture()) return;
    // Built once per record and reused, since each resize comes through here. At least one unit is
    // kept in both directions.
    if (!r.trimmed) {
        const auto& t = image->texture();
        // The rightmost and bottom pixels dropped, so a stretched piece does
        // not smear its edge.
        r.trimmed = pf::gpu::Texture::fromTexture(
            t, pf::gpu::Rectangle{0, 0, std::max(1.0, t->width() - cx), std::max(1.0, t->height() - cy)});
    }
    if (image->texture() != r.trimmed) {
        // The size just laid out is read before the swap and written back, so the smaller texture
        // does not change it.
        const double w = image->width(), h = image->height();
        image->setTexture(r.trimmed);
        image->setWidth(w);
        image->setHeight(h);
    }
}

// ----- entrance and disposal -----

void KUI::initAction(int actionType, std::function<void()> actionComplete) {
    // Type 0 enters from one content height above; other types move in from where the clip stands.
    if (actionType == 0) setY(-contentH());
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    // Without a clock no tween could run, so the clip goes straight to its end position and the
    // callback fires within this call.
    if (!clock) {
        setX(0);
        setY(0);
        if (actionComplete) actionComplete();
        return;
    }
    // Two tweens would pull at the same position. The replaced one leaves the clock, so its
    // completion callback is not reached through it.
    if (actionTween_) clock->remove(actionTween_.get());
    actionTween_ = std::make_shared<pf::gpu::Tween>(sharedFromThis(), 0.5, "easeOut");
    actionTween_->moveTo(0, 0);
    if (actionComplete) actionTween_->setOnComplete(std::move(actionComplete));
    clock->add(actionTween_);
}

void KUI::dispose() {
    if (isDispose()) return;
    // The tween refers to this clip and must be off the clock before the base class is disposed.
    if (actionTween_) {
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(actionTween_.get());
        actionTween_.reset();
    }
    for (auto& [piece, quad] : maskCatch_) {
        // Mask quads are detached and disposed one by one, because clearing the map would only
        // release the references held here.
        quad->removeFromParent();
        quad->dispose();
    }
    maskCatch_.clear();
    cutSource_.reset();
    KMovieClip::dispose();
}
