#pragma once
// LoadingView: the full-screen loading view of a resource group, made and
// removed by the group (MySourceManagerOne's load-view hook). A background
// clip picked by id from `ArrBack`, its percentage field "tx_进度", a tip
// field "tx_tips" and a runner "_mc" that starts one runner width left of
// its place and reaches it with the group's last item. It lives on the
// classic view layer and follows the resource manager's "加载进度": a number
// is the fraction loaded of the current item (the percentage moves within
// the item's share), anything else ends one item. After the last item
// further progress changes nothing.
#include <memory>
#include <string>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/classic/Sprite.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

namespace pf::classic {
class MovieClip;
class TextField;
}

class LoadingView : public pf::classic::Sprite, public IDestroyable {
public:
    static constexpr const char* kProgressEvent = "加载进度";

    // Written before the percentage.
    static inline std::string STR前缀;
    // Tips, one shown at random; none shows nothing.
    static inline std::vector<std::string> ArrTips;
    // Background clip classes (class values or factories), picked by id.
    static inline std::vector<pf::Value> ArrBack;

    // A view of `all` items with background `id` (-1 or out of range: a
    // random one), on top of the classic view layer.
    static std::shared_ptr<LoadingView> make(int all, int id = -1);
    static void restoreDefaults();

    ~LoadingView() override;

    void onShowProgess(int per);
    void destroyF() override;

    int shownPercent() const { return per; }
    pf::classic::DisplayObject* back() const { return MC_Back.get(); }
    pf::classic::DisplayObject* runner() const { return role; }

    std::string_view className() const override { return "LoadingView"; }

private:
    LoadingView(int all, int id);
    void build(int id);
    void onProgress(const pf::Value& value);
    void follow();

    std::shared_ptr<pf::classic::DisplayObject> MC_Back;
    pf::classic::TextField* TF = nullptr;
    pf::classic::TextField* TF2 = nullptr;
    pf::classic::DisplayObject* role = nullptr;
    double minX = 0, maxX = 0;
    int all = 0;
    int now = 0;
    int lastPer = 0;
    int nextPer = 0;
    int per = 0;
    bool listening_ = false;
    pf::Fn listener_;
};
