// The page-turning book: stacks, turns, touches, gotos and shadows.
#include "engine/media/KFlipBook.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Touch.h"
#include "platform/gpu/TouchEvent.h"
#include "platform/gpu/Tween.h"

using pf::gpu::DisplayObject;
using pf::gpu::Point;

namespace {
// Drives an open book: sheets sit in a left and a right stack, and one turning sheet folds toward
// a shared follow point. Touches or next, prev and gotoPage pick a sheet; moveStart then locks the
// book with isMoveing, the clock or tweens move the point, and update passes it to the sheet and
// its shadows. When the movement ends, a completion step shifts the stacks and the spread number,
// and moveEnd unlocks the book and starts queued work. init needs a book already owned by a
// shared_ptr, so create is the entry point.
constexpr double kPi = std::numbers::pi;
// Corner codes are a row letter (T or B) followed by a side letter (R or L), so "TR" and "BR" are
// the right-hand ones.
bool isRight(const std::string& code) { return code == "TR" || code == "BR"; }
}  // namespace

pf::Value FollowPoint::getProperty(std::string_view name) const {
    // Lets a tween address the coordinates by name; an unknown name yields an empty Value here,
    // and setProperty answers it with false.
    if (name == "x") return x;
    if (name == "y") return y;
    return {};
}

bool FollowPoint::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "x") {
        x = value.toNumber();
        return true;
    }
    if (name == "y") {
        y = value.toNumber();
        return true;
    }
    return false;
}

// ----- construction -----

std::shared_ptr<KFlipBook> KFlipBook::create(std::shared_ptr<DisplayObject> lpaper,
                                             std::shared_ptr<DisplayObject> rpaper,
                                             std::shared_ptr<DisplayObject> nrpaper) {
    auto book = std::make_shared<KFlipBook>();
    // With no page there is no size to take, so the returned book is bare: init has not run, it
    // has no layer and it is not registered.
    if (!lpaper && !rpaper) return book;
    book->lpaper = lpaper;
    book->rpaper = rpaper;
    double w, h;
    if (lpaper) {
        w = lpaper->width();
        h = lpaper->height();
        // The spine is x = 0, so a left page of width 400 starts at -400 and ends at the spine.
        lpaper->setX(-w);
        book->addChild(lpaper);
    } else {
        w = rpaper->width();
        h = rpaper->height();
    }
    KFlipBook* raw = book.get();
    // The registry callback holds a raw pointer, so the book must unregister before it dies;
    // registered_ tells dispose and the destructor whether that is still to be done.
    Util::addTurnStageDispose(raw, [raw] { raw->dispose(); });
    book->registered_ = true;
    book->init(w, h);
    if (!nrpaper) nrpaper = copyDisplay(lpaper ? lpaper : rpaper);
    book->addPaper(rpaper, nrpaper);
    return book;
}

KFlipBook::KFlipBook() = default;

KFlipBook::~KFlipBook() {
    if (registered_) Util::removeTurnStageDispose(this);
}

// Callbacks capture this weak pointer, so a pending tween or timer doesn't keep the book alive. It
// needs an existing shared_ptr owner and so can't be used from the constructor.
std::weak_ptr<KFlipBook> KFlipBook::weakSelf() {
    return std::static_pointer_cast<KFlipBook>(sharedFromThis());
}

// A null display matches neither cast and so also gives null.
std::shared_ptr<DisplayObject> KFlipBook::copyDisplay(const std::shared_ptr<DisplayObject>& d) {
    if (auto* clip = dynamic_cast<KMovieClip*>(d.get())) return KMovieClip::create(clip->libObj(), clip->mcName());
    if (auto* image = dynamic_cast<pf::gpu::Image*>(d.get())) return std::make_shared<pf::gpu::Image>(image->texture());
    return nullptr;
}

// Clears the stacks and adds a fresh layer and touch listener, so it is meant to run once per book
// and before the first addPaper, which needs the layer and the size.
void KFlipBook::init(double w_, double h_) {
    w = w_;
    h = h_;
    paperArr.clear();
    rightPagesArr.clear();
    leftPagesArr.clear();
    pageContent.clear();
    book = std::make_shared<pf::gpu::Sprite>();
    addChild(book);
    _currPage = 1;
    listenTouches();
    // Content runs from -w to w around the spine; moving the pivot to -w makes the book's own x
    // the left edge of the left page.
    setPivotX(-w);
    initShadows();
}

void KFlipBook::listenTouches() {
    std::weak_ptr<KFlipBook> weak = weakSelf();
    addEventListener(pf::gpu::Event::kTouch, [weak](pf::gpu::Event& e) {
        if (auto self = weak.lock()) self->touchFun(e);
    });
}

// Adds a sheet at the far end of the right stack, or with isNext false at the deep end of the left
// stack. paperArr keeps faces in reading order, A before B of each sheet, so a sheet added in
// front inserts its pair at the start.
std::shared_ptr<Paper> KFlipBook::addPaper(std::shared_ptr<DisplayObject> pageA, std::shared_ptr<DisplayObject> pageB,
                                           bool isNext) {
    // A missing template page is taken from the first movie clip that comes by: face B serves for
    // the left page and face A for the right, the sides on which those faces are seen.
    if (!lpaper && dynamic_cast<KMovieClip*>(pageB.get())) lpaper = pageB;
    if (!rpaper && dynamic_cast<KMovieClip*>(pageA.get())) rpaper = pageA;
    if (isNext) {
        paperArr.push_back(pageA);
        paperArr.push_back(pageB);
    } else {
        paperArr.insert(paperArr.begin(), {pageA, pageB});
    }
    if (pageA) pageA->setTouchable(true);
    if (pageB) pageB->setTouchable(true);
    std::shared_ptr<Paper> paper = Paper::create(pageA, pageB, w, h);
    if (isNext) {
        pageContent.push_back(paper);
        // Outside windowed mode the layer takes a new right sheet only while it has fewer than two
        // children; later sheets wait in the stack until pageComplete, moveStart or a goto brings
        // them on.
        if (book->numChildren() < 2 || isWindowed()) book->addChildAt(paper, 0);
        rightPagesArr.push_back(paper);
    } else {
        paper->setCor("BL");
        pageContent.insert(pageContent.begin(), paper);
        if (leftPagesArr.empty() || !onDisplay(leftPagesArr.back())) {
            book->addChildAt(paper, 0);
        } else {
            insertUnder(paper, leftPagesArr.back());
        }
        leftPagesArr.insert(leftPagesArr.begin(), paper);
    }
    if (!currentPaper) currentPaper = paper;
    dispatchEventWith(EVENT_PAGE_ADD, false, pf::Value(std::static_pointer_cast<pf::Host>(paper)));
    return paper;
}

// Takes the sheet out of pageContent, both stacks and the face list before disposing it. A pointer
// that isn't in pageContent is ignored, apart from clearing currentPaper if it matches.
void KFlipBook::disposePage(Paper* d) {
    if (!d) return;
    if (currentPaper.get() == d) currentPaper.reset();
    auto it = std::find_if(pageContent.begin(), pageContent.end(), [d](const auto& p) { return p.get() == d; });
    if (it == pageContent.end()) return;
    // This copy keeps the sheet alive while the containers drop their references to it.
    std::shared_ptr<Paper> paper = *it;
    pageContent.erase(it);
    for (auto* stack : {&rightPagesArr, &leftPagesArr}) {
        auto s = std::find(stack->begin(), stack->end(), paper);
        if (s != stack->end()) stack->erase(s);
    }
    for (const auto& face : {paper->getPageA(), paper->getPageB()}) {
        auto f = std::find(paperArr.begin(), paperArr.end(), face);
        if (f != paperArr.end()) paperArr.erase(f);
    }
    paper->removeFromParent();
    paper->dispose();
}

void KFlipBook::setPageNum(int num) {
    if (!lpaper) return;
    const int sheets = static_cast<int>(std::ceil(num / 2.0));
    if (sheets >= 2) addPaper(copyDisplay(rpaper), copyDisplay(lpaper));
}

std::vector<std::shared_ptr<Paper>> KFlipBook::getCurrPageArr() const {
    return {leftPagesArr.empty() ? nullptr : leftPagesArr.back(),
            rightPagesArr.empty() ? nullptr : rightPagesArr.front()};
}

// ----- display order -----

bool KFlipBook::onDisplay(const std::shared_ptr<Paper>& p) const { return p && p->parent() == book.get(); }

void KFlipBook::raise(const std::shared_ptr<Paper>& p) {
    if (p) book->addChild(p);
}

void KFlipBook::putAtBottom(const std::shared_ptr<Paper>& p) {
    if (p) book->addChildAt(p, 0);
}

// Places p directly beneath the other sheet, or at the very bottom when that sheet isn't on the
// layer.
void KFlipBook::insertUnder(const std::shared_ptr<Paper>& p, const std::shared_ptr<Paper>& above) {
    if (!p) return;
    // p must leave the layer before the index is read: removing a lower child shifts the others
    // down by one, and an index read earlier would be stale.
    if (p->parent() == book.get()) book->removeChild(p.get());
    const int index = onDisplay(above) ? book->getChildIndex(above.get()) : 0;
    book->addChildAt(p, std::max(0, index));
}

// ----- clock and tweens -----

void KFlipBook::joinClock() {
    if (onClock_ || isDispose) return;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
        clock->add(std::static_pointer_cast<KFlipBook>(sharedFromThis()));
        onClock_ = true;
    }
}

void KFlipBook::leaveClock() {
    if (!onClock_) return;
    onClock_ = false;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
}

// Takes the tweens off the clock so an earlier movement can't go on writing to fp while a new one
// steers it.
void KFlipBook::stopFollowTweens() {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    for (auto& t : followTweens_) {
        if (clock) clock->remove(t.get());
    }
    followTweens_.clear();
}

std::shared_ptr<pf::gpu::Tween> KFlipBook::tweenFollow(double time, std::string_view easing) {
    auto tween = std::make_shared<pf::gpu::Tween>(fp, time, easing);
    followTweens_.push_back(tween);
    return tween;
}

void KFlipBook::advanceTime(double) { update(); }

// One frame of a turn: move the follow point if a finger is down, fold the sheet to it, then place
// the shadows, which follow the new fold.
void KFlipBook::update() {
    if (!currentPaper || isDispose) return;
    if (isDown) {
        // Covers 60% of the remaining distance each frame, so the corner trails the finger
        // smoothly: with the finger at 100, a start at 0 gives 60, then 84, then 93.6.
        fp->x += (tP.x - fp->x) * 0.6;
        fp->y += (tP.y - fp->y) * 0.6;
    }
    currentPaper->Update({fp->x, fp->y});
    placeShadows();
}

// ----- touches -----

std::string KFlipBook::getDir(const Point& p) const {
    const bool bottom = p.y > pf::toInt32(h / 2);
    const bool right = p.x > 0;
    return std::string(bottom ? "B" : "T") + (right ? "R" : "L");
}

// The place where a flat sheet's corner lies: "TR" gives (w, 0) and "BL" gives (-w, h). It serves
// both as the start of a drag and as the target of a release.
Point KFlipBook::restCorner(const std::string& code) const {
    return {code[1] == 'R' ? w : -w, code[0] == 'B' ? h : 0};
}

// A press picks the sheet in cp, movement past the threshold turns the press into a drag, and
// release either settles the sheet or reports a click. Later phases do nothing without cp, so a
// press on a side that can't turn has no effect.
void KFlipBook::touchFun(pf::gpu::Event& e) {
    try {
        auto* te = dynamic_cast<pf::gpu::TouchEvent*>(&e);
        if (!te) return;
        std::shared_ptr<pf::gpu::Touch> t = te->getTouch(this);
        if (!t) return;
        const Point stagePoint{t->globalX(), t->globalY()};
        const Point local = t->getLocation(book.get());
        if (t->phase() == pf::gpu::TouchPhase::Began) {
            if (isMoveing) return;
            tP = local;
            dir = getDir(local);
            const Point rest = restCorner(dir);
            // The follow point starts at the resting corner, not under the finger, so the fold
            // grows from a flat page instead of jumping.
            fp->x = rest.x;
            fp->y = rest.y;
            cp.reset();
            if (!isRight(dir)) {
                // In windowed mode the last remaining left sheet can't be seized, the same limit
                // prev applies.
                if (!leftPagesArr.empty() && !(isWindowed() && leftPagesArr.size() == 1)) cp = leftPagesArr.back();
            } else if (!rightPagesArr.empty() && !(rightPagesArr.size() == 1 && !isEndPage)) {
                cp = rightPagesArr.front();
            }
            if (!cp) return;
            isDown = true;
            isDragStart = false;
            downPoint = stagePoint;
        } else if (t->phase() == pf::gpu::TouchPhase::Moved && cp) {
            // The distance is measured in stage coordinates from the press. With dragMinNum at its
            // initial 0, the first Moved event already starts the drag.
            if (!isDragStart &&
                Util::getDist(downPoint.x, downPoint.y, stagePoint.x, stagePoint.y) >= dragMinNum) {
                isDragStart = true;
                dragStart();
            }
            if (isDragStart) tP = local;
        } else if (t->phase() == pf::gpu::TouchPhase::Ended && cp) {
            if (isDragStart) {
                tP = local;
                gotoHSPoint();
            } else {
                dispatchEventWith(EVENT_PAGE_CLICK, false,
                                  pf::Value::object({{"x", stagePoint.x}, {"y", stagePoint.y}}));
            }
            cp.reset();
            isDown = false;
        }
    } catch (...) {
        // A failing touch is lost.
    }
}

void KFlipBook::dragStart() {
    currentPaper = cp;
    currentPaper->setCor(dir);
    raise(currentPaper);
    fadeInShadow();
    joinClock();
    moveStart(dir);
}

// Settles a released drag. The side is judged by fp, which trails the finger, not by the finger
// itself. Crossing the spine moves the sheet to the other stack and sets lrType; otherwise the
// sheet returns to its own corner and the page number stays.
void KFlipBook::gotoHSPoint() {
    if (!isReady || !currentPaper) return;
    std::string code = currentPaper->currentCor;
    if (fp->x <= 0) {
        if (isRight(code) && !rightPagesArr.empty()) {
            // The row letter is kept and the side flipped: a sheet seized at "TR" and dropped at x
            // = -50 settles at "TL", so its top corner lands at (-w, 0).
            code = code == "TR" ? "TL" : "BL";
            leftPagesArr.push_back(rightPagesArr.front());
            rightPagesArr.erase(rightPagesArr.begin());
            lrType = 1;
        }
    } else if (!isRight(code) && !leftPagesArr.empty()) {
        code = code == "TL" ? "TR" : "BR";
        rightPagesArr.insert(rightPagesArr.begin(), leftPagesArr.back());
        leftPagesArr.pop_back();
        lrType = 2;
    }
    isReady = false;
    dempP = restCorner(code);
    // From here the tween's onStep calls update, so the book leaves the clock; staying on would
    // fold the sheet twice per frame.
    leaveClock();
    stopFollowTweens();
    std::weak_ptr<KFlipBook> weak = weakSelf();
    auto onStep = [weak] {
        if (auto self = weak.lock()) self->update();
    };
    auto onEnd = [weak, code] {
        if (auto self = weak.lock()) self->complete(code);
    };
    // A corner pulled past the page's outer edge, above 0 for a top corner or below h for a bottom
    // one, springs back in y with easeOutBack. x needs another easing, hence two tweens.
    const bool beyondEdge = currentPaper->lp.isTop ? fp->y < 0 : fp->y > h;
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (beyondEdge) {
        auto tx = tweenFollow(speed, "easeOutSine");
        tx->animate("x", dempP.x);
        auto ty = tweenFollow(speed, "easeOutBack");
        ty->animate("y", dempP.y);
        // Update and completion hang on the y tween alone, so each runs once for the pair.
        ty->setOnUpdate(onStep);
        ty->setOnComplete(onEnd);
        if (clock) {
            clock->add(tx);
            clock->add(ty);
        }
    } else {
        auto t = tweenFollow(speed, "easeOutSine");
        t->animate("x", dempP.x);
        t->animate("y", dempP.y);
        t->setOnUpdate(onStep);
        t->setOnComplete(onEnd);
        if (clock) clock->add(t);
    }
    if (!clock) {
        fp->x = dempP.x;
        fp->y = dempP.y;
        update();
        complete(code);
    }
}

// Finishes a released drag; code is the corner where the sheet came to rest. The stacks were
// already shifted by gotoHSPoint, so what remains is display order, page number and the end of the
// movement.
void KFlipBook::complete(const std::string& code) {
    fadeOutShadow();
    isReady = true;
    if (!leftPagesArr.empty()) raise(leftPagesArr.back());
    if (!rightPagesArr.empty()) raise(rightPagesArr.front());
    if (currentPaper) currentPaper->setCor(code);
    int change = 0;
    if (lrType != 0) {
        // A sheet that changed sides and now rests on the left was turned forward: "BL" gives +1,
        // "BR" gives -1. With lrType 0 the sheet fell back and change stays 0.
        change = isRight(code) ? -1 : 1;
        _currPage += change;
        pageComplete(change > 0);
        lrType = 0;
    }
    moveEnd(change);
}

// ----- automatic turns -----

void KFlipBook::next() {
    if (isDispose) return;
    if (isMoveing) {
        queueControl(Control::Next);
        return;
    }
    if (rightPagesArr.empty()) {
        nextCatch();
        return;
    }
    nextFun(rightPagesArr.front());
}

void KFlipBook::prev() {
    if (isDispose) return;
    if (isMoveing) {
        queueControl(Control::Prev);
        return;
    }
    if (leftPagesArr.empty() || (isWindowed() && leftPagesArr.size() == 1)) {
        nextCatch();
        return;
    }
    prevFun(leftPagesArr.back());
}

namespace {
// Draws the height of the arc as a fraction, cut to three decimals: a random 0.8371 gives 0.418.
double drawLift() {
    return std::floor(Util::getRandom() * 0.5 * 1000) / 1000;
}
}  // namespace

// Animates the top right sheet to the left. The tween moves x alone; autoUpdate derives y from it,
// and the fold is drawn by update through the book's place on the clock, unlike a released drag,
// whose tween calls update itself.
void KFlipBook::nextFun(const std::shared_ptr<Paper>& paper) {
    if (!isEndPage && rightPagesArr.size() == 1) {
        nextCatch();
        return;
    }
    dir = "BR";
    fp->x = w;
    fp->y = h;
    currentPaper = paper;
    raise(paper);
    paper->setCor("BR");
    widxwid = w * w;
    fadeInShadow();
    scaleR = drawLift();
    moveStart("BR");
    dempP = {-w, h};
    joinClock();
    std::weak_ptr<KFlipBook> weak = weakSelf();
    auto t = tweenFollow(speed, "easeOutSine");
    t->animate("x", -w);
    t->setOnUpdate([weak] {
        if (auto self = weak.lock()) self->autoUpdate();
    });
    t->setOnComplete([weak] {
        if (auto self = weak.lock()) self->autoCompleteL();
    });
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->add(t);
}

// The mirror of nextFun: the bottom left corner travels from -w to w, and autoCompleteR then
// shifts the stacks.
void KFlipBook::prevFun(const std::shared_ptr<Paper>& paper) {
    dir = "BL";
    fp->x = -w;
    fp->y = h;
    moveStart("BL");
    currentPaper = paper;
    raise(paper);
    paper->setCor("BL");
    widxwid = w * w;
    fadeInShadow();
    scaleR = drawLift();
    dempP = {w, h};
    std::weak_ptr<KFlipBook> weak = weakSelf();
    auto t = tweenFollow(speed, "easeOutSine");
    t->animate("x", w);
    t->setOnUpdate([weak] {
        if (auto self = weak.lock()) self->autoUpdate();
    });
    t->setOnComplete([weak] {
        if (auto self = weak.lock()) self->autoCompleteR();
    });
    joinClock();
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->add(t);
}

// Lifts the corner along a flattened half circle around the spine. With w = 400, h = 300 and
// scaleR = 0.25, x = 0 gives y = 200, and x = 400 or -400 gives 300, flat again. The max keeps the
// square root from a negative value if x passes w slightly.
void KFlipBook::autoUpdate() { fp->y = h - std::sqrt(std::max(0.0, widxwid - fp->x * fp->x)) * scaleR; }

// Ends a forward turn: repair the layer, shift the stacks, then settle order, corner and page
// number. moveEnd comes last because it may start the next turn, which needs the stacks and
// _currPage in their final state.
void KFlipBook::autoCompleteL() {
    fadeOutShadow();
    isDown = false;
    isReady = true;
    if (rightPagesArr.empty()) return;
    std::shared_ptr<Paper> turned = rightPagesArr.front();
    // After a goto over several pages the left stack's top can be a sheet that prepareForward took
    // off the layer. The layer is then rebuilt while the turned sheet is still rightPagesArr[0],
    // so index 1 is the sheet being revealed.
    if (!onDisplay(turned) || (!leftPagesArr.empty() && !onDisplay(leftPagesArr.back()))) {
        book->removeChildren();
        if (!leftPagesArr.empty()) book->addChild(leftPagesArr.back());
        if (rightPagesArr.size() > 1) book->addChild(rightPagesArr[1]);
        book->addChild(turned);
        currentPaper = turned;
    }
    rightPagesArr.erase(rightPagesArr.begin());
    leftPagesArr.push_back(turned);
    raise(leftPagesArr.back());
    if (!rightPagesArr.empty()) raise(rightPagesArr.front());
    if (currentPaper) currentPaper->setCor("BL");
    pageComplete(true);
    leaveClock();
    _currPage += 1;
    // A pending goto record replaces the single step just counted with the page actually reached.
    if (gotoPageCatch) checkGotoPageCatch();
    moveEnd(1);
}

// Ends a backward turn, the mirror of autoCompleteL: the left stack's top becomes the first right
// sheet and the page number drops by one, or to the goto's page.
void KFlipBook::autoCompleteR() {
    fadeOutShadow();
    isDown = false;
    isReady = true;
    if (leftPagesArr.empty()) return;
    std::shared_ptr<Paper> turned = leftPagesArr.back();
    if (!onDisplay(turned)) {
        book->removeChildren();
        if (!rightPagesArr.empty()) book->addChild(rightPagesArr.front());
        if (leftPagesArr.size() >= 2) book->addChild(leftPagesArr[leftPagesArr.size() - 2]);
        book->addChild(turned);
        currentPaper = turned;
    }
    leftPagesArr.pop_back();
    rightPagesArr.insert(rightPagesArr.begin(), turned);
    if (!leftPagesArr.empty()) raise(leftPagesArr.back());
    if (!rightPagesArr.empty()) raise(rightPagesArr.front());
    if (currentPaper) currentPaper->setCor("BR");
    pageComplete(false);
    leaveClock();
    _currPage -= 1;
    if (gotoPageCatch) checkGotoPageCatch();
    moveEnd(-1);
}

// Keeps the layer small after a turn. It must run after the stacks have shifted, since its indexes
// count from the new tops: the right stack's top is at the front, the left stack's at the back.
void KFlipBook::pageComplete(bool forward) {
    auto& ahead = forward ? rightPagesArr : leftPagesArr;
    auto& behind = forward ? leftPagesArr : rightPagesArr;
    // The sheet under the new top on the side turned from comes on; the
    // third sheet on the side turned to goes off.
    if (forward) {
        if (ahead.size() > 1 && !onDisplay(ahead[1])) putAtBottom(ahead[1]);
        if (behind.size() > 2 && onDisplay(behind[behind.size() - 3])) book->removeChild(behind[behind.size() - 3].get());
    } else {
        if (ahead.size() >= 2 && !onDisplay(ahead[ahead.size() - 2])) putAtBottom(ahead[ahead.size() - 2]);
        if (behind.size() > 2 && onDisplay(behind[2])) book->removeChild(behind[2].get());
    }
}

// Locks the book and announces the target spread: a goto's page if one is set, otherwise one up or
// down. For a single turn it also puts the sheet about to be revealed under the turning one.
void KFlipBook::moveStart(const std::string& code) {
    isMoveing = true;
    int target;
    if (tmpGotoPage != 0) {
        target = tmpGotoPage;
    } else if (isRight(code)) {
        target = static_cast<int>(currPage()) + 1;
        if (rightPagesArr.size() >= 2 && !onDisplay(rightPagesArr[1])) insertUnder(rightPagesArr[1], rightPagesArr[0]);
    } else {
        target = static_cast<int>(currPage()) - 1;
        if (leftPagesArr.size() >= 2 && !onDisplay(leftPagesArr[leftPagesArr.size() - 2]))
            insertUnder(leftPagesArr[leftPagesArr.size() - 2], leftPagesArr.back());
    }
    // A standard exception from a listener is logged and goes no further, so the turn carries on.
    try {
        dispatchEventWith(EVENT_PAGE_MOVIE_START, false, target);
    } catch (const std::exception& err) {
        Log::debug(std::string("err:") + err.what(), Log::ERROR);
    }
}

// Ends a movement; change is +1, -1 or 0 for a sheet that fell back. A windowed page change
// returns early with isMoveing still true, so touches stay ignored and commands queue until the
// delayed paperMoveEnd is run.
void KFlipBook::moveEnd(int change) {
    cp.reset();
    tmpGotoPage = 0;
    if (isWindowed()) {
        returnLoanedFaces();
        if (change != 0) {
            cancelWindowTimeout();
            std::weak_ptr<KFlipBook> weak = weakSelf();
            timeouti = KSetTimeout::getInstance().setTimeout(
                [weak, change] {
                    if (auto self = weak.lock()) self->paperMoveEnd(change);
                },
                kWindowDelayMs);
            return;
        }
    }
    isMoveing = false;
    // Queued work starts before the end event is sent, so a listener can receive the next turn's
    // start event first and find getIsMoveing true. A queued control and a waiting goto don't
    // occur together: gotoPage clears the queue, and queueControl refuses while a goto waits.
    nextCatch();
    if (catchGotoPage != 0) gotoPage(catchGotoPage);
    dispatchEventWith(EVENT_PAGE_MOVIE_END, false, static_cast<double>(isWindowed() ? _cp : _currPage));
}

// ----- the control queue -----

void KFlipBook::queueControl(Control c) {
    if (catchGotoPage != 0) return;
    if (!contralCatch.empty() && contralCatch.back() != c) {
        contralCatch.pop_back();
        return;
    }
    contralCatch.push_back(c);
}

void KFlipBook::nextCatch() {
    if (contralCatch.empty()) return;
    const Control c = contralCatch.front();
    // The command is removed before it runs, because next and prev call back here when they can't
    // turn; each such round uses up one entry, so the recursion ends.
    contralCatch.erase(contralCatch.begin());
    c == Control::Next ? next() : prev();
}

// ----- gotos -----

double KFlipBook::currPage() const {
    if (isWindowed()) return _cp;
    if (catchGotoPage != 0) return catchGotoPage;
    if (tmpGotoPage != 0) return tmpGotoPage;
    return _currPage;
}

// Goes to a spread with one visible turn. Distances of two or more first rearrange the stacks;
// tmpGotoPage must be set before next or prev, as moveStart announces it.
void KFlipBook::gotoPage(int page) {
    if (isWindowed()) {
        currPage(page);
        return;
    }
    if (isMoveing) {
        // The latest request wins and discards queued single turns. A page of 0 cancels a waiting
        // goto and leaves the queue alone.
        catchGotoPage = page;
        if (page != 0) contralCatch.clear();
        return;
    }
    catchGotoPage = 0;
    if (page <= 0) page = 1;
    if (page == _currPage) return;
    if (page < _currPage) {
        if (leftPagesArr.empty()) return;
        if (_currPage - page >= 2) prepareBackward(_currPage, page);
        tmpGotoPage = page;
        prev();
        return;
    }
    if (rightPagesArr.empty()) return;
    if (rightPagesArr.size() == 1) {
        if (!isEndPage) return;
        // The last sheet is all there is to move: a goto of one page.
        tmpGotoPage = _currPage + 1;
        next();
        return;
    }
    if (page - _currPage >= 2) prepareForward(_currPage, page);
    tmpGotoPage = page;
    next();
}

// Makes one turn stand for several. With right sheets S1 to S4 and a goto from 1 to 3, S1 and S2
// move left and S1 is put back on the right, giving S1, S3, S4. S1 borrows S2's back face, so
// turning it uncovers S3 and lands showing what spread 3 has on its left. S1 is then in both
// stacks until checkGotoPageCatch removes the extra entry.
void KFlipBook::prepareForward(int c, int p) {
    std::shared_ptr<Paper> A = rightPagesArr.front();
    int moved = 0;
    // One right sheet is always left over, so a page past the end is cut short: from 1 to 9 with
    // four sheets, three move.
    while (moved < p - c && rightPagesArr.size() >= 2) {
        std::shared_ptr<Paper> s = rightPagesArr.front();
        rightPagesArr.erase(rightPagesArr.begin());
        leftPagesArr.push_back(s);
        if (s != A) {
            s->removeFromParent();
            s->setCor("BL");
        }
        ++moved;
    }
    // The page really reached, from the sheets moved: three moved from page 1 gives 1 + 1 + 2 = 4.
    // The record carries this, not the requested page.
    const int reached = c + 1 + std::max(0, moved - 1);
    rightPagesArr.insert(rightPagesArr.begin(), A);
    if (rightPagesArr.size() > 1) putAtBottom(rightPagesArr[1]);
    std::shared_ptr<Paper> B = leftPagesArr.back();
    GotoRecord record{"next", A, A->getPageB(), B, B->getPageB(), reached};
    A->setPageB(B->getPageB());
    gotoPageCatch = record;
}

// The backward counterpart: the left stack's top is put back to do the turning and borrows face A
// of the sheet that will lie on top at the right. From 4 to 1, S3 turns while showing S1's front.
void KFlipBook::prepareBackward(int c, int p) {
    std::shared_ptr<Paper> A = leftPagesArr.back();
    int moved = 0;
    while (moved < c - p && !leftPagesArr.empty()) {
        std::shared_ptr<Paper> s = leftPagesArr.back();
        leftPagesArr.pop_back();
        rightPagesArr.insert(rightPagesArr.begin(), s);
        if (s != A) {
            s->removeFromParent();
            s->setCor("BR");
        }
        ++moved;
    }
    leftPagesArr.push_back(A);
    if (leftPagesArr.size() >= 2) putAtBottom(leftPagesArr[leftPagesArr.size() - 2]);
    std::shared_ptr<Paper> B = rightPagesArr.front();
    GotoRecord record{"prev", A, A->getPageA(), B, B->getPageA(), p};
    A->setPageA(B->getPageA());
    gotoPageCatch = record;
}

// Undoes the arrangement made for a long goto, after the turn has landed: drops the doubled entry
// of the turning sheet, restores the layer, gives the borrowed face back and sets the page.
void KFlipBook::checkGotoPageCatch() {
    GotoRecord r = *gotoPageCatch;
    gotoPageCatch.reset();
    if (r.type == "next") {
        // The top entry is the sheet that did the turning; its proper place is deeper in the
        // stack, where its other entry remains.
        if (!leftPagesArr.empty()) {
            leftPagesArr.back()->removeFromParent();
            leftPagesArr.pop_back();
        }
        const std::size_t n = leftPagesArr.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::shared_ptr<Paper>& s = leftPagesArr[n - 1 - i];
            if (i < 2) {
                // Counting from the top down and inserting each at the bottom leaves the second
                // sheet beneath the first.
                putAtBottom(s);
            } else if (onDisplay(s)) {
                s->removeFromParent();
            }
        }
        // The turning sheet takes its own face back first; then the lender, which kept its
        // reference throughout, reattaches the face it had lent.
        r.paper1->setPageB(r.pb1);
        r.paper1->setCor("BL");
        r.paper2->flushPageB();
    } else {
        if (!rightPagesArr.empty()) {
            rightPagesArr.front()->removeFromParent();
            rightPagesArr.erase(rightPagesArr.begin());
        }
        for (std::size_t i = 0; i < rightPagesArr.size(); ++i) {
            const std::shared_ptr<Paper>& s = rightPagesArr[i];
            if (i < 2) {
                putAtBottom(s);
            } else if (onDisplay(s)) {
                s->removeFromParent();
            }
        }
        r.paper1->setPageA(r.pb1);
        r.paper1->setCor("BR");
        r.paper2->flushPageA();
    }
    _currPage = r.page;
}

// Turns a page number into a spread number, two pages to a spread: 3 and 4 both give 2. Windowed
// mode first limits the number to _maxPaper.
void KFlipBook::currPaper(double num) {
    if (isWindowed()) {
        currPage(std::ceil(std::min(num, static_cast<double>(_maxPaper)) / 2));
        return;
    }
    gotoPage(pf::toInt32(std::ceil(num / 2)));
}

// ----- disposal -----

void KFlipBook::dispose() {
    if (isDispose) return;
    removeFromParent();
    isDispose = true;
    if (registered_) {
        registered_ = false;
        Util::removeTurnStageDispose(this);
    }
    cancelWindowTimeout();
    stopFollowTweens();
    leaveClock();
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
        for (auto& t : shadowTweens_) clock->remove(t.get());
    }
    shadowTweens_.clear();
    // Sheets off the display are disposed with those on it.
    for (auto it = pageContent.rbegin(); it != pageContent.rend(); ++it) {
        if ((*it)->parent() != book.get()) (*it)->dispose();
    }
    pf::gpu::Sprite::dispose();
}
