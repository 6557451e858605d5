// Books built from movie clips: the clip book and the "kbook" clip.
#include "engine/media/KBookMovieClip.h"

#include <cmath>

#include "engine/foundation/Util.h"
#include "engine/media/KHitCheck.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/SubTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/Touch.h"
#include "platform/gpu/TouchEvent.h"
#include "platform/gpu/Tween.h"

using pf::gpu::DisplayObject;

// ----- the clip book -----

std::shared_ptr<KFlipBookMoviClip> KFlipBookMoviClip::create(const std::vector<std::shared_ptr<DisplayObject>>& parr,
                                                             const pf::Value& hotArea,
                                                             std::shared_ptr<DisplayObject> nextD,
                                                             std::shared_ptr<DisplayObject> privD) {
    auto b = std::make_shared<KFlipBookMoviClip>();
    if (parr.empty() || !parr[0]) return b;
    b->nextD = std::move(nextD);
    b->privD = std::move(privD);
    if (b->nextD && b->privD) b->dragMinNum = 40 * (std::isnan(Util::powerScale) ? 1 : Util::powerScale);
    const std::shared_ptr<DisplayObject>& cover = parr[0];
    const double w = cover->width() - 1, h = cover->height();
    // The spine lies at x 0. A cover 401 wide gives w 400 and spans -400 to 1, one unit over the
    // spine.
    cover->setX(-w);
    cover->setTouchable(true);
    b->addChild(cover);
    for (const auto& button : {b->nextD, b->privD}) {
        // The buttons come in the clip's coordinates; the shift by w puts them in the book's, so x
        // 700 becomes 300 when w is 400.
        if (button) button->setX(button->x() - w);
    }
    b->init(w, h);
    // The cover belongs to no sheet but must be face 0, because spread n is read from face (n - 1)
    // * 2 and the one after it.
    b->paperArr.insert(b->paperArr.begin(), cover);
    auto* coverClip = dynamic_cast<KMovieClip*>(cover.get());
    // Faces are taken in twos after the cover. With four displays, 1 and 2 form a sheet and 3 has
    // no back, so one is made: a second clip of the cover's symbol, or an empty sprite when the
    // cover is no clip.
    for (std::size_t i = 1; i < parr.size(); i += 2) {
        std::shared_ptr<DisplayObject> faceB;
        if (i + 1 < parr.size()) {
            faceB = parr[i + 1];
        } else if (coverClip) {
            faceB = KMovieClip::create(coverClip->libObj(), coverClip->mcName());
        } else {
            faceB = std::make_shared<pf::gpu::Sprite>();
        }
        b->addPaper(parr[i], faceB);
    }
    // The book's own copy of the areas, in book coordinates; the movie
    // data's records stay as they are.
    if (auto areas = hotArea.asArray()) {
        pf::Value copy = pf::Value::array();
        for (std::size_t i = 0; i < areas->length(); ++i) {
            const pf::Value a = areas->get(i);
            copy.asArray()->push(pf::Value::object({{"id", a["id"]},
                                                    {"x", a["x"].toNumber() - w},
                                                    {"y", a["y"]},
                                                    {"w", a["w"]},
                                                    {"h", a["h"]}}));
        }
        b->hotArea_ = copy;
    }
    // The listeners live in the book itself; a shared pointer in them would form a cycle and the
    // book would never be freed.
    std::weak_ptr<KFlipBookMoviClip> weak = b;
    b->addEventListener(EVENT_PAGE_MOVIE_START, [weak](pf::gpu::Event& e) {
        if (auto self = weak.lock()) self->moveHandle(e.data().toNumber());
    });
    for (std::string_view type : {EVENT_PAGE_MOVIE_END, EVENT_PAGE_ADD, EVENT_PAGE_REMOVE}) {
        b->addEventListener(type, [weak](pf::gpu::Event&) {
            if (auto self = weak.lock()) self->moveEndHandle();
        });
    }
    b->addEventListener(EVENT_PAGE_CLICK, [weak](pf::gpu::Event& e) {
        if (auto self = weak.lock()) self->clickHandle(e.data());
    });
    // The sheets were added before the listeners existed, so the first buttons and touchable faces
    // are set by hand here.
    b->moveEndHandle();
    return b;
}

void KFlipBookMoviClip::removePaper(Paper* p) {
    disposePage(p);
    flushNPPage();
}

// Holds back only a touch that begins outside the areas. Moves and releases go through, so a drag
// begun inside may leave its area; without an area list nothing is filtered here.
void KFlipBookMoviClip::touchFun(pf::gpu::Event& e) {
    if (auto list = hotArea_.asArray()) {
        auto* te = dynamic_cast<pf::gpu::TouchEvent*>(&e);
        std::shared_ptr<pf::gpu::Touch> t = te ? te->getTouch(this, pf::gpu::TouchPhase::Began) : nullptr;
        if (t) {
            const pf::gpu::Point p = t->getLocation(book.get());
            bool inside = false;
            for (std::size_t i = list->length(); i-- > 0 && !inside;) {
                const pf::Value a = list->get(i);
                inside = KHitCheck::checkHitPoint(a["x"].toNumber(), a["y"].toNumber(), a["w"].toNumber(),
                                                  a["h"].toNumber(), p);
            }
            if (!inside) return;
        }
    }
    KFlipBook::touchFun(e);
}

// buildBook() makes its buttons untouchable, so a press on one arrives as a click on the book, and
// the point is tested against each button here.
void KFlipBookMoviClip::clickHandle(const pf::Value& p) {
    const double x = p["x"].toNumber(), y = p["y"].toNumber();
    if (privD && KHitCheck::checkHitDisplay(privD.get(), x, y)) prev();
    if (nextD && KHitCheck::checkHitDisplay(nextD.get(), x, y)) next();
}

// Takes away only the button of the running direction: from page 3, a turn to 4 removes nextD and
// a turn to 2 removes privD. moveEndHandle() brings it back if that side can still turn.
void KFlipBookMoviClip::moveHandle(double page) {
    moveStartPage = currPage();
    if (page > moveStartPage) {
        if (nextD) nextD->removeFromParent();
    } else if (privD) {
        privD->removeFromParent();
    }
}

void KFlipBookMoviClip::moveEndHandle() {
    flushNPPage();
    for (const auto& face : paperArr) {
        if (face) face->setTouchable(false);
    }
    for (const auto& face : getCurrPaperArr()) {
        if (face) face->setTouchable(true);
    }
}

// running is the button's own tween slot, nextDT or prevDT. The old tween leaves the clock first,
// or two would set the same alpha.
void KFlipBookMoviClip::fadeIn(const std::shared_ptr<DisplayObject>& button, std::shared_ptr<pf::gpu::Tween>& running) {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (running && clock) clock->remove(running.get());
    running.reset();
    addChild(button);  // on top of the sheets
    // With no clock a tween would never advance and the button would stay at alpha 0, so it is
    // shown at once.
    if (!clock) {
        button->setAlpha(1);
        return;
    }
    button->setAlpha(0);
    running = std::make_shared<pf::gpu::Tween>(button, 0.3);
    running->fadeTo(1);
    clock->add(running);
}

// Only shows buttons; moveHandle() removes them. It does nothing while a sheet moves or when
// maxPage is 1 or less; a NaN maxPage sets no such limit. The argument is ignored.
void KFlipBookMoviClip::flushNPPage(bool) {
    if (getIsMoveing()) return;
    if (!std::isnan(maxPage) && maxPage <= 1) return;
    // An empty right stack turns nothing, so its button stays hidden like
    // the previous button on an empty left stack.
    if (nextD && !rightPagesArr.empty() && !(rightPagesArr.size() == 1 && !isEndPage)) fadeIn(nextD, nextDT);
    // In windowed mode a single left sheet doesn't count as something to turn back, so the button
    // needs two; in normal mode one is enough.
    if (privD && !leftPagesArr.empty() && !(isWindowed() && leftPagesArr.size() == 1)) fadeIn(privD, prevDT);
}

std::vector<std::shared_ptr<DisplayObject>> KFlipBookMoviClip::getCurrPaperArr(bool isGetAll) const {
    std::vector<std::shared_ptr<DisplayObject>> out;
    if (isWindowed()) {
        if (!leftPagesArr.empty()) out.push_back(leftPagesArr.back()->getPageB());
        if (!rightPagesArr.empty()) out.push_back(rightPagesArr.front()->getPageA());
        return out;
    }
    // Page 3 gives i 4, so faces 4 and 5, preceded by 2 and 3 with isGetAll. Page 1 gives i 0 and
    // has no earlier spread to add.
    const int i = (_currPage - 1) * 2;
    auto at = [this](int k) -> std::shared_ptr<DisplayObject> {
        return k >= 0 && k < static_cast<int>(paperArr.size()) ? paperArr[k] : nullptr;
    };
    if (isGetAll && i > 0) {
        out.push_back(at(i - 2));
        out.push_back(at(i - 1));
    }
    out.push_back(at(i));
    out.push_back(at(i + 1));
    return out;
}

// ----- the "kbook" clip -----

std::shared_ptr<KBookMovieClip> KBookMovieClip::create(const pf::Value& libObj, const std::string& mcName,
                                                       double scale, const Options& options) {
    auto clip = std::make_shared<KBookMovieClip>(options);
    bind(clip, libObj, mcName, scale, options);
    if (!options.delayInit) clip->buildBook();
    return clip;
}

// Children are read from the top of the display list down, so the topmost comes first. With
// container A above B the pages run A left, A right, B left, B right: A left is the cover, and A
// right and B left make the first sheet.
void KBookMovieClip::buildBook() {
    std::vector<std::shared_ptr<DisplayObject>> pages;
    for (int i = numChildren() - 1; i >= 0; --i) {
        std::shared_ptr<DisplayObject> child = KMovieClip::getChildAt(i);
        const std::string& name = child->name();
        if (name == "上一页" || name == "prev") {
            child->setTouchable(false);
            prevD = child;
        } else if (name == "下一页" || name == "next") {
            child->setTouchable(false);
            nextD = child;
        } else if (auto* container = dynamic_cast<pf::gpu::DisplayObjectContainer*>(child.get())) {
            std::shared_ptr<VirtualDisplay> record;
            // A lower container of the same name replaces the earlier record; an unnamed one gives
            // pages but can't be looked up.
            if (!name.empty()) record = virtualChild[name] = std::make_shared<VirtualDisplay>();
            for (const char* side : {"left", "right"}) {
                if (auto page = container->getChildByName(side)) {
                    pages.push_back(page);
                    if (record) record->addChild(page);
                }
            }
        } else if (auto* image = dynamic_cast<pf::gpu::Image*>(child.get()); image && image->texture()) {
            // Its two halves become two pages.
            const auto& t = image->texture();
            const double half = t->width() / 2;
            int k = 0;
            for (const char* side : {"left", "right"}) {
                auto page = std::make_shared<pf::gpu::Image>(
                    pf::gpu::Texture::fromTexture(t, pf::gpu::Rectangle{k * half, 0, half, t->height()}));
                page->setName(side);
                if (k == 0) page->setTransformationMatrix(image->transformationMatrix());
                pages.push_back(page);
                ++k;
            }
        }
    }
    // With no pages found the children stay and kfm remains null, which the methods that pass
    // calls on allow for.
    if (pages.empty()) return;
    // pages, nextD and prevD hold their displays by shared pointer, so these outlive the removal.
    // It must come before addChild, or the book would be taken out too.
    removeChildren();
    kfm = KFlipBookMoviClip::create(pages, getCurrArea(), nextD, prevD);
    addChild(kfm);
    std::weak_ptr<KBookMovieClip> weak = std::static_pointer_cast<KBookMovieClip>(sharedFromThis());
    for (std::string_view type : {KFlipBook::EVENT_PAGE_CLICK, KFlipBook::EVENT_PAGE_MOVIE_END,
                                  KFlipBook::EVENT_PAGE_MOVIE_START, KFlipBook::EVENT_PAPER_INIT}) {
        kfm->addEventListener(type, [weak, type](pf::gpu::Event& e) {
            if (auto self = weak.lock()) self->dispatchEventWith(type, false, e.data());
        });
    }
}

std::shared_ptr<VirtualDisplay> KBookMovieClip::getChildByName(std::string_view name) const {
    auto it = virtualChild.find(std::string(name));
    return it == virtualChild.end() ? nullptr : it->second;
}

double KBookMovieClip::speed() const { return kfm ? kfm->speed : std::nan(""); }

void KBookMovieClip::speed(double value) {
    if (kfm) kfm->speed = value;
}

std::vector<std::shared_ptr<DisplayObject>> KBookMovieClip::getPapers(int page) const {
    if (!kfm) return {};
    const auto& faces = kfm->getPapers();
    if (page <= 0) return faces;
    // page is at least 1 here, so the subtraction can't wrap. Of five faces, page 3 starts at 4
    // and gives that one alone; page 4 starts at 6 and gives an empty list. Unlike in
    // getCurrPaperArr(), missing faces are not filled with null.
    const std::size_t i = static_cast<std::size_t>(page - 1) * 2;
    if (i >= faces.size()) return {};
    std::vector<std::shared_ptr<DisplayObject>> out{faces[i]};
    if (i + 1 < faces.size()) out.push_back(faces[i + 1]);
    return out;
}
