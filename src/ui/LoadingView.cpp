// The loading view of a resource group.
#include "ui/LoadingView.h"

#include "bundle/source/MySourceManagerOne.h"
#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/MyLoader.h"
#include "core/MyLoaderBitmap.h"
#include "core/tools/MathRandom.h"
#include "platform/classic/Bitmap.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/TextField.h"
#include "platform/gpu/RedrawTracker.h"
#include "ui/ClassicClips.h"

// Builds a view in two steps, constructor then build, because build calls shared_from_this, which
// needs an owning pointer to exist already. Progress events from the main manager's MEM reach
// onProgress, which counts the items left in `now` and keeps the percentage between `lastPer` and
// `nextPer`. It then calls follow for the runner and the clip's frame, and onShowProgess for the
// text. A background picture may arrive later and slides in under the clip. destroyF ends the
// listening and takes the view off its layer.
std::shared_ptr<LoadingView> LoadingView::make(int all, int id) {
    std::shared_ptr<LoadingView> view(new LoadingView(all, id));
    view->build(id);
    return view;
}

void LoadingView::install() {
    // A group's view argument: a number is the background id, true the
    // first background, false or null no view at all (a game loading its
    // pieces, a screen prefetching the next one's).
    // A load with extra arguments hands them over listed after these two.
    MySourceManagerOne::Fun获得LoadView = [](std::span<const pf::Value> args) {
        // A single array argument is unpacked, so both calling forms are read through `at`. In the
        // unlisted form a missing argument reads as an empty value, which ends in no view.
        const bool listed = args.size() == 1 && args[0].isArray();
        const auto at = [&](std::size_t i) {
            if (listed) return args[0].get(pf::Value(static_cast<int>(i)));
            return i < args.size() ? args[i] : pf::Value();
        };
        const int count = at(0).toInt32();
        const pf::Value view = at(1);
        if (view.isNumber()) return pf::Value(make(count, view.toInt32()));
        if (view.isBoolean() && view.toBoolean()) return pf::Value(make(count, 0));
        return pf::Value::null();
    };
}

// Clears settings shared by all views. A view already built keeps its clip and tip, but it reads
// the prefix at each update and so loses it at the next one.
void LoadingView::restoreDefaults() {
    STR前缀.clear();
    ArrTips.clear();
    ArrBack.clear();
    Need外部背景图 = false;
    storedPictures = {};
}

LoadingView::LoadingView(int all, int) : all(all) {}

// Covers a view released without destroyF. After destroyF `listening_` is false, so the listener
// is not removed twice.
LoadingView::~LoadingView() {
    if (listening_ && MainManager::_instence && MainManager::_instence->MEM)
        MainManager::_instence->MEM->removeListenF(kProgressEvent, listener_);
}

void LoadingView::build(int id) {
    // The picture keeps the id the caller passed, even when the clip's id is replaced by a random
    // one below.
    const int pictureId = id;
    // With three clips, id -1 and a random 0.5, 1.5 is cut to index 1. An empty `ArrBack` skips
    // this, and the range test on the next line then leaves the view without a clip.
    if (!ArrBack.empty() && (id < 0 || id >= static_cast<int>(ArrBack.size())))
        id = static_cast<int>(MathRandom::next() * static_cast<double>(ArrBack.size()));
    if (id >= 0 && id < static_cast<int>(ArrBack.size())) MC_Back = ClassicClips::make(ArrBack[static_cast<std::size_t>(id)]);
    if (MC_Back) {
        // The clip must not play by itself: follow picks its frame from the percentage.
        if (auto* clip = dynamic_cast<pf::classic::MovieClip*>(MC_Back.get())) clip->stop();
        addChildAt(MC_Back, 0);
        if (auto* container = dynamic_cast<pf::classic::DisplayObjectContainer*>(MC_Back.get())) {
            role = container->getChildByName("_mc");
            if (role) {
                // The runner's place in the clip is its finish. At x 500 and width 80 it runs from
                // 420 to 500.
                maxX = role->x();
                minX = role->x() - role->width();
            }
            TF = ClassicClips::textField(container, "tx_进度");
            TF2 = ClassicClips::textField(container, "tx_tips");
            if (TF2) {
                std::string tip;
                // The remainder keeps the index inside the list even if the product reached its
                // size.
                if (!ArrTips.empty())
                    tip = ArrTips[static_cast<std::size_t>(MathRandom::next() * static_cast<double>(ArrTips.size())) %
                                  ArrTips.size()];
                TF2->setText(tip);
            }
        }
    }
    if (auto layer = ClassicClips::viewLayer()) layer->addChild(std::static_pointer_cast<pf::classic::DisplayObject>(
        std::static_pointer_cast<LoadingView>(shared_from_this())));
    if (MainManager::_instence && MainManager::_instence->MEM) {
        // The view owns the listener, so a strong capture would keep the view alive through its
        // own member.
        std::weak_ptr<LoadingView> weak = std::static_pointer_cast<LoadingView>(shared_from_this());
        listener_ = pf::Fn::make([weak](const pf::Value& value) {
            if (auto view = weak.lock()) view->onProgress(value);
        });
        MainManager::_instence->MEM->addListenF(kProgressEvent, listener_);
        listening_ = true;
    }
    // One more than the item count, because the call below ends an imaginary item. With 4 items
    // `now` goes from 5 to 4, the percentage starts at 0 and the first item's share reaches to 25.
    now = all + 1;
    onProgress(pf::Value::null());
    // Comes after the view has joined its layer, since onPicture drops a picture that finds no
    // parent, and a stored one might be delivered at once.
    if (Need外部背景图) fetchPicture(pictureId);
}

void LoadingView::fetchPicture(int id) {
    const std::string name = "LoadBack_" + std::to_string(id);
    std::weak_ptr<LoadingView> weak = std::static_pointer_cast<LoadingView>(shared_from_this());
    auto arrive = [weak](const pf::Value& picture) {
        if (auto view = weak.lock()) view->onPicture(picture);
    };
    if (storedPictures.version && storedPictures.picture && storedPictures.version(name) > 0) {
        storedPictures.picture(name, arrive);
        return;
    }
    MyLoader::make(pf::Value(MyLoader::TypePIC), pf::Value("assets/" + name + ".jpg"),
                   pf::Value(pf::Fn::make([arrive](const pf::Value& picture) { arrive(picture); })));
}

void LoadingView::onPicture(const pf::Value& picture) {
    std::shared_ptr<pf::gpu::BitmapData> pixels = MyLoaderBitmap::pixelsOf(picture);
    // A load that gave no pixels, or one that ends after the view was taken off, changes nothing.
    if (!pixels || !parent()) return;
    auto bitmap = std::make_shared<pf::classic::Bitmap>(std::move(pixels));
    if (Config::TypeFit == 2)
        if (auto top = ClassicClips::topLayer()) {
            // Drawn at the design width, the picture covers the device width
            // and is centred on the device's height.
            const double layerScale = top->scaleX() != 0 ? top->scaleX() : 1;
            // The layer's own scale is divided out. With device width 1000, layer scale 0.5 and
            // design width 800 this gives 2.5, so a picture 800 wide is drawn 800 * 2.5 * 0.5 =
            // 1000 wide.
            const double scale = Config::deviceWidth / (layerScale * Config::stageW);
            bitmap->setScaleX(scale);
            bitmap->setScaleY(scale);
            // Cancels the layer's offset, so the left edge lands on the device's left edge.
            bitmap->setX(-top->x() / layerScale);
            bitmap->setY(-top->y() / layerScale - (bitmap->height() * layerScale - Config::deviceHeight) / 2);
        }
    if (Img_Loader) removeChild(Img_Loader.get());
    Img_Loader = bitmap;
    // Index 0 pushes the clip up by one, which keeps the percentage and the runner in front of the
    // picture.
    addChildAt(bitmap, 0);
}

void LoadingView::onProgress(const pf::Value& value) {
    if (now <= 0) return;
    if (value.isNumber()) {
        // A fraction moves only inside the current share: from 0 to 25, a value of 0.5 shows 12,
        // as the cast drops the rest.
        per = static_cast<int>(lastPer + (nextPer - lastPer) * value.toNumber());
        follow();
        onShowProgess(per);
        return;
    }
    lastPer = per;
    --now;
    if (all > 0) {
        // Whole-number division: 3 items give 33, 66 and 100. After the last item `nextPer` passes
        // 100, but the test on `now` at the top returns before it could be used.
        per = (all - now) * 100 / all;
        nextPer = (all - now + 1) * 100 / all;
    } else {
        // A group without items shows as complete at once, and the division by `all` is avoided.
        per = 100;
        nextPer = 100;
    }
    follow();
    onShowProgess(per);
}

void LoadingView::follow() {
    // The runner steps by whole items and ignores the fraction within one. It stands at `minX`
    // with every item left and at `maxX` with none.
    if (role) role->setX(all > 0 ? minX + (maxX - minX) * (all - now) / all : maxX);
    auto* clip = dynamic_cast<pf::classic::MovieClip*>(MC_Back.get());
    if (!clip || clip->totalFrames() <= 1) return;
    const int frames = clip->totalFrames();
    // At 50 percent a clip of 20 frames shows frame 10. Low percentages can give 0, which is
    // raised to 1 because frames count from 1.
    const int frame = all > 0 ? per * frames / 100 : frames;
    clip->gotoAndStop(frame < 1 ? 1 : frame);
}

void LoadingView::onShowProgess(int shown) {
    if (TF) TF->setText(STR前缀 + std::to_string(shown) + "%");
}

pf::Value LoadingView::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "onShowProgess") {
        onShowProgess(args.empty() ? 0 : args[0].toInt32());
        return pf::Value();
    }
    if (name == "destroyF") {
        destroyF();
        return pf::Value();
    }
    return Sprite::callMethod(name, args);
}

void LoadingView::destroyF() {
    if (listening_ && MainManager::_instence && MainManager::_instence->MEM)
        MainManager::_instence->MEM->removeListenF(kProgressEvent, listener_);
    listening_ = false;
    // Leaving the parent may release the last outside reference, so this one keeps the view alive
    // until the method returns.
    const auto keep = shared_from_this();
    if (auto* parent = this->parent()) parent->removeChild(this);
    // The GPU layer draws the next frame even when nothing of its own changed.
    pf::gpu::RedrawTracker::touch();
}
