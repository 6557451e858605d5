// MyMap_opition: options filled from a laid-out sprite, and their sources.
#include "bundle/map/MyMap_opition.h"

#include "bundle/map/MyMap_objdata.h"
#include "bundle/map/MyMap_object.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "platform/dyn/Array.h"

namespace {

// The position of `link` in an array of link names, or -1.
int indexOfLink(const pf::Value& links, const std::string& link) {
    // A missing list and a missing link both give -1, which the caller treats alike.
    if (!links.isArray()) return -1;
    for (std::size_t i = 0; i < links.length(); ++i)
        if (links.at(i).isString() && links.at(i).toString() == link) return static_cast<int>(i);
    return -1;
}

bool sameNumber(const pf::Value& v, double n) { return v.isNumber() && v.toNumber() == n; }

}  // namespace

void MyMap_opition::addSpriteAllChildIntoAlways(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite) {
    if (!sprite || !swfs.isArray()) return;
    // An existing list is kept and appended to, so a second call with the same sprite adds its
    // records again.
    if (!objectsAlways.isArray()) objectsAlways = pf::Value::array();
    const std::size_t entries = swfs.length();
    for (int ci = 0; ci < sprite->numChildren(); ++ci) {
        const auto child = sprite->getChildAt(ci);
        const auto source = MyMap_object::sourceOf(child.get());
        if (!source) continue;
        for (std::size_t e = 0; e < entries; ++e) {
            const pf::Value entry = swfs.at(e);
            if (!entry.isObject() || !entry.get("swf").isString() || entry.get("swf").toString() != source->swf)
                continue;
            // The position matters because presets may name a link by number. With url ["a", "b"],
            // a child made from "b" gets 1.
            const int urlIndex = indexOfLink(entry.get("url"), source->url);
            MyMap_objdata d;
            d.x = child->x();
            d.y = child->y();
            d.name = child->name();
            if (presuppositions.isArray()) {
                // The loop ends once pid is set, so the first matching preset wins.
                for (std::size_t p = 0; p < presuppositions.length() && !d.pid; ++p) {
                    const pf::Value preset = presuppositions.at(p);
                    const pf::Value url = preset.get("url");
                    // A child of bundle entry 1 whose link is at position 2 matches a preset with
                    // swf 1 and url 2.
                    const bool byIndex = sameNumber(preset.get("swf"), static_cast<double>(e)) && urlIndex >= 0 &&
                                         sameNumber(url, urlIndex);
                    // Link texts are compared only when the entry's own list lacks the link.
                    const bool byName = urlIndex == -1 && url.isString() && url.toString() == source->url;
                    if (byIndex || byName) d.pid = static_cast<int>(p);
                }
            }
            if (!d.pid) {
                const auto b = Tool_SpriteUtils::getBounds(*child, sprite.get());
                MyMap_presupposition own;
                // Stored as texts, bundle and link need no lookup in swfs when the preset is
                // resolved.
                own.swf = pf::Value(source->swf);
                own.url = pf::Value(source->url);
                own.layer = 4;
                // The child's position is taken off, so the rectangle is relative to the child:
                // bounds starting at 90 for a child at 100 give x -10.
                own.rec = MyMap_object::Rec{b.x - child->x(), b.y - child->y(), b.width, b.height};
                d.selfInfo = own;
                // The matrix goes only into records with their own preset; a child matched by pid
                // keeps just its position and name.
                d.mt = child->transformationMatrix();
            }
            objectsAlways.asArray()->push(d.toValue());
            // One record per child, even when several entries report the same bundle name.
            break;
        }
    }
}

void MyMap_opition::addSource(const pf::Value& list) const {
    if (!list.isArray() || !swfs.isArray()) return;
    for (std::size_t e = 0; e < swfs.length(); ++e) {
        const pf::Value name = swfs.at(e).get("name");
        // An entry without a name has nothing to load, so it adds no tuple.
        if (name.isNullish()) continue;
        list.asArray()->push(pf::Value::array({name, pf::Value("swf")}));
    }
}
