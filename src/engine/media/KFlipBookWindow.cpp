// The book's windowed mode: only the sheets around the current spread
// exist, two in each stack, with faces made on demand from the templates.
#include <algorithm>
#include <cmath>

#include "engine/foundation/KSetTimeout.h"
#include "engine/media/KFlipBook.h"
#include "platform/dyn/NumberConversion.h"

using pf::gpu::DisplayObject;

// Keeps a sliding window of sheets around spread _cp, where spread n shows page 2n - 2 on the left
// and 2n - 1 on the right. currPage turns one sheet for a neighbouring spread and calls
// rebuildWindow for a farther one, which builds the window one spread short of the target and lets
// a delayed turn do the last step. Until returnLoanedFaces runs, the old faces cover the new ones.
// paperMoveEnd then shifts _cp, adds a sheet ahead and drops those left behind.
void KFlipBook::maxPaper(double num) {
    _maxPaper = pf::toInt32(num);
    maxPage = std::ceil(num / 2);
    hideButtonsIfSinglePage();
}

void KFlipBook::hideButtonsIfSinglePage() {
    // Written as a negation so that a NaN page count leaves the buttons alone.
    if (!(maxPage <= 1)) return;
    if (nextD) nextD->removeFromParent();
    if (privD) privD->removeFromParent();
}

void KFlipBook::cancelWindowTimeout() {
    if (timeouti == 0) return;
    if (KSetTimeout* timers = KSetTimeout::instance()) timers->clearTimeout(timeouti);
    timeouti = 0;
}

// Outside windowed mode this is a plain gotoPage. Otherwise the target is clamped to 1..maxPage,
// and a request made during a turn is only noted in catchGotoPage for paperMoveEnd to carry out.
void KFlipBook::currPage(double value) {
    if (!isWindowed()) {
        gotoPage(pf::toInt32(value));
        return;
    }
    int num = pf::toInt32(value);
    if (num == _cp) return;
    num = std::clamp(num, 1, std::max(1, pf::toInt32(maxPage)));
    if (isMoveing) {
        catchGotoPage = num;
        if (num != 0) contralCatch.clear();
        return;
    }
    catchGotoPage = 0;
    cancelWindowTimeout();
    const int d = num - _cp;
    // A _cp of -1 means no window has been built yet. Going from 3 to 7 rebuilds, while 3 to 4
    // just turns a sheet. A target that clamps back to _cp matches no branch.
    if (_cp == -1 || std::abs(d) >= 2) {
        rebuildWindow(num);
    } else if (d == 1) {
        next();
    } else if (d == -1) {
        prev();
    }
}

// Adds one sheet with page a on its front and b on its back, and returns true only if both pages
// exist. A sheet half out of range is still added with that face unfilled: with _maxPaper 8, the
// pair 7 and 8 fills only 7 and returns false, which tells rebuildWindow not to go further out.
bool KFlipBook::initPaper(int a, int b, bool isNext) {
    if (a > _maxPaper || b < 0) return false;
    std::shared_ptr<DisplayObject> faceA = copyDisplay(rpaper), faceB = copyDisplay(lpaper);
    if (!faceA) faceA = std::make_shared<pf::gpu::Sprite>();
    if (!faceB) faceB = std::make_shared<pf::gpu::Sprite>();
    addPaper(faceA, faceB, isNext);
    bool made = true;
    if (a >= 0 && a < _maxPaper) {
        dispatchEventWith(EVENT_PAPER_INIT, false, pf::Value::object({{"i", a}, {"km", pf::Value(faceA)}}));
    } else {
        made = false;
    }
    if (b >= 0 && b < _maxPaper) {
        dispatchEventWith(EVENT_PAPER_INIT, false, pf::Value::object({{"i", b}, {"km", pf::Value(faceB)}}));
    } else {
        made = false;
    }
    return made;
}

void KFlipBook::rebuildWindow(int num) {
    const bool jump = _cp != -1;
    std::shared_ptr<DisplayObject> oldLeft, oldRight;
    bool forward = false, nextOn = false, prevOn = false;
    if (jump) {
        // The faces now seen; during an earlier jump's delay those are the
        // faces it has on loan, not the hidden faces of its window.
        oldLeft = loanA_ ? loanA_ : (leftPagesArr.empty() ? nullptr : leftPagesArr.back()->getPageB());
        oldRight = loanB_ ? loanB_ : (rightPagesArr.empty() ? nullptr : rightPagesArr.front()->getPageA());
        // Taken out of their sheets before disposePage runs, so that they are not disposed of as
        // children of those sheets.
        if (oldLeft) oldLeft->removeFromParent();
        if (oldRight) oldRight->removeFromParent();
        loanA_.reset();
        loanB_.reset();
        tpa.reset();
        tpb.reset();
        forward = num > _cp;
        // Stops one spread short: a jump from 3 to 7 builds the window at 6 and next() goes on to
        // 7, while a jump from 8 to 2 builds at 3 and uses prev().
        num = forward ? num - 1 : num + 1;
        nextOn = nextD && nextD->parent();
        prevOn = privD && privD->parent();
    }
    while (!pageContent.empty()) disposePage(pageContent.back().get());
    _cp = num;
    // The inner sheet goes in before the outer one, and the outer one only if the inner has both
    // its pages.
    if (initPaper(2 * num - 3, 2 * num - 2, false)) initPaper(2 * num - 5, 2 * num - 4, false);
    if (initPaper(2 * num - 1, 2 * num, true)) initPaper(2 * num + 1, 2 * num + 2, true);
    if (!jump) return;
    if (!leftPagesArr.empty() && oldLeft) {
        tpa = leftPagesArr.back()->getPageB();
        if (tpa) {
            // The new face is hidden and the old one takes its place in the same container, so the
            // reader still sees the spread being left until the turn.
            tpa->setVisible(false);
            oldLeft->setName("tmpA");
            if (auto* container = tpa->parent()) container->addChild(oldLeft);
            loanA_ = oldLeft;
        }
    }
    if (!rightPagesArr.empty() && oldRight) {
        tpb = rightPagesArr.front()->getPageA();
        if (tpb) {
            tpb->setVisible(false);
            oldRight->setName("tmpB");
            if (auto* container = tpb->parent()) container->addChild(oldRight);
            loanB_ = oldRight;
        }
    }
    for (auto [button, wasOn] : {std::pair{nextD, nextOn}, std::pair{privD, prevOn}}) {
        if (!button) continue;
        if (!wasOn) {
            button->removeFromParent();
        } else {
            button->setAlpha(1);
        }
    }
    // The timer holds the book weakly, so a book released during the delay is not kept alive or
    // called.
    std::weak_ptr<KFlipBook> weak = weakSelf();
    timeouti = KSetTimeout::getInstance().setTimeout(
        [weak, forward] {
            auto self = weak.lock();
            if (!self) return;
            self->timeouti = 0;
            forward ? self->next() : self->prev();
        },
        kWindowDelayMs);
}

void KFlipBook::returnLoanedFaces() {
    if (!tpa && !tpb) return;
    try {
        for (auto& loan : {loanA_, loanB_}) {
            if (!loan) continue;
            loan->removeFromParent();
            loan->dispose();
        }
        if (tpa) tpa->setVisible(true);
        if (tpb) tpb->setVisible(true);
    } catch (...) {
        // A failing face is left as it stands.
    }
    // Done outside the try block, so the loans are let go even when a face throws.
    tpa.reset();
    tpb.reset();
    loanA_.reset();
    loanB_.reset();
}

// m is the signed step of the finished turn. Going from 6 to 7 adds the sheet with pages 15 and 16
// on the right and trims the left stack to its two nearest sheets.
void KFlipBook::paperMoveEnd(int m) {
    timeouti = 0;
    if (isDispose) return;
    _cp += m;
    if (m > 0) {
        initPaper(2 * _cp + 1, 2 * _cp + 2, true);
        while (leftPagesArr.size() > 2) disposePage(leftPagesArr.front().get());
    } else {
        initPaper(2 * _cp - 5, 2 * _cp - 4, false);
        while (rightPagesArr.size() > 2) disposePage(rightPagesArr.back().get());
    }
    // Cleared before the queued requests run, because currPage would otherwise only store a new
    // target again.
    isMoveing = false;
    nextCatch();
    if (catchGotoPage != 0) gotoPage(catchGotoPage);
    dispatchEventWith(EVENT_PAGE_MOVIE_END, false, static_cast<double>(_cp));
}
