// The scroll bar of the scrolling lists, and a draggable bar over a layer.
#include "ui/MyScoll.h"

#include <algorithm>

#include "bundle/swf/SwfSprite.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/MainManagerOne.h"
#include "platform/gpu/Event.h"
#include "ui/MyMouseEventGpu.h"

std::shared_ptr<MyScoll> MyScoll::create(const std::shared_ptr<pf::gpu::Sprite>& bar) {
    std::shared_ptr<MyScoll> self(new MyScoll());
    // Stays hidden until init or initLayer shows it; without a bar the object is returned with no
    // parts.
    self->setVisible(false);
    if (!bar) return self;
    self->spr_ = bar;
    Tool_SpriteUtils::onAddchild_ChangeParent(self, bar);
    self->Mc_slide = std::dynamic_pointer_cast<pf::gpu::Sprite>(bar->getChildByName("_滑块"));
    self->Img_back = bar->getChildByName("_back");
    self->Mc_Area = bar->getChildByName("_区域");
    // A background wider than it is tall makes the bar horizontal. This has to be known before the
    // scale is read below.
    if (self->Img_back) self->isXside = self->Img_back->width() > self->Img_back->height();
    if (auto thumb = std::dynamic_pointer_cast<SwfSprite>(self->Mc_slide))
        self->canScale = thumb->classLink.starts_with("s9_");
    // Moves the bar's scale along its axis onto the track parts, so the thumb is not stretched
    // with them. A horizontal bar at scale 2 with a track at 1 ends as bar 1, track 2, thumb
    // unchanged.
    self->sMain = self->isXside ? bar->scaleX() : bar->scaleY();
    bar->setScaleX(1);
    bar->setScaleY(1);
    for (const auto& stretched : {self->Img_back, self->Mc_Area}) {
        if (!stretched) continue;
        if (self->isXside)
            stretched->setScaleX(stretched->scaleX() * self->sMain);
        else
            stretched->setScaleY(stretched->scaleY() * self->sMain);
    }
    return self;
}

MyScoll::~MyScoll() = default;

// The visible share is CanNum of the sum: 100 visible with 300 more to scroll gives 0.25. An
// attached layer skips the first test, since initLayer sets CanNum to 0 on purpose.
bool MyScoll::isFull() const {
    if (!Layer.lock() && CanNum <= 0) return true;
    return CanNum / (AllNum + CanNum) >= kFullShare;
}

// Sets min and max, the thumb positions for the start and end of scrolling. With a scalable thumb,
// a track of length 200 from 0, AllNum 300 and CanNum 100, the thumb becomes 50 long and max is
// 150.
void MyScoll::computeRange() {
    if (!Mc_slide) return;
    const auto& area = Mc_Area ? Mc_Area : Img_back;
    const double start = area ? axisPos(*area) : 0, length = area ? axisLen(*area) : 0;
    if (canScale && CanNum > 0) {
        const double share = CanNum / (AllNum + CanNum);
        if (isXside)
            Mc_slide->setWidth(length * share);
        else
            Mc_slide->setHeight(length * share);
        min = start;
        // Reads the thumb's length after the resize above, so the order matters.
        max = min + length - axisLen(*Mc_slide);
    } else if (canScale) {
        min = start;
        max = min + length - axisLen(*Mc_slide);
    } else {
        // A thumb that cannot scale has its position run over the full track length, without its
        // own size taken off.
        min = start;
        max = start + length;
    }
}

void MyScoll::init(double all, double can) {
    if (destroyed_) return;
    AllNum = all;
    CanNum = can;
    if (isFull()) {
        setVisible(false);
    } else {
        setVisible(true);
        computeRange();
    }
    // Puts the thumb at the start. It relies on the range computed above and does nothing when the
    // content is full.
    changeNow(0);
}

// Moves only the thumb, not the content. With min 0, max 150 and AllNum 300, a now of 100 puts it
// at 50. Values outside the range pin it to an end, while NowNum keeps the value as given.
void MyScoll::changeNow(double now) {
    if (destroyed_ || isFull()) return;
    NowNum = now;
    if (!Mc_slide) return;
    const double r = AllNum > 0 ? std::clamp(now / AllNum, 0.0, 1.0) : 0.0;
    const double pos = min + (max - min) * r;
    if (isXside)
        Mc_slide->setX(pos);
    else
        Mc_slide->setY(pos);
}

void MyScoll::initLayer(const std::shared_ptr<pf::gpu::DisplayObject>& layer, bool horizontal, int lmin, int lmax) {
    if (destroyed_) return;
    // Read before Layer is assigned. The frame function and pointer handlers are set up once;
    // later calls just switch layer, direction and limits.
    const bool first = !Layer.lock() && !mmo;
    Layer = layer;
    isXside = horizontal;
    layerMin = lmin;
    layerMax = lmax;
    AllNum = lmax - lmin;
    CanNum = 0;
    if (first) {
        mmo = std::make_unique<MainManagerOne>();
        // The handlers are held by objects this bar owns, so a strong pointer in them would form a
        // cycle and keep the bar alive.
        std::weak_ptr<MyScoll> weak = std::static_pointer_cast<MyScoll>(shared_from_this());
        followFn_ = pf::Fn::make([weak] {
            if (auto self = weak.lock()) self->follow();
        });
        mmo->addEnterFrameFun(followFn_);
        if (spr_) {
            mme = MyMouseEventGpu::create(spr_);
            mme->addSlideHandler(pf::Value(pf::Fn::make([weak](const pf::Value& record) {
                if (auto self = weak.lock()) self->onDrive(record);
            })));
            mme->addClickHandler(pf::Value(pf::Fn::make([weak](const pf::Value& point) {
                auto self = weak.lock();
                if (!self || point.isNullish() || !self->spr_) return;
                // The click point is local to spr_, while driveTo expects stage coordinates.
                const auto p = self->spr_->localToGlobal({point.get("x").toNumber(), point.get("y").toNumber()});
                self->driveTo(p.x, p.y);
            })));
        }
    }
    setVisible(true);
    // The range must exist before follow places the thumb from the layer's current position.
    computeRange();
    follow();
}

// Runs each frame to carry layer movement over to the thumb. The layer moves against the thumb:
// with limits -300 and 0, a layer at 0 gives r 0 and at -300 gives r 1. A press suspends this,
// because driveTo then sets both; the AllNum test avoids a division by zero.
void MyScoll::follow() {
    const auto layer = Layer.lock();
    if (destroyed_ || !layer || (mme && mme->isDown) || AllNum == 0) return;
    const double r = 1 - ((isXside ? layer->x() : layer->y()) - layerMin) / AllNum;
    changeNow(AllNum * r);
}

void MyScoll::onDrive(const pf::Value& record) {
    // Other record types, such as the end of a drag, do not move the layer.
    if (record.get("类型").toString() != "移动") return;
    driveTo(record.get("gx").toNumber(), record.get("gy").toNumber());
}

// The reverse of follow: a stage point sets the layer. With min 0, max 150 and limits -300 and 0,
// a local 75 gives r 0.5 and puts the layer at -150. Points past the ends stop at the limits, and
// an empty range returns before the division.
void MyScoll::driveTo(double stageX, double stageY) {
    const auto layer = Layer.lock();
    if (destroyed_ || !layer || max == min) return;
    const auto local = globalToLocal({stageX, stageY});
    const double r = std::clamp(((isXside ? local.x : local.y) - min) / (max - min), 0.0, 1.0);
    const double pos = layerMin + (layerMax - layerMin) * (1 - r);
    if (isXside)
        layer->setX(pos);
    else
        layer->setY(pos);
    // Updates the thumb here, since follow is idle while the bar is pressed.
    changeNow(AllNum * r);
}

void MyScoll::autoRemove() {
    if (destroyed_ || autoRemoving_) return;
    autoRemoving_ = true;
    // The flag keeps a second call from adding another listener. The raw this is fine because the
    // listener sits on this very object and destroyF removes it.
    removedListener_ = addEventListener(pf::gpu::Event::kRemovedFromStage, [this](pf::gpu::Event&) { destroyF(); });
}

void MyScoll::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    // Leaving the parent can drop the last outside reference, so this one keeps the object alive
    // to the end of the method.
    auto keep = shared_from_this();
    // Removed before removeFromParent, so that leaving the stage does not call back into destroyF.
    if (autoRemoving_) removeEventListener(pf::gpu::Event::kRemovedFromStage, removedListener_);
    if (mmo) {
        // Needs the same Fn that initLayer registered, which is why it is kept in a member.
        mmo->removeEnterFrameFun(followFn_);
        mmo->destroyF();
        mmo.reset();
    }
    if (mme) mme->destroyF();
    mme.reset();
    Layer.reset();
    removeFromParent();
    if (spr_) spr_->dispose();
    spr_.reset();
    Mc_slide = Img_back = Mc_Area = nullptr;
    dispose();
}

// Keep this list in step with getProperty, which answers the same names.
bool MyScoll::hasProperty(std::string_view name) const {
    for (std::string_view n : {"isXside", "canScale", "min", "max", "AllNum", "CanNum", "NowNum", "sMain"})
        if (name == n) return true;
    return Sprite::hasProperty(name);
}

pf::Value MyScoll::getProperty(std::string_view name) const {
    if (name == "isXside") return pf::Value(isXside);
    if (name == "canScale") return pf::Value(canScale);
    if (name == "min") return pf::Value(min);
    if (name == "max") return pf::Value(max);
    if (name == "AllNum") return pf::Value(AllNum);
    if (name == "CanNum") return pf::Value(CanNum);
    if (name == "NowNum") return pf::Value(NowNum);
    if (name == "sMain") return pf::Value(sMain);
    return Sprite::getProperty(name);
}

pf::Value MyScoll::callMethod(std::string_view name, std::span<const pf::Value> args) {
    // Missing arguments become a default Value instead of reading past the span.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    if (name == "init") init(arg(0).toNumber(), arg(1).toNumber());
    else if (name == "changeNow") changeNow(arg(0).toNumber());
    else if (name == "initLayer")
        initLayer(arg(0).asHost<pf::gpu::DisplayObject>(), arg(1).toBoolean(), arg(2).toInt32(), arg(3).toInt32());
    else if (name == "autoRemove") autoRemove();
    else if (name == "destroyF") destroyF();
    else return Sprite::callMethod(name, args);
    return pf::Value();
}
