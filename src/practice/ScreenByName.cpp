/*
 * Builds a screen from its registered class name and hands it to MySceneManager; open goes through
 * make and then fadeTo, which turns the fade on just around the switch.
 */
#include "practice/ScreenByName.h"

#include <string>

#include "core/Config.h"
#include "core/MySceneManager.h"
#include "platform/dyn/ClassRegistry.h"

pf::Value ScreenByName::make(std::string_view name, std::span<const pf::Value> args) {
    const pf::ClassRecord* record = pf::ClassRegistry::instance().find(name);
    if (!record || !record->constructible()) {
        Config::Log("没有注册的界面：" + std::string(name));
        return pf::Value::null();
    }
    return record->construct(args);
}

bool ScreenByName::open(std::string_view name, std::span<const pf::Value> args) {
    const pf::Value scene = make(name, args);
    // A null from make ends here, before MySceneManager is touched.
    if (!scene.asHost()) return false;
    fadeTo(scene);
    return true;
}

void ScreenByName::fadeTo(const pf::Value& scene) {
    MySceneManager::Effect = pf::Value(true);
    MySceneManager::setScene(scene);
    MySceneManager::Effect = pf::Value(false);
}
