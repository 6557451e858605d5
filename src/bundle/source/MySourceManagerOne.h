#pragma once
// MySourceManagerOne: the resources one screen, window or game owns. It
// loads lists through the resource manager, never counts a tuple twice
// within the group, and when its owner is destroyed it holds on until the
// next group has claimed what it shares, so a bundle two screens use in a
// row is neither freed nor loaded again.
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"

class MyMC;
class MySourceManager;
class Swf;
namespace pf::gpu {
class DisplayObject;
class Texture;
}

class MySourceManagerOne : public std::enable_shared_from_this<MySourceManagerOne> {
public:
    // Makes the loading view of a load: called with (number of tuples, view
    // argument), or, for a load given extra arguments, with one argument,
    // the list [number of tuples, view argument, extra...]; gives the view.
    static inline std::function<pf::Value(std::span<const pf::Value> args)> Fun获得LoadView;
    // Destroyed groups whose final release is still pending, oldest first.
    static inline std::deque<std::shared_ptr<MySourceManagerOne>> waiteClear;

    // Throws "无法新建" without a resource manager (a programming error).
    static std::shared_ptr<MySourceManagerOne> make();
    static void onClearWaite();

    // view: false/null for none, true for background 0, a number for that
    // background. The list is reduced in place.
    // `extra` goes to the loading-view hook; a call that has to wait drops it.
    void addSource(const pf::Value& list, const pf::Value& callback = pf::Value::null(),
                   const pf::Value& view = pf::Value(false), bool autoClear = true,
                   std::span<const pf::Value> extra = {});
    void onRemoveLoadView();
    void deleteSourceFromArray(const std::vector<std::string>& names);
    // The resource manager's getters; null (empty) once the group is destroyed.
    std::shared_ptr<pf::gpu::Texture> getTexture(const std::string& name) const;
    std::vector<std::shared_ptr<pf::gpu::Texture>> getTextureVector(const std::string& prefix) const;
    std::shared_ptr<Swf> getSwf(const std::string& name) const;
    std::shared_ptr<pf::gpu::Texture> getTextureFromSWF(const std::string& bundle, const std::string& image) const;
    std::shared_ptr<pf::gpu::DisplayObject> getImgFromSwf(const std::string& bundle, const std::string& symbol) const;
    std::shared_ptr<pf::gpu::DisplayObject> getS9FromSwf(const std::string& bundle, const std::string& symbol) const;
    std::shared_ptr<pf::gpu::DisplayObject> getSprFromSwf(const std::string& bundle, const std::string& symbol) const;
    std::shared_ptr<pf::gpu::DisplayObject> getMcFromSwf(const std::string& bundle, const std::string& symbol) const;
    std::shared_ptr<pf::gpu::DisplayObject> getObjFromSwf(const pf::Value& bundle, const pf::Value& symbol) const;
    pf::Value getJson(const std::string& name) const;
    pf::Value getTXT(const std::string& name) const;
    // The loaded bundle draws smoothed ("bilinear"); nothing when it is not loaded.
    void setSwfAutoSmooth(const std::string& name) const;
    // A clip wrapper over getMcFromSwf's clip, null without one; over an
    // engine clip it stands at the frame label named `symbol`.
    std::shared_ptr<MyMC> getMMC(const std::string& bundle, const std::string& symbol) const;

    void destroyF();
    void onRealDestroyF();
    void onRemoveSources(const pf::Value& held);

    MySourceManager* SM = nullptr;
    pf::Value Arr_source;  // every tuple held, in the order added
    pf::Value LView;
    bool Busy = false;
    int countAddTime = 0;

private:
    struct Waiting {
        pf::Value list, callback, view;
        bool autoClear;
    };
    MySourceManagerOne() = default;
    void endLoad();

    std::deque<Waiting> Arr_waite;
    pf::Value Fun;
    bool autoClearLoadView = true;
    bool destroyed_ = false;
};
