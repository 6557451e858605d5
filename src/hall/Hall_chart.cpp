/*
 * Scrolls stored chat messages through a panel, two standing at a time. init() reads the line
 * spacing from two template children, hooks up tick() and move(), and starts the lines or requests
 * the list first. Two flags then pass control around: under isCounting_, tick() counts the
 * standing time, adds a third line and raises isMoving_; under that, move() shifts the lines until
 * the top one is gone and raises isCounting_ again. With both down the ticker idles until
 * startLines() runs.
 */
#include "hall/Hall_chart.h"

#include "bundle/swf/SwfSprite.h"
#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MainManagerOne.h"
#include "core/MyEventManagerOne.h"
#include "core/Strings.h"
#include "hall/HallSettings.h"
#include "hall/chart_one.h"
#include "net/Net_HttpRequest.h"
#include "net/PlayerMain.h"
#include "net/SData.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/Image.h"

namespace {

// A line has gone once it has risen this close to a whole line height; the
// per-frame steps add up to the height only up to rounding.
constexpr double kArrivedSlack = 1e-6;

// Gives null for a missing, non-array or empty list alike, so a non-null result has at least one
// entry; the modulo in move() relies on that to avoid dividing by zero.
pf::Value messages() {
    const pf::Value list = SData_Chat::getInstance().Arr;
    return list.isArray() && list.length() > 0 ? list : pf::Value::null();
}

}  // namespace

// One listener group is shared by all tickers: its handler looks up current() when the event
// arrives, so it can outlive the ticker that made it.
std::unique_ptr<MyEventManagerOne>& Hall_chart::meo() {
    static std::unique_ptr<MyEventManagerOne> group;
    return group;
}

std::shared_ptr<Hall_chart> Hall_chart::create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr) {
    std::shared_ptr<Hall_chart> chart(new Hall_chart());
    chart->init(spr);
    return chart;
}

Hall_chart::~Hall_chart() {
    if (mmo_) mmo_->destroyF();
}

void Hall_chart::init(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr) {
    instance_ = weak_from_this();
    sprBack_ = spr;
    swf_ = Strings::SWF_Home;
    if (!sprBack_) return;

    if (auto back = std::dynamic_pointer_cast<pf::gpu::Image>(sprBack_->numChildren() ? sprBack_->getChildAt(0) : nullptr)) {
        auto mask = std::make_shared<pf::gpu::Image>(back->texture());
        mask->setPivotX(back->pivotX());
        mask->setPivotY(back->pivotY());
        mask->setX(back->x());
        mask->setY(back->y());
        mask->setScaleX(back->scaleX());
        mask->setScaleY(back->scaleY());
        sprBack_->setMask(mask);
    }
    // The two children are templates: they give the line's class link, its resting place and the
    // line spacing, all read before they are removed.
    auto one = sprBack_->getChildByName("one");
    auto one2 = sprBack_->getChildByName("one2");
    if (auto sprite = std::dynamic_pointer_cast<SwfSprite>(one)) url_ = sprite->classLink;
    if (one) {
        x0_ = one->x();
        y0_ = one->y();
    }
    if (one && one2) mid_ = one2->y() - one->y();
    // A line height of 60 at 30 frames moves 2 per frame; without a positive frame rate the whole
    // height goes in one step.
    spd_ = Config::playSpeedTrue > 0 ? mid_ / Config::playSpeedTrue : mid_;
    if (one) one->removeFromParent(true);
    if (one2) one2->removeFromParent(true);

    if (!meo() && MainManager::_instence) {
        meo() = std::make_unique<MyEventManagerOne>();
        meo()->addListenerF(kNewMessageEvent, pf::Value(pf::Fn::make([] {
                                if (auto chart = current()) chart->forceChange();
                            })));
    }
    if (MainManager::_instence) {
        // tickFn_ and moveFn_ are members, so a strong capture in them would keep the ticker alive
        // through itself.
        std::weak_ptr<Hall_chart> weak = weak_from_this();
        tickFn_ = pf::Fn::make([weak] {
            if (auto self = weak.lock()) self->tick();
        });
        moveFn_ = pf::Fn::make([weak] {
            if (auto self = weak.lock()) self->move();
        });
        mmo_ = std::make_unique<MainManagerOne>();
        mmo_->addEnterSecondFun(tickFn_);
        mmo_->addEnterFrameFun(moveFn_);
    }
    if (messages().isNull()) {
        requestList();
        return;
    }
    startLines();
}

void Hall_chart::requestList() {
    const std::string address = HallSettings::messageAddress();
    if (address.empty()) {
        Config::Log("没有设置留言服务器，不刷新留言");
        return;
    }
    const PlayerMain& player = PlayerMain::getPlayer();
    const pf::Value user = pf::Value::object(
        {{"uid", pf::Value(player.ID)}, {"nick", player.Nick ? pf::Value(*player.Nick) : pf::Value::null()}});
    const pf::Value request = pf::Value::object({{"操作", pf::Value("查看留言")},
                                                 {"num", pf::Value(kListLength)},
                                                 {"项目", pf::Value(Config::NameProgram)},
                                                 {"user", user}});
    std::weak_ptr<Hall_chart> weak = weak_from_this();
    Net_HttpRequest(address, pf::Value(pf::Json::stringify(request).value_or("{}")),
                    pf::Value(pf::Fn::make([weak](const pf::Value& reply) {
                        // The list is kept even when the ticker has gone meanwhile.
                        Hall_chart::onListReply(weak, reply);
                    })));
}

void Hall_chart::onListReply(const std::weak_ptr<Hall_chart>& weak, const pf::Value& reply) {
    const std::string text = reply.isString() ? reply.toString() : std::string();
    if (text.empty() || text.front() != '[') {
        Config::Log("刷新留言结果：", reply);
        return;
    }
    const std::optional<pf::Value> list = pf::Json::parse(text);
    if (!list || !list->isArray()) {
        Config::Log("刷新留言json失败！");
        return;
    }
    if (list->length() == 0) return;
    SData_Chat::getInstance().Arr = *list;
    auto self = weak.lock();
    // A destroyed ticker can still be held by someone, so lock() alone doesn't tell whether it may
    // take lines.
    if (!self || self->destroyed_) return;
    self->startLines();
}

void Hall_chart::startLines() {
    addLine(index);
    addLine(index + 1);
    isCounting_ = !Arr_one.empty();
    countSec_ = 0;
}

// A position past the end wraps round: with 3 messages and index 2 the lines show 2, 0 and then 1,
// and a single message fills them all. The new line goes one line height below the last one.
void Hall_chart::addLine(int position) {
    const pf::Value list = messages();
    if (list.isNull() || !sprBack_) return;
    const int length = static_cast<int>(list.length());
    while (position >= length) position -= length;
    if (position < 0) position = 0;
    auto line = chart_one::create(list.get(pf::Value(position)), swf_, url_);
    line->setX(x0_);
    line->setY(Arr_one.empty() ? y0_ : Arr_one.back()->y() + mid_);
    sprBack_->addChild(line);
    Arr_one.push_back(line);
}

void Hall_chart::tick() {
    if (!isCounting_) return;
    // Four ticks raise countSec_ from 0 to 4 and the fifth gets past this test, which makes the
    // five ticks of standing.
    if (countSec_ <= kStandTicks) {
        ++countSec_;
        return;
    }
    countSec_ = 0;
    isCounting_ = false;
    addLine(index + 2);
    isMoving_ = true;
}

void Hall_chart::move() {
    if (!isMoving_ || Arr_one.empty()) return;
    for (const auto& line : Arr_one) line->setY(line->y() - spd_);
    // With y0_ at 100 and mid_ at 60, the top line counts as gone at y 40.
    if (Arr_one.front()->y() > y0_ - mid_ + kArrivedSlack) return;
    Arr_one.front()->destroyF();
    Arr_one.erase(Arr_one.begin());
    isMoving_ = false;
    // No third line came in, as there was no message to show by then; the ticker goes idle and
    // index stays where it is.
    if (Arr_one.size() < 2) {
        isCounting_ = false;
        return;
    }
    // Setting the exact resting places keeps rounding from building up over many rounds.
    Arr_one[0]->setY(y0_);
    Arr_one[1]->setY(y0_ + mid_);
    const pf::Value list = messages();
    index = list.isNull() ? 0 : (index + 1) % static_cast<int>(list.length());
    isCounting_ = true;
}

void Hall_chart::forceChange() {
    if (isMoving_) {
        Config::Log("正在moving");
        return;
    }
    if (isCounting_) return;
    startLines();
}

void Hall_chart::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    // A newer ticker may already be the current one; its registration must survive the end of this
    // one.
    if (instance_.lock().get() == this) instance_.reset();
    if (mmo_) mmo_->destroyF();
    mmo_ = nullptr;
    for (const auto& line : Arr_one) line->destroyF();
    Arr_one.clear();
    if (sprBack_) sprBack_->removeFromParent(true);
    sprBack_ = nullptr;
}

void Hall_chart::restoreDefaults() {
    if (meo()) meo()->destroyF();
    meo().reset();
    index = 0;
    instance_.reset();
}
