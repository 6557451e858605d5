#pragma once
// Hall_chart: the two-line message ticker of the home screen. Two lines of
// the players' latest messages stand for five ticks of the once-per-second
// function (every 31 frames), then a third line comes in below and all of
// them scroll up one line height in one second, the top one leaving; then
// the next two stand, and so on through the message list. The list is the
// chat data (`SData_Chat`); when the app has none the ticker asks the message
// host for it and waits. "收到新留言" starts a ticker that stood idle.
//
// The place in the list (`index`) outlives the ticker, so the next home
// screen goes on where the last one stopped. The list request names the
// player by id and nickname only: the account is the player's credential and
// never goes to the message host.
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObjectContainer;
}
class MainManagerOne;
class MyEventManagerOne;
class chart_one;

class Hall_chart : public std::enable_shared_from_this<Hall_chart> {
public:
    static constexpr const char* kNewMessageEvent = "收到新留言";
    static constexpr int kListLength = 30;
    // Ticks above this count end the standing.
    static constexpr int kStandTicks = 3;

    // The list position of the top line; kept across tickers.
    static inline int index = 0;

    static std::shared_ptr<Hall_chart> create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr);
    static std::shared_ptr<Hall_chart> current() { return instance_.lock(); }
    ~Hall_chart();
    void destroyF();

    void forceChange();

    bool isCounting() const { return isCounting_; }
    bool isMoving() const { return isMoving_; }
    const std::vector<std::shared_ptr<chart_one>>& lines() const { return Arr_one; }
    double lineHeight() const { return mid_; }
    double firstY() const { return y0_; }

    // Drops the run-wide listener and the list position (the module's end).
    static void restoreDefaults();

private:
    Hall_chart() = default;
    void init(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr);
    void requestList();
    static void onListReply(const std::weak_ptr<Hall_chart>& weak, const pf::Value& reply);
    void addLine(int position);
    void startLines();
    void tick();
    void move();

    static inline std::weak_ptr<Hall_chart> instance_;
    static std::unique_ptr<MyEventManagerOne>& meo();

    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprBack_;
    std::string url_;
    std::string swf_;
    double x0_ = 0, y0_ = 0, mid_ = 0, spd_ = 0;
    bool isCounting_ = false;
    int countSec_ = 0;
    bool isMoving_ = false;
    bool destroyed_ = false;
    std::vector<std::shared_ptr<chart_one>> Arr_one;
    std::unique_ptr<MainManagerOne> mmo_;
    pf::Fn tickFn_, moveFn_;
};
