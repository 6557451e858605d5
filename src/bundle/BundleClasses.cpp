// The bundle tool classes reached by name. Textures reach scripts as
// TextureValue, bundles as SwfValue, pictures as MyLoaderBitmap and mesh
// styles as MeshStyleValue; display objects and clip wrappers as themselves.
#include "bundle/BundleClasses.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/source/MySourceManager_App.h"
#include "bundle/tools/Tool_ImgUtils.h"
#include "bundle/tools/Tool_Textfield.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "bundle/swf/SwfValue.h"
#include "bundle/tween/TmpTween.h"
#include "bundle/view/MyMC.h"
#include "core/MyLoaderBitmap.h"
#include "core/tools/ClassValue.h"
#include "core/tools/ScriptArgs.h"
#include "platform/classic/Bitmap.h"
#include "platform/classic/DisplayObject.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/AlphaThresholdStyle.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/MeshStyleValue.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/TextField.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/Tween.h"

namespace {

using Body = std::function<pf::Value(const ScriptArgs&)>;
using Members = std::vector<std::pair<const char*, Body>>;

// Turns an empty pointer into script null, so a script can test the result of a getter directly
// instead of receiving a host value with nothing behind it.
pf::Value shown(std::shared_ptr<pf::gpu::DisplayObject> object) {
    return object ? pf::Value(std::move(object)) : pf::Value::null();
}

// The display-object getters both the manager and a group offer.
template <class Source>
void addGetters(Members& members, std::function<Source*()> source) {
    using Getter = std::shared_ptr<pf::gpu::DisplayObject> (Source::*)(const std::string&, const std::string&) const;
    // The Getter type fixes one const signature for these four, so a Source that lacks one of
    // them, or declares it differently, stops the template from compiling. The name is a pointer
    // to a literal and outlives the loop.
    for (auto [name, getter] : {std::pair<const char*, Getter>{"getImgFromSwf", &Source::getImgFromSwf},
                                std::pair<const char*, Getter>{"getS9FromSwf", &Source::getS9FromSwf},
                                std::pair<const char*, Getter>{"getSprFromSwf", &Source::getSprFromSwf},
                                std::pair<const char*, Getter>{"getMcFromSwf", &Source::getMcFromSwf}})
        members.emplace_back(name, [source, getter = getter](const ScriptArgs& a) {
            // The source is asked for at the time of the script call, not when the member is
            // built. For the manager this means the singleton of that moment answers, even if the
            // list of members is much older.
            return shown((source()->*getter)(a.text(0), a.text(1)));
        });
    // Both arguments go on as raw values, unlike the four getters above, which turn theirs into
    // text first. The source therefore sees whatever type the script passed.
    members.emplace_back("getObjFromSwf", [source](const ScriptArgs& a) {
        return shown(source()->getObjFromSwf(a.value(0), a.value(1)));
    });
    members.emplace_back("getJson", [source](const ScriptArgs& a) { return source()->getJson(a.text(0)); });
    members.emplace_back("getTexture",
                         [source](const ScriptArgs& a) { return TextureValue::wrap(source()->getTexture(a.text(0))); });
    members.emplace_back("getTextureVector", [source](const ScriptArgs& a) {
        // The result is a new array filled in the order the source gives. When there are no
        // textures the script gets an empty array rather than null, so it can loop over it without
        // a check.
        pf::Value list = pf::Value::array();
        for (const auto& texture : source()->getTextureVector(a.text(0)))
            list.asArray()->push(TextureValue::wrap(texture));
        return list;
    });
    members.emplace_back("getTextureFromSWF", [source](const ScriptArgs& a) {
        return TextureValue::wrap(source()->getTextureFromSWF(a.text(0), a.text(1)));
    });
    members.emplace_back("getSwf", [source](const ScriptArgs& a) { return SwfValue::wrap(source()->getSwf(a.text(0))); });
}

// Adapts a body to the script calling convention. The body is copied into the function, so the
// Members list it came from may be gone by the time a script calls it; ScriptArgs is made anew
// over the arguments of each call.
pf::Fn callable(const Body& body) {
    return pf::Fn::variadic([body](std::span<const pf::Value> args) { return body(ScriptArgs(args)); });
}

// Builds a new object on each call. Two objects made from the same list are distinct to a script
// comparing them, yet their functions act on the same source, because the state lives behind the
// closures and not on the object.
pf::Value objectOf(const Members& members) {
    pf::Value object = pf::Value::object();
    for (const auto& [name, body] : members) object.set(name, pf::Value(callable(body)));
    return object;
}

Members managerMembers() {
    Members members;
    // No instance is captured here or in the bodies below; each asks getInstance when it runs.
    // That lets the list be built once at registration and still serve after the manager has been
    // destroyed and made again.
    std::function<MySourceManager*()> source = [] { return &MySourceManager::getInstance(); };
    addGetters(members, source);
    members.emplace_back("getTxt", [](const ScriptArgs& a) { return MySourceManager::getInstance().getTxt(a.text(0)); });
    members.emplace_back("addTexture", [](const ScriptArgs& a) {
        MySourceManager::getInstance().addTexture(a.value(0), a.value(1));
        return pf::Value();
    });
    members.emplace_back("removeTexture", [](const ScriptArgs& a) {
        MySourceManager::getInstance().removeTexture(a.text(0));
        return pf::Value();
    });
    members.emplace_back("removeTextures", [](const ScriptArgs& a) {
        MySourceManager::getInstance().removeTextures(a.value(0));
        return pf::Value();
    });
    return members;
}

// The class value a script set as the implementation class.
pf::Value& classManager() {
    // Kept beside MySourceManager::ClassManager because that field holds only a callable, from
    // which the class a script assigned could not be read back. The two are set together in the
    // setter of the "ClassManager" member.
    static pf::Value value = pf::Value::null();
    return value;
}

void registerSourceManager(pf::ModuleClasses& module) {
    auto& manager = module.add("com.MyClass.MySourceManager");
    manager.staticVar("LoadWaite", MySourceManager::LoadWaite)
        .staticVar("RemoveWaite", MySourceManager::RemoveWaite)
        .staticVar("NEWManager", MySourceManager::NEWManager)
        .staticVar("swfScale", MySourceManager::swfScale)
        .staticVar("DirMain", MySourceManager::DirMain)
        .staticVar("needVerbose", MySourceManager::needVerbose);
    // The manager's operations are reached as statics and on the instance.
    const Members members = managerMembers();
    // The statics here and the objects handed out by "getInstance" and "instance" come from this
    // one list, so an operation added in managerMembers shows up in all three places.
    for (const auto& [name, body] : members) manager.staticMethod(name, callable(body));
    // The call to MySourceManager::getInstance is made for its effect alone, and its result is
    // dropped: the manager exists from then on, while the script receives an object of functions.
    // The list is captured by copy because the local ends with this function.
    manager.staticMethod("getInstance", pf::Fn::variadic([members](std::span<const pf::Value>) {
                             MySourceManager::getInstance();
                             return objectOf(members);
                         }));
    // Unlike "getInstance", reading this does not create the manager. It gives null while there is
    // none, so a script can test for a manager without starting one.
    manager.staticMember("instance", pf::StaticMember{[members] {
                                                          return MySourceManager::instance ? objectOf(members)
                                                                                           : pf::Value::null();
                                                      },
                                                      nullptr, pf::Fn()});
    // Registered as a static only. It is not in the list from managerMembers, so the object a
    // script gets from "getInstance" has no destroyF, whereas a group's object does carry one.
    ScriptArgs::action(manager, "destroyF", [](const ScriptArgs&) { MySourceManager::destroyF(); });
    // A class whose instances are implementations (MySourceManager_App by
    // name); the facade made next constructs it, and falls back to its own
    // when the class makes none.
    manager.staticMember("ClassManager",
                         pf::StaticMember{[] { return MySourceManager::ClassManager ? classManager() : pf::Value::null(); },
                                          [](const pf::Value& v) {
                                              // Any value that is not a ClassValue, null included,
                                              // clears both the kept value and the callable. The
                                              // getter tests the callable first, so if C++ code
                                              // resets MySourceManager::ClassManager, scripts read
                                              // null even though the kept value is still set.
                                              auto cls = v.asHost<ClassValue>();
                                              classManager() = cls ? v : pf::Value::null();
                                              MySourceManager::ClassManager =
                                                  cls ? std::function<std::shared_ptr<MySourceManager_App>()>([cls] {
                                                      // The captured class pointer keeps the class alive
                                                      // for as long as the callable is set. An instance of
                                                      // some other type fails the cast and comes back as
                                                      // an empty pointer, the same answer as a class that
                                                      // makes nothing.
                                                      return cls->construct({}).asHost<MySourceManager_App>();
                                                  })
                                                      : nullptr;
                                          },
                                          pf::Fn()});
    manager.staticMember("Dic_BD", pf::StaticMember{[] {
                                                        // A snapshot built on each read. Adding or deleting
                                                        // a key on it changes only the script's object and
                                                        // leaves the manager's own map as it was; pictures
                                                        // stored later show up on the next read.
                                                        pf::Value kept = pf::Value::object();
                                                        for (const auto& [name, bitmap] : MySourceManager::Dic_BD)
                                                            kept.set(std::string_view(name), pf::Value(std::make_shared<MyLoaderBitmap>(bitmap)));
                                                        return kept;
                                                    },
                                                    nullptr, pf::Fn()});
    // Gives scripts a class they can assign to "ClassManager", since what it constructs passes the
    // cast made there. The reference held in manager is used again after this call, so adding a
    // class must leave earlier references from add valid.
    module.add("com.MyClass.MySourceManager_App").factory([](std::span<const pf::Value>) {
        return pf::Value(std::static_pointer_cast<pf::Host>(std::make_shared<MySourceManager_App>()));
    });
    manager.staticMember("FunKMCNameHandle",
                         pf::StaticMember{nullptr,
                                          [](const pf::Value& v) {
                                              // Assigning anything other than a function removes
                                              // the hook. There is no getter, so scripts can set
                                              // the hook but not read it back.
                                              const pf::Fn* fn = v.asFunction();
                                              MySourceManager::FunKMCNameHandle =
                                                  fn ? std::function<std::string(const std::string&)>(
                                                           [f = *fn](const std::string& name) {
                                                               // The function was copied out of the assigned value,
                                                               // because the pointer from asFunction is only good
                                                               // while that value lives. Whatever the script
                                                               // returns is turned into text, so a result that is
                                                               // not a string still ends up as a name.
                                                               return f(pf::Value(name)).toString();
                                                           })
                                                     : nullptr;
                                          },
                                          pf::Fn()});
}

// A group is handed to scripts as an object of its operations over the group.
pf::Value groupObject(const std::shared_ptr<MySourceManagerOne>& group) {
    // Each closure below holds its own shared pointer to the group, so the group lives as long as
    // a script keeps the object or even one function taken from it. The object is a plain one and
    // not a host, so it cannot be cast back to the group.
    Members members;
    std::function<MySourceManagerOne*()> source = [group] { return group.get(); };
    addGetters(members, source);
    members.emplace_back("getTXT", [group](const ScriptArgs& a) { return group->getTXT(a.text(0)); });
    // Only the first two arguments have no fallback here: the third defaults to false and the
    // fourth to true, and everything from index 4 on is passed as the rest. A call with six
    // arguments thus hands the last two over as the rest.
    members.emplace_back("addSource", [group](const ScriptArgs& a) {
        group->addSource(a.value(0), a.value(1), a.value(2, pf::Value(false)), a.flag(3, true), a.rest(4));
        return pf::Value();
    });
    // Offered by a group but not by the manager, which is why it stays out of addGetters. The clip
    // wrapper goes out through its pf::Host base, as shown takes only GPU display objects.
    members.emplace_back("getMMC", [group](const ScriptArgs& a) {
        std::shared_ptr<MyMC> clip = group->getMMC(a.text(0), a.text(1));
        return clip ? pf::Value(std::static_pointer_cast<pf::Host>(clip)) : pf::Value::null();
    });
    members.emplace_back("setSwfAutoSmooth", [group](const ScriptArgs& a) {
        group->setSwfAutoSmooth(a.text(0));
        return pf::Value();
    });
    members.emplace_back("deleteSourceFromArray", [group](const ScriptArgs& a) {
        // Entries are turned into text in their order. If the argument is not an array the list
        // stays empty, and the group is still called with it.
        std::vector<std::string> names;
        if (auto list = a.value(0).asArray())
            for (const pf::Value& name : list->items()) names.push_back(name.toString());
        group->deleteSourceFromArray(names);
        return pf::Value();
    });
    members.emplace_back("onRemoveLoadView", [group](const ScriptArgs&) {
        group->onRemoveLoadView();
        return pf::Value();
    });
    members.emplace_back("destroyF", [group](const ScriptArgs&) {
        group->destroyF();
        return pf::Value();
    });
    return objectOf(members);
}

void registerSourceGroup(pf::ModuleClasses& module) {
    // Constructor arguments are ignored and each construction makes a separate group. What the
    // script receives is the object of functions from groupObject.
    auto& group = module.add("com.MyClass.MySourceManagerOne").factory([](std::span<const pf::Value>) {
        return groupObject(MySourceManagerOne::make());
    });
    ScriptArgs::action(group, "onClearWaite", [](const ScriptArgs&) { MySourceManagerOne::onClearWaite(); });
    group.staticMember("Fun获得LoadView",
                       pf::StaticMember{nullptr,
                                        [](const pf::Value& v) {
                                            const pf::Fn* fn = v.asFunction();
                                            MySourceManagerOne::Fun获得LoadView =
                                                fn ? std::function<pf::Value(std::span<const pf::Value>)>(
                                                         [f = *fn](std::span<const pf::Value> args) {
                                                             // Arguments and result pass through untouched,
                                                             // whatever their number and type, in contrast to
                                                             // FunKMCNameHandle, which takes one name and forces
                                                             // the answer to text.
                                                             return f.call(args);
                                                         })
                                                   : nullptr;
                                        },
                                        pf::Fn()});
}

void registerImageTools(pf::ModuleClasses& module) {
    auto& images = module.add("com.MyClass.Tools.Tool_ImgUtils");
    // The tool gets a raw pointer from a temporary shared pointer that lasts until the call ends,
    // which is enough for work done within it. A value that is not a GPU display object arrives as
    // null. The second argument falls back to 3.
    ScriptArgs::action(images, "onNoSmooth", [](const ScriptArgs& a) {
        Tool_ImgUtils::onNoSmooth(a.value(0).asHost<pf::gpu::DisplayObject>().get(), a.number(1, 3));
    });
    ScriptArgs::action(images, "onAddSmooth", [](const ScriptArgs& a) {
        Tool_ImgUtils::onAddSmooth(a.value(0).asHost<pf::gpu::DisplayObject>().get());
    });
    ScriptArgs::action(images, "setMipMap", [](const ScriptArgs& a) {
        Tool_ImgUtils::setMipMap(a.value(0).asHost<pf::gpu::DisplayObject>().get(), a.flag(1));
    });
    ScriptArgs::method(images, "cloneImage", [](const ScriptArgs& a) {
        // cloneImage takes a reference, so the cast has to be checked before it is dereferenced;
        // anything that is not an Image gives null.
        auto image = a.value(0).asHost<pf::gpu::Image>();
        return image ? shown(Tool_ImgUtils::cloneImage(*image)) : pf::Value::null();
    });
    ScriptArgs::method(images, "onNewImageFromTexture", [](const ScriptArgs& a) {
        return shown(Tool_ImgUtils::onNewImageFromTexture(TextureValue::of(a.value(0))));
    });
    // A picture as loaders give it, or a classic bitmap.
    ScriptArgs::method(images, "getTextureFromBitmap", [](const ScriptArgs& a) {
        // The loader's form is tried first and the classic bitmap only when that yields no pixels.
        // If neither fits, the tool is called with an empty pointer and its answer is wrapped like
        // any other.
        std::shared_ptr<pf::gpu::BitmapData> pixels = MyLoaderBitmap::pixelsOf(a.value(0));
        if (!pixels)
            if (auto bitmap = a.value(0).asHost<pf::classic::Bitmap>()) pixels = bitmap->bitmapData();
        return TextureValue::wrap(Tool_ImgUtils::getTextureFromBitmap(pixels));
    });
    ScriptArgs::method(images, "_生成ImageNum", [](const ScriptArgs& a) {
        // The fourth argument keeps "not given" apart from an empty string: null or undefined
        // becomes nullopt, while "" is passed on as a real value.
        return shown(Tool_ImgUtils::_生成ImageNum(
            a.text(0), a.value(1).asHost<pf::gpu::DisplayObjectContainer>(), a.text(2),
            a.value(3).isNullish() ? std::nullopt : std::optional<std::string>(a.text(3))));
    });
}

void registerTextTools(pf::ModuleClasses& module) {
    auto& text = module.add("com.MyClass.Tools.Tool_Textfield");
    ScriptArgs::method(text, "newTextfield", [](const ScriptArgs& a) {
        // The tool takes the font as a pointer, so the text is held in this local to keep the
        // pointer valid during the call. Null or undefined becomes nullptr, while an empty string
        // still gives a pointer, to an empty name.
        const std::optional<std::string> font =
            a.value(3).isNullish() ? std::nullopt : std::optional<std::string>(a.text(3));
        return shown(Tool_Textfield::newTextfield(a.number(0), a.number(1), a.text(2), font ? &*font : nullptr,
                                                  a.number(4), a.value(5).toUint32(), a.text(6, "中"),
                                                  a.text(7, "中"), a.flag(8), a.flag(9)));
    });
    ScriptArgs::method(text, "newMyTextfield", [](const ScriptArgs& a) {
        // The argument positions and fallbacks match those of newTextfield one for one, so a
        // script can switch between the two without changing its call. A change to one layout
        // needs the same change in the other.
        const std::optional<std::string> font =
            a.value(3).isNullish() ? std::nullopt : std::optional<std::string>(a.text(3));
        return shown(Tool_Textfield::newMyTextfield(a.number(0), a.number(1), a.text(2), font ? &*font : nullptr,
                                                    a.number(4), a.value(5).toUint32(), a.text(6, "中"),
                                                    a.text(7, "中"), a.flag(8), a.flag(9)));
    });
    ScriptArgs::method(text, "copyTextfield", [](const ScriptArgs& a) {
        auto field = a.value(0).asHost<pf::gpu::TextField>();
        return field ? shown(Tool_Textfield::copyTextfield(*field)) : pf::Value::null();
    });
    ScriptArgs::action(text, "changeTextColor", [](const ScriptArgs& a) {
        Tool_Textfield::changeTextColor(a.value(0).asHost<pf::gpu::TextField>().get(), a.value(1).toUint32());
    });
    using Align = void (*)(pf::gpu::TextField&, std::string_view);
    // Naming the Align type gives both functions one pointer type, so a single body serves them.
    // The init capture copies the pointer, which has to outlast this loop.
    for (auto [name, align] : {std::pair<const char*, Align>{"onChangeV_UpDown", &Tool_Textfield::onChangeV_UpDown},
                               std::pair<const char*, Align>{"onChangeA_LeftRight",
                                                             &Tool_Textfield::onChangeA_LeftRight}})
        ScriptArgs::action(text, name, [align = align](const ScriptArgs& a) {
            // A value that is not a GPU text field is skipped quietly. With no second argument the
            // alignment is "中", the same fallback the two constructors above use.
            if (auto field = a.value(0).asHost<pf::gpu::TextField>()) align(*field, a.text(1, "中"));
        });
    ScriptArgs::method(text, "verticalAlign", [](const ScriptArgs& a) { return Tool_Textfield::verticalAlign(a.text(0)); });
    ScriptArgs::method(text, "horizontalAlign",
                       [](const ScriptArgs& a) { return Tool_Textfield::horizontalAlign(a.text(0)); });
}

// The GPU layer's mesh styles, made by name for changeMeshStyle.
void registerMeshStyles(pf::ModuleClasses& module) {
    module.add("gpu.MeshStyle").factory([](std::span<const pf::Value>) {
        return pf::gpu::MeshStyleValue::wrap(std::make_shared<pf::gpu::MeshStyle>());
    });
    module.add("gpu.AlphaThresholdStyle").factory([](std::span<const pf::Value> args) {
        // Factories receive the bare argument span, not going through callable, so the wrapper is
        // made by hand here. Constructing with no argument gives a threshold of 0.5; constructing
        // with 0.2 gives 0.2.
        const ScriptArgs a(args);
        return pf::gpu::MeshStyleValue::wrap(std::make_shared<pf::gpu::AlphaThresholdStyle>(a.number(0, 0.5)));
    });
}

void registerViewFit(pf::ModuleClasses& module) {
    auto& fit = module.add("com.MyClass.Tools.Tool_ViewFit");
    ScriptArgs::method(fit, "isFat", [](const ScriptArgs&) { return Tool_ViewFit::isFat(); });
    ScriptArgs::method(fit, "scaleAuto", [](const ScriptArgs&) { return Tool_ViewFit::scaleAuto(); });
    ScriptArgs::action(fit, "onViewFitF", [](const ScriptArgs& a) {
        Tool_ViewFit::onViewFitF(a.value(0).asHost<pf::gpu::DisplayObjectContainer>());
    });
    // A window of either display list.
    ScriptArgs::action(fit, "onWindowFitScreen", [](const ScriptArgs& a) {
        // The pointer type found by the cast picks the overload. The GPU list is tried first, the
        // classic one only if that fails, and a value from neither is left alone.
        if (auto gpu = a.value(0).asHost<pf::gpu::DisplayObject>())
            Tool_ViewFit::onWindowFitScreen(gpu, a.number(1));
        else if (auto classic = a.value(0).asHost<pf::classic::DisplayObject>())
            Tool_ViewFit::onWindowFitScreen(classic, a.number(1));
    });
}

}  // namespace

// Call once the module is ready to take classes. Each helper adds its own names and looks up none
// from the others, so their order here carries no dependency.
void registerBundleClasses(pf::ModuleClasses& module) {
    registerSourceManager(module);
    registerSourceGroup(module);
    registerImageTools(module);
    registerTextTools(module);
    registerViewFit(module);
    registerMeshStyles(module);
    module.add("com.MyClass.Tools.TmpTween").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        auto tween = a.value(0).asHost<pf::gpu::Tween>();
        // The tween is tested before it is moved into create, and a first argument that is not a
        // GPU tween gives null instead of a wrapper. The other two arguments are forwarded as raw
        // values.
        return tween ? pf::Value(TmpTween::create(std::move(tween), a.value(1), a.value(2))) : pf::Value::null();
    });
}
