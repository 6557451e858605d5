#pragma once
// MyPools: named object pools. Per name it keeps the held objects, handed out
// first in, first out, and a maximum size. The singleton serves the helpers'
// "Object" and "Array" pools; an owner may keep a private instance (the
// glyph text field does, for its images). No part of the system registers a
// pool of the singleton, so its factories make new values and hand-backs are
// dropped.
#include <cstddef>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/OrderedMap.h"
#include "platform/dyn/Value.h"

class MyPools : public pf::Host {
public:
    static constexpr std::size_t kDefaultMax = 50;

    // Made on first use; dropped by destroyF.
    static std::shared_ptr<MyPools> getInstance();

    // A new empty pool; one of that name is first removed with its objects.
    void registF(std::string_view name, std::size_t max = kDefaultMax);
    bool hasPool(std::string_view name) const;
    // The oldest held object, which leaves the pool; null when the pool does
    // not exist or is empty.
    pf::Value getFromPool(std::string_view name);
    // Joins the pool, or is destroyed (Tool_ObjUtils.destroyF_One) when the
    // pool does not exist or is full.
    void returnToPool(std::string_view name, const pf::Value& object);
    // Destroys the pool's objects and forgets the name.
    void removeF(std::string_view name);
    // Removes every pool; on the singleton it also forgets the singleton, so
    // the next getInstance() makes a new one.
    void destroyF();

    std::string_view className() const override { return "MyPools"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

    static void registerClass(pf::ModuleClasses& module);

private:
    struct Pool {
        std::deque<pf::Value> held;
        std::size_t max = kDefaultMax;
    };
    pf::OrderedMap<std::string, Pool> pools_;
};
