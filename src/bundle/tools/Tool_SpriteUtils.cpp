// Tool_SpriteUtils: wrappers in place, deep copies, bounds and movie modules by name.
#include "bundle/tools/Tool_SpriteUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bundle/source/MySourceManager_App.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/tools/Tool_ImgUtils.h"
#include "core/Config.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/classic/LoadedModule.h"
#include "platform/classic/ModuleFiles.h"
#include "platform/classic/ModuleLoader.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Sprite.h"
#include "platform/io/Files.h"

void Tool_SpriteUtils::onAddchild_ChangeParent(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                               const std::shared_ptr<pf::gpu::DisplayObject>& child) {
    if (!spr || !child) return;
    spr->setX(child->x());
    spr->setY(child->y());
    if (auto* parent = child->parent()) parent->addChildAt(spr, parent->getChildIndex(child.get()));
    spr->addChild(child);
    child->setX(0);
    child->setY(0);
    spr->setName(child->name());
}

std::shared_ptr<pf::gpu::Sprite> Tool_SpriteUtils::cloneSprite(const std::shared_ptr<pf::gpu::DisplayObject>& target) {
    auto* source = dynamic_cast<pf::gpu::Sprite*>(target.get());
    if (!source) return nullptr;
    std::shared_ptr<pf::gpu::Sprite> copy;
    if (auto* bundleSprite = dynamic_cast<SwfSprite*>(source)) {
        auto made = std::make_shared<SwfSprite>();
        made->classLink = bundleSprite->classLink;
        made->swfName = bundleSprite->swfName;
        copy = made;
    } else {
        copy = std::make_shared<pf::gpu::Sprite>();
    }
    // A copy of the list: copying never changes the source, but images are
    // shared pointers we only read.
    const auto children = source->children();
    for (const auto& child : children) {
        if (dynamic_cast<pf::gpu::Sprite*>(child.get())) {
            if (auto inner = cloneSprite(child)) copy->addChild(inner);
        } else if (auto* image = dynamic_cast<pf::gpu::Image*>(child.get())) {
            if (auto img = Tool_ImgUtils::cloneImage(*image)) copy->addChild(img);
        }
    }
    copy->setTransformationMatrix(source->transformationMatrix());
    copy->setPivotX(source->pivotX());
    copy->setPivotY(source->pivotY());
    copy->setX(source->x());
    copy->setY(source->y());
    return copy;
}

pf::gpu::Rectangle Tool_SpriteUtils::getBounds(const pf::gpu::DisplayObject& tar, const pf::gpu::DisplayObject* parent) {
    return tar.getBounds(parent ? parent : &tar);
}

void Tool_SpriteUtils::onScalAndFitToRec(pf::gpu::DisplayObject& spr, const pf::gpu::Rectangle& rec,
                                         std::string_view typeX, std::string_view typeY) {
    const double rx = std::trunc(rec.x), ry = std::trunc(rec.y);
    const double rw = std::trunc(rec.width), rh = std::trunc(rec.height);
    const pf::gpu::Rectangle b = spr.getBounds(&spr);
    const double bw = std::trunc(b.width), bh = std::trunc(b.height);
    // An empty sprite needs no shrinking along that axis.
    const double ratioX = bw > 0 ? rw / bw : std::numeric_limits<double>::infinity();
    const double ratioY = bh > 0 ? rh / bh : std::numeric_limits<double>::infinity();
    double s = 1;
    if (ratioX < 1 || ratioY < 1) {
        s = std::min(ratioX, ratioY);
        spr.setScale(s);
    }
    if (typeX == "中") spr.setX(rx + (rw - bw * s) / 2 - b.x * s);
    else if (typeX == "左") spr.setX(rx);
    else spr.setX(rx + rw - bw * s - b.x * s);
    if (typeY == "中") spr.setY(ry + (rh - bh * s) / 2 - b.y * s);
    else if (typeY == "上") spr.setY(ry);
    else spr.setY(ry + rh - bh * s - b.y * s);
}

void Tool_SpriteUtils::removeChildren(pf::gpu::DisplayObjectContainer& spr, int index, int end, bool dispose) {
    index = std::max(0, index);
    int count = end > index ? end - index : spr.numChildren() - index;
    while (count-- > 0 && index < spr.numChildren()) {
        auto child = spr.getChildAt(index);
        spr.removeChild(child.get());
        if (dispose) Tool_ObjUtils::destroyDisplayObj(pf::Value(child));
    }
}

void Tool_SpriteUtils::getOrgSwfAsMc(const std::string& swfname, const MovieCallback& fun) {
    getOrgSwfAsMc(pf::io::Files::instance(), swfname, MySourceManager_App::programDirStr, fun);
}

void Tool_SpriteUtils::getOrgSwfAsMc(const pf::io::Files& files, const std::string& swfname,
                                     const std::string& programDir, const MovieCallback& fun) {
    const std::string name = swfname.find(".swf") == std::string::npos ? swfname + ".swf" : swfname;
    const std::string packaged = programDir.empty() ? "assets/" + name : "assets/" + programDir + "/" + name;
    // A copy in app storage stands for the packaged one, but only once its
    // signature checks; a stored copy that fails never falls back silently
    // to running unchecked bytes, it fails the load.
    pf::classic::ModuleResult<pf::classic::ModuleImage> image = [&]() -> pf::classic::ModuleResult<pf::classic::ModuleImage> {
        if (files.exists(pf::io::Root::Storage, name)) return pf::classic::ModuleFiles::readStored(files, name);
        if (files.exists(pf::io::Root::Application, packaged))
            return pf::classic::ModuleFiles::readPackaged(files, packaged);
        return pf::classic::ModuleError{pf::classic::ModuleError::Code::NotFound, "no such file"};
    }();
    if (!image.ok() && image.error().code == pf::classic::ModuleError::Code::NotFound) {
        Config::Log("找不到swf，强制关闭！");
        if (fun) fun(nullptr);
        return;
    }
    std::shared_ptr<pf::classic::LoadedModule> movie;
    std::string failure;
    if (image.ok()) {
        auto loaded = pf::classic::ModuleLoader().load(image.value());
        if (loaded.ok()) movie = loaded.value();
        else failure = loaded.error().message;
    } else {
        failure = image.error().message;
    }
    if (!movie) Config::Log("加载swf动画[" + name + "]失败！" + failure);
    if (fun) fun(movie);
}
