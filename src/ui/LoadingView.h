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
//
// With `Need外部背景图` it also shows the picture "LoadBack_" + id below the
// clip: the stored copy when the update store has a version of it (only a
// decoded picture), else the packaged "assets/LoadBack_" + id + ".jpg".
#include <functional>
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
    // Also show the background picture "LoadBack_" + id.
    static inline bool Need外部背景图 = false;

    // Where stored background pictures come from (the older update store):
    // the stored version of a name, and the stored picture by callback (a
    // bitmap value, or raw bytes, which are not shown). Unset, none is stored.
    struct StoredPictures {
        std::function<double(const std::string& name)> version;
        std::function<void(const std::string& name, std::function<void(const pf::Value& picture)> done)> picture;
    };
    static inline StoredPictures storedPictures;

    // A view of `all` items with background `id` (-1 or out of range: a
    // random one), on top of the classic view layer.
    static std::shared_ptr<LoadingView> make(int all, int id = -1);
    // Makes resource groups show this view while they load
    // (MySourceManagerOne::Fun获得LoadView) when their view argument asks
    // for one: a number is the background id, true background 0; false or
    // null shows none.
    static void install();
    static void restoreDefaults();

    ~LoadingView() override;

    void onShowProgess(int per);
    void destroyF() override;

    int shownPercent() const { return per; }
    pf::classic::DisplayObject* back() const { return MC_Back.get(); }
    pf::classic::DisplayObject* runner() const { return role; }
    // The background picture once it has arrived.
    pf::classic::DisplayObject* picture() const { return Img_Loader.get(); }

    std::string_view className() const override { return "LoadingView"; }
    // "onShowProgess" and "destroyF" by name.
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    LoadingView(int all, int id);
    void build(int id);
    void onProgress(const pf::Value& value);
    void follow();
    void fetchPicture(int id);
    void onPicture(const pf::Value& picture);

    std::shared_ptr<pf::classic::DisplayObject> MC_Back;
    std::shared_ptr<pf::classic::DisplayObject> Img_Loader;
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
