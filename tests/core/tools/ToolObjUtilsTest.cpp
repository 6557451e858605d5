// The destroy helper on every kind of value, the line it keeps at shared
// data, the method test, copies, equality, merging and the key helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FakeDisplayTree.h"
#include "ToolsTestFixture.h"
#include "core/tools/ClassValue.h"
#include "core/tools/IDestroyable.h"
#include "core/tools/MathRandom.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Fn;
using pf::Value;
using test::FakeClassicNode;
using test::FakeComponent;
using test::FakeNode;
using Kind = GpuDisplayHooks::Kind;
using O = Tool_ObjUtils;

class Owner : public pf::Host, public IDestroyable {
public:
    std::string_view className() const override { return "Owner"; }
    void destroyF() override { ++calls; }
    int calls = 0;
};

// A host whose `destroyF` member reads as a function.
class ScriptLike : public pf::Host {
public:
    std::string_view className() const override { return "ScriptLike"; }
    Value getProperty(std::string_view name) const override {
        if (name != "destroyF") return Value();
        int* c = &calls;
        return Value(Fn::make([c] { ++*c; }));
    }
    mutable int calls = 0;
};

class ToolObjUtilsTest : public ToolsTest {
protected:
    test::FakeDisplayScope display;
};

TEST_F(ToolObjUtilsTest, primitivesAndFunctionsAreLeftAloneAndNumbersGiveZero) {
    int called = 0;
    Value f(Fn::make([&called] { ++called; }));
    EXPECT_EQ(O::destroyF_One(Value(5)), Value(0));
    EXPECT_EQ(O::destroyF_One(Value(5)).kindName(), "int");
    for (const Value& v : {Value("text"), Value(true), Value(), Value::null(), f, Value::byteArray()})
        EXPECT_TRUE(O::destroyF_One(v).isNull()) << v.kindName();
    EXPECT_EQ(called, 0);
}

TEST_F(ToolObjUtilsTest, anArrayOfDisplayObjectsIsDestroyedAndEmptied) {
    auto parent = FakeNode::make(Kind::Sprite);
    std::vector<std::shared_ptr<FakeNode>> nodes{FakeNode::make(Kind::Image), FakeNode::make(Kind::Sprite),
                                                 FakeNode::make(Kind::Mesh)};
    Value list = Value::array({});
    for (auto& n : nodes) {
        parent->addChild(n);
        list.asArray()->push(n->value());
    }
    EXPECT_TRUE(O::destroyF_One(list).isNull());
    EXPECT_EQ(list.length(), 0u);
    EXPECT_TRUE(parent->children.empty());
    for (auto& n : nodes) {
        EXPECT_TRUE(n->isDestroyed);
        EXPECT_EQ(n->disposedRemovals, 1);
    }
}

TEST_F(ToolObjUtilsTest, aSharedPlainObjectIsEmptiedForEveryHolder) {
    Value inner = Value::array({1, 2});
    Value record = Value::object({{"list", inner}, {"n", 3}});
    Value holderA = Value::object({{"data", record}});
    Value holderB = Value::object({{"data", record}});
    O::destroyF_One(holderA.get("data"));
    EXPECT_EQ(holderA.get("data").length(), 0u);
    EXPECT_EQ(holderB.get("data").length(), 0u);
    EXPECT_EQ(inner.length(), 0u);
}

TEST_F(ToolObjUtilsTest, dictionaryKeysThatAreObjectsAreDestroyedToo) {
    Value objectKey = Value::object({{"k", 1}});
    Value value = Value::object({{"v", 1}});
    Value dic = Value::dictionary();
    dic.set(objectKey, value);
    dic.set(Value("text"), Value::array({1}));
    dic.set(Value(7), Value("seven"));
    Value textValue = dic.get(Value("text"));
    O::destroyF_One(dic);
    EXPECT_EQ(dic.length(), 0u);
    EXPECT_EQ(objectKey.length(), 0u);
    EXPECT_EQ(value.length(), 0u);
    EXPECT_EQ(textValue.length(), 0u);
}

TEST_F(ToolObjUtilsTest, aDisplayObjectThatDestroysItselfRunsDestroyFOnceAndLosesItsComponents) {
    auto stage = FakeNode::make(Kind::Sprite);
    auto screen = FakeNode::make(Kind::Sprite, "Screen");
    auto child = FakeNode::make(Kind::Image);
    auto grandchild = FakeNode::make(Kind::Image);
    auto nested = FakeNode::make(Kind::Sprite);
    stage->addChild(screen);
    screen->addChild(child);
    screen->addChild(nested);
    nested->addChild(grandchild);
    screen->hasFilter = true;
    auto component = std::make_shared<FakeComponent>();
    screen->corviscriptM = Value::array({Value(component)});
    screen->onDestroyF = [](FakeNode& self) { O::destroyF_One(self.value()); };

    O::destroyF_One(screen->value());
    EXPECT_EQ(screen->destroyFCalls, 1);
    EXPECT_TRUE(screen->isDestroyed);
    EXPECT_TRUE(screen->corviscriptM.isNull());
    EXPECT_EQ(component->calls, (std::vector<std::string>{"destroyF while destroying", "onDestroyOne"}));
    EXPECT_TRUE(stage->children.empty());
    EXPECT_TRUE(screen->children.empty());
    EXPECT_TRUE(nested->children.empty());
    EXPECT_TRUE(grandchild->isDestroyed);
    EXPECT_EQ(screen->filterDisposals, 1);

    // A second time skips destroyF and the components, and only removes it again.
    stage->addChild(screen);
    O::destroyF_One(screen->value());
    EXPECT_EQ(screen->destroyFCalls, 1);
    EXPECT_EQ(component->calls.size(), 2u);
    EXPECT_TRUE(stage->children.empty());
}

TEST_F(ToolObjUtilsTest, aScriptComponentRunsItsDestroyOnceThenIsTornDown) {
    auto fresh = std::make_shared<FakeComponent>();
    O::destroyF_One(Value(fresh));
    EXPECT_EQ(fresh->calls, (std::vector<std::string>{"destroyF while destroying", "onDestroyOne"}));
    EXPECT_FALSE(fresh->destroying);

    auto busy = std::make_shared<FakeComponent>();
    busy->destroying = true;
    O::destroyF_One(Value(busy));
    EXPECT_EQ(busy->calls, std::vector<std::string>{"onDestroyOne"});
}

TEST_F(ToolObjUtilsTest, valuesWithDestroyFHaveItCalled) {
    auto owner = std::make_shared<Owner>();
    auto scripted = std::make_shared<ScriptLike>();
    O::destroyF_One(Value(owner));
    O::destroyF_One(Value(scripted));
    EXPECT_EQ(owner->calls, 1);
    EXPECT_EQ(scripted->calls, 1);

    // Typed members go the same way and clear in one statement.
    std::shared_ptr<Owner> member = std::make_shared<Owner>();
    auto held = member;
    member = O::destroyF_One(member);
    EXPECT_EQ(member, nullptr);
    EXPECT_EQ(held->calls, 1);
    struct Plain {
        void destroyF() { ++calls; }
        int calls = 0;
    };
    auto plain = std::make_shared<Plain>();
    O::destroyF_One(plain);
    EXPECT_EQ(plain->calls, 1);
}

TEST_F(ToolObjUtilsTest, particlesQuadBatchesAndClassicObjectsGoTheirOwnWays) {
    auto parent = FakeNode::make(Kind::Sprite);
    auto particles = FakeNode::make(Kind::ParticleSystem);
    auto batch = FakeNode::make(Kind::QuadBatch);
    parent->addChild(particles);
    parent->addChild(batch);
    O::destroyF_One(particles->value());
    O::destroyF_One(batch->value());
    EXPECT_TRUE(particles->particlesStopped);
    EXPECT_TRUE(particles->leftClock);
    EXPECT_EQ(particles->disposedRemovals, 1);
    EXPECT_TRUE(batch->batchCleared);
    EXPECT_TRUE(batch->isDestroyed);
    EXPECT_TRUE(parent->children.empty());

    auto loaded = std::make_shared<FakeClassicNode>(ClassicDisplayHooks::Kind::Sprite);
    loaded->parentIsLoader = true;
    loaded->childCount = 3;
    auto bitmap = std::make_shared<FakeClassicNode>(ClassicDisplayHooks::Kind::Bitmap);
    O::destroyF_One(Value(loaded));
    O::destroyF_One(Value(bitmap));
    EXPECT_EQ(loaded->childCount, 0);
    EXPECT_TRUE(loaded->attached);  // a loader keeps its content
    EXPECT_TRUE(bitmap->bitmapDisposed);
    EXPECT_FALSE(bitmap->attached);
}

TEST_F(ToolObjUtilsTest, containersThatHoldThemselvesAreTornDownOnce) {
    Value array = Value::array({1});
    array.asArray()->push(array);
    Value object = Value::object();
    object.set("self", object);
    object.set("list", array);
    O::destroyF_One(object);
    EXPECT_EQ(object.length(), 0u);
    EXPECT_EQ(array.length(), 0u);
}

// ----- the shared-data line -----

TEST_F(ToolObjUtilsTest, sharedBundleDataOutlivesTheDestructionOfEveryInstanceThatHoldsIt) {
    // A bundle's metadata record, shared by every instance of one sprite.
    Value fit = Value::object({{"类型", "居中"}, {"边距", Value::array({1, 2})}});
    Value metaData = Value::object({{"适配", fit}});
    O::markShared(metaData);
    Value first = Value::object({{"metaData", metaData}, {"own", Value::array({1})}});
    Value second = Value::object({{"metaData", metaData}});

    O::destroyF_One(first);
    EXPECT_EQ(first.length(), 0u);
    EXPECT_EQ(second.get("metaData").get("适配").get("类型"), Value("居中"));
    EXPECT_EQ(fit.get("边距").length(), 2u);

    // Passing the member itself, or clearing it, leaves it whole as well.
    EXPECT_TRUE(O::destroyF_One(metaData).isNull());
    O::destroyF_One(fit.get("边距"));
    O::onClearObj(metaData);
    EXPECT_EQ(metaData.length(), 1u);
    EXPECT_EQ(fit.get("边距").length(), 2u);
}

TEST_F(ToolObjUtilsTest, aCopyOfSharedDataIsPrivateAgain) {
    Value record = Value::object({{"list", Value::array({1, 2})}});
    O::markShared(record);
    Value copy = O::CopyF(record);
    EXPECT_FALSE(O::isShared(copy));
    O::destroyF_One(copy);
    EXPECT_EQ(copy.length(), 0u);
    EXPECT_EQ(record.get("list").length(), 2u);
    EXPECT_TRUE(O::isShared(record.get("list")));
    EXPECT_FALSE(O::isShared(Value(5)));
}

TEST_F(ToolObjUtilsTest, marksOfRecordsThatDiedDoNotPileUpOverManyLoads) {
    // Every load marks a fresh record of three containers; most are dropped
    // at once, one in a hundred is kept, as bundles come and go.
    constexpr int kLoads = 20000;
    constexpr int kKeepEvery = 100;
    const std::size_t before = O::sharedMarkCount();
    std::vector<Value> kept;
    std::size_t most = 0;
    for (int i = 0; i < kLoads; ++i) {
        Value record = Value::object({{"帧", Value::array({i})}, {"适配", Value::object({{"边距", i}})}});
        O::markShared(record);
        if (i % kKeepEvery == 0) kept.push_back(record);
        most = std::max(most, O::sharedMarkCount());
    }
    const std::size_t liveMarks = before + 3 * (kept.size() + 1);
    EXPECT_LE(most, 2 * liveMarks + 256);
    for (const Value& record : kept) {
        ASSERT_TRUE(O::isShared(record));
        ASSERT_TRUE(O::isShared(record.get("帧")));
        ASSERT_TRUE(O::isShared(record.get("适配")));
    }
    EXPECT_FALSE(O::isShared(Value::object({{"帧", Value::array({1})}})));
}

// ----- the method test -----

TEST_F(ToolObjUtilsTest, methodPresenceIsPerClassForInstancesAndPerObjectForPlainObjects) {
    Value withIt = Value::object({{"go", Value(Fn::make([] {}))}});
    Value without = Value::object();
    EXPECT_FALSE(O::hasFunction(without, "go"));
    EXPECT_TRUE(O::hasFunction(withIt, "go"));
    EXPECT_FALSE(O::hasFunction(Value::object({{"go", 1}}), "go"));

    EXPECT_TRUE(O::hasFunction(Value(std::make_shared<Owner>()), "destroyF"));
    EXPECT_TRUE(O::hasFunction(Value(std::make_shared<ScriptLike>()), "destroyF"));
    EXPECT_FALSE(O::hasFunction(Value(std::make_shared<ScriptLike>()), "other"));
    EXPECT_FALSE(O::hasFunction(Value::null(), "destroyF"));
    EXPECT_FALSE(O::hasFunction(Value("text"), "destroyF"));
}

// ----- copy, equality, merge -----

TEST_F(ToolObjUtilsTest, copiesAreDeepUnlessShallowAndCloneImagesOnlyWhenDeep) {
    auto image = FakeNode::make(Kind::Image);
    image->x = 42;
    Value record = Value::object({{"img", image->value()}, {"list", Value::array({Value::object({{"a", 1}})})}});
    Value shallow = O::CopyF(record, true);
    Value deep = O::CopyF(record);
    EXPECT_EQ(shallow.get("img").identity(), image.get());
    EXPECT_NE(deep.get("img").identity(), image.get());
    EXPECT_EQ(deep.get("img").asHost<FakeNode>()->x, 42);
    for (const Value& copy : {shallow, deep}) {
        EXPECT_NE(copy.identity(), record.identity());
        EXPECT_NE(copy.get("list").identity(), record.get("list").identity());
        EXPECT_NE(copy.get("list").at(0).identity(), record.get("list").at(0).identity());
        EXPECT_EQ(copy.get("list").at(0).get("a"), Value(1));
    }

    Value dic = Value::dictionary();
    dic.set(Value(1), Value("one"));
    Value fromDic = O::CopyF(dic);
    EXPECT_TRUE(fromDic.isObject());
    EXPECT_EQ(fromDic.get("1"), Value("one"));

    Value cls = Tool_Function::getDefinationByName(Value("Tool_ObjUtils"));
    EXPECT_EQ(O::CopyF(cls), cls);
}

TEST_F(ToolObjUtilsTest, aCopyKeepsRepeatedReferencesAsOneCopy) {
    Value shared = Value::array({1});
    Value record = Value::object({{"a", shared}, {"b", shared}});
    record.set("self", record);
    Value copy = O::CopyF(record);
    EXPECT_EQ(copy.get("a").identity(), copy.get("b").identity());
    EXPECT_EQ(copy.get("self").identity(), copy.identity());
    // Cycles hold themselves; their owners break them, as destroyF does.
    record.remove(Value("self"));
    copy.remove(Value("self"));
}

TEST_F(ToolObjUtilsTest, equalityFollowsItsRules) {
    auto host = std::make_shared<Owner>();
    Value cyclicA = Value::array({1});
    cyclicA.asArray()->push(cyclicA);
    Value cyclicB = Value::array({1});
    cyclicB.asArray()->push(cyclicB);
    const struct {
        Value a, b;
        bool equal;
    } cases[] = {
        {Value(1), Value(1.000001), true},
        {Value(1), Value(1.0001), false},
        {Value::array({1, "a"}), Value::array({1, "a"}), true},
        {Value::array({1}), Value::array({1, 2}), false},
        {Value::object({{"a", 1}}), Value::object({{"a", 1}, {"b", 2}}), false},
        {Value::object({{"a", 1}, {"b", Value::null()}}), Value::object({{"a", 1}}), true},
        {Value::object(), Value(5), false},
        {Value("1"), Value(1), true},
        {Value(1), Value("1"), true},
        {Value("a"), Value("a"), true},
        {Value(true), Value(1), true},
        {Value(false), Value("0"), true},
        {Value(true), Value("abc"), false},
        {Value::null(), Value(), true},
        {Value::null(), Value(0), false},
        {Value(host), Value(host), true},
        {Value(host), Value(std::make_shared<Owner>()), false},
        {cyclicA, cyclicB, true},
    };
    for (const auto& c : cases) EXPECT_EQ(O::isEqual(c.a, c.b), c.equal) << c.a.toString() << " vs " << c.b.toString();
    O::destroyF_One(cyclicA);
    O::destroyF_One(cyclicB);
}

TEST_F(ToolObjUtilsTest, mergingAddsNumbersSkipsNullsAndMergesChildrenWhenAsked) {
    Value obj = Value::object({{"n", 1}});
    O::onComboObject(obj, Value::object({{"n", 2}, {"m", Value::null()}}), false);
    EXPECT_EQ(obj.get("n"), Value(3));
    EXPECT_FALSE(obj.has("m"));
    O::onComboObject(obj, Value::object({{"n", 2}}), false, false);
    EXPECT_EQ(obj.get("n"), Value(2));

    Value child = Value::object({{"x", 1}});
    Value into = Value::object({{"child", child}, {"kind", "text"}});
    Value from = Value::object({{"child", Value::object({{"y", 2}})}, {"kind", 5}, {"new", Value::array({1})}});
    O::onComboObject(into, from, true, true, true);
    EXPECT_EQ(into.get("child").identity(), child.identity());
    EXPECT_EQ(child.get("y"), Value(2));
    EXPECT_EQ(into.get("kind"), Value("text"));  // another basic kind keeps the old value
    EXPECT_NE(into.get("new").identity(), from.get("new").identity());

    Value self = Value::object({{"n", 1}});
    self.set("self", self);
    O::onComboObject(self, self, false, true, true);  // merging into itself ends
    EXPECT_EQ(self.get("n"), Value(2));
    self.remove(Value("self"));
}

// ----- keys -----

TEST_F(ToolObjUtilsTest, keyHelpers) {
    EXPECT_TRUE(O::getRandomKeyFromObject(Value::object()).isNull());
    EXPECT_EQ(O::getLengthOfObject(Value::null()), 0u);
    Value obj = Value::object({{"a", 1}, {"b", 2}});
    EXPECT_EQ(O::getLengthOfObject(obj), 2u);
    MathRandom::seed(7);
    for (int i = 0; i < 20; ++i) {
        Value key = O::getRandomKeyFromObject(obj);
        EXPECT_TRUE(key == Value("a") || key == Value("b"));
    }
    Value keys = O::getKeysOfObject(Value::array({5, 6}));
    EXPECT_EQ(keys.at(1), Value("1"));
    EXPECT_EQ(O::onGetValueFromObjAndDelete(obj, Value("a")), Value(1));
    EXPECT_FALSE(obj.has("a"));
    EXPECT_TRUE(O::onGetValueFromObjAndDelete(Value::null(), Value("a")).isNull());

    const Value pairs[] = {"k", 1, "j", 2};
    Value made = O::getNewObjectFromPool(pairs);
    EXPECT_EQ(made.get("k"), Value(1));
    EXPECT_EQ(made.get("j"), Value(2));
}

}  // namespace
