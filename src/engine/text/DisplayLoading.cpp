// The loading placeholder and the timed release of the libraries it loaded.
#include "engine/text/DisplayLoading.h"

#include <pugixml.hpp>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/LayerElements.h"
#include "platform/gpu/TextureValue.h"
#include "engine/text/RichMarkup.h"
#include "platform/dyn/NumberConversion.h"

using rich::half;

// Asks for the loading animation here and not in the constructor, because a weak pointer needs an
// object already owned by a shared one. A pending load therefore never keeps the placeholder
// alive.
std::shared_ptr<DisplayLoading> DisplayLoading::create() {
    auto d = std::make_shared<DisplayLoading>();
    std::weak_ptr<DisplayLoading> weak = d;
    KAssetManager& am = KAssetManager::getInstance();
    am.addLoad(kLoadingLib, pf::Value("ui"), pf::Fn::make([weak](const pf::Value& lib, const pf::Value&) {
                   if (auto self = weak.lock()) self->onLoading(lib);
               }));
    am.loadStart();
    return d;
}

DisplayLoading::DisplayLoading() { setTouchable(false); }

DisplayLoading::~DisplayLoading() = default;

// The look attributes are stored before showLib runs, since a library already in memory is shown
// within that same call and onContent reads them.
void DisplayLoading::showXML(const pugi::xml_node& xml, const std::string& res_path) {
    if (rich::lower(xml.attribute("autoScale").value()) == "true") autoScaleType = 1;
    blendMode = xml.attribute("blendMode").value();
    playLabel = xml.attribute("playLabel").value();
    const std::string name = xml.attribute("mcName").value();
    auto src = rich::imageSource(xml.attribute("src").value(), res_path);
    if (!src) {
        rich::logError(std::string("DisplayLoading: refused src ") + xml.attribute("src").value());
        return;
    }
    showLib(src->fileName, src->folder, name);
}

void DisplayLoading::showLib(const std::string& fileName, const std::string& fileDir, const std::string& name,
                             bool autoDispose) {
    if (fileName.empty()) return;
    mcName = name;
    isAutoDisposeLib = autoDispose;
    KAssetManager& am = KAssetManager::getInstance();
    pf::Value held = am.getLibObj(fileName);
    if (!held.isNull() && !held.isUndefined()) {
        // Content already held is counted only when its name has an entry in libObjCatch, so a
        // library loaded elsewhere is shown but never freed from here.
        onContent(held, fileName);
        return;
    }
    // The entry marks the file as one to release later. Its count stays 0 until onContent shows
    // the file.
    if (isAutoDisposeLib) libObjCatch[fileName] = 0;
    auto weak = std::weak_ptr<DisplayLoading>(std::static_pointer_cast<DisplayLoading>(sharedFromThis()));
    am.addLoad(fileName, pf::Value(fileDir),
               pf::Fn::make([weak](const pf::Value& content, const pf::Value& name) {
                   const std::string file = name.toString();
                   auto self = weak.lock();
                   if (self && !self->isDispose_) {
                       self->onContent(content, file);
                       return;
                   }
                   // Nobody shows it any more: free it unless another holds it.
                   if (!content.isNull() && !content.isUndefined()) {
                       auto it = libObjCatch.find(file);
                       if (it != libObjCatch.end() && it->second <= 0) scheduleRelease(file);
                   }
               }),
               pf::Value(fileName), pf::Value::null(), pf::Value(""));
    am.loadStart();
}

// An animation that arrives after the content, or after dispose, is dropped.
void DisplayLoading::onLoading(const pf::Value& lib) {
    if (lib.isNull() || lib.isUndefined() || isDispose_ || sd) return;
    km = KMovieClip::create(lib);
    km->touchable(pf::gpu::DisplayObject::touchable());
    addChild(km);
    km->play();
    // Measured at the clip's natural size, because fit divides by these values to find its scale.
    srcW = km->width();
    srcH = km->height();
    fit();
}

void DisplayLoading::onContent(const pf::Value& content, const std::string& fileName) {
    if (content.isNull() || content.isUndefined() || isDispose_) return;
    auto it = libObjCatch.find(fileName);
    if (it != libObjCatch.end()) {
        ++it->second;
        // Set only when the count was raised, so dispose lowers exactly what this placeholder
        // added.
        loadFileName = fileName;
    }
    std::shared_ptr<pf::gpu::DisplayObject> shown;
    std::shared_ptr<KMovieClip> clip;
    // A texture is shown as a plain image; other content is taken as a movie library whose symbol
    // mcName is built.
    if (auto tv = content.asHost<TextureValue>()) {
        shown = std::make_shared<KImage>(tv->texture());
    } else {
        clip = KMovieClip::create(content, mcName);
        if (clip->isMovie()) {
            if (!playLabel.empty()) clip->gotoAndPlayLabel(playLabel);
            else clip->play();
        }
        // The mask is a unit quad stretched to the box and added as a child, so it lies in the
        // box's own coordinates.
        if (!maskQ) maskQ = std::make_shared<pf::gpu::Quad>(1, 1, 16711680);
        maskQ->setWidth(_w);
        maskQ->setHeight(_h);
        addChild(maskQ);
        clip->setMask(maskQ);
        shown = clip;
    }
    if (!blendMode.empty()) shown->setBlendMode(Util::getBlendMode(blendMode));
    if (!std::isnan(_color)) {
        if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(shown.get())) mesh->setColor(static_cast<std::uint32_t>(_color));
    }
    sd = shown;
    addChild(sd);
    if (km) {
        Util::disposeDisplay(km);
        km.reset();
    }
    // Taken before fit changes the scale; later resizes work from these sizes too.
    srcW = clip ? clip->width() : sd->width();
    srcH = clip ? clip->height() : sd->height();
    fit();
    if (clip) {
        // Runs after fit, since scaling moves the bounds. A clip whose bounds start at (-20, -10)
        // is shifted by 20 and 10, which brings its top left corner to the origin.
        const auto b = clip->getBounds(this);
        clip->setX(clip->x() - b.x);
        clip->setY(clip->y() - b.y);
    }
    sd->setTouchable(pf::gpu::DisplayObject::touchable());
    // Sent last, so listeners find the content already sized and placed.
    dispatchEventWith(EVENT_LOADING_FIN);
}

// The size setters call this at any time, so with nothing loaded yet it just returns.
void DisplayLoading::fit() {
    if (!sd && !km) return;
    if (!sd) {
        // Half the shorter side of the box decides. A 200 by 100 box with a 50 by 50 animation
        // gives 100 * 0.5 / 50 = 1.
        const double s = _w > _h ? _h * 0.5 / srcH : _w * 0.5 / srcW;
        km->scale(s);
        km->setX(half(_w - km->width()));
        km->setY(half(_h - km->height()));
        return;
    }
    if (maskQ) {
        maskQ->setWidth(_w);
        maskQ->setHeight(_h);
    }
    auto* clip = dynamic_cast<KMovieClip*>(sd.get());
    auto scaleTo = [&](double s) {
        if (clip) clip->scale(s);
        else sd->setScale(s);
        const double w = clip ? clip->width() : sd->width(), h = clip ? clip->height() : sd->height();
        sd->setX(half(_w - w));
        sd->setY(half(_h - h));
    };
    // The box's shape alone picks the side. For a 200 by 100 box and a 50 by 50 source, type 2
    // scales by 4 to 200 by 200 and overflows the height, type 1 scales by 2 to 100 by 100. Other
    // types stretch each axis to the box.
    if (autoScaleType == 2) scaleTo(_w > _h ? _w / srcW : _h / srcH);
    else if (autoScaleType == 1) scaleTo(_w > _h ? _h / srcH : _w / srcW);
    else if (clip) {
        clip->setWidth(_w);
        clip->setHeight(_h);
    } else {
        sd->setWidth(_w);
        sd->setHeight(_h);
    }
}

void DisplayLoading::color(double c) {
    // NaN becomes white before the comparison, as NaN never equals itself. A colour set before the
    // content arrives is kept and applied in onContent.
    if (std::isnan(c)) c = 16777215;
    if (c == _color) return;
    _color = c;
    if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(sd.get())) mesh->setColor(static_cast<std::uint32_t>(c));
}

// Changes the box, not the scale of this sprite; fit then resizes what is inside.
void DisplayLoading::setWidth(double v) {
    _w = v;
    fit();
}

void DisplayLoading::setHeight(double v) {
    _h = v;
    fit();
}

void DisplayLoading::touchable(bool v) {
    setTouchable(v);
    if (km) km->touchable(v);
    if (sd) sd->setTouchable(v);
}

void DisplayLoading::dispose() {
    if (isDispose_) return;
    // Set first, so load callbacks that come later see it and leave the placeholder alone.
    isDispose_ = true;
    removeFromParent();
    if (!loadFileName.empty()) {
        auto it = libObjCatch.find(loadFileName);
        if (it != libObjCatch.end() && --it->second <= 0) scheduleRelease(loadFileName);
        loadFileName.clear();
    }
    if (maskQ) {
        maskQ->removeFromParent();
        maskQ->dispose();
        maskQ.reset();
    }
    if (km) km->dispose();
    km.reset();
    if (auto* clip = dynamic_cast<KMovieClip*>(sd.get())) clip->dispose();
    KSprite::dispose();
}

// The timer captures a copy of the file name and not the placeholder, which may be gone when it
// fires.
void DisplayLoading::scheduleRelease(const std::string& fileName) {
    KSetTimeout::getInstance().setTimeout([fileName] { releaseCheck(fileName); }, kReleaseDelayMs);
}

void DisplayLoading::releaseCheck(const std::string& fileName) {
    // The count is read again after the delay: if it fell to 0 and another placeholder showed the
    // file 400 ms later, it is 1 now and the library stays.
    auto it = libObjCatch.find(fileName);
    if (it == libObjCatch.end() || it->second > 0) return;
    // Erased before the library is freed, so a second timer for the same name finds nothing to do.
    libObjCatch.erase(it);
    try {
        KAssetManager::getInstance().disposeLib(pf::Value(fileName));
    } catch (...) {
    }
}
