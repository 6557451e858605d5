#pragma once
// Books made from movie data.
//
// KFlipBookMoviClip is a book built from a list of page displays: the first
// is the left cover, the rest are faces in pairs (face A, face B of each
// sheet). Optional next and previous buttons fade in (0.3 s) when their side
// can turn and leave while a turn in their direction runs; optional hot
// areas (book coordinates) are where a touch may begin; only the faces of
// the current spread are touchable.
//
// KBookMovieClip is the engine clip for an element named "kbook...": once
// its first frame is composed, its children become pages (a container gives
// its "left" and "right" displays, a plain image its two halves; "上一页" or
// "prev" and "下一页" or "next" are the buttons) and are replaced by one
// KFlipBookMoviClip, whose operations and events the clip passes on.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/KFlipBook.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/VirtualDisplay.h"

class KFlipBookMoviClip : public KFlipBook {
public:
    static std::shared_ptr<KFlipBookMoviClip> create(const std::vector<std::shared_ptr<pf::gpu::DisplayObject>>& parr,
                                                     const pf::Value& hotArea = pf::Value::null(),
                                                     std::shared_ptr<pf::gpu::DisplayObject> nextD = nullptr,
                                                     std::shared_ptr<pf::gpu::DisplayObject> privD = nullptr);
    void removePaper(Paper* p);
    const std::vector<std::shared_ptr<Paper>>& getLeftArr() const { return leftPagesArr; }
    const std::vector<std::shared_ptr<Paper>>& getRightArr() const { return rightPagesArr; }
    const std::vector<std::shared_ptr<pf::gpu::DisplayObject>>& getPapers() const { return paperArr; }
    // The faces of the current spread; with isGetAll the previous spread's
    // first (normal mode). Entries past the face list are null.
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> getCurrPaperArr(bool isGetAll = false) const;
    // The button update.
    void flushNPPage(bool isMove = false);

    const pf::Value& hotArea() const { return hotArea_; }
    double moveStartPage = 0;

    std::string_view className() const override { return "KFlipBookMoviClip"; }

protected:
    void touchFun(pf::gpu::Event& e) override;

private:
    void clickHandle(const pf::Value& p);
    void moveHandle(double page);
    void moveEndHandle();
    void fadeIn(const std::shared_ptr<pf::gpu::DisplayObject>& button, std::shared_ptr<pf::gpu::Tween>& running);

    pf::Value hotArea_ = pf::Value::null();
    std::shared_ptr<pf::gpu::Tween> nextDT, prevDT;
};

class KBookMovieClip : public KMovieClip {
public:
    static std::shared_ptr<KBookMovieClip> create(const pf::Value& libObj, const std::string& mcName = {},
                                                  double scale = 1, const Options& options = {});
    explicit KBookMovieClip(const Options& options) : KMovieClip(options) {}

    // The record of a page container by its instance name; null otherwise.
    std::shared_ptr<VirtualDisplay> getChildByName(std::string_view name) const;

    double speed() const;
    void speed(double value);
    double maxPaper() const { return kfm ? kfm->maxPaper() : 0; }
    void maxPaper(double value) {
        if (kfm) kfm->maxPaper(value);
    }
    std::shared_ptr<Paper> addPaper(std::shared_ptr<pf::gpu::DisplayObject> pageA,
                                    std::shared_ptr<pf::gpu::DisplayObject> pageB, bool isNext = true) {
        return kfm ? kfm->addPaper(std::move(pageA), std::move(pageB), isNext) : nullptr;
    }
    void removePaper(Paper* p) {
        if (kfm) kfm->removePaper(p);
    }
    const std::vector<std::shared_ptr<Paper>>* getPageContent() const { return kfm ? &kfm->getPageContent() : nullptr; }
    std::vector<std::shared_ptr<Paper>> getCurrPageArr() const {
        return kfm ? kfm->getCurrPageArr() : std::vector<std::shared_ptr<Paper>>{};
    }
    void disposePage(Paper* d) {
        if (kfm) kfm->disposePage(d);
    }
    double currPage() const { return kfm ? kfm->currPage() : 1; }
    void currPage(double value) {
        if (kfm) kfm->currPage(value);
    }
    void currPaper(double value) {
        if (kfm) kfm->currPaper(value);
    }
    void gotoPage(int page) {
        if (kfm) kfm->gotoPage(page);
    }
    void next() {
        if (kfm) kfm->next();
    }
    void prev() {
        if (kfm) kfm->prev();
    }
    bool getIsMoveing() const { return kfm && kfm->getIsMoveing(); }
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> getCurrPaperArr(bool isGetAll = false) const {
        return kfm ? kfm->getCurrPaperArr(isGetAll) : std::vector<std::shared_ptr<pf::gpu::DisplayObject>>{};
    }
    // page 0 or less: every face; else the faces of that spread (empty past the end).
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> getPapers(int page = 0) const;

    std::shared_ptr<KFlipBookMoviClip> kfm;
    std::shared_ptr<pf::gpu::DisplayObject> prevD, nextD;

    std::string_view className() const override { return "KBookMovieClip"; }

private:
    void buildBook();
    std::map<std::string, std::shared_ptr<VirtualDisplay>> virtualChild;
};
