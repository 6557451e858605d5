// KMovieClip: layer masks, pie sections, per-frame display overrides and
// stored filters, as the composition applies them to a changed layer.
//
// A mask waits for the next changed layers of the pass (pending mask): a
// plain mask clips them by the mask's shape; a pixel mask draws them
// through the mask's alpha, the mask wrapped in a pixel-mask container and
// each masked element drawn inside one. Those containers and the pie
// sections belong to the layer's slot: a later change of the layer reuses
// them, so no container nests inside another and none is left behind.
#include <cmath>
#include <exception>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KQuadSection.h"
#include "engine/movie/LayerElements.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BlurFilter.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/FilterChain.h"
#include "platform/gpu/GlowFilter.h"
#include "platform/gpu/Mesh.h"
#include "platform/gpu/PixelMaskContainer.h"

namespace {

bool hasPart(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The filters of the GPU display tree that stored filter records may name,
// registered as engine classes under this package.
constexpr std::string_view kFilterPackage = "pf.gpu.filters.";

// The filter classes register once: the initializer of the static runs on the first call, and
// later calls find it done. It has to run before any lookup by class name, which is why
// getFramentFilterByString calls it first.
void registerFilterClasses() {
    static const bool done = [] {
        auto add = [](std::string_view name, auto make) {
            const std::string qualified = std::string(kFilterPackage) + std::string(name);
            // The factory ignores its arguments and hands the filter back as a plain host object,
            // so the code that constructs it has to cast it to a filter again.
            pf::ClassRegistry::instance().add(qualified).factory(
                [make](std::span<const pf::Value>) { return pf::Value(std::shared_ptr<pf::Host>(make())); });
            Util::addEngineClass(qualified);
        };
        add("BlurFilter", [] { return std::make_shared<pf::gpu::BlurFilter>(); });
        add("GlowFilter", [] { return std::make_shared<pf::gpu::GlowFilter>(); });
        add("ColorMatrixFilter", [] { return std::make_shared<pf::gpu::ColorMatrixFilter>(); });
        return true;
    }();
    (void)done;
}

// Copies the fields of a stored record onto a new filter by property name. A record that is not an
// object leaves the filter at its defaults.
void updateFragmentFilterVal(pf::gpu::FragmentFilter& c, const pf::Value& fo) {
    std::shared_ptr<pf::Object> values = fo.asObject();
    if (!values) return;
    for (const auto& [key, value] : *values) {
        // The name has already chosen the filter class and is not a property to set.
        if (key == "name") continue;
        bool set = false;
        // A property that throws counts as not set, so the remaining fields of the record are
        // still applied.
        try {
            set = c.setProperty(key, value);
        } catch (const std::exception&) {
        }
        // A filter that takes no separate blurX or blurY gets one blur at a fifth of the value:
        // blurX 10 becomes blur 2. If both are present, the one met last in the record decides.
        if (!set && (key == "blurX" || key == "blurY")) c.setProperty("blur", value.toNumber() * 0.2);
    }
}

std::shared_ptr<pf::gpu::FragmentFilter> getFramentFilterByString(const std::string& nameStr, const pf::Value& fo) {
    registerFilterClasses();
    // Only the part after the last "::" counts: "a.b::GlowFilter" gives "GlowFilter", which is
    // looked up under the filter package. A name without "::" is used whole.
    const std::size_t cut = nameStr.rfind("::");
    const std::string name = cut == std::string::npos ? nameStr : nameStr.substr(cut + 2);
    const pf::ClassRecord* record = Util::getClassByString(std::string(kFilterPackage) + name);
    if (!record) return nullptr;
    pf::Value made = record->construct({});
    auto filter = std::dynamic_pointer_cast<pf::gpu::FragmentFilter>(made.asHost());
    if (filter) updateFragmentFilterVal(*filter, fo);
    return filter;
}

}  // namespace

// Builds the filters in record order. A display that already has a filter is left alone, so
// calling this again neither rebuilds nor stacks them.
void KMovieClip::formatFilters(const std::shared_ptr<pf::gpu::DisplayObject>& d, const pf::Value& farr) {
    if (!d || d->filter()) return;
    std::shared_ptr<pf::Array> records = farr.asArray();
    if (!records) return;
    std::vector<std::shared_ptr<pf::gpu::FragmentFilter>> built;
    for (const pf::Value& record : records->items()) {
        try {
            // An unknown class yields null and is skipped; a record that throws is dropped by the
            // catch below, and the others still count.
            if (auto f = getFramentFilterByString(record.get("name").toString(), record)) built.push_back(f);
        } catch (const std::exception&) {
        }
    }
    // Even a single filter goes in as a chain. With none built, the display stays without a
    // filter.
    if (!built.empty()) d->setFilter(std::make_shared<pf::gpu::FilterChain>(std::move(built)));
}

// Applies the pending mask to one changed layer and uses up one of the layers it covers. The
// caller must have a pending mask and a display, since both are dereferenced without a test.
void KMovieClip::applyPendingMask(Slot& slot, std::shared_ptr<pf::gpu::DisplayObject>& d) {
    if (!parentMaskIsJpg_) {
        // Only the first layer under a pixel mask wraps it. From then on parentMask_ is the
        // container itself, so the next layers skip this block.
        if (!std::dynamic_pointer_cast<pf::gpu::PixelMaskContainer>(parentMask_)) {
            // The mask display leaves the clip and is drawn only as a mask,
            // from the container its own slot keeps.
            std::shared_ptr<pf::gpu::PixelMaskContainer> wrap;
            // Without a valid slot index there is no slot to keep the container, so a fresh one is
            // made for this mask.
            if (parentMaskSlot_ >= 0 && static_cast<std::size_t>(parentMaskSlot_) < layerObj_.size()) {
                Slot& maskSlot = layerObj_[static_cast<std::size_t>(parentMaskSlot_)];
                if (!maskSlot.maskWrap) maskSlot.maskWrap = std::make_shared<pf::gpu::PixelMaskContainer>(-1, false);
                wrap = maskSlot.maskWrap;
            } else {
                wrap = std::make_shared<pf::gpu::PixelMaskContainer>(-1, false);
            }
            // A reused container may still hold an earlier mask display, which is cleared out
            // before the current one goes in.
            if (parentMask_->parent() != wrap.get()) {
                wrap->removeChildren();
                wrap->addChild(parentMask_);
            }
            wrap->setName(parentMask_->name());
            parentMask_ = wrap;
        }
        // The parent is read before the layer moves, because the holder has to take its place
        // there.
        pf::gpu::DisplayObjectContainer* from = d->parent();
        if (!slot.maskHolder) slot.maskHolder = std::make_shared<pf::gpu::PixelMaskContainer>();
        pf::gpu::PixelMaskContainer& holder = *slot.maskHolder;
        // A layer already inside its holder from an earlier change stays put; only the mask and
        // its inversion are set again below.
        if (from != &holder) {
            holder.removeChildren();
            if (from && holder.parent() != from) from->addChild(slot.maskHolder);
            holder.addChild(d);
        }
        holder.setPixelMask(parentMask_);
        holder.setInverted(isFXMask_);
    } else {
        d->setMask(parentMask_);
        d->setMaskInverted(isFXMask_);
    }
    // With a count of 2, the first layer leaves 1 and the mask stays pending; the second leaves 0
    // and clears it. A count of 0 or less also ends with the layer handled here.
    if (--parentMaskI_ <= 0) {
        parentMask_.reset();
        parentMaskSlot_ = -1;
    }
}

// Makes a display the pending mask if the mask table has an entry for the current frame and the
// display's child index. That index exists only for a direct child of this clip, hence the parent
// test. Without an entry, a mask already pending remains as it was.
void KMovieClip::maskTableSource(int slotIndex, const pf::Value& record,
                                 const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    if (!maskObj_.isObject() || d->parent() != this) return;
    pf::Value entry = maskObj_.get(pf::Value(currFrame_)).get(pf::Value(getChildIndex(d.get())));
    if (!entry.isObject()) return;
    // The library name gives the first answer, and the instance name can overrule it: the marker
    // tested first forces a pixel mask even if the name also contains "jpg".
    bool isJpg = jpgGroup_.get(std::string_view(record.get("libName").toString())).toBoolean();
    const std::string name = record.get("mcName").isNullish() ? std::string() : record.get("mcName").toString();
    if (hasPart(name, "异形遮罩")) isJpg = false;
    else if (hasPart(name, "jpg") || hasPart(name, "jpeg")) isJpg = true;
    parentMask_ = d;
    parentMaskSlot_ = slotIndex;
    parentMaskIsJpg_ = isJpg;
    parentMaskI_ = Util::toInt(entry.get("num"));
}

// Takes the kind of mask and the number of layers from the display's name, which must contain
// "mask". "mask3" covers three layers; "maskjpg" has no number after "mask", so it is a plain mask
// for one layer.
void KMovieClip::nameMaskSource(int slotIndex, const std::string& name,
                                const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    parentMask_ = d;
    parentMaskSlot_ = slotIndex;
    parentMaskIsJpg_ = hasPart(name, "jpg") || hasPart(name, "jpeg");
    const double count = pf::Value(name.substr(name.find("mask") + 4)).toNumber();
    parentMaskI_ = std::isnan(count) ? 1 : Util::toInt(pf::Value(count));
}

// Returns the display that now stands for the layer and keeps it in the slot for reuse. An upright
// image is replaced by a textured section; anything else is wrapped.
std::shared_ptr<pf::gpu::DisplayObject> KMovieClip::pieSection(Slot& slot,
                                                               const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    pf::gpu::DisplayObjectContainer* holder = d->parent();
    auto* img = dynamic_cast<KImage*>(d.get());
    // Only pivot, position and scale are copied to the section, so a rotated or skewed image has
    // to take the wrapper path to keep its look.
    if (img && holder && d->rotation() == 0 && d->skewX() == 0 && d->skewY() == 0) {
        // Bounds in the image's own space leave out its scale, which is set on the section
        // separately; measured in the parent, the scale would count twice.
        const pf::gpu::Rectangle own = d->getBounds(d.get());
        auto section = std::dynamic_pointer_cast<KQuadSection>(slot.section);
        if (!section || section->sectionWidth() != own.width || section->sectionHeight() != own.height) {
            // A change of size needs a new section, and the old ratio carries over so that the pie
            // does not jump back to full.
            const double ratio = section ? section->ratio() : 1.0;
            section = std::make_shared<KQuadSection>(own.width, own.height);
            section->ratio(ratio);
            slot.section = section;
        }
        section->setPivotX(d->pivotX());
        section->setPivotY(d->pivotY());
        section->setX(d->x());
        section->setY(d->y());
        if (!img->op.isUndefined()) section->op(img->op);
        section->setScaleX(d->scaleX());
        section->setScaleY(d->scaleY());
        section->texture(img->texture());
        // The section goes in at the image's index while the image is still a child, which keeps
        // the depth. With the image at 3, a new section takes 3, the image moves to 4 and is then
        // removed.
        holder->addChildAt(section, holder->getChildIndex(d.get()));
        holder->removeChild(d.get());
        return section;
    }
    // The cast gives null when the slot holds no wrapper, for instance a section left from an
    // image.
    auto wrapper = KQuadSectionMovieClip::wrap(d, std::dynamic_pointer_cast<KQuadSectionMovieClip>(slot.section));
    slot.section = wrapper;
    return wrapper;
}

// Overrides are looked up by current frame, then by display name. Each field present is applied on
// its own; an absent one leaves that property unchanged.
void KMovieClip::applyDisplayOverrides(const std::string& name, const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    if (!dObj_.isObject()) return;
    pf::Value entry = dObj_.get(pf::Value(currFrame_)).get(std::string_view(name));
    if (!entry.isObject()) return;
    // Zero is a valid colour, so only a missing value is skipped. The bits above the low 24 are
    // cut off: 0xFF112233 becomes 0x112233. Displays that are not meshes ignore it.
    if (pf::Value col = entry.get("col"); !col.isNullish()) {
        if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(d.get()))
            mesh->setColor(static_cast<std::uint32_t>(Util::toInt(col)) & 0xFFFFFF);
    }
    if (pf::Value al = entry.get("al"); !al.isNullish()) d->setAlpha(al.toNumber());
    if (pf::Value scale = entry.get("scale"); !scale.isNullish()) d->setScale(scale.toNumber());
    if (pf::Value b = entry.get("b"); b.isString()) {
        try {
            // The mode is registered before it is set. If either step throws, the other overrides
            // still go ahead.
            Util::addBlendMode(b.toString());
            d->setBlendMode(b.toString());
        } catch (const std::exception&) {
        }
    }
    const pf::Value bri = entry.get("bri"), co = entry.get("co"), hu = entry.get("hu"), sa = entry.get("sa");
    // With no colour adjustment at all, a filter already on the display must survive, so the
    // method leaves before disposing of it.
    if (bri.isNullish() && co.isNullish() && hu.isNullish() && sa.isNullish()) return;
    if (d->filter()) d->filter()->dispose();
    // Starting from a new filter keeps adjustments of earlier frames from adding up.
    auto filter = std::make_shared<pf::gpu::ColorMatrixFilter>();
    if (!bri.isNullish()) filter->adjustBrightness(bri.toNumber());
    if (!co.isNullish()) filter->adjustContrast(co.toNumber());
    if (!hu.isNullish()) filter->adjustHue(hu.toNumber());
    if (!sa.isNullish()) filter->adjustSaturation(sa.toNumber());
    d->setFilter(filter);
}
