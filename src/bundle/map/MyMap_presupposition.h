#pragma once
// MyMap_presupposition: a preset kind of map object: the bundle and link its
// content comes from, the layer it goes on and its content rectangle. An
// object record names a preset by index, or carries one of its own.
#include <optional>
#include <string>

#include "bundle/map/MyMap_object.h"
#include "platform/dyn/Value.h"

class MyMap_presupposition {
public:
    struct Source {
        std::string swf;
        std::string url;
    };

    // From a plain record {swf, url, layer, rec}; what is missing stays unset.
    static MyMap_presupposition fromValue(const pf::Value& record);
    pf::Value toValue() const;

    // The bundle and link named. A numeric swf picks an entry {name, swf, url}
    // of `swfs` (the bundle is the entry's swf); a numeric url then picks one
    // of that entry's links. Texts are the names themselves. What does not
    // resolve gives an empty text, so no content is made for it.
    Source resolve(const pf::Value& swfs) const;

    // An index into the option's bundle list, or a bundle name.
    pf::Value swf = pf::Value::null();
    // An index into that bundle's link list, or a link name.
    pf::Value url = pf::Value::null();
    int layer = 0;
    std::optional<MyMap_object::Rec> rec;
};
