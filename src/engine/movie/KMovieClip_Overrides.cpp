// KMovieClip: appearance overrides of one clip instance. Label edits,
// merged skins and texture libraries, relink / hide / scale rules by source
// link name, the tint, link colour rules (image link names that contain the
// rule's name), texture-group properties and filters, hidden images and
// whole-tree visibility. Each is stored on the clip, applied at once, handed
// to child clips and applied again by the composition to what it makes.
//
// Precedence on an image, as the composition applies it: colour — per-frame
// named override, frame element colour, group property, link colour rule,
// tint; blend — per-frame override, frame element blend, group property,
// link colour rule, the library's opaque group; alpha — per-frame override,
// frame alpha (a group alpha shows until the layer is composed again).
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/LayerElements.h"
#include "engine/movie/MovieHelpers.h"
#include "engine/movie/MovieTextures.h"
#include "platform/gpu/TextureValue.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BlendMode.h"
#include "platform/gpu/BlurFilter.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/GlowFilter.h"

namespace {

// Works as a set of per-clip rule tables that are walked down the display tree. A setter stores
// its rule and then visits the children: items the rule fits are changed on the spot, and nested
// clips get the rule to repeat the walk. Images composed later pass through applyImageOverrides,
// which stays on a short path until imageOverrides_ is set, and a new child clip gets its share
// through inheritOverrides. Colour and hide lists are shared by pointer between clips, while group
// filters are copied for each clip. Link colours and hidden images match by substring, so an empty
// name fits every link; relink, visibility and scale rules need the exact source link name.
bool linkContains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Walks from the last child to the first, over a copy of the list. The copy holds the children
// alive and keeps the iterators valid if the callback adds or removes children.
template <typename F>
void eachChildTopDown(const pf::gpu::DisplayObjectContainer& c, F&& f) {
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> kids = c.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) f(*it);
}

// The name that colour, hide and group rules match against: the libName of the image's current
// frame record. A record without one gives no value, and callers then leave the image alone.
std::optional<std::string> imageLink(const KImage& img) {
    pf::Value lib = img.cfo.get("libName");
    if (lib.isNullish()) return std::nullopt;
    return lib.toString();
}

// A new filter of the same kind with the same settings.
std::shared_ptr<pf::gpu::FragmentFilter> copyFilter(const pf::gpu::FragmentFilter& f) {
    if (auto* cm = dynamic_cast<const pf::gpu::ColorMatrixFilter*>(&f))
        return std::make_shared<pf::gpu::ColorMatrixFilter>(cm->matrix());
    if (auto* blur = dynamic_cast<const pf::gpu::BlurFilter*>(&f))
        return std::make_shared<pf::gpu::BlurFilter>(blur->blurX(), blur->blurY());
    if (auto* glow = dynamic_cast<const pf::gpu::GlowFilter*>(&f))
        return std::make_shared<pf::gpu::GlowFilter>(glow->color(), glow->alpha(), glow->blur());
    // Other filter kinds can't be copied. copyGroupFilters skips a null result, so child clips
    // don't receive such a filter.
    return nullptr;
}

// Changes settings in place, so the target filter can stay on the image it sits on. When the two
// filters are of different kinds, nothing is changed.
void copySettings(pf::gpu::FragmentFilter& to, const pf::gpu::FragmentFilter& from) {
    if (auto* cm = dynamic_cast<pf::gpu::ColorMatrixFilter*>(&to)) {
        if (auto* src = dynamic_cast<const pf::gpu::ColorMatrixFilter*>(&from)) cm->setMatrix(src->matrix());
    } else if (auto* blur = dynamic_cast<pf::gpu::BlurFilter*>(&to)) {
        if (auto* src = dynamic_cast<const pf::gpu::BlurFilter*>(&from)) {
            blur->setBlurX(src->blurX());
            blur->setBlurY(src->blurY());
        }
    } else if (auto* glow = dynamic_cast<pf::gpu::GlowFilter*>(&to)) {
        if (auto* src = dynamic_cast<const pf::gpu::GlowFilter*>(&from)) {
            glow->setColor(src->color());
            glow->setAlpha(src->alpha());
            glow->setBlur(src->blur());
        }
    }
}

// Clears the filter only if the object is still alive and still carries this very filter; one that
// was set on it since then is left in place.
void takeFilter(const std::weak_ptr<pf::gpu::DisplayObject>& holder, const pf::gpu::FragmentFilter* ff) {
    if (auto d = holder.lock(); d && d->filter().get() == ff) d->setFilter(nullptr);
}

}  // namespace

// Accepts either a library's name or the library object itself. An unknown name, a missing asset
// manager or any other kind of value gives null, which callers treat as nothing to do.
pf::Value KMovieClip::resolveLibArg(const pf::Value& libObj) const {
    if (libObj.isString()) {
        KAssetManager* assets = KAssetManager::instance();
        pf::Value lib = assets ? assets->getLibObj(libObj.toString()) : pf::Value::null();
        return lib.isObject() ? lib : pf::Value::null();
    }
    return libObj.isObject() ? libObj : pf::Value::null();
}

// ----- label edits -----

void KMovieClip::saveLabels() {
    // Runs once per round of edits: a kept source table means the copy already exists. Saving
    // again would store the edited table as the original and recoverLabel could not get back to
    // it.
    if (!srcLabelObj_.isNullish()) return;
    srcLabelObj_ = mcLabelObj_.isObject() ? mcLabelObj_ : pf::Value::object();
    // The copy is shallow. Setting or removing a label touches only the clip's own table, but the
    // label records themselves are still shared with the source table, so they must not be edited
    // in place.
    pf::Value copy = pf::Value::object();
    if (std::shared_ptr<pf::Object> table = srcLabelObj_.asObject())
        for (const auto& [key, value] : *table) copy.set(std::string_view(key), value);
    mcLabelObj_ = copy;
}

// Makes newLabel play the range of srcLabel, adding the name if it isn't there. After
// replaceLabel("run", "walk"), a jump to "walk" uses the record of "run", and "run" still works.
// An unknown srcLabel changes no entry.
void KMovieClip::replaceLabel(const std::string& srcLabel, const std::string& newLabel) {
    saveLabels();
    pf::Value record = getLabelObj(srcLabel);
    if (!record.isNullish()) mcLabelObj_.set(std::string_view(newLabel), record);
}

void KMovieClip::removeLabel(const std::string& label) {
    saveLabels();
    if (mcLabelObj_.has(std::string_view(label))) mcLabelObj_.remove(pf::Value(label));
}

void KMovieClip::recoverLabel(const std::optional<std::string>& label) {
    // Without a label the whole source table comes back and is forgotten, so the next edit makes a
    // fresh copy.
    if (!label) {
        if (!srcLabelObj_.isNullish()) mcLabelObj_ = srcLabelObj_;
        srcLabelObj_ = pf::Value::null();
        currTurnFrontLabel.clear();
        return;
    }
    // With a label only that entry is put back. Other edits stay and the source table is kept for
    // later calls; a name that the source table doesn't hold is ignored.
    if (srcLabelObj_.isObject() && srcLabelObj_.has(std::string_view(*label)))
        mcLabelObj_.set(std::string_view(*label), srcLabelObj_.get(std::string_view(*label)));
}

// ----- merged skins and texture libraries -----

void KMovieClip::redraw() {
    // Blanks the entries but keeps the length of the list, unlike gotoAndPlay2, which empties it.
    std::fill(parentCFOObj_.begin(), parentCFOObj_.end(), pf::Value());
    // Steps back one so that the advance below lands on the same frame again. Playing forward at
    // frame 5, this sets 4 and the step returns to 5; in reverse it sets 6. A negative frame is
    // left as it is.
    if (currFrame_ >= 0) currFrame_ -= reverse_ ? -1 : 1;
    parentPlayTime_ = kCleared;
    parentAdvanceTime_ = kCleared;
    // The play flag is raised just for this one advance, as in gotoAndStop, and then put back, so
    // a stopped clip is drawn again without starting to run.
    const bool wasPlay = isPlay_;
    isPlay_ = true;
    isGoto_ = true;
    advanceTime(0);
    isGoto_ = false;
    isPlay_ = wasPlay;
}

void KMovieClip::addMerge(const pf::Value& libObj) {
    try {
        pf::Value lib = resolveLibArg(libObj);
        if (lib.isNullish()) return;
        // A library is held once. Adding it again keeps its old place in the list, and so its rank
        // against the other skins, but still redraws.
        if (std::none_of(mergeV_.begin(), mergeV_.end(), [&](const pf::Value& v) { return strictEquals(v, lib); }))
            mergeV_.push_back(lib);
        // Not flushed here, because the redraw below covers the clip once both lists are complete.
        // Child clips receive the library for texture lookup only; mergeV_, which swaps whole
        // layers, stays with this clip.
        addMergeTextureLib(lib, false);
        redraw();
    } catch (const std::exception& e) {
        Log::debug(std::string("addMergeErr:") + e.what());
    }
}

void KMovieClip::removeMerge(const pf::Value& libObj) {
    pf::Value lib = resolveLibArg(libObj);
    auto it = std::find_if(mergeV_.begin(), mergeV_.end(), [&](const pf::Value& v) { return strictEquals(v, lib); });
    if (lib.isNullish() || it == mergeV_.end()) return;
    // The iterator found above is still valid for the erase, since this call changes mergeLibV_
    // and not mergeV_.
    removeMergeTextureLib(lib);
    mergeV_.erase(it);
}

void KMovieClip::addMergeTextureLib(const pf::Value& libObj, bool isFlush) {
    pf::Value lib = resolveLibArg(libObj);
    if (lib.isNullish()) return;
    if (std::none_of(mergeLibV_.begin(), mergeLibV_.end(), [&](const pf::Value& v) { return strictEquals(v, lib); }))
        mergeLibV_.push_back(lib);
    // Nested clips are served first, each redrawing itself when isFlush is set, and this clip
    // redraws last. With isFlush false the caller has to see to the redraw.
    eachChildTopDown(*this, [&](const auto& child) {
        if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) mc->addMergeTextureLib(lib, isFlush);
    });
    if (isFlush) redraw();
}

void KMovieClip::removeMergeTextureLib(const pf::Value& libObj) {
    if (libObj.isNullish()) return;
    pf::Value lib = resolveLibArg(libObj);
    if (lib.isNullish()) return;
    eachChildTopDown(*this, [&](const auto& child) {
        if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) mc->removeMergeTextureLib(lib);
    });
    std::erase_if(mergeLibV_, [&](const pf::Value& v) { return strictEquals(v, lib); });
}

// Builds the layer list of the current frame, with libs naming the library for each layer by the
// same index. An empty libs means that all layers use the clip's own library. When skins are
// merged, own must not be null.
std::shared_ptr<pf::Array> KMovieClip::mergedLayers(const std::shared_ptr<pf::Array>& own,
                                                     std::vector<pf::Value>& libs) {
    // Without merged skins every layer shows the clip's own library.
    if (mergeV_.empty()) {
        libs.clear();
        return own;
    }
    libs.assign(own->items().size(), libObj_);
    // The items are copied into a new array because the loop replaces entries; writing into own
    // would change the frame record it came from.
    auto out = std::make_shared<pf::Array>();
    out->items() = own->items();
    for (std::size_t i = 0; i < out->items().size(); ++i) {
        // The skin added last is asked first, and the first usable record ends the search. With A
        // and then B merged, a layer that both supply comes from B, and a layer that only A
        // supplies comes from A.
        for (auto it = mergeV_.rbegin(); it != mergeV_.rend(); ++it) {
            pf::Value symbol = KAssetManager::getInstance().getMCObject(*it, mcName_);
            if (!symbol.isObject()) continue;
            // Symbols are unpacked on first use. One that fails to unpack is passed over, so the
            // next skin, or the clip's own layer, is used instead.
            if (!symbol.get("isParse").toBoolean()) {
                try {
                    KAssetManager::unMcObject(symbol);
                } catch (const std::exception&) {
                    continue;
                }
            }
            // Skins are matched by symbol name, frame number and layer index, so a skin has to be
            // laid out like the clip's own symbol. A record without a libName does not replace the
            // layer.
            pf::Value frame = symbol.get("frameLayer").get(pf::Value(currFrame_)).get("frame");
            pf::Value record = frame.get(pf::Value(static_cast<int>(i)));
            if (record.isObject() && !record.get("libName").isNullish()) {
                out->items()[i] = record;
                libs[i] = *it;
                break;
            }
        }
    }
    return out;
}

std::shared_ptr<pf::gpu::Texture> KMovieClip::lookupTexture(const pf::Value& lib, const std::string& link) const {
    // Merged libraries come before the layer's own library, the latest first, so a merged texture
    // wins wherever the link name is the same. After them come the given library, the clip's own
    // and last the source library.
    for (auto it = mergeLibV_.rbegin(); it != mergeLibV_.rend(); ++it)
        if (auto t = MovieTextures::get(*it, link)) return t;
    if (auto t = MovieTextures::get(lib, link)) return t;
    if (!strictEquals(lib, libObj_) && lib.get("ts").isObject())
        if (auto t = MovieTextures::get(libObj_, link)) return t;
    if (srcLibObj_.isObject()) return MovieTextures::get(srcLibObj_, link);
    return nullptr;
}

// ----- link-name rules -----

void KMovieClip::replaceLinkDisplay(const std::string& srcLinkName, const std::string& newLinkName,
                                    const pf::Value& newLinkObj) {
    pf::Value lib = newLinkObj.isNullish() ? libObj_ : newLinkObj;
    // The rule holds a resolved library, while the walk below passes newLinkObj on unchanged. With
    // a null library, each nested clip therefore looks the new link up in its own library and not
    // in this one.
    replaceLinkCatch_[srcLinkName] = LinkRule{newLinkName, lib};
    eachChildTopDown(*this, [&](const auto& child) {
        auto* element = dynamic_cast<IDisplay*>(child.get());
        // A child that carries the source name is relinked and not searched further, even if it is
        // a clip itself; the other clips take the rule and repeat the walk.
        if (element && element->displaySrcLibName() == srcLinkName) {
            element->setDisplayLinkName(newLinkName, lib);
        } else if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) {
            mc->replaceLinkDisplay(srcLinkName, newLinkName, newLinkObj);
        }
    });
}

void KMovieClip::visibleLinkDisplay(const std::string& linkName, bool visible) {
    // The set holds hidden names only. Showing a link removes its rule and also makes the matching
    // children visible at once.
    if (visible) visibleLink_.erase(linkName);
    else visibleLink_.insert(linkName);
    eachChildTopDown(*this, [&](const auto& child) {
        auto* element = dynamic_cast<IDisplay*>(child.get());
        if (element && element->displaySrcLibName() == linkName) child->setVisible(visible);
        else if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) mc->visibleLinkDisplay(linkName, visible);
    });
}

void KMovieClip::setDisplayScale(pf::gpu::DisplayObject& d, double s, int p) {
    // Taken before the scale changes, since the shift for position 1 is worked out from how much
    // the item's size has grown.
    const double w = d.width(), h = d.height();
    d.setScaleX(d.scaleX() * s);
    d.setScaleY(d.scaleY() * s);
    if (p == 1) {
        const double gw = std::trunc(d.width() - w);
        d.setX(d.x() + std::floor(gw / 2));
        d.setY(d.y() - (d.height() - h));
    }
}

void KMovieClip::scaleLinkDisplay(const std::string& linkName, double s, int position) {
    // A factor of 1 means no rule, so it is dropped from the table and items made later keep their
    // own scale.
    if (s == 1) scaleLink_.erase(linkName);
    else scaleLink_[linkName] = ScaleRule{s, position};
    eachChildTopDown(*this, [&](const auto& child) {
        auto* element = dynamic_cast<IDisplay*>(child.get());
        if (element && element->displaySrcLibName() == linkName) setDisplayScale(*child, s, position);
        else if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) mc->scaleLinkDisplay(linkName, s, position);
    });
}

std::shared_ptr<pf::gpu::DisplayObject> KMovieClip::getLinkDisplay(const std::string& linkName) const {
    std::shared_ptr<pf::gpu::DisplayObject> found;
    eachChildTopDown(*this, [&](const auto& child) {
        // The first match ends the search. A nested clip is searched in full before the next
        // sibling, so a deep match in a later child wins over a direct match in an earlier one.
        // The result is null if nothing matches.
        if (found) return;
        auto* element = dynamic_cast<IDisplay*>(child.get());
        if (element && element->displaySrcLibName() == linkName) found = child;
        else if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) found = mc->getLinkDisplay(linkName);
    });
    return found;
}

void KMovieClip::applyLinkOverrides(pf::gpu::DisplayObject& d) {
    if (!hasLinkOverrides()) return;
    auto* element = dynamic_cast<IDisplay*>(&d);
    if (!element) return;
    std::optional<std::string> src = element->displaySrcLibName();
    if (!src) return;
    // The scale rule is relative, so the item must already have its plain frame scale when this
    // runs.
    if (auto it = scaleLink_.find(*src); it != scaleLink_.end()) setDisplayScale(d, it->second.s, it->second.p);
    // The rule can only hide. An item that is already invisible stays so, and making it visible
    // again is left to others.
    if (d.visible() && visibleLink_.count(*src)) d.setVisible(false);
}

// ----- tint and link colours -----

void KMovieClip::color(double value) {
    color_ = value;
    // Keeps the low 24 bits, so 0xFF336699 tints with 0x336699. Nested clips get the unmasked
    // value and do the same themselves.
    const auto rgb = static_cast<std::uint32_t>(pf::Value(value).toUint32()) & 0xFFFFFF;
    eachChildTopDown(*this, [&](const auto& child) {
        try {
            if (auto* img = dynamic_cast<KImage*>(child.get())) {
                // A link colour rule outranks the tint, so the tint is set only when no rule fits
                // the image.
                if (!formatImageCol(*img)) img->setColor(rgb);
            } else if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) {
                mc->color(value);
            } else if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(child.get())) {
                mesh->setColor(rgb);
            }
        } catch (const std::exception&) {
        }
    });
}

pf::Value KMovieClip::setImageColor(const std::string& imgLinkName, double col, const std::optional<std::string>& b) {
    // The caller gets the former record back and can use it to undo the change. If the name had
    // none, the record holds white and no blend mode.
    pf::Value before = pf::Value::object({{"imgLinkName", imgLinkName}, {"col", 0xFFFFFF}});
    if (auto it = imgLinkColorCatch_.find(imgLinkName); it != imgLinkColorCatch_.end()) before = it->second;
    const std::string bm = b.value_or("auto");
    imgLinkColorCatch_[imgLinkName] = pf::Value::object({{"col", col}, {"bm", bm}, {"imgLinkName", imgLinkName}});
    // Child clips hold this same list, so a later change to it is seen by them without being
    // copied. It is created on first use because a null list means no rules.
    if (!imgLinkNameColor_) imgLinkNameColor_ = std::make_shared<std::vector<ColorRule>>();
    imageOverrides_ = true;
    auto rule = std::find_if(imgLinkNameColor_->begin(), imgLinkNameColor_->end(),
                             [&](const ColorRule& r) { return r.imgLinkName == imgLinkName; });
    if (rule != imgLinkNameColor_->end()) {
        if (rule->col == col) return before;
        rule->col = col;
        rule->blendMode = bm;
    } else {
        // A new rule goes to the end and so outranks the older ones in formatImageCol, which
        // searches from the back. Changing an existing rule keeps its place.
        imgLinkNameColor_->push_back(ColorRule{col, imgLinkName, bm});
    }
    applyLinkColors();
    return before;
}

pf::Value KMovieClip::setImageColorByStr(const std::string& tmpStr) {
    // The text is name, hex colour without a prefix, and blend mode, split by bars.
    // "hair|ff8800|add" gives the name hair, the colour 0xff8800 (16746496) and the mode add. A
    // missing or unreadable colour becomes white.
    const std::vector<std::string> fields = movie::splitFields(tmpStr, '|');
    double col = 0xFFFFFF;
    if (fields.size() > 1) {
        double read = pf::Value("0x" + fields[1]).toNumber();
        if (!std::isnan(read)) col = read;
    }
    std::optional<std::string> b;
    if (fields.size() > 2) b = fields[2];
    return setImageColor(fields[0], col, b);
}

pf::Value KMovieClip::getImageColor(const std::string& imgLinkName) const {
    // Answers from the records made by setImageColor on this very clip. Nested clips share the
    // rule list but not these records, so asking them for a rule set on the parent gives null.
    auto it = imgLinkColorCatch_.find(imgLinkName);
    return it == imgLinkColorCatch_.end() ? pf::Value::null() : it->second;
}

double KMovieClip::getImgLinkColor(const std::string& imgLinkName) const {
    pf::Value record = getImageColor(imgLinkName);
    return record.isNullish() ? 0xFFFFFF : record.get("col").toNumber();
}

void KMovieClip::applyLinkColors() {
    eachChildTopDown(*this, [&](const auto& child) {
        if (auto* img = dynamic_cast<KImage*>(child.get())) {
            formatImageCol(*img);
        } else if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) {
            // The child's own list is replaced by this clip's, not merged with it. The flag has to
            // go along, or the child would skip the rules for images it composes later.
            mc->imgLinkNameColor_ = imgLinkNameColor_;
            mc->imageOverrides_ = true;
            mc->applyLinkColors();
        }
    });
}

bool KMovieClip::formatImageCol(KImage& img) {
    if (!imgLinkNameColor_ || imgLinkNameColor_->empty()) return false;
    std::optional<std::string> link = imageLink(img);
    if (!link) return false;
    // The newest fitting rule wins. With "arm" added first and "arm_l" after it, the link
    // "arm_l_1" takes the colour of "arm_l", while "arm_r" falls back to "arm".
    for (auto it = imgLinkNameColor_->rbegin(); it != imgLinkNameColor_->rend(); ++it) {
        if (!linkContains(*link, it->imgLinkName)) continue;
        // The plain colour and blend mode are saved once, before the first rule touches the image.
        // Saving on each call would store an already coloured state as the original.
        if (!srcFromatCatch_.count(&img)) {
            srcFromatCatch_[&img] = SavedFormat{img.color(), img.blendMode()};
            const KImage* key = &img;
            // The table is keyed by raw pointer, so the entry must go when the image is disposed;
            // a new image at the same address would otherwise inherit its saved format.
            img.addEventListener(KImage::EVENT_MC_DISPOSE, [this, key](pf::gpu::Event&) { srcFromatCatch_.erase(key); });
        }
        img.setColor(static_cast<std::uint32_t>(pf::Value(it->col).toUint32()) & 0xFFFFFF);
        const std::string bm = it->blendMode.empty() ? "auto" : it->blendMode;
        if (pf::gpu::BlendMode::isRegistered(bm)) img.setBlendMode(bm);
        return true;
    }
    return false;
}

void KMovieClip::restoreFormat(KImage& img) {
    // The entry is kept after restoring, so the image's true format stays known and formatImageCol
    // doesn't register a second dispose listener.
    auto it = srcFromatCatch_.find(&img);
    if (it == srcFromatCatch_.end()) return;
    img.setColor(it->second.color);
    img.setBlendMode(it->second.blendMode);
}

// ----- texture groups -----

std::optional<std::string> KMovieClip::imageGroup(const std::string& imgLinkName) const {
    // Finds the group in two steps: the link name leads to its source texture, and the library's
    // image list is then searched for the entry with that texture. The lookup uses the clip's own
    // library, not the merged ones.
    pf::Value src = libObj_.get("ts").get(std::string_view(imgLinkName)).get("src_t");
    if (src.isNullish()) return std::nullopt;
    std::shared_ptr<pf::Array> images = libObj_.get("imgArr").asArray();
    if (!images) return std::nullopt;
    for (auto it = images->items().rbegin(); it != images->items().rend(); ++it) {
        pf::Value t = it->get("t");
        // Two values count as the same texture if they are strictly equal or if both wrap the same
        // native texture.
        const bool same = strictEquals(t, src) || (TextureValue::of(t) && TextureValue::of(t) == TextureValue::of(src));
        if (same) {
            // The first match from the end decides. If that entry names no group, the image has
            // none, and earlier entries are not tried.
            pf::Value g = it->get("groupName");
            return g.isNullish() ? std::nullopt : std::optional<std::string>(g.toString());
        }
    }
    return std::nullopt;
}

void KMovieClip::setImgGroupProperty(const std::string& groupName, double col, double al,
                                     const std::optional<std::string>& b) {
    // Stored before the walk, because formatGroupProperty reads it back from the table. Images may
    // be formatted more than once on the way, which does no harm as colour and alpha are set to
    // fixed values, not multiplied.
    imgGroupPropertyCatch_[groupName] = GroupProperty{col, al, b};
    imageOverrides_ = true;
    eachChildTopDown(*this, [&](const auto& child) {
        if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) mc->setImgGroupProperty(groupName, col, al, b);
    });
    formatGroupProperty();
}

bool KMovieClip::formatGroupPropertyImg(KImage& img) {
    if (imgGroupPropertyCatch_.empty()) return false;
    std::optional<std::string> link = imageLink(img);
    std::optional<std::string> group = link ? imageGroup(*link) : std::nullopt;
    if (!group) return false;
    auto it = imgGroupPropertyCatch_.find(*group);
    if (it == imgGroupPropertyCatch_.end()) return false;
    img.setColor(static_cast<std::uint32_t>(pf::Value(it->second.col).toUint32()) & 0xFFFFFF);
    img.setAlpha(it->second.al);
    // Without a blend mode, or with a name that isn't registered after translation, the image
    // keeps the mode it has.
    if (it->second.b) {
        const std::string mode = Util::getBlendMode(*it->second.b);
        if (pf::gpu::BlendMode::isRegistered(mode)) img.setBlendMode(mode);
    }
    return true;
}

void KMovieClip::formatGroupProperty() {
    eachChildTopDown(*this, [&](const auto& child) {
        if (auto* img = dynamic_cast<KImage*>(child.get())) formatGroupPropertyImg(*img);
        else if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) mc->formatGroupProperty();
    });
}

void KMovieClip::setImgGroupFilter(const std::string& groupName, std::shared_ptr<pf::gpu::FragmentFilter> ff) {
    if (!ff && imgGroupFilterCatch_.empty()) return;
    if (!ff) {
        auto it = imgGroupFilterCatch_.find(groupName);
        if (it != imgGroupFilterCatch_.end()) {
            // The filter is taken off its image before it is disposed, so the image isn't left
            // with a disposed filter.
            takeFilter(it->second.pimg, it->second.ff.get());
            if (it->second.ff) it->second.ff->dispose();
            imgGroupFilterCatch_.erase(it);
        }
        eachChildTopDown(*this, [&](const auto& child) {
            if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) mc->setImgGroupFilter(groupName, nullptr);
        });
        return;
    }
    auto it = imgGroupFilterCatch_.find(groupName);
    // The clip takes charge of the filter and disposes it when another replaces it. Passing the
    // same filter again must not reach that dispose; it just runs the walk again, which also
    // brings changed settings to the copies in child clips.
    if (it == imgGroupFilterCatch_.end() || it->second.ff != ff) {
        if (it != imgGroupFilterCatch_.end()) {
            takeFilter(it->second.pimg, it->second.ff.get());
            if (it->second.ff) it->second.ff->dispose();
        }
        imgGroupFilterCatch_[groupName] = GroupFilter{ff, {}, nullptr};
        imageOverrides_ = true;
    }
    applyGroupFilters();
}

void KMovieClip::applyGroupFilters() {
    eachChildTopDown(*this, [&](const auto& child) {
        if (auto* img = dynamic_cast<KImage*>(child.get())) {
            formatGroupFilterImg(*img);
        } else if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) {
            // The child needs its own copies before it can filter its images, so copying comes
            // first at each level.
            mc->copyGroupFilters(*this);
            mc->applyGroupFilters();
        }
    });
}

void KMovieClip::copyGroupFilters(const KMovieClip& parent) {
    for (const auto& [group, entry] : parent.imgGroupFilterCatch_) {
        if (!entry.ff) continue;
        // Copies at any depth remember the filter that was first set, not the copy they were made
        // from. That is how the next pass recognises them.
        const auto& source = entry.srcFF ? entry.srcFF : entry.ff;
        auto own = imgGroupFilterCatch_.find(group);
        // Same origin means only the settings may have changed. Updating them in place keeps the
        // child's filter and the image that carries it.
        if (own != imgGroupFilterCatch_.end() && own->second.srcFF == source) {
            copySettings(*own->second.ff, *entry.ff);
            continue;
        }
        auto made = copyFilter(*entry.ff);
        if (!made) continue;
        if (own != imgGroupFilterCatch_.end()) {
            takeFilter(own->second.pimg, own->second.ff.get());
            if (own->second.ff) own->second.ff->dispose();
        }
        imgGroupFilterCatch_[group] = GroupFilter{made, {}, source};
        imageOverrides_ = true;
    }
}

bool KMovieClip::formatGroupFilterImg(KImage& img) {
    if (imgGroupFilterCatch_.empty()) return false;
    std::optional<std::string> link = imageLink(img);
    std::optional<std::string> group = link ? imageGroup(*link) : std::nullopt;
    if (!group) return false;
    auto it = imgGroupFilterCatch_.find(*group);
    if (it == imgGroupFilterCatch_.end() || !it->second.ff) return false;
    // Noted so that applyImageOverrides can take the filter off once the image shows something
    // outside the group.
    filterImgCatch_.insert(&img);
    // One filter object is carried by one image at a time: it is taken from the former holder and
    // moved here. If several images of a clip belong to the group, the last one formatted keeps
    // it.
    if (img.filter() != it->second.ff) {
        takeFilter(it->second.pimg, it->second.ff.get());
        img.setFilter(it->second.ff);
        std::shared_ptr<pf::gpu::DisplayObject> self = img.sharedFromThis();
        it->second.pimg = self;
    }
    return true;
}

// ----- hidden images -----

void KMovieClip::hiddenImg(const std::string& linkName) {
    if (!hiddenImgV_) hiddenImgV_ = std::make_shared<std::vector<std::string>>();
    imageOverrides_ = true;
    if (std::find(hiddenImgV_->begin(), hiddenImgV_->end(), linkName) != hiddenImgV_->end()) return;
    hiddenImgV_->push_back(linkName);
    formatLinkVisible();
}

void KMovieClip::removeHiddenImg(const std::string& linkName) {
    if (!hiddenImgV_) return;
    auto it = std::find(hiddenImgV_->begin(), hiddenImgV_->end(), linkName);
    if (it == hiddenImgV_->end()) return;
    // The emptied list is kept rather than reset, since formatImageVisible shows images again only
    // while hiddenImgV_ exists. The name also leaves the label list, which would otherwise go on
    // hiding the image.
    hiddenImgV_->erase(it);
    if (hiddenImgLV_) std::erase(*hiddenImgLV_, linkName);
    formatLinkVisible();
}

void KMovieClip::hiddenImgFromLabel(const std::string& linkName) {
    if (!hiddenImgLV_) hiddenImgLV_ = std::make_shared<std::vector<std::string>>();
    imageOverrides_ = true;
    if (std::find(hiddenImgLV_->begin(), hiddenImgLV_->end(), linkName) != hiddenImgLV_->end()) return;
    hiddenImgLV_->push_back(linkName);
    formatLinkVisible();
}

bool KMovieClip::formatImageVisible(KImage& img) {
    if (!hiddenImgV_ && !hiddenImgLV_) return false;
    std::optional<std::string> link = imageLink(img);
    if (!link) return false;
    auto anyIn = [&](const std::shared_ptr<std::vector<std::string>>& list) {
        return list && std::any_of(list->begin(), list->end(), [&](const std::string& n) { return linkContains(*link, n); });
    };
    // The label list is checked first, and a match in either list hides the image.
    if (anyIn(hiddenImgLV_)) {
        img.setVisible(false);
        formatImgVisibleCatch_.insert(&img);
        return true;
    }
    if (hiddenImgV_) {
        if (anyIn(hiddenImgV_)) {
            img.setVisible(false);
            formatImgVisibleCatch_.insert(&img);
            return true;
        }
        // Only images noted as hidden by these lists are shown again. An image that is invisible
        // for another reason stays that way.
        if (formatImgVisibleCatch_.erase(&img)) img.setVisible(true);
    }
    return false;
}

void KMovieClip::formatLinkVisible() {
    eachChildTopDown(*this, [&](const auto& child) {
        if (auto* img = dynamic_cast<KImage*>(child.get())) {
            formatImageVisible(*img);
        } else if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) {
            mc->hiddenImgV_ = hiddenImgV_;
            mc->hiddenImgLV_ = hiddenImgLV_;
            if (hiddenImgV_ || hiddenImgLV_) mc->imageOverrides_ = true;
            mc->formatLinkVisible();
        }
    });
}

// ----- whole tree -----

namespace {
// Nested clips go through allVisible, which also sets the clip itself; plain containers are set
// here and then searched, so clips inside them are reached too.
void setTreeVisible(pf::gpu::DisplayObjectContainer& c, bool value) {
    for (const auto& child : c.children()) {
        if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) {
            mc->allVisible(value);
            continue;
        }
        child->setVisible(value);
        if (auto* inner = dynamic_cast<pf::gpu::DisplayObjectContainer*>(child.get())) setTreeVisible(*inner, value);
    }
}
}  // namespace

void KMovieClip::allVisible(bool value) {
    setTreeVisible(*this, value);
    setVisible(value);
}

// ----- in the composition -----

void KMovieClip::applyImageOverrides(KImage& img, bool reused) {
    // Without any override only the clip's tint applies (every table and
    // list below is empty, so each step would find nothing to do).
    if (!imageOverrides_) {
        // An image that is already on the display list keeps its colour, because color() tints
        // those when the tint changes.
        if (!img.parent()) img.setColor(static_cast<std::uint32_t>(pf::Value(color_).toUint32()) & 0xFFFFFF);
        return;
    }
    // A reused image may now show another link, so it goes back to its saved format before the
    // rules are tried; otherwise the colour of the old rule would remain if none fits.
    if (reused && !srcFromatCatch_.empty()) restoreFormat(img);
    // Undoes an earlier hide first. formatImageVisible then hides the image again if its present
    // link still matches.
    if (!formatImgVisibleCatch_.empty() && formatImgVisibleCatch_.erase(&img)) img.setVisible(true);
    if (!formatImageCol(img) && !img.parent())
        img.setColor(static_cast<std::uint32_t>(pf::Value(color_).toUint32()) & 0xFFFFFF);
    formatImageVisible(img);
    // If no group filter fits any more but this clip had filtered the image, the filter is
    // removed. Filters on images that were never noted are left alone.
    if (!formatGroupFilterImg(img) && !filterImgCatch_.empty() && filterImgCatch_.erase(&img)) img.setFilter(nullptr);
    // Runs last so that a group colour replaces both the link colour and the tint set above.
    formatGroupPropertyImg(img);
}

void KMovieClip::inheritOverrides(KMovieClip& child) {
    // Not flushed, so handing over several libraries doesn't make the child redraw for each.
    for (const pf::Value& lib : mergeLibV_) child.addMergeTextureLib(lib, false);
    child.imgLinkNameColor_ = imgLinkNameColor_;
    child.hiddenImgV_ = hiddenImgV_;
    child.hiddenImgLV_ = hiddenImgLV_;
    if (imgLinkNameColor_ || hiddenImgV_ || hiddenImgLV_) child.imageOverrides_ = true;
    child.copyGroupFilters(*this);
    // Passed on as rules and not just applied, so the child keeps them for what it composes later
    // and hands them to its own children.
    for (const std::string& name : visibleLink_) child.visibleLinkDisplay(name, false);
    for (const auto& [name, rule] : scaleLink_) child.scaleLinkDisplay(name, rule.s, rule.p);
    child.aliasEffectLib_ = aliasEffectLib_;
    child.hiddenEffect_ = hiddenEffect_;
}
