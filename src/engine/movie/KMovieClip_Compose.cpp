// KMovieClip: the composition of a frame from its element records.
//
// One slot per layer keeps the elements of every kind the layer has shown
// (image, nested clip, large image, shape, text element, 3D container and
// the stand-ins of masks and sections); a layer whose record object is the
// one applied last is left alone (only its nested clip is stepped), a
// changed one is rebuilt from its record with the elements of its slot.
// Instance names act inside the pass: "圆形遮罩" shows the element through a
// pie section, "_btn" makes it a button, "mask" makes it the mask of the
// following layers, "反向" inverts the masks after it; every named element
// is announced ("mcName" and the global display-name functions).
//
// Frame content is always at hand when a clip composes (nested clips
// compose their first frame inside their construction), so a pass never
// waits for a nested clip; one whose symbol has no content is placed and
// shown like any other and its parent goes on.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/media/ButtonLogic.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KQuadSection.h"
#include "engine/movie/KSprite3D.h"
#include "engine/movie/LayerElements.h"
#include "engine/movie/MatrixValue.h"
#include "engine/movie/MovieTextures.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BlendMode.h"
#include "platform/gpu/Mesh.h"
#include "platform/gpu/PixelMaskContainer.h"

namespace {

// The holder is made on first use, so it does not depend on the order in which static objects
// start. It stays null until installMedia is called, and the callers allow for that.
std::shared_ptr<IMovieMedia>& mediaSlot() {
    static std::shared_ptr<IMovieMedia> media;
    return media;
}

bool hasPart(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Only null and undefined take the fallback; a stored 0 stays 0, so an "al" of 0 does make an
// element invisible.
double numberOr(const pf::Value& v, double fallback) { return v.isNullish() ? fallback : v.toNumber(); }

}  // namespace

// State of one showDisplayFun call. stepped collects the nested clips moved while composing and is
// handed to framePlay.
struct KMovieClip::Pass {
    bool isInit = false;
    std::vector<KMovieClip*> stepped;
    // The layer's composition ran listeners (a nested clip's first frame, a
    // prop's event), which may have changed the record.
    bool ranListeners = false;
};

void KMovieClip::installMedia(std::shared_ptr<IMovieMedia> media) { mediaSlot() = std::move(media); }

// A borrowed pointer: the slot keeps ownership, and a later installMedia may end its life.
IMovieMedia* KMovieClip::media() { return mediaSlot().get(); }

// ----- matrices -----

bool MatrixValue::hasProperty(std::string_view name) const {
    return name == "a" || name == "b" || name == "c" || name == "d" || name == "tx" || name == "ty";
}

// Lets a MatrixValue be read by name like the plain record it has replaced.
pf::Value MatrixValue::getProperty(std::string_view name) const {
    if (name == "a") return matrix.a;
    if (name == "b") return matrix.b;
    if (name == "c") return matrix.c;
    if (name == "d") return matrix.d;
    if (name == "tx") return matrix.tx;
    if (name == "ty") return matrix.ty;
    return {};
}

pf::gpu::Matrix KMovieClip::getObjMatrix(const pf::Value& record) { return getObjMatrix(record, record.get("matrix")); }

// Parses a plain matrix once and leaves a MatrixValue in the record, so later frames that use the
// record take the short path. Missing members come from the identity: a matrix with only a = 2
// gives 2, 0, 0, 1, 0, 0.
pf::gpu::Matrix KMovieClip::getObjMatrix(const pf::Value& record, const pf::Value& m) {
    if (m.isHost()) {
        // The host's address, without taking a reference to it.
        const auto* host = static_cast<const pf::Host*>(m.identity());
        // The class name is checked first, because the static_cast itself verifies nothing.
        if (host->className() == MatrixValue::kClassName) return static_cast<const MatrixValue*>(host)->matrix;
    }
    auto num = [&m](std::string_view key, double fallback) { return numberOr(m.get(key), fallback); };
    // Worked out in full before the record is written, since m may refer to the very member that
    // is replaced.
    const pf::gpu::Matrix matrix{num("a", 1), num("b", 0), num("c", 0), num("d", 1), num("tx", 0), num("ty", 0)};
    // Replaced where it stands; a record without a matrix gains no member.
    if (record.isObject() && !m.isUndefined()) record.set("matrix", pf::Value(std::make_shared<MatrixValue>(matrix)));
    return matrix;
}

// Finds the members the composition needs in one walk. The result holds pointers into the record,
// so it must be built again once listeners may have changed that record. A member that is absent
// points to a shared undefined value, and callers can dereference every field without a test.
KMovieClip::RecordFields KMovieClip::RecordFields::of(const pf::Value& record) {
    static const pf::Value absent;
    RecordFields f;
    for (const pf::Value** p : {&f.libName, &f.mcName, &f.op, &f.igd, &f.text, &f.color, &f.filters, &f.blendMode,
                                &f.obj3d, &f.matrix, &f.al, &f.cx, &f.cy, &f.isTf})
        *p = &absent;
    const pf::Object* o = record.objectPtr();
    if (!o) return f;
    for (const auto& [key, value] : o->props()) {
        const std::string_view k = key;
        const pf::Value** into = nullptr;
        // The length picks the few names worth comparing: a six-letter key is tested against
        // "mcName" and "matrix" only. A new field must be added under the case of its own length.
        switch (k.size()) {
            case 2:
                into = k == "al" ? &f.al : k == "cx" ? &f.cx : k == "cy" ? &f.cy : k == "op" ? &f.op : nullptr;
                break;
            case 3: into = k == "igd" ? &f.igd : nullptr; break;
            case 4: into = k == "text" ? &f.text : k == "isTf" ? &f.isTf : nullptr; break;
            case 5: into = k == "color" ? &f.color : k == "obj3d" ? &f.obj3d : nullptr; break;
            case 6: into = k == "mcName" ? &f.mcName : k == "matrix" ? &f.matrix : nullptr; break;
            case 7:
                if (k == "libName") {
                    // Set even when the value is null; finishLayer uses it to decide whether an
                    // old name must be cleared.
                    f.hasLibName = true;
                    into = &f.libName;
                } else if (k == "filters") {
                    into = &f.filters;
                }
                break;
            case 9: into = k == "blendMode" ? &f.blendMode : nullptr; break;
            default: break;
        }
        if (into) *into = &value;
    }
    return f;
}

// ----- depth order -----

void KMovieClip::addChildToDepth(const std::shared_ptr<pf::gpu::DisplayObject>& child, IDisplay* element,
                                 int depth) {
    // The element must carry its depth, because later insertions compare against img_depth of the
    // children already there.
    if (element) element->img_depth(depth);
    addChildToDepth(child, depth);
}

void KMovieClip::addChildToDepth(const std::shared_ptr<pf::gpu::DisplayObject>& child, int depth) {
    const auto& kids = children();
    const int n = static_cast<int>(kids.size());
    // Stays 0, the bottom, when no child has a lower depth. With children at depths 0, 2 and 5, a
    // child of depth 3 stops at the 2 and gets index 2, which gives 0, 2, 3, 5.
    int index = 0;
    // Directly above the topmost layer element of a lower depth; children
    // outside the layer order are passed over.
    for (int i = n - 1; i >= 0; --i) {
        const auto& kid = kids[static_cast<std::size_t>(i)];
        // The child may already be in the list and must not be measured against itself; depth -1
        // below marks a child outside the layer order.
        if (kid == child) continue;
        const auto* other = dynamic_cast<const IDisplay*>(kid.get());
        if (other && other->img_depth() != -1 && other->img_depth() < depth) {
            index = i + 1;
            break;
        }
    }
    if (child->parent() == this) {
        const int current = getChildIndex(child.get());
        // The index was counted with the child still in the list. Once it is taken out, everything
        // above it drops by one: a child at 0 that belongs above the element at 2 gets index 3,
        // which becomes 2.
        if (current < index) --index;
        if (current == index) return;
    }
    flushResize();
    // The count is read after flushResize, so the index cannot point past the end of the list.
    addChildAt(child, std::min(index, numChildren()));
}

// ----- the pass -----

void KMovieClip::showDisplayFun(bool isInit) {
    const pf::Object* frameRecord = currFrameObj_.objectPtr();
    const pf::Value* frame = frameRecord ? frameRecord->props().find(std::string_view("frame")) : nullptr;
    // A pending mask belongs to one pass: it works on the layers that follow it and must not reach
    // into the next frame.
    parentMask_.reset();
    parentMaskSlot_ = -1;
    parentMaskI_ = 0;
    isFXMask_ = false;
    Pass pass;
    pass.isInit = isInit;
    // The expanded frames of the symbol hold the records for as long as
    // the pass runs.
    if (std::shared_ptr<pf::Array> own = frame ? frame->asArray() : nullptr) {
        // Without merged skins every layer shows the clip's own library.
        std::shared_ptr<pf::Array> merged;
        // merged owns the combined list for the whole pass, while layers is only a plain pointer
        // to it or to the clip's own list.
        if (mergeV_.empty()) layerLib_.clear();
        else merged = mergedLayers(own, layerLib_);
        const pf::Array* layers = merged ? merged.get() : own.get();
        const std::size_t n = layers->items().size();
        // The lists only grow, so a slot keeps its elements for a later frame that uses the layer
        // again.
        if (layerObj_.size() < n) layerObj_.resize(n);
        if (parentCFOObj_.size() < n) parentCFOObj_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const pf::Value& record = layers->items()[i];
            // Records compare by identity: the same object is an unchanged layer.
            const pf::Object* recordObject = record.objectPtr();
            // A record that is not an object is handled like an unchanged one: the layer stays as
            // it is. An empty object is different and takes the element away in composeLayer.
            if (!recordObject || recordObject == parentCFOObj_[i].objectPtr()) {
                KMovieClip* mc = layerObj_[i].mc.get();
                // On a first pass the nested clip is moved only when this clip stands at frame 0
                // and the nested one does not.
                if (mc && mc->parent() && !isMCPlay(*mc) && (!isInit || (currFrame_ == 0 && mc->currFrame_ != 0)))
                    mc->nextFrame();
                continue;
            }
            // Stored before the layer is composed, so a record that throws is not tried again on
            // each frame; the catch below limits the failure to this one layer.
            parentCFOObj_[i] = record;
            try {
                pass.ranListeners = false;
                const RecordFields f = RecordFields::of(record);
                // composeLayer returns false when there is nothing to finish. If it ran listeners,
                // the pointers in f may no longer hold, so the fields are read again.
                if (composeLayer(static_cast<int>(i), record, f, pass))
                    finishLayer(static_cast<int>(i), record, pass.ranListeners ? RecordFields::of(record) : f, pass);
            } catch (const std::exception& e) {
                Log::debug(std::string("卧槽，解析帧动画出现错误了:") + e.what());
            }
            if (isDispose_) return;
        }
    }
    parentMask_.reset();
    // Lowered before any event or script of the finished frame, so a step requested from there is
    // no longer refused by playNext.
    isParentPlaying_ = false;
    pf::Value mo = getScaleMo(currFrameObj_);
    if (!mo.isNullish()) dispatchEventWith(EVENT_MOVE, false, mo);
    framePlay(pass.stepped);
    if (isDispose_) return;
    if (isGetWorkering_) {
        // Both one-time flags are lowered before their event is sent, so a pass started by a
        // listener does not send it again.
        isGetWorkering_ = false;
        dispatchEventWith(EVENT_MC_FRAME_GET_WORKER_FIN);
    }
    // Comes after framePlay, so listeners find the first frame composed and its script already
    // run.
    if (isInitEvent_) {
        isInitEvent_ = false;
        dispatchEventWith(EVENT_MC_INIT);
    }
}

void KMovieClip::removeOwn(const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    // Only a direct child is removed; an element held by a 3D container or a section has another
    // parent and is left there.
    if (d && d->parent() == this) removeChild(d.get());
}

void KMovieClip::stopAndRemove(const std::shared_ptr<KMovieClip>& mc) {
    if (!mc || mc->parent() != this) return;
    // Stopped first, so a clip that waits in its slot does not go on playing out of sight.
    mc->stopMovieClip();
    removeChild(mc.get());
}

void KMovieClip::releaseSection(Slot& slot) {
    if (!slot.section || !slot.section->parent()) return;
    // A section that wraps a nested clip has its own way of letting go; any other section just
    // leaves its parent.
    if (auto* wrapper = dynamic_cast<KQuadSectionMovieClip*>(slot.section.get())) {
        wrapper->unwrap();
    } else {
        slot.section->removeFromParent();
    }
}

// A plain-pointer twin of currentElement for callers that keep no reference. The two must test the
// kinds in the same order, or they could name different elements for one slot.
pf::gpu::DisplayObject* KMovieClip::currentElementOf(const Slot& slot) const {
    if (slot.img && slot.img->parent()) return slot.img.get();
    if (slot.mc && slot.mc->parent()) return slot.mc.get();
    if (slot.li && slot.li->parent()) return slot.li.get();
    if (slot.c && slot.c->parent()) return slot.c.get();
    if (slot.tf && slot.tf->parent()) return slot.tf.get();
    if (slot.pd && slot.pd->parent()) return slot.pd.get();
    return nullptr;
}

// An element counts as shown when it has a parent, and that may be the slot's 3D container rather
// than this clip.
std::shared_ptr<pf::gpu::DisplayObject> KMovieClip::currentElement(const Slot& slot) const {
    if (slot.img && slot.img->parent()) return slot.img;
    if (slot.mc && slot.mc->parent()) return slot.mc;
    if (slot.li && slot.li->parent()) return slot.li;
    if (slot.c && slot.c->parent()) return slot.c;
    if (slot.tf && slot.tf->parent()) return slot.tf;
    if (slot.pd && slot.pd->parent()) return slot.pd;
    return nullptr;
}

std::shared_ptr<pf::gpu::DisplayObject> KMovieClip::layerDisplay(int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layerObj_.size()) return nullptr;
    const Slot& slot = layerObj_[static_cast<std::size_t>(layer)];
    // A section stands in for the element it shows, so it is what the layer displays.
    if (slot.section && slot.section->parent()) return slot.section;
    return currentElement(slot);
}

// Picks the kind of element from the record: a link first, then drawing data, then text, and
// otherwise an empty layer. Elements of other kinds leave the display list but stay in the slot
// for reuse. The result tells showDisplayFun whether finishLayer has something to work on.
bool KMovieClip::composeLayer(int i, const pf::Value& record, const RecordFields& f, Pass& pass) {
    Slot& slot = layerObj_[static_cast<std::size_t>(i)];
    // Last frame's section goes first, so that the branches below deal with the plain element.
    if (slot.section) releaseSection(slot);
    if (!f.libName->isNullish()) return composeLink(i, record, f, pass);
    if (const pf::Value& igd = *f.igd; igd.isArray()) {
        removeOwn(slot.tf);
        removeOwn(slot.img);
        removeOwn(slot.li);
        stopAndRemove(slot.mc);
        if (!slot.c) slot.c = std::make_shared<KShap>();
        else slot.c->clear();
        slot.c->img_depth(i);
        slot.c->setTouchable(DisplayObject::touchable());
        slot.c->setScale(numberOr(libObj_.get("inputScale"), 1));
        // A record without "op" leaves the element's earlier value in place; a null that is
        // present replaces it.
        if (!f.op->isUndefined()) slot.c->op = *f.op;
        slot.c->draw(igd);
        addChildToDepth(slot.c, i);
        return true;
    }
    if (const pf::Value& text = *f.text; text.isObject()) {
        removeOwn(slot.img);
        removeOwn(slot.li);
        removeOwn(slot.c);
        stopAndRemove(slot.mc);
        IMovieMedia* m = media();
        // Text elements come from the installed media; without one the layer stays empty, the
        // other kinds having left already.
        if (!m) return false;
        // The full record is used only when the field is made; an existing field just gets the new
        // "val".
        if (!slot.tf) slot.tf = m->makeTextField(text);
        else m->setText(*slot.tf, text.get("val").toString());
        if (!slot.tf) return false;
        if (auto* element = dynamic_cast<IDisplay*>(slot.tf.get())) element->img_depth(i);
        slot.tf->setTouchable(DisplayObject::touchable());
        slot.tf->setTransformationMatrix(getObjMatrix(record, *f.matrix));
        addChildToDepth(slot.tf, i);
        return true;
    }
    // An empty record takes the layer's element away; the slot keeps it.
    stopParticle(slot);
    removeOwn(slot.img);
    removeOwn(slot.li);
    removeOwn(slot.c);
    removeOwn(slot.tf);
    stopAndRemove(slot.mc);
    return false;
}

// Resolves a link to a texture, a symbol or a large image in pieces, tried in that order, and
// shows it through the slot. The slot remembers the link and what it turned out to be, so a
// repeated link can leave out part of the search.
bool KMovieClip::composeLink(int i, const pf::Value& record, const RecordFields& f, Pass& pass) {
    Slot& slot = layerObj_[static_cast<std::size_t>(i)];
    // With merged skins or replaced links the same link may lead to another picture, so nothing
    // remembered in the slot may be relied on.
    const bool overridden = !mergeLibV_.empty() || !replaceLinkCatch_.empty() || !mergeV_.empty();
    // A moving element shows the same link on many frames: the slot's image
    // keeps its texture and is placed again, with nothing looked up.
    if (!overridden && slot.linkKind == 1 && slot.img && slot.img->texture()) {
        const auto text = f.libName->asText();
        const auto instance = f.mcName->asText();
        // Names with "粒子_" have to go through composeParticle below, and a name that is not text
        // is left to the full path as well.
        if (text && *text == slot.link && (f.mcName->isNullish() || (instance && !hasPart(*instance, "粒子_")))) {
            placeImage(i, record, f, slot.link, true);
            return true;
        }
    }
    const std::string link = f.libName->toString();
    // The element's library (a merged skin's), then the relink rule.
    pf::Value lib = static_cast<std::size_t>(i) < layerLib_.size() && layerLib_[i].isObject() ? layerLib_[i] : libObj_;
    std::string name = link;
    if (!replaceLinkCatch_.empty()) {
        if (auto rule = replaceLinkCatch_.find(link); rule != replaceLinkCatch_.end()) {
            // Only name changes. link keeps the record's text, which is what the slot is compared
            // with on the next frame.
            name = rule->second.linkName;
            if (rule->second.libObj.isObject()) lib = rule->second.libObj;
        }
    }
    std::shared_ptr<pf::gpu::Texture> texture;
    if (!overridden && slot.linkKind == 1 && slot.link == link && slot.img) texture = slot.img->texture();
    // A link already known not to be a texture goes straight to the symbols: on the second frame
    // of the same nested clip linkKind is 2 and no texture is looked up.
    if (!texture && (overridden || !(slot.link == link && slot.linkKind >= 2))) texture = lookupTexture(lib, name);
    pf::Value symbol;
    if (!texture) {
        symbol = lib.get("mcObjs").get(std::string_view(name));
        // The second library is asked only when the first has no such symbol; lib moves with it,
        // so the nested clip is built from the library that holds its symbol.
        if (!symbol.isObject() && srcLibObj_.isObject()) {
            pf::Value other = srcLibObj_.get("mcObjs").get(std::string_view(name));
            if (other.isObject()) {
                lib = srcLibObj_;
                symbol = other;
            }
        }
    }
    if (slot.link != link) slot.link = link;
    // 1 is a texture, 2 a symbol, and 3 neither, which leaves the large image in pieces; 0 is set
    // below when nothing is found.
    slot.linkKind = texture ? 1 : symbol.isObject() ? 2 : 3;
    std::shared_ptr<pf::gpu::DisplayObject> chosen;
    const std::string instance = f.mcName->isNullish() ? std::string() : f.mcName->toString();
    if (texture && hasPart(instance, "粒子_")) {
        // If no particle element results, the texture is shown as an ordinary image.
        if (composeParticle(i, record, lib, instance)) return true;
    }
    if (texture) {
        const bool reused = slot.img != nullptr;
        if (!slot.img) {
            slot.img = std::make_shared<KImage>(texture);
            slot.img->img_depth(i);
            slot.img->setTouchable(DisplayObject::touchable());
        } else if (slot.img->texture() != texture) {
            slot.img->setTexture(texture);
            // A reused image still has the size of its old texture until it is readjusted.
            slot.img->readjustSize();
        }
        placeImage(i, record, f, link, reused);
        return true;
    }
    stopParticle(slot);
    if (symbol.isObject()) {
        // Set before the call, since building a nested clip or announcing a prop runs listeners
        // that may alter this record.
        pass.ranListeners = true;
        if (isGameSprite() && hasPart(f.mcName->toString(), "道具")) {
            composeProp(slot, record, link);
        } else {
            chosen = composeNested(i, record, symbol, name, lib, pass);
        }
    } else if (!MovieTextures::pieces(lib, name).empty()) {
        if (!slot.li) {
            slot.li = std::make_shared<LargeImage>(lib, name, setBlendMode_);
            slot.li->setTouchable(DisplayObject::touchable());
            slot.li->img_depth(i);
        } else {
            slot.li->setObject(lib, name);
        }
        if (!f.op->isUndefined()) slot.li->op = *f.op;
        slot.li->transformationMatrix(getObjMatrix(record, *f.matrix));
        // One that is already shown keeps its place, because the depth of a slot does not change.
        if (!slot.li->parent()) addChildToDepth(slot.li, i);
        removeOwn(slot.mc);
        chosen = slot.li;
    } else {
        // Back to 0, so the next record with this link runs the whole search again instead of
        // taking the short way for kinds 2 and 3.
        slot.linkKind = 0;
        Log::debug("从文件：“" + lib.get("fileName").toString() + "”中没有找到图片或影片剪辑:" + name, Log::ERROR);
        return false;
    }
    // Common link steps.
    if (chosen) {
        // A nested clip's first frame ran listeners: the record is read again.
        const RecordFields now = RecordFields::of(record);
        // chosen is null for a prop, which has no element of its own in this layer.
        chosen->setAlpha(numberOr(*now.al, 1));
        chosen->setPivotX(numberOr(*now.cx, 0));
        chosen->setPivotY(numberOr(*now.cy, 0));
    }
    removeOwn(slot.img);
    removeOwn(slot.c);
    removeOwn(slot.tf);
    return true;
}

// Shared by the short and the full path of composeLink; slot.img must exist. reused tells
// applyImageOverrides whether the image has been shown before.
void KMovieClip::placeImage(int i, const pf::Value& record, const RecordFields& f, const std::string& link,
                            bool reused) {
    Slot& slot = layerObj_[static_cast<std::size_t>(i)];
    KImage& img = *slot.img;
    if (!f.op->isUndefined()) img.op = *f.op;
    img.cfo = record;
    if (jpgGroup_.isObject() && setBlendMode_) {
        const pf::Value& al = *f.al;
        // Blending may be switched off only for a picture marked in jpgGroup_ at full alpha: with
        // "none" an "al" of 0.5 would not show through. Such an image therefore goes back to
        // "auto".
        const bool opaque = jpgGroup_.get(std::string_view(link)).toBoolean() && (al.isNullish() || al.toNumber() == 1);
        img.setBlendMode(opaque ? "none" : "auto");
    }
    if (img.libName != link) img.libName = link;
    applyImageOverrides(img, reused);
    img.transformationMatrix(getObjMatrix(record, *f.matrix));
    img.setPivotX(numberOr(*f.cx, 0));
    img.setPivotY(numberOr(*f.cy, 0));
    img.setAlpha(numberOr(*f.al, 1));
    if (!img.parent()) addChildToDepth(slot.img, i);
    // The layer's other elements leave (most layers never had any).
    if (slot.mc) stopAndRemove(slot.mc);
    if (slot.li) removeOwn(slot.li);
    if (slot.c) removeOwn(slot.c);
    if (slot.tf) removeOwn(slot.tf);
    if (slot.pd) stopParticle(slot);
}

// A prop is not kept in the slot. Without "效果道具" in its name it is only announced, for a listener
// to act on; with it, a separate effect clip is built beside this clip.
void KMovieClip::composeProp(Slot& slot, const pf::Value& record, const std::string& link) {
    removeOwn(slot.li);
    const std::string instance = record.get("mcName").toString();
    if (!hasPart(instance, "效果道具")) {
        dispatchEventWith(EVENT_MC_PROP, false, pf::Value::object({{"libObj", libObj_}, {"cfo", record}}));
        return;
    }
    DisplayObjectContainer* holder = parent();
    if (!holder) return;
    Options o;
    o.set_blendMode = false;
    o.initObj = pf::Value::object({{"maxEffectScale", maxEffectScale}, {"volumeScale", volumeScale_}});
    std::shared_ptr<KMovieClip> effect = create(libObj_, link, 1, o);
    pf::gpu::Matrix m = getObjMatrix(record);
    // Brings the element from this clip's space into that of its parent. An element at tx 10, in a
    // clip scaled by 2 and placed at tx 100, lands at 10 * 2 + 100 = 120.
    m.concat(DisplayObject::transformationMatrix());
    effect->transformationMatrix(m);
    if (effect->getIsExistLabel("开始")) {
        effect->gotoAndPlayLabel("开始");
    } else {
        effect->play();
        effect->completeDispose = true;
    }
    // The parent's child list owns the effect, so later changes of this layer do not remove it.
    holder->addChild(effect);
}

std::shared_ptr<pf::gpu::DisplayObject> KMovieClip::composeNested(int i, const pf::Value& record,
                                                                  const pf::Value& symbol, const std::string& link,
                                                                  const pf::Value& fromLib, Pass& pass) {
    Slot& slot = layerObj_[static_cast<std::size_t>(i)];
    // The library is settled by identity: the one that holds this very symbol object. It is
    // compared below to decide whether the slot's clip can stay.
    const pf::Value lib = strictEquals(symbol, fromLib.get("mcObjs").get(std::string_view(link))) ? fromLib : srcLibObj_;
    if (slot.mc && (!strictEquals(slot.mc->libObj_, lib) || slot.mc->mcName_ != link)) {
        removeOwn(slot.mc);
        // Another symbol or library needs a new clip; the same pair keeps the old one with its
        // listeners and its own slots.
        slot.mc->dispose();
        slot.mc.reset();
    }
    if (!slot.mc) {
        const std::string instance = record.get("mcName").isNullish() ? std::string() : record.get("mcName").toString();
        Options o;
        o.isInSkeleton = isInSkeleton_;
        // A blend mode in the record is applied by finishLayer, so the nested clip must not set
        // one by itself.
        o.set_blendMode = setBlendMode_ && !record.has("blendMode");
        o.srcLibObj = srcLibObj_;
        o.isAutoSetFilters = isAutoSetFilters_;
        o.parentKM = this;
        o.isPlaySound = isPlaySound_;
        o.initObj = pf::Value::object({{"maxEffectScale", maxEffectScale}, {"volumeScale", volumeScale_}});
        IMovieMedia* m = media();
        const bool isUI = symbol.has("uiObj") || symbol.has("uiObj9");
        if (m && isUI) slot.mc = m->makeUI(lib, link, isInSkeleton_, *this);
        else if (m && instance.starts_with("kbook")) slot.mc = m->makeBook(lib, link, o);
        // Also the fallback when the media makes no UI or book clip.
        if (!slot.mc) slot.mc = create(lib, link, 1, o);
        KMovieClip* mc = slot.mc.get();
        if (!isUI && !isGameSprite()) {
            // Events of a nested clip are sent on from this one, so they climb one level at a time
            // up to the outermost clip.
            mc->addEventListener(EVENT_ADD_AROUND_SOUND, [this](pf::gpu::Event& e) {
                dispatchEventWith(EVENT_ADD_AROUND_SOUND, false, e.data());
            });
        }
        mc->srcDisPlayLibName_ = record.get("libName").toString();
        // Link replacements already set here are given to the new clip, which hands them to its
        // own nested clips in the same way.
        for (const auto& [src, rule] : replaceLinkCatch_) mc->replaceLinkDisplay(src, rule.linkName, rule.libObj);
        mc->addEventListener(EVENT_MC_NAME, [this](pf::gpu::Event& e) { mcNameHandle(e.data()); });
        // The mark may stand in "op" or in the record itself; either one keeps the nested clip's
        // area events from being passed on.
        if (!record.get("op").get("movieOnly").toBoolean() && !record.get("movieOnly").toBoolean()) {
            // mc is captured as a plain pointer: a shared one inside its own listener would keep
            // the clip alive for good.
            mc->addEventListener(EVENT_AREA, [this, mc](pf::gpu::Event&) { effectAreaRelay(*mc); });
            mc->addEventListener(EVENT_EFFECT_AREA, [this](pf::gpu::Event& e) {
                dispatchSafely(EVENT_EFFECT_AREA, e.data());
            });
        }
        mc->touchable(DisplayObject::touchable());
        mc->img_depth(i);
    }
    KMovieClip* mc = slot.mc.get();
    std::shared_ptr<pf::gpu::DisplayObject> shown = slot.mc;
    if (!mc->parent()) {
        // A tint is passed down only to a clip that still has the default white, so one set on the
        // nested clip itself survives.
        if (color_ != 0xFFFFFF && mc->color_ == 0xFFFFFF) mc->color(color_);
        // With the remembered records gone, none matches by identity, so the clip's next pass
        // composes all its layers afresh.
        mc->parentCFOObj_.clear();
        // A clip with another frame time, under a playing parent, runs from frame 0 at its own
        // pace; otherwise this clip steps it, which keeps the two in time.
        if (!isPlay_ || mc->symbolFrameTime_ == symbolFrameTime_) {
            // Shown from frame 0 and stepped by this clip from then on.
            mc->isStop_ = false;
            mc->stopMovieClip();
            mc->currFrame_ = mc->reverse_ ? 1 : -1;
            mc->parentPlayTime_ = kCleared;
            // isGoto_ and isPlay_ are raised for this one step only. isGoto_ keeps the
            // frame-complete hook quiet, and with isPlay_ lowered again the clip waits for its
            // parent.
            mc->isGoto_ = true;
            mc->isPlay_ = true;
            mc->advanceTime(0);
            mc->isPlay_ = false;
            mc->isGoto_ = false;
        } else {
            mc->gotoAndPlay2(0);
        }
        if (mc->realTimeScale_ != realTimeScale_) mc->timeScale(realTimeScale_);
        // The matrix is asked of the record again instead of taken from the fields read earlier,
        // since building the clip may have run listeners.
        mc->transformationMatrix(getObjMatrix(record));
        addChildToDepth(shown, i);
        // framePlay passes over the clips in this list, so the frame just composed is not left at
        // once.
        pass.stepped.push_back(mc);
        // Sent after placement, so a listener finds the clip in the display list with its matrix
        // set.
        dispatchEventWith(EVENT_ADD_MOVIE_CLIP, false, pf::Value(slot.mc));
    } else {
        mc->transformationMatrix(getObjMatrix(record));
        if (!isMCPlay(*mc)) {
            mc->nextFrame();
            pass.stepped.push_back(mc);
        }
    }
    removeOwn(slot.li);
    return shown;
}

// ----- finishing a changed layer -----

void KMovieClip::finishLayer(int i, const pf::Value& record, const RecordFields& f, Pass&) {
    Slot& slot = layerObj_[static_cast<std::size_t>(i)];
    // Read before the name's listeners run (they may change the record).
    const bool isTf = f.isTf->toBoolean();
    // A plain element (no tint, filters, blend mode, 3D, instance name or
    // font, no mask pending or in the symbol's table, no link overrides)
    // only loses a name it may have had.
    if (f.color->isNullish() && (!isAutoSetFilters_ || !f.filters->isArray()) && !f.blendMode->isString() &&
        !f.obj3d->isObject() && f.mcName->isNullish() && !isTf && !slot.sp3d && !parentMask_ &&
        !maskObj_.isObject() && !hasLinkOverrides()) {
        if (pf::gpu::DisplayObject* shown = currentElementOf(slot); shown && f.hasLibName && !shown->name().empty())
            shown->setName(std::string());
        return;
    }
    std::shared_ptr<pf::gpu::DisplayObject> d = currentElement(slot);
    if (!d) return;
    if (const pf::Value& color = *f.color; !color.isNullish()) {
        // Only a mesh is tinted here. The mask keeps the low 24 bits, so -1 becomes 0xFFFFFF.
        if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(d.get()))
            mesh->setColor(static_cast<std::uint32_t>(Util::toInt(color)) & 0xFFFFFF);
    }
    if (isAutoSetFilters_) {
        if (const pf::Value& filters = *f.filters; filters.isArray()) formatFilters(d, filters);
    }
    // An unregistered name is passed over and the element keeps the blend mode it has.
    if (const pf::Value& blend = *f.blendMode; blend.isString() && pf::gpu::BlendMode::isRegistered(blend.toString()))
        d->setBlendMode(blend.toString());
    if (const pf::Value& o3 = *f.obj3d; o3.isObject()) {
        if (!slot.sp3d || d->parent() != slot.sp3d.get()) {
            if (!slot.sp3d) slot.sp3d = std::make_shared<KSprite3D>();
            // Read before addIDisplay, which moves the element into the container and so changes
            // its parent.
            pf::gpu::DisplayObjectContainer* from = d->parent();
            slot.sp3d->addIDisplay(d);
            if (from == this || !slot.sp3d->parent()) addChildToDepth(slot.sp3d, slot.sp3d->img_depth());
        }
        KSprite3D& c = *slot.sp3d;
        // Every property is written with a default, so nothing is left over from an earlier record
        // in the reused container.
        c.setPivotX(numberOr(o3.get("cx"), 0));
        c.setPivotY(numberOr(o3.get("cy"), 0));
        c.setX(numberOr(o3.get("x"), 0));
        c.setY(numberOr(o3.get("y"), 0));
        c.setScaleX(numberOr(o3.get("scaleX"), 1));
        c.setScaleY(numberOr(o3.get("scaleY"), 1));
        c.setScaleZ(numberOr(o3.get("scaleZ"), 1));
        c.setRotationX(numberOr(o3.get("rotationX"), 0));
        c.setRotationY(numberOr(o3.get("rotationY"), 0));
        c.setRotationZ(numberOr(o3.get("rotationZ"), 0));
    } else if (slot.sp3d && d->parent() == slot.sp3d.get()) {
        // The container leaves (kept for the layer) and forgets the element.
        slot.sp3d->removeFromParent();
        slot.sp3d->addIDisplay(nullptr);
        addChildToDepth(d, i);
    }
    // Runs before this layer can become a mask itself further down, so a mask is not applied to
    // its own element.
    if (parentMask_) applyPendingMask(slot, d);
    maskTableSource(i, record, d);
    // A copy, because the listeners called below may change the record that f points into.
    const pf::Value name = *f.mcName;
    if (name.isNullish()) {
        if (f.hasLibName && !d->name().empty()) d->setName(std::string());
    } else {
        const std::string instance = name.toString();
        if (hasPart(instance, "反向")) isFXMask_ = true;
        // From here on d is the section, so the name, the button logic, the mask and the events
        // refer to it instead of the element inside.
        if (hasPart(instance, "圆形遮罩")) d = pieSection(slot, d);
        d->setName(instance);
        if (hasPart(instance, "_btn")) ButtonLogic::formatButtonLogic(d);
        if (hasPart(instance, "mask")) nameMaskSource(i, instance, d);
        applyDisplayOverrides(instance, d);
        // Listeners get the object after it has its name and overrides, so what they set is not
        // overwritten by those steps.
        dispatchEventWith(EVENT_MC_NAME, false, pf::Value(d));
        nameListener(d, 0);
    }
    if (hasLinkOverrides())
        if (std::shared_ptr<pf::gpu::DisplayObject> element = currentElement(slot)) applyLinkOverrides(*element);
    // Comes last, so a listener that replaces the font works on an element that is otherwise
    // complete.
    if (isTf) dispatchEventWith(EVENT_MC_FONT, false, pf::Value(d));
}
