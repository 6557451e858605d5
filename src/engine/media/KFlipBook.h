#pragma once
// KFlipBook: an open book on the GPU display tree whose sheets (Paper) turn
// by a finger dragging a corner or by command, with a fold and shadows.
//
// Stacks: rightPagesArr[0] is the sheet seen on the right, the last of
// leftPagesArr the sheet seen on the left. Spread n shows face B of the left
// stack's top sheet and face A of the right stack's top sheet. While
// isEndPage is false the last right sheet never turns.
//
// Turns: a drag seizes a corner and settles on release to the side the
// follow point is on; next() and prev() turn one sheet along a low arc over
// `speed` seconds (on the animation clock); gotoPage over several pages
// animates one turn and moves the other sheets silently. During a turn,
// touches are ignored, next/prev are queued (a next and a prev cancel out)
// and a goto waits until the turn ends.
//
// Running one page turn from code (the shape the screen-change effect uses):
//     auto book = KFlipBook::create(leftHalf, rightHalf, backOfRight);
//     book->addPaper(nextRight, blank);      // a second sheet, so one turns
//     book->speed = 0.5;
//     stage.addChild(book);                  // the book's x, y is its top left
//     book->addEventListener(KFlipBook::EVENT_PAGE_MOVIE_END, ...);
//     book->next();
//     ... at the end event: book->dispose();
// The turn runs on KMovieClip::animationClock().
//
// Windowed mode (maxPaper > 0, KFlipBookWindow.cpp) keeps only the sheets
// around the current spread and makes faces on demand from the two template
// pages, announcing each with EVENT_PAPER_INIT {i, km}.
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/media/Paper.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Sprite.h"

class KAssetManager;

namespace pf::gpu {
class Event;
class Image;
class Quad;
class Texture;
class Tween;
}  // namespace pf::gpu

// A point that tweens can move (properties "x" and "y").
class FollowPoint : public pf::Host {
public:
    double x = 0, y = 0;
    std::string_view className() const override { return "Point"; }
    bool hasProperty(std::string_view name) const override { return name == "x" || name == "y"; }
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
};

class KFlipBook : public pf::gpu::Sprite, public pf::gpu::Animatable {
public:
    static constexpr std::string_view EVENT_PAGE_MOVIE_START = "EVENT_PAGE_MOVIE_START";
    static constexpr std::string_view EVENT_PAGE_MOVIE_END = "EVENT_PAGE_MOVIE_END";
    static constexpr std::string_view EVENT_PAGE_CLICK = "EVENT_PAGE_CLICK";
    static constexpr std::string_view EVENT_PAGE_ADD = "EVENT_PAGE_ADD";
    static constexpr std::string_view EVENT_PAGE_REMOVE = "EVENT_PAGE_REMOVE";
    static constexpr std::string_view EVENT_PAPER_INIT = "EVENT_PAPER_INIT";
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Engine-clock delay before a jump's turn and before a windowed refill.
    static constexpr double kWindowDelayMs = 100;

    // A book of a left and a right page (either may be null, not both); its
    // first sheet shows rpaper in front and nrpaper (a copy of the left page
    // when null) on its back. Joins the stage-turn registry.
    static std::shared_ptr<KFlipBook> create(std::shared_ptr<pf::gpu::DisplayObject> lpaper,
                                             std::shared_ptr<pf::gpu::DisplayObject> rpaper,
                                             std::shared_ptr<pf::gpu::DisplayObject> nrpaper = nullptr);
    KFlipBook();
    ~KFlipBook() override;

    void init(double w, double h);
    std::shared_ptr<Paper> addPaper(std::shared_ptr<pf::gpu::DisplayObject> pageA,
                                    std::shared_ptr<pf::gpu::DisplayObject> pageB, bool isNext = true);
    void disposePage(Paper* d);
    void setPageNum(int num);
    const std::vector<std::shared_ptr<Paper>>& getPageContent() const { return pageContent; }
    // {top of the left stack, top of the right stack}, null for an empty stack.
    std::vector<std::shared_ptr<Paper>> getCurrPageArr() const;

    void next();
    void prev();
    void gotoPage(int page);
    // The page the book is on or heading for.
    double currPage() const;
    void currPage(double num);
    void currPaper(double num);
    double maxPaper() const { return _maxPaper; }
    void maxPaper(double num);
    bool getIsMoveing() const { return isMoveing; }
    void advanceTime(double time) override;
    void dispose() override;

    double speed = 0.5;
    bool isEndPage = false;

    // ----- state open to tests and subclasses -----
    const std::vector<std::shared_ptr<Paper>>& rightStack() const { return rightPagesArr; }
    const std::vector<std::shared_ptr<Paper>>& leftStack() const { return leftPagesArr; }
    const std::vector<std::shared_ptr<pf::gpu::DisplayObject>>& faces() const { return paperArr; }
    const std::shared_ptr<pf::gpu::Sprite>& bookLayer() const { return book; }
    const std::shared_ptr<Paper>& movingPaper() const { return currentPaper; }
    const FollowPoint& followPoint() const { return *fp; }
    double pageWidth() const { return w; }
    double pageHeight() const { return h; }
    int queuedControls() const { return static_cast<int>(contralCatch.size()); }
    bool isOnClock() const { return onClock_; }
    const std::shared_ptr<pf::gpu::Image>& foldHighlight() const { return shadowf_img; }
    const std::shared_ptr<pf::gpu::Image>& dropShadow() const { return shadowfr_img; }
    const std::shared_ptr<pf::gpu::Sprite>& flapMask() const { return shadowfm_img; }
    // The shadow textures all books share; made by the first book after the
    // asset manager's dispose-all, which releases them.
    static bool hasShadowTextures() { return ShadowF || ShadowFR; }

    // A copy for a made face: a clip of the same library symbol, an image on
    // the same texture; null for other displays.
    static std::shared_ptr<pf::gpu::DisplayObject> copyDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d);

    std::string_view className() const override { return "KFlipBook"; }

protected:
    virtual void touchFun(pf::gpu::Event& e);
    bool isWindowed() const { return _maxPaper != 0; }
    bool onDisplay(const std::shared_ptr<Paper>& p) const;

    double w = 0, h = 0;
    std::shared_ptr<pf::gpu::Sprite> book;
    std::shared_ptr<pf::gpu::DisplayObject> lpaper, rpaper;
    std::vector<std::shared_ptr<Paper>> rightPagesArr, leftPagesArr, pageContent;
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> paperArr;
    int _currPage = 1;
    double dragMinNum = 0;
    std::shared_ptr<pf::gpu::DisplayObject> nextD, privD;
    int _maxPaper = 0;
    double maxPage = kNaN;
    int _cp = -1;

private:
    enum class Control { Next, Prev };
    struct GotoRecord {
        std::string type;
        std::shared_ptr<Paper> paper1;
        std::shared_ptr<pf::gpu::DisplayObject> pb1;
        std::shared_ptr<Paper> paper2;
        std::shared_ptr<pf::gpu::DisplayObject> pb2;
        int page = 0;
    };

    std::weak_ptr<KFlipBook> weakSelf();
    void listenTouches();
    std::string getDir(const pf::gpu::Point& p) const;
    pf::gpu::Point restCorner(const std::string& code) const;
    void dragStart();
    void update();
    void gotoHSPoint();
    void complete(const std::string& code);
    void nextFun(const std::shared_ptr<Paper>& paper);
    void prevFun(const std::shared_ptr<Paper>& paper);
    void autoUpdate();
    void autoCompleteL();
    void autoCompleteR();
    void pageComplete(bool forward);
    void moveStart(const std::string& code);
    void moveEnd(int change = 0);
    void queueControl(Control c);
    void nextCatch();
    void prepareForward(int c, int p);
    void prepareBackward(int c, int p);
    void checkGotoPageCatch();
    void raise(const std::shared_ptr<Paper>& p);
    void putAtBottom(const std::shared_ptr<Paper>& p);
    void insertUnder(const std::shared_ptr<Paper>& p, const std::shared_ptr<Paper>& above);
    void joinClock();
    void leaveClock();
    void stopFollowTweens();
    std::shared_ptr<pf::gpu::Tween> tweenFollow(double time, std::string_view easing);

    // ----- shadows -----
    void initShadows();
    void fadeInShadow();
    void fadeOutShadow();
    void placeShadows();
    static std::shared_ptr<pf::gpu::Texture> shadowTexture(bool drop);

    // ----- windowed mode -----
    bool initPaper(int a, int b, bool isNext);
    void rebuildWindow(int num);
    void returnLoanedFaces();
    void paperMoveEnd(int m);
    void cancelWindowTimeout();
    void hideButtonsIfSinglePage();

    std::shared_ptr<Paper> currentPaper, cp;
    std::string dir = "BR";
    bool isDown = false, isDragStart = false;
    pf::gpu::Point downPoint, tP, dempP;
    std::shared_ptr<FollowPoint> fp = std::make_shared<FollowPoint>();
    bool isReady = true;
    int lrType = 0;
    double scaleR = 0, widxwid = 0;
    std::vector<Control> contralCatch;
    int catchGotoPage = 0;
    int tmpGotoPage = 0;
    std::optional<GotoRecord> gotoPageCatch;
    bool isMoveing = false;
    bool isDispose = false;
    bool onClock_ = false;
    bool registered_ = false;
    std::vector<std::shared_ptr<pf::gpu::Tween>> followTweens_;

    std::shared_ptr<pf::gpu::Image> shadowf_img, shadowfr_img;
    std::shared_ptr<pf::gpu::Sprite> shadowfm_img;
    std::shared_ptr<pf::gpu::Quad> shadowfm_quad, shadowfrm_img;
    std::vector<std::shared_ptr<pf::gpu::Tween>> shadowTweens_;
    static inline std::shared_ptr<pf::gpu::Texture> ShadowF, ShadowFR;
    static void watchDisposeAll();
    static void releaseShadowTextures();
    static inline KAssetManager* disposeAllSource_ = nullptr;
    static inline pf::gpu::EventListenerId disposeAllListener_{};

    // windowed mode
    std::shared_ptr<pf::gpu::DisplayObject> tpa, tpb;
    double timeouti = 0;
    // A jump's turn waiting for its delay: its faces on loan.
    std::shared_ptr<pf::gpu::DisplayObject> loanA_, loanB_;
};
