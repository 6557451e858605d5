/*
 * Turns a screen name into a scene object and hands it to the scene manager, with or without a
 * fade. Names are looked up in the class registry first and then offered to the fallback, so open
 * needs only a name and arguments. The registration function at the end supplies the factories
 * that make relies on, and must run before these screens are asked for by name.
 */
#include "hall/HallScenes.h"

#include "core/Config.h"
#include "core/MySceneManager.h"
#include "hall/View_Home.h"
#include "hall/View_Login_Plus.h"
#include "hall/View_Map.h"
#include "platform/dyn/ClassRegistry.h"

pf::Value HallScenes::make(std::string_view name, std::span<const pf::Value> args) {
    const pf::ClassRecord* record = pf::ClassRegistry::instance().find(name);
    if (!record || !record->constructible()) {
        // The fallback's answer counts only when it holds a host object; otherwise the name is
        // logged as unregistered.
        if (fallback)
            if (pf::Value scene = fallback(name, args); scene.asHost()) return scene;
        Config::Log("没有注册的界面：" + std::string(name));
        return pf::Value::null();
    }
    return record->construct(args);
}

bool HallScenes::open(std::string_view name, std::span<const pf::Value> args, bool fade) {
    const pf::Value scene = make(name, args);
    // A registered factory's result comes back from make unchecked, so it is tested here before
    // the current scene is replaced.
    if (!scene.asHost()) return false;
    if (fade)
        fadeTo(scene);
    else
        MySceneManager::setScene(scene);
    return true;
}

void HallScenes::fadeTo(const pf::Value& scene) {
    // The flag surrounds this one switch; it ends as null whatever it held before, so later
    // switches do not inherit the fade.
    MySceneManager::Effect = pf::Value(true);
    MySceneManager::setScene(scene);
    MySceneManager::Effect = pf::Value::null();
}

bool HallScenes::standsBare(const pf::Value& scene) {
    // A value without a host gives a null pointer here, both casts then fail, and the answer is
    // false.
    const auto host = scene.asHost();
    if (const auto* home = dynamic_cast<const View_Home*>(host.get())) return home->standsBare();
    if (const auto* map = dynamic_cast<const View_Map*>(host.get())) return map->standsBare();
    return false;
}

void registerHallClasses(pf::ModuleClasses& module) {
    module.add("Hall.View_Login_Plus").factory([](std::span<const pf::Value>) {
        return pf::Value(std::static_pointer_cast<pf::Host>(View_Login_Plus::create()));
    });
    View_Home::registerClass(module);
    // The course map of the subject its argument names (the last opened one
    // without).
    module.add("Hall.View_Map").factory([](std::span<const pf::Value> args) {
        const std::string subject = args.empty() ? View_Map::subject() : args[0].toString();
        return pf::Value(std::static_pointer_cast<pf::Host>(View_Map::create(subject)));
    });
}
