// KMovieClip: the frame clock, the step, the per-frame work, and the
// composition of a frame's layers from its element records.
//
// The composition here places each layer's element by its record: a
// texture becomes a KImage, a symbol a nested clip, a clipped picture a
// LargeImage, a drawing list a KShap; matrix, alpha, pivot and name come
// from the record. Only layers whose record object changed are applied
// again; an unchanged layer only steps its nested clip. Masks, filters,
// tints, overrides and text elements come with the full composition.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/LayerElements.h"
#include "engine/movie/MovieTextures.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"

// ----- the clock call -----

void KMovieClip::advanceTime(double seconds) {
    if (pause_) return;
    // The step may take the clip off the clock, its last owner.
    std::shared_ptr<pf::gpu::DisplayObject> keep = onClock() ? sharedFromThis() : nullptr;
    if (isDispose_) {
        leaveClock();
        return;
    }
    const double now = nowMs();
    if (now == parentAdvanceTime_) return;
    parentAdvanceTime_ = now;
    if (seconds == 0) {
        residue_ = 0;
        skipNum_ = 0;
    } else if (isAutoSkip() && !isFirstPlay_) {
        const double ms = seconds * 1000 + residue_;
        const double n = std::trunc(ms / frameTime_);
        residue_ = ms - n * frameTime_;
        skipNum_ += static_cast<int>(std::clamp(n, -1e6, 1e6));
        if (skipNum_ <= 0) return;
        if (noFastFrame) skipNum_ = 1;
    }
    isFirstPlay_ = false;
    if (now - parentPlayTime_ > frameTime_ || (isAutoSkip() && seconds != 0)) playNext();
}

void KMovieClip::isSyncParentFrame(bool value) {
    isSyncParentFrame_ = value;
    if (value) {
        isPlayPower_ = false;
        leaveClock();
    } else {
        playMovieClip();
    }
}

void KMovieClip::volumeScale(double value) {
    if (value == volumeScale_) return;
    for (const auto& child : children())
        if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) mc->volumeScale(value);
    volumeScale_ = value;
}

// ----- the step -----

void KMovieClip::playNext() {
    if ((noHiddenPlay && !visible()) || pause_) return;
    skipNum_ -= 1;
    if (isParentPlaying_) return;
    const double now = nowMs();
    pTime_ = now;
    parentPlayTime_ = now;
    const bool first = currFrame_ == -1 || (reverse_ && endFrame_ != -1 && currFrame_ > endFrame_);
    if (!first && totalFrame_ == 1) {
        if (!isLoop) {
            stopMovieClip();
            isLoopStop_ = true;
            frameComplete();
            return;
        }
        if (frameComplete()) return;
        pf::Value mo = getScaleMo(currFrameObj_);
        if (!mo.isNullish()) dispatchEventWith(EVENT_MOVE, false, mo);
        if (!currArea_.isNullish()) dispatchSafely(EVENT_AREA, currArea_);
        std::vector<std::shared_ptr<pf::gpu::DisplayObject>> kids = children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            auto* mc = dynamic_cast<KMovieClip*>(it->get());
            if (mc && !isMCPlay(*mc)) mc->nextFrame();
        }
        enterFrameFun();
        return;
    }
    if (!advancePointer()) return;
    if (mcObj_.isNullish() || !frameLayer_) return;
    isParentPlaying_ = true;
    const int asked = currFrame_;
    if (asked < 0 || static_cast<std::size_t>(asked) >= frameLayer_->items().size()) {
        isParentPlaying_ = false;
        return;
    }
    const pf::Value& content = frameLayer_->items()[static_cast<std::size_t>(asked)];
    if (!content.isObject()) {
        isParentPlaying_ = false;
        return;
    }
    currFrameObj_ = content;
    showDisplayFun(first);
}

void KMovieClip::getFrameObject(int frameIndex, const std::function<void(const pf::Value&)>& fun) const {
    if (!frameLayer_ || frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= frameLayer_->items().size()) return;
    const pf::Value& content = frameLayer_->items()[static_cast<std::size_t>(frameIndex)];
    if (!content.isObject()) return;
    try {
        fun(content);
    } catch (const std::exception&) {
    }
}

pf::Value KMovieClip::getScaleMo(const pf::Value& frameObj) const {
    if (!frameObj.isObject()) return pf::Value::null();
    pf::Value fmo = frameObj.get("fmo");
    if (!fmo.isObject()) return pf::Value::null();
    const double s = realScale();
    const pf::Value key(pf::numberToString(s));
    pf::Value cached = fmo.get("scaled").get(key);
    if (cached.isObject()) return cached;
    pf::Value scaled = pf::Value::object({{"x", fmo.get("x").toNumber() * s},
                                          {"y", fmo.get("y").toNumber() * s},
                                          {"moveType", fmo.get("moveType")}});
    if (!fmo.get("scaled").isObject()) fmo.set("scaled", pf::Value::object());
    fmo.get("scaled").set(key, scaled);
    return scaled;
}

// ----- composition -----

pf::gpu::Matrix KMovieClip::getObjMatrix(const pf::Value& record) {
    pf::Value m = record.get("matrix");
    return pf::gpu::Matrix{m.get("a").isNullish() ? 1.0 : m.get("a").toNumber(),  m.get("b").toNumber(),
                           m.get("c").toNumber(), m.get("d").isNullish() ? 1.0 : m.get("d").toNumber(),
                           m.get("tx").toNumber(), m.get("ty").toNumber()};
}

void KMovieClip::addChildToDepth(const std::shared_ptr<pf::gpu::DisplayObject>& child, int depth) {
    if (auto* element = dynamic_cast<IDisplay*>(child.get())) element->img_depth(depth);
    const auto& kids = children();
    int index = 0;
    const int n = static_cast<int>(kids.size());
    // Above every child of a lower or equal depth (children outside the
    // layer order stay below the layers they were added under).
    for (int i = n - 1; i >= 0; --i) {
        const auto* element = dynamic_cast<const IDisplay*>(kids[static_cast<std::size_t>(i)].get());
        if (kids[static_cast<std::size_t>(i)] == child) continue;
        if (!element || element->img_depth() <= depth) {
            index = i + 1;
            break;
        }
    }
    if (child->parent() == this) {
        int current = getChildIndex(child.get());
        if (current < index) --index;
        if (current == index) return;
    }
    flushResize();
    addChildAt(child, std::min(index, numChildren()));
}

void KMovieClip::clearLayer(Slot& slot) {
    if (slot.img && slot.img->parent() == this) removeChild(slot.img.get());
    if (slot.li && slot.li->parent() == this) removeChild(slot.li.get());
    if (slot.c && slot.c->parent() == this) removeChild(slot.c.get());
    if (slot.mc && slot.mc->parent() == this) {
        slot.mc->stopMovieClip();
        removeChild(slot.mc.get());
    }
}

void KMovieClip::showDisplayFun(bool isInit) {
    const pf::Value frame = currFrameObj_.get("frame");
    std::vector<KMovieClip*> stepped;
    if (std::shared_ptr<pf::Array> layers = frame.asArray()) {
        const std::size_t n = layers->items().size();
        if (layerObj_.size() < n) layerObj_.resize(n);
        if (parentCFOObj_.size() < n) parentCFOObj_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const pf::Value& record = layers->items()[i];
            Slot& slot = layerObj_[i];
            if (!record.isObject() || strictEquals(record, parentCFOObj_[i])) {
                KMovieClip* mc = slot.mc.get();
                if (mc && mc->parent() && !isMCPlay(*mc) && (!isInit || (currFrame_ == 0 && mc->currFrame_ != 0)))
                    mc->nextFrame();
                continue;
            }
            parentCFOObj_[i] = record;
            try {
                composeLayer(static_cast<int>(i), record, isInit, stepped);
            } catch (const std::exception& e) {
                Log::debug(std::string("卧槽，解析帧动画出现错误了:") + e.what());
            }
            if (isDispose_) return;
        }
    }
    isParentPlaying_ = false;
    pf::Value mo = getScaleMo(currFrameObj_);
    if (!mo.isNullish()) dispatchEventWith(EVENT_MOVE, false, mo);
    framePlay(stepped);
    if (isGetWorkering_) {
        isGetWorkering_ = false;
        dispatchEventWith(EVENT_MC_FRAME_GET_WORKER_FIN);
    }
    if (isInitEvent_) {
        isInitEvent_ = false;
        dispatchEventWith(EVENT_MC_INIT);
    }
}

void KMovieClip::composeLayer(int i, const pf::Value& record, bool, std::vector<KMovieClip*>& stepped) {
    Slot& slot = layerObj_[static_cast<std::size_t>(i)];
    pf::Value libName = record.get("libName");
    pf::Value igd = record.get("igd");
    std::shared_ptr<pf::gpu::DisplayObject> shown;
    if (!libName.isNullish()) {
        const std::string link = libName.toString();
        if (std::shared_ptr<pf::gpu::Texture> texture = MovieTextures::get(libObj_, link)) {
            if (!slot.img) {
                slot.img = std::make_shared<KImage>(texture);
            } else if (slot.img->texture() != texture) {
                slot.img->setTexture(texture);
                slot.img->readjustSize();
            }
            slot.img->libName = link;
            slot.img->op = record.get("op");
            slot.img->cfo = record;
            slot.img->setTouchable(DisplayObject::touchable());
            slot.img->transformationMatrix(getObjMatrix(record));
            shown = slot.img;
        } else if (pf::Value symbol = libObj_.get("mcObjs").get(std::string_view(link)); symbol.isObject()) {
            if (slot.mc && (!strictEquals(slot.mc->libObj_, libObj_) || slot.mc->mcName_ != link)) {
                if (slot.mc->parent() == this) removeChild(slot.mc.get());
                slot.mc->dispose();
                slot.mc.reset();
            }
            const bool fresh = !slot.mc || slot.mc->parent() != this;
            if (!slot.mc) {
                Options o;
                o.isInSkeleton = isInSkeleton_;
                o.set_blendMode = setBlendMode_;
                o.srcLibObj = srcLibObj_;
                o.parentKM = this;
                o.isPlaySound = isPlaySound_;
                o.initObj = pf::Value::object({{"volumeScale", volumeScale_}});
                slot.mc = create(libObj_, link, 1, o);
            }
            KMovieClip* mc = slot.mc.get();
            mc->transformationMatrix(getObjMatrix(record));
            shown = slot.mc;
            if (fresh) {
                addChildToDepth(shown, i);
                mc->parentCFOObj_.clear();
                if (mc->symbolFrameTime_ == frameTime_ || !isPlay_) {
                    // Lockstep with this clip: shown from frame 0, then
                    // stepped by this clip's frame work.
                    mc->isStop_ = false;
                    mc->stopMovieClip();
                    mc->currFrame_ = mc->reverse_ ? 1 : -1;
                    mc->parentPlayTime_ = kCleared;
                    mc->isGoto_ = true;
                    mc->isPlay_ = true;
                    mc->advanceTime(0);
                    mc->isPlay_ = false;
                    mc->isGoto_ = false;
                } else {
                    mc->gotoAndPlay2(0);
                }
                stepped.push_back(mc);
                dispatchEventWith(EVENT_ADD_MOVIE_CLIP, false, pf::Value(slot.mc));
            } else if (!isMCPlay(*mc)) {
                mc->nextFrame();
                stepped.push_back(mc);
            }
        } else if (std::vector<MovieTextures::Piece> pieces = MovieTextures::pieces(libObj_, link); !pieces.empty()) {
            if (!slot.li) slot.li = std::make_shared<LargeImage>(libObj_, link, setBlendMode_);
            else slot.li->setObject(libObj_, link);
            slot.li->op = record.get("op");
            slot.li->transformationMatrix(getObjMatrix(record));
            shown = slot.li;
        } else {
            Log::debug("从文件：“" + libObj_.get("fileName").toString() + "”中没有找到图片或影片剪辑:" + link,
                       Log::ERROR);
            return;
        }
    } else if (igd.isArray()) {
        if (!slot.c) slot.c = std::make_shared<KShap>();
        slot.c->clear();
        pf::Value unit = libObj_.get("inputScale");
        slot.c->draw(igd, unit.isNumber() ? unit.toNumber() : 1.0);
        slot.c->op = record.get("op");
        slot.c->setTransformationMatrix(getObjMatrix(record));
        shown = slot.c;
    } else {
        // An empty record takes the layer's element away.
        clearLayer(slot);
        return;
    }
    // Only one element of the slot is shown.
    if (slot.img && slot.img != shown && slot.img->parent() == this) removeChild(slot.img.get());
    if (slot.li && slot.li != shown && slot.li->parent() == this) removeChild(slot.li.get());
    if (slot.c && slot.c != shown && slot.c->parent() == this) removeChild(slot.c.get());
    if (slot.mc && slot.mc != shown && slot.mc->parent() == this) {
        slot.mc->stopMovieClip();
        removeChild(slot.mc.get());
    }
    pf::Value al = record.get("al");
    shown->setAlpha(al.isNullish() ? 1.0 : al.toNumber());
    pf::Value cx = record.get("cx"), cy = record.get("cy");
    if (!cx.isNullish()) shown->setPivotX(cx.toNumber());
    if (!cy.isNullish()) shown->setPivotY(cy.toNumber());
    pf::Value name = record.get("mcName");
    shown->setName(name.isNullish() ? std::string() : name.toString());
    if (shown->parent() != this || !dynamic_cast<KMovieClip*>(shown.get())) addChildToDepth(shown, i);
    if (!name.isNullish()) dispatchEventWith(EVENT_MC_NAME, false, pf::Value(shown));
}

// ----- the frame's work -----

void KMovieClip::dispatchSafely(std::string_view type, pf::Value data) {
    try {
        dispatchEventWith(type, false, std::move(data));
    } catch (const std::exception&) {
    }
}

void KMovieClip::framePlay(const std::vector<KMovieClip*>& stepped) {
    if (isDispose_) return;
    isModifyWH_ = true;
    pf::Value area = currFrameObj_.get("area");
    if (!area.isNullish()) {
        currArea_ = area;
        dispatchSafely(EVENT_AREA, area);
    }
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* mc = dynamic_cast<KMovieClip*>(it->get());
        if (!mc || mc->parent() != this || isMCPlay(*mc)) continue;
        if (std::find(stepped.begin(), stepped.end(), mc) != stepped.end()) continue;
        mc->nextFrame();
    }
    if (isDispose_) return;
    enterFrameFun();
}

void KMovieClip::enterFrameFun() {
    const pf::Value index(currFrame_);
    if (!aroundSound_.isNullish()) {
        pf::Value list = aroundSound_.get(index);
        if (list.isArray() && Util::addAroundSound) {
            try {
                pf::Value self = selfValue();
                Util::addAroundSound(list, self);
                dispatchEventWith(EVENT_ADD_AROUND_SOUND, false, pf::Value::object({{"arr", list}, {"d", self}}));
            } catch (const std::exception&) {
            }
        }
    }
    pf::Value info = getCurrFrameInfo();
    if (!info.isNullish()) dispatchEventWith(EVENT_FRAME_INFO, false, info);
    flushFrameInfo();
    dispatchEventWith(EVENT_ENTER_FRAME);
}

void KMovieClip::flushFrameInfo() {
    if (mcObj_.isNullish() || frameInfo_.isNullish()) return;
    pf::Value info = getCurrFrameInfo();
    if (!info.isNullish() && info.has("position")) dispatchEventWith(EVENT_POSITION);
}
