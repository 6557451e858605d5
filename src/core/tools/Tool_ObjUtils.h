#pragma once
// Tool_ObjUtils: the destroy helper `destroyF_One`, the system-wide way an
// owner releases a member (`x = destroyF_One(x)`: the result is null, 0 for a
// number, so the field is cleared in the same statement), display-tree
// teardown, deep copy, merge, equality, key helpers, the method-presence test
// and the plain-object factory.
//
// What the destroy helper tears down, and where it stops:
// - Arrays, dictionaries and plain objects are emptied in place, and every
//   value in them is destroyed in turn. Every holder of such a container sees
//   it emptied: that is how the system releases a record that several owners
//   share on purpose.
// - Shared data is never torn down. A record that a loader hands to many
//   holders as read-only data (the metadata records of an asset bundle, which
//   every instance of a sprite shares; parsed tables; static course data) is
//   marked once with markShared when it is loaded. The destroy helpers meet
//   such a container, at the top or anywhere inside what they walk, and only
//   let go of it: it keeps its contents for every other holder, and it never
//   goes back to a pool. Owners therefore may pass any member they hold to
//   destroyF_One without knowing whether it came from shared data.
// - Display objects (through GpuDisplayHooks and ClassicDisplayHooks), script
//   components (IScriptComponent) and values with a `destroyF` member
//   (IDestroyable, or a host whose member of that name reads as a function)
//   are torn down as the system's rules say; texts, Booleans, functions and
//   anything else are left alone.
// - A container that contains itself is torn down once: the walk does not
//   re-enter a container it is already emptying.
//
// Scripts receive the class as a global; its statics keep their names as a
// scripting interface, and the instance from getInstance() offers the
// instance operations and the colour-filter kind names.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/ColorMatrixFilter.h"

namespace pf::gpu {
class MeshStyle;
}

class Tool_ObjUtils : public pf::Host {
public:
    // ----- destroying -----
    static pf::Value destroyF_One(const pf::Value& value);
    // For a member held as a typed pointer: a value kind goes through the
    // helper above; any other object with a destroyF() has it called.
    template <class T>
    static std::nullptr_t destroyF_One(const std::shared_ptr<T>& object) {
        if (!object) return nullptr;
        if constexpr (std::is_constructible_v<pf::Value, std::shared_ptr<T>>)
            destroyF_One(pf::Value(object));
        else if constexpr (requires { object->destroyF(); })
            object->destroyF();
        return nullptr;
    }
    // A GPU display object with its subtree; null.
    static pf::Value destroyDisplayObj(const pf::Value& value);
    // A classic display object; null.
    static pf::Value destroyOrgSpr(const pf::Value& value);
    // Destroys and removes every entry of an object or dictionary.
    static void onClearObj(const pf::Value& object);

    // Marks a record, and every array, object and dictionary inside it, as
    // shared data that the destroy helpers leave whole. The mark is a flag on
    // each container (no table), so marking costs one visit per container,
    // testing a container costs nothing, and a mark goes with its container.
    // Marking a record again reaches what was added to it since.
    static void markShared(const pf::Value& value);
    static bool isShared(const pf::Value& value);
    // Marked containers alive.
    static std::size_t sharedMarkCount();

    // ----- members -----
    // The target answers a call of that name. Answers are cached per class
    // and method name for class instances; plain objects, dictionaries and
    // arrays carry their members per instance and are read every time.
    static bool hasFunction(const pf::Value& target, std::string_view name);

    // ----- copy, equality, merge -----
    // Texts, numbers, Booleans, classes and null are themselves; arrays,
    // dictionaries and plain objects are copied deeply (a dictionary becomes
    // a plain object); with `浅层` anything else is shared, else images and
    // sprites are cloned. References repeated inside the value (cycles
    // included) stay one copy.
    static pf::Value CopyF(const pf::Value& value, bool 浅层 = false);
    static bool isEqual(const pf::Value& a, const pf::Value& b);
    static void onComboObject(const pf::Value& obj, const pf::Value& tar, bool copy, bool needAddNumber = true,
                              bool comboChild = false);

    // ----- keys -----
    static pf::Value onGetValueFromObjAndDelete(const pf::Value& container, const pf::Value& key);
    // One key as text, uniformly; null for an empty object.
    static pf::Value getRandomKeyFromObject(const pf::Value& object);
    static std::size_t getLengthOfObject(const pf::Value& object);
    static pf::Value getKeysOfObject(const pf::Value& object);

    // ----- plain-object pool -----
    // A plain object holding the key and value pairs (taken from the "Object"
    // pool when that pool is registered).
    static pf::Value getNewObjectFromPool(std::span<const pf::Value> pairs = {});
    static void returnObjectToPool(const pf::Value& object);

    // ----- display -----
    // Gives every mesh below `target` (through bundle clips' child caches
    // and containers' children) a new style made by `makeStyle`.
    static void changeMeshStyle(const pf::Value& target,
                                const std::function<std::shared_ptr<pf::gpu::MeshStyle>()>& makeStyle);
    // The same with the style a script names: a class whose instances are
    // mesh styles, or a function giving one; anything else changes nothing.
    static void changeMeshStyle(const pf::Value& target, const pf::Value& styleClass);
    // The colour matrix of a filter kind ("灰度" with an offset, "亮度" with
    // an offset, "反色", "颜色" with an RGB colour); none for another kind.
    static std::optional<pf::gpu::ColorMatrixFilter::Matrix20> colorMatrix(std::string_view kind,
                                                                         const pf::Value& value);
    // Sets the colour-matrix filter of the kind on a GPU display object and
    // returns it; "颜色" also takes an object of multipliers {r, g, b}. Null
    // (nothing set) for another kind or a target that is no display object.
    std::shared_ptr<pf::gpu::ColorMatrixFilter> add颜色滤镜(const pf::Value& target, std::string_view kind,
                                                         const pf::Value& value = pf::Value::null()) const;

    // ----- the instance -----
    static std::shared_ptr<Tool_ObjUtils> getInstance();

    const std::string Color滤镜Type_灰度 = "灰度";
    const std::string Color滤镜Type_亮度 = "亮度";
    const std::string Color滤镜Type_反色 = "反色";
    const std::string Color滤镜Type_颜色 = "颜色";

    std::string_view className() const override { return "Tool_ObjUtils"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

    static void registerClass(pf::ModuleClasses& module);
};
