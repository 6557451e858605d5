/*
 * Runs the common course of a line-connecting game: load fetches the resources, initF places the
 * mission sprite and calls setUp, and ready starts listening to touches. A press on a piece
 * creates a LineOne, slides stretch it, and the release either keeps it or drops it. canStart,
 * connect and allConnected decide what counts as right. Lines, hit tests and touch points share
 * the coordinates of sprView_, and events go out through GameEvents.
 */
#include "lesson/LineGame.h"

#include <cmath>
#include <numbers>
#include <random>

#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "core/GpuLayer.h"
#include "core/tools/Point.h"
#include "core/tools/Tool_Function.h"
#include "lesson/GameEvents.h"
#include "lesson/MyGame_successOneMc.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "ui/AlertWindow.h"
#include "ui/LoadingSmall.h"
#include "ui/MyMouseEventGpu.h"

namespace {

// A coordinate that is not a number is read as 0.
pf::gpu::Point pointOf(const pf::Value& v) {
    double x = v.get("x").toNumber(), y = v.get("y").toNumber();
    return {std::isnan(x) ? 0 : x, std::isnan(y) ? 0 : y};
}

}  // namespace

// ----- the connecting line -----

std::shared_ptr<LineOne> LineOne::create(const std::string& swf, const pf::gpu::Point& start) {
    auto line = std::make_shared<LineOne>();
    line->setX(start.x);
    line->setY(start.y);
    // Hidden until the first setEnd, because the line has no length or direction yet.
    line->setVisible(false);
    line->setTouchable(false);
    if (MySourceManager::instance) {
        auto& sources = MySourceManager::getInstance();
        line->image_ = sources.getSwf(swf) ? sources.getImgFromSwf(swf, LineGame::kLineImage) : nullptr;
        // The game's own line image comes first, then the default one. With neither, the line
        // still works as an object but shows nothing.
        if (!line->image_) line->image_ = sources.getImgFromSwf(LineGame::kDefaultSwf, LineGame::kLineImage);
    }
    if (line->image_) {
        // Centres the image on the line's origin across its thickness, so the rotation turns it
        // about the middle of its starting edge.
        line->image_->setY(-line->image_->height() / 2);
        line->addChild(line->image_);
    } else {
        Config::Log("没有找到连线图片" + std::string(LineGame::kLineImage));
    }
    return line;
}

void LineOne::setEnd(const pf::gpu::Point& q) {
    setVisible(true);
    pf::Value from = Point::make(x(), y()), to = Point::make(q.x, q.y);
    double angle = std::trunc(Tool_Function::onGetAngleBetweenPoint(from, to));
    setRotation((angle - 90) * std::numbers::pi / 180);
    length_ = Tool_Function::onGetLengthBetweenPoint(from, to);
    if (image_) image_->setWidth(length_);
}

pf::gpu::Point LineOne::end() const {
    return {x() + length_ * std::cos(rotation()), y() + length_ * std::sin(rotation())};
}

// ----- the frame -----

LineGame::LineGame(int mission, WithoutSprite withoutSprite, bool smoothLines)
    : mission_(mission), withoutSprite_(withoutSprite), smoothLines_(smoothLines) {
    // destroyF sets this back to 0; the defaulted destructor does not, so a game with smooth lines
    // must be ended through destroyF.
    if (smoothLines_ && Config::NowGpu) Config::NowGpu->setAntiAliasing(kLineAntiAliasing);
    pf::Value record = GameEvents::mission(mission);
    data_ = record.get("数据");
    if (data_.get("swf").isString()) swfName_ = data_.get("swf").toString();
    if (record.get("音效").isString()) soundTitle = record.get("音效").toString();
}

LineGame::~LineGame() = default;

// Static with a shared pointer so that the load callback can hold the game weakly; a game released
// during loading is then not called back.
void LineGame::load(const std::shared_ptr<LineGame>& game) {
    if (game->swfName_.empty()) {
        // Nothing to load and nothing to show: the mission does not start.
        game->logMissing("swf");
        return;
    }
    // Each entry is a pair of name and type; the sound is added only when the mission names one.
    pf::Value list = pf::Value::array({pf::Value::array({pf::Value(game->swfName_), pf::Value("swf")})});
    if (!game->soundTitle.empty())
        list.asArray()->push(pf::Value::array({pf::Value(game->soundTitle), pf::Value("mp3")}));
    game->mso_ = MySourceManagerOne::make();
    std::weak_ptr<LineGame> weak = game;
    game->mso_->addSource(list, pf::Value(pf::Fn::make([weak] {
                              if (auto g = weak.lock()) g->initF();
                          })),
                          pf::Value(false));
}

void LineGame::logMissing(const std::string& what) const {
    Config::Log("关卡数据缺少" + what + ",mid:" + std::to_string(mission_) + " swf:" + swfName_);
}

void LineGame::initF() {
    if (destroyed_) return;
    // Taken away before the sprite is checked, so a mission without its sprite does not leave the
    // loading sign up.
    LoadingSmall::removeF();
    sprView_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
        MySourceManager::getInstance().getSprFromSwf(swfName_, kMissionSprite));
    if (!sprView_) {
        logMissing(kMissionSprite);
        if (withoutSprite_ == WithoutSprite::Alert) AlertWindow::showF(swfName_ + "中缺少spr_mission");
        return;
    }
    addChild(sprView_);
    Tool_ViewFit::onViewFitF(sprView_);
    setUp();
}

// Needs sprView_ in place and the game owned by a shared pointer. An unsolvable mission gets no
// tracker, so it takes no touches, and StepFailed is sent in place of Start.
void LineGame::ready(bool solvable) {
    if (!solvable) {
        unsolvable_ = true;
        Config::Log("关卡数据无法完成,mid:" + std::to_string(mission_) + " swf:" + swfName_);
        GameEvents::send(GameEvents::StepFailed);
        return;
    }
    tracker_ = MyMouseEventGpu::create(sprView_);
    // The game owns the tracker, so handlers with strong pointers could keep the game alive
    // through its own member.
    std::weak_ptr<LineGame> weak = std::static_pointer_cast<LineGame>(sharedFromThis());
    tracker_->addDownHandler(pf::Value(pf::Fn::make([weak](const pf::Value& p) {
        if (auto g = weak.lock()) g->onDown(p);
    })));
    tracker_->addSlideHandler(pf::Value(pf::Fn::make([weak](const pf::Value& r) {
        if (auto g = weak.lock()) g->onSlide(r);
    })));
    tracker_->addUpHandler(pf::Value(pf::Fn::make([weak](const pf::Value& p) {
        if (auto g = weak.lock()) g->onUp(p);
    })));
    started_ = true;
    GameEvents::send(GameEvents::Start);
}

std::shared_ptr<pf::gpu::DisplayObject> LineGame::child(const std::string& name) const {
    return sprView_ ? sprView_->getChildByName(name) : nullptr;
}

void LineGame::toTop(const std::shared_ptr<pf::gpu::DisplayObject>& object) const {
    if (object && sprView_) sprView_->setChildIndex(object.get(), sprView_->numChildren() - 1);
}

// Accepts only boolean true or the number 1; a missing field or the text "1" counts as false.
bool LineGame::keepLayout() const {
    pf::Value v = data_.get("不交换");
    return (v.isBoolean() && v.toBoolean()) || (v.isNumber() && v.toNumber() == 1);
}

// Returns an index from 0 to n - 1, and 0 for n of 1 or less. The result of `pick`, when set, is
// clamped: for n = 3, 5 becomes 2 and -1 becomes 0.
int LineGame::pickBelow(int n) {
    if (n <= 1) return 0;
    if (pick) return std::clamp(pick(n), 0, n - 1);
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, n - 1)(engine);
}

pf::gpu::Point LineGame::centreOf(const Piece& piece) const {
    pf::gpu::Rectangle b = piece.object->getBounds(sprView_.get());
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// Targets are tested before pictures, and the first match wins where pieces overlap. Edges do not
// count: a piece from x 100 to 160 is hit at 101 but not at 100.
std::optional<LineGame::Hit> LineGame::hitTest(const pf::gpu::Point& p) const {
    for (const auto* list : {&targets_, &pictures_})
        for (const Piece& piece : *list) {
            if (!piece.object) continue;
            pf::gpu::Rectangle b = piece.object->getBounds(sprView_.get());
            if (b.left() < p.x && p.x < b.right() && b.top() < p.y && p.y < b.bottom()) return Hit{piece, centreOf(piece)};
        }
    return std::nullopt;
}

void LineGame::onDown(const pf::Value& point) {
    if (destroyed_ || solved_ || drawing_) return;
    auto hit = hitTest(pointOf(point));
    if (!hit || !canStart(*hit)) return;
    // Starts at the centre of the piece, not under the finger. While drawing_ is set, further
    // presses are ignored.
    drawing_ = LineOne::create(swfName_, hit->centre);
    from_ = hit;
    sprView_->addChild(drawing_);
}

void LineGame::onSlide(const pf::Value& record) {
    if (destroyed_ || !drawing_ || !tracker_) return;
    if (record.get("类型").toString() == "滑动") {
        // The touch ended without a release on the mission (a cancel): the
        // line goes, and the next touch may start another.
        dropDrawing();
        return;
    }
    drawing_->setEnd(tracker_->nowLocalXY);
}

// Clears drawing_ and from_ together, since a line in progress needs both.
void LineGame::dropDrawing() {
    if (drawing_) drawing_->removeFromParent(true);
    drawing_ = nullptr;
    from_.reset();
}

void LineGame::onUp(const pf::Value& point) {
    if (destroyed_ || !drawing_ || !from_) return;
    auto to = hitTest(pointOf(point));
    Hit from = *from_;
    // `to` is empty when the release hits no piece, and it still goes to connect. connect must
    // refuse an empty `to`, because the code below reads its centre.
    if (!connect(from, to)) {
        dropDrawing();
        GameEvents::send(GameEvents::StepFailed);
        return;
    }
    pf::gpu::Point centre = to->centre;
    drawing_->setEnd(centre);
    lines_.push_back(drawing_);
    drawing_ = nullptr;
    from_.reset();
    auto tick = MyGame_successOneMc::create();
    tick->setX(centre.x);
    tick->setY(centre.y);
    sprView_->addChild(tick);
    bool done = allConnected();
    if (done) {
        // Set before any event is sent, so listeners already find the game solved and its touches
        // paused.
        solved_ = true;
        tracker_->pausing = true;
    }
    // Sent for the last connection as well: a game of three connections sends StepDone three
    // times, then Complete once.
    GameEvents::send(GameEvents::StepDone);
    // A StepDone listener may destroy the game, so destroyed_ is checked again. The point sent is
    // a local copy in sprView_ coordinates.
    if (done && !destroyed_)
        GameEvents::send(GameEvents::Complete,
                         pf::Value::object({{"x", pf::Value(centre.x)}, {"y", pf::Value(centre.y)}}));
}

void LineGame::destroyF() {
    if (destroyed_) return;
    // Set first, so a repeated or nested call returns at once and the touch handlers do nothing
    // from here on.
    destroyed_ = true;
    if (smoothLines_ && Config::NowGpu) Config::NowGpu->setAntiAliasing(0);
    if (tracker_) tracker_->destroyF();
    tracker_ = nullptr;
    if (mso_) mso_->destroyF();
    mso_ = nullptr;
    dropDrawing();
    // Finished lines are children of sprView_, so they are removed before it goes.
    for (auto& line : lines_) line->removeFromParent(true);
    lines_.clear();
    targets_.clear();
    pictures_.clear();
    if (sprView_) sprView_->removeFromParent(true);
    sprView_ = nullptr;
}
