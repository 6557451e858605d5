// Named pools: first in, first out, a maximum, and what happens to objects
// that no pool takes.
#include <gtest/gtest.h>

#include "ToolsTestFixture.h"
#include "core/tools/MyPools.h"
#include "core/tools/Tool_ArrayUtils.h"
#include "core/tools/Tool_ObjUtils.h"

namespace {

using pf::Value;

// Follows containers through the pools by identity, and recognises a destroyed one by its length
// of 0. The first three tests use a pool set of their own, while the last two work on the shared
// instance, which the helpers also draw from. TearDown destroys that instance, so pools registered
// in one test cannot change how the helpers behave in the next.
class MyPoolsTest : public ToolsTest {
protected:
    void TearDown() override {
        MyPools::getInstance()->destroyF();
        ToolsTest::TearDown();
    }
};

TEST_F(MyPoolsTest, poolsHandOutTheOldestObjectFirstUpToTheirMaximum) {
    MyPools pools;
    pools.registF("p", 2);
    Value a = Value::array({1}), b = Value::array({2}), c = Value::array({3});
    pools.returnToPool("p", a);
    pools.returnToPool("p", b);
    pools.returnToPool("p", c);  // full: destroyed
    // The maximum is 2, so the third object is emptied, while the two already held stay intact.
    EXPECT_EQ(c.length(), 0u);
    EXPECT_EQ(pools.getFromPool("p").identity(), a.identity());
    EXPECT_EQ(pools.getFromPool("p").identity(), b.identity());
    EXPECT_TRUE(pools.getFromPool("p").isNull());
    // An unknown name answers null just as an empty pool does; hasPool tells the two apart.
    EXPECT_TRUE(pools.getFromPool("none").isNull());
}

TEST_F(MyPoolsTest, anObjectHandedToAnUnknownPoolIsDestroyed) {
    MyPools pools;
    Value obj = Value::object({{"k", Value::array({1})}});
    pools.returnToPool("nowhere", obj);
    EXPECT_EQ(obj.length(), 0u);
}

TEST_F(MyPoolsTest, registeringAgainOrRemovingDestroysTheHeldObjects) {
    MyPools pools;
    pools.registF("p");
    Value held = Value::array({1});
    pools.returnToPool("p", held);
    // Registering again replaces the pool and does not resize it: the held array is destroyed
    // although the new maximum has room for it.
    pools.registF("p", 5);
    EXPECT_EQ(held.length(), 0u);
    EXPECT_TRUE(pools.hasPool("p"));
    Value again = Value::array({1});
    pools.returnToPool("p", again);
    pools.removeF("p");
    EXPECT_FALSE(pools.hasPool("p"));
    EXPECT_EQ(again.length(), 0u);
}

TEST_F(MyPoolsTest, registeredHelperPoolsRecycleEmptiedContainers) {
    auto pools = MyPools::getInstance();
    pools->registF("Array");
    pools->registF("Object");
    Value list = Value::array({1, 2});
    Tool_ObjUtils::destroyF_One(list);
    const Value items[] = {7};
    Value reused = Tool_ArrayUtils::getNewArrayFromPool(items);
    // The same array comes back with only the 7 in it, so destroyF_One had emptied it and put it
    // into the "Array" pool.
    EXPECT_EQ(reused.identity(), list.identity());
    EXPECT_EQ(reused.length(), 1u);

    Value record = Value::object({{"a", 1}});
    Tool_ObjUtils::destroyF_One(record);
    EXPECT_EQ(Tool_ObjUtils::getNewObjectFromPool().identity(), record.identity());
}

TEST_F(MyPoolsTest, destroyingTheSingletonForgetsItAndItsPools) {
    // Keeping this pointer holds the old instance in memory after destroyF, so the new one cannot
    // get the same address and the comparison below means something.
    auto first = MyPools::getInstance();
    first->registF("p");
    Value held = Value::array({1});
    first->returnToPool("p", held);
    first->destroyF();
    EXPECT_EQ(held.length(), 0u);
    auto second = MyPools::getInstance();
    EXPECT_NE(first, second);
    EXPECT_FALSE(second->hasPool("p"));
}

}  // namespace
