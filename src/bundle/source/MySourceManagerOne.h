#pragma once
// MySourceManagerOne: the resources one screen, window or game owns. It
// loads lists through the resource manager, never counts a tuple twice
// within the group, and when its owner is destroyed it holds on until the
// next group has claimed what it shares, so a bundle two screens use in a
// row is neither freed nor loaded again.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dyn/Value.h"

class MySourceManager;

class MySourceManagerOne : public std::enable_shared_from_this<MySourceManagerOne> {
public:
    // Makes the loading view: (number of tuples, view argument) -> the view.
    static inline std::function<pf::Value(int count, const pf::Value& view)> Fun获得LoadView;
    // Destroyed groups whose final release is still pending, oldest first.
    static inline std::deque<std::shared_ptr<MySourceManagerOne>> waiteClear;

    // Throws "无法新建" without a resource manager (a programming error).
    static std::shared_ptr<MySourceManagerOne> make();
    static void onClearWaite();

    // view: false/null for none, true for background 0, a number for that
    // background. The list is reduced in place.
    void addSource(const pf::Value& list, const pf::Value& callback = pf::Value::null(),
                   const pf::Value& view = pf::Value(false), bool autoClear = true);
    void onRemoveLoadView();
    void deleteSourceFromArray(const std::vector<std::string>& names);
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
