#pragma once
// BTNController: the classic-list twin of BTNControllerGpu, used by the
// classic alert window. Each item becomes a classic button (BTN_Original)
// whose click, a release over it, reports the item's index. It does not
// track the pointer on its layer, so it never changes frames itself, never
// slides between buttons and never runs its press, release or tap-on-nothing
// callbacks; the fields kept for those are settings without effect.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf::classic {
class DisplayObject;
class DisplayObjectContainer;
}  // namespace pf::classic
class BTN_Original;

class BTNController : public pf::Host, public IDestroyable {
public:
    using Items = std::vector<std::shared_ptr<pf::classic::DisplayObject>>;

    static std::shared_ptr<BTNController> create(const std::shared_ptr<pf::classic::DisplayObjectContainer>& layer,
                                                 const Items& items, const pf::Value& fClick,
                                                 const pf::Value& downF = pf::Value::null(),
                                                 const pf::Value& upF = pf::Value::null(),
                                                 const pf::Value& fNone = pf::Value::null());
    static Items itemsOf(const pf::Value& list);
    ~BTNController() override;
    BTNController(const BTNController&) = delete;
    BTNController& operator=(const BTNController&) = delete;

    bool 冒泡 = true;
    bool _允许滑动 = true;
    bool autoChangeFrame = true;
    bool auto清理 = false;
    pf::Value FunClickNone;
    std::string Name;

    // While true, clicks are not reported.
    void setPause(bool paused) { pause_ = paused; }
    bool paused() const { return pause_; }
    // The index of the first button whose hit area holds the point (in the
    // layer's space), or -1.
    int checkIn(int x, int y) const;
    // Null for an index without a button.
    std::shared_ptr<BTN_Original> button(int index) const;
    void stopNowEvent() {}
    void destroyF() override;

    std::string_view className() const override { return "BTNController"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    BTNController() = default;
    void onClick(int index);

    std::shared_ptr<pf::classic::DisplayObjectContainer> layer_;
    std::vector<std::shared_ptr<BTN_Original>> buttons_;
    pf::Value funClick_, funDown_, funUp_;
    bool pause_ = false;
    bool destroyed_ = false;
};
