#pragma once
// ClassicClips: what the classic overlays (alert, toast, busy clip) share:
// making a clip from the class the app's entry hands over, and finding the
// classic top and view layers' sprites.
#include <memory>
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf::classic {
class DisplayObject;
class DisplayObjectContainer;
class Sprite;
class TextField;
}

class ClassicClips {
public:
    // A new instance of `cls` (a class value or a factory function) when it
    // is a classic display object; null otherwise or when making it fails.
    static std::shared_ptr<pf::classic::DisplayObject> make(const pf::Value& cls);
    // The text field child `name` of `parent`, or null.
    static pf::classic::TextField* textField(const pf::classic::DisplayObjectContainer* parent, std::string_view name);
    // The classic layers' sprites; null while there is none.
    static std::shared_ptr<pf::classic::Sprite> topLayer();
    static std::shared_ptr<pf::classic::Sprite> viewLayer();
};
