#pragma once
// MyGesture: the base of gestures, objects that watch pointer trackers for
// one target and report what they recognise to one callback (a function or
// an object answering `runWith`), with the gesture's value when it has one.
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
}
class MyMouseEventGpu;

class MyGesture : public pf::Host, public IDestroyable {
public:
    MyGesture(const std::shared_ptr<pf::gpu::DisplayObject>& target, const pf::Value& callback,
              const pf::Value& value);
    ~MyGesture() override;
    MyGesture(const MyGesture&) = delete;
    MyGesture& operator=(const MyGesture&) = delete;

    std::shared_ptr<pf::gpu::DisplayObject> Tar;
    pf::Value FValue;
    bool pause = false;

    // Forgets the target, drops the callback (destroying a callback object
    // that has a destroyF) and destroys every tracker.
    void destroyF() override;

    std::string_view className() const override { return "MyGesture"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

protected:
    // A tracker on the target, kept in Arr_MME.
    std::shared_ptr<MyMouseEventGpu> addMME();
    // Calls the callback with the kind, the value when it is not null, then
    // `extra` when given.
    void report(std::string_view kind, const pf::Value& extra = pf::Value());

    pf::Value F;
    std::vector<std::shared_ptr<MyMouseEventGpu>> Arr_MME;
};
