// MySourceManagerOne: per-screen resource groups and their deferred release.
#include "bundle/source/MySourceManagerOne.h"

#include <algorithm>

#include "bundle/source/MySourceManager.h"
#include "bundle/swf/Swf.h"
#include "bundle/view/MyKMovieClip.h"
#include "bundle/view/MyMC.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/ScriptError.h"

namespace {

// Records which resource tuples a screen loaded and gives them back to the manager after the
// screen is left. addSource drops repeats, submits the rest and notes them in Arr_source; endLoad
// runs the callback and starts the next waiting request. destroyF only puts the group on the
// shared waiteClear list, so the next group can first claim what both use through onRemoveSources,
// and onClearWaite releases the remainder. The comparison behind this is holds, which skips null
// slots and looks at no more than the first `end` entries.
bool holds(const std::vector<pf::Value>& list, const pf::Value& tuple, std::size_t end) {
    for (std::size_t i = 0; i < end && i < list.size(); ++i)
        if (!list[i].isNullish() && Tool_ObjUtils::isEqual(list[i], tuple)) return true;
    return false;
}

}  // namespace

std::shared_ptr<MySourceManagerOne> MySourceManagerOne::make() {
    // A group does not create the manager; getInstance must have run before.
    if (!MySourceManager::instance) throw pf::ScriptError("无法新建");
    std::shared_ptr<MySourceManagerOne> group(new MySourceManagerOne());
    // SM is a plain pointer and does not keep the manager alive.
    group->SM = MySourceManager::instance.get();
    group->Arr_source = pf::Value::array();
    return group;
}

void MySourceManagerOne::addSource(const pf::Value& list, const pf::Value& callback, const pf::Value& view,
                                   bool autoClear, std::span<const pf::Value> extra) {
    // After destroyF a request is dropped without running its callback.
    if (destroyed_ || !SM) return;
    // One load runs at a time. Later requests wait in Arr_waite, and endLoad takes them in order.
    if (Busy) {
        Arr_waite.push_back({list, callback, view, autoClear});
        return;
    }
    Busy = true;
    autoClearLoadView = autoClear;
    Fun = autoClear ? callback : pf::Value::null();

    std::vector<pf::Value> reduced;
    if (list.isArray()) {
        std::vector<pf::Value>& items = list.asArray()->items();
        const std::vector<pf::Value>& mine = Arr_source.asArray()->items();
        for (const pf::Value& tuple : items) {
            if (tuple.isNullish()) continue;
            // Tuples the group already holds are not submitted again; the next check drops repeats
            // within the list itself.
            if (countAddTime > 0 && holds(mine, tuple, mine.size())) continue;
            if (holds(reduced, tuple, reduced.size())) continue;
            reduced.push_back(tuple);
        }
        // The caller's own array is rewritten to what is really loaded: with A already held, [A,
        // B, null, B] becomes [B].
        items = reduced;
    }
    for (const pf::Value& tuple : reduced) Arr_source.asArray()->push(tuple);
    ++countAddTime;

    // With nothing new to load no load view is made, and endLoad is called at once, so the
    // callback can run before addSource returns.
    if (reduced.empty()) {
        endLoad();
        return;
    }
    // The completion function holds the group weakly, so a pending load neither keeps it alive nor
    // calls into one that is gone.
    std::weak_ptr<MySourceManagerOne> self = weak_from_this();
    SM->addTexture(pf::Value::array(reduced), pf::Value(pf::Fn::make([self] {
                       if (auto alive = self.lock()) alive->endLoad();
                   })));
    // Groups left behind now let go of what this one does not share.
    for (const std::shared_ptr<MySourceManagerOne>& old : std::vector(waiteClear.begin(), waiteClear.end()))
        old->onRemoveSources(Arr_source);

    if (!Fun获得LoadView) return;
    const pf::Value count(static_cast<int>(reduced.size()));
    // Without extras the maker gets two arguments, the count and the view. With extras it gets one
    // array: three new tuples and one extra x give [3, view, x].
    if (extra.empty()) {
        const pf::Value args[] = {count, view};
        LView = Fun获得LoadView(args);
        return;
    }
    pf::Value listed = pf::Value::array({count, view});
    for (const pf::Value& v : extra) listed.asArray()->push(v);
    const pf::Value args[] = {listed};
    LView = Fun获得LoadView(args);
}

void MySourceManagerOne::onRemoveLoadView() {
    // Raising the flag first lets endLoad past its opening check.
    autoClearLoadView = true;
    endLoad();
}

void MySourceManagerOne::endLoad() {
    // With autoClear false the loader's call ends here, so the load view stays and Busy holds back
    // further requests until onRemoveLoadView calls again.
    if (!autoClearLoadView || destroyed_) return;
    LView = Tool_ObjUtils::destroyF_One(LView);
    // The callback is taken out of Fun before it runs, so a nested endLoad cannot run it twice.
    pf::Value callback = Fun;
    Fun = pf::Value::null();
    // Busy is still set here, so an addSource made by the callback joins Arr_waite and can start
    // just below. The callback may also destroy the group, hence the second look at destroyed_.
    if (!callback.isNullish()) Tool_Function::onRunFunction(callback);
    Busy = false;
    if (!Arr_waite.empty() && !destroyed_) {
        Waiting next = Arr_waite.front();
        Arr_waite.pop_front();
        addSource(next.list, next.callback, next.view, next.autoClear);
    }
    // Comes after the next request has been submitted, so that request has already had its turn at
    // onRemoveSources.
    onClearWaite();
}

// Takes tuples off the group's record by their first element, the name, without releasing
// anything. The group will then not release them when it goes, and a later addSource of the same
// tuple submits it again.
void MySourceManagerOne::deleteSourceFromArray(const std::vector<std::string>& names) {
    std::vector<pf::Value>& items = Arr_source.asArray()->items();
    std::erase_if(items, [&](const pf::Value& tuple) {
        if (!tuple.isArray()) return false;
        std::string name = tuple.asArray()->get(0).toString();
        return std::find(names.begin(), names.end(), name) != names.end();
    });
}

std::shared_ptr<pf::gpu::Texture> MySourceManagerOne::getTexture(const std::string& name) const {
    return SM ? SM->getTexture(name) : nullptr;
}
std::vector<std::shared_ptr<pf::gpu::Texture>> MySourceManagerOne::getTextureVector(const std::string& prefix) const {
    return SM ? SM->getTextureVector(prefix) : std::vector<std::shared_ptr<pf::gpu::Texture>>{};
}
std::shared_ptr<Swf> MySourceManagerOne::getSwf(const std::string& name) const {
    return SM ? SM->getSwf(name) : nullptr;
}
std::shared_ptr<pf::gpu::Texture> MySourceManagerOne::getTextureFromSWF(const std::string& bundle,
                                                                        const std::string& image) const {
    return SM ? SM->getTextureFromSWF(bundle, image) : nullptr;
}
std::shared_ptr<pf::gpu::DisplayObject> MySourceManagerOne::getImgFromSwf(const std::string& bundle,
                                                                          const std::string& symbol) const {
    return SM ? SM->getImgFromSwf(bundle, symbol) : nullptr;
}
std::shared_ptr<pf::gpu::DisplayObject> MySourceManagerOne::getS9FromSwf(const std::string& bundle,
                                                                         const std::string& symbol) const {
    return SM ? SM->getS9FromSwf(bundle, symbol) : nullptr;
}
std::shared_ptr<pf::gpu::DisplayObject> MySourceManagerOne::getSprFromSwf(const std::string& bundle,
                                                                          const std::string& symbol) const {
    return SM ? SM->getSprFromSwf(bundle, symbol) : nullptr;
}
std::shared_ptr<pf::gpu::DisplayObject> MySourceManagerOne::getMcFromSwf(const std::string& bundle,
                                                                         const std::string& symbol) const {
    return SM ? SM->getMcFromSwf(bundle, symbol) : nullptr;
}
std::shared_ptr<pf::gpu::DisplayObject> MySourceManagerOne::getObjFromSwf(const pf::Value& bundle,
                                                                          const pf::Value& symbol) const {
    return SM ? SM->getObjFromSwf(bundle, symbol) : nullptr;
}
pf::Value MySourceManagerOne::getJson(const std::string& name) const {
    return SM ? SM->getJson(name) : pf::Value::null();
}
pf::Value MySourceManagerOne::getTXT(const std::string& name) const { return SM ? SM->getTxt(name) : pf::Value::null(); }

void MySourceManagerOne::setSwfAutoSmooth(const std::string& name) const {
    // Does nothing when no bundle of that name is found.
    if (std::shared_ptr<Swf> swf = getSwf(name)) swf->textureSmoothing = "bilinear";
}

std::shared_ptr<MyMC> MySourceManagerOne::getMMC(const std::string& bundle, const std::string& symbol) const {
    std::shared_ptr<pf::gpu::DisplayObject> clip = getMcFromSwf(bundle, symbol);
    if (!clip) return nullptr;
    std::shared_ptr<MyMC> wrapper = MyMC::create(clip);
    // An engine clip shows its library's root; the symbol names its label.
    if (wrapper && std::dynamic_pointer_cast<MyKMovieClip>(clip)) wrapper->gotoAndStop(pf::Value(symbol));
    return wrapper;
}

void MySourceManagerOne::destroyF() {
    // The callback and load view are cleared before the destroyed_ check, so a repeated call
    // clears them too.
    Fun = pf::Value::null();
    LView = Tool_ObjUtils::destroyF_One(LView);
    if (destroyed_) return;
    destroyed_ = true;
    Arr_waite.clear();
    // The list's shared pointer keeps the group alive until its release, even if the owner lets go
    // at once. This needs a group owned by a shared_ptr, as make returns, and cannot be done from
    // a destructor.
    waiteClear.push_back(shared_from_this());
    // From here on the lookups give null or an empty list.
    SM = nullptr;
}

void MySourceManagerOne::onRealDestroyF() {
    // With no manager there is nothing to release through, so the record is only emptied.
    if (Arr_source.asArray()->length() == 0 || !MySourceManager::instance) {
        Arr_source.asArray()->items().clear();
        return;
    }
    // removeTextures empties the array it is given, so a second call finds nothing left to
    // release.
    MySourceManager::instance->removeTextures(Arr_source);
}

// Releases what this group holds and `held` does not. With A, B and C here and B and D held, A and
// C are released and B waits for onRealDestroyF.
void MySourceManagerOne::onRemoveSources(const pf::Value& held) {
    if (!MySourceManager::instance) return;
    const std::vector<pf::Value>& keep = held.asArray()->items();
    std::vector<pf::Value> released;
    for (pf::Value& tuple : Arr_source.asArray()->items()) {
        if (tuple.isNullish() || holds(keep, tuple, keep.size())) continue;
        released.push_back(tuple);
        // The slot is set to null, not erased, so the loop over the same vector stays valid; holds
        // and later calls here pass over it.
        tuple = pf::Value::null();
    }
    if (!released.empty()) MySourceManager::instance->removeTextures(pf::Value::array(released));
}

void MySourceManagerOne::onClearWaite() {
    while (!waiteClear.empty()) {
        // The local pointer keeps the group alive after it leaves the list, until its release is
        // done. Testing for empty on each turn also covers groups added meanwhile.
        std::shared_ptr<MySourceManagerOne> group = waiteClear.front();
        waiteClear.pop_front();
        group->onRealDestroyF();
    }
}
