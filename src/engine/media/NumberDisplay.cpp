// The digit row.
#include "engine/media/NumberDisplay.h"

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/Image.h"

NumberDisplay::NumberDisplay(pf::Value libObj, int num, std::string prefix)
    : libObj(std::move(libObj)), prefix(std::move(prefix)) {
    number(num);
}

void NumberDisplay::number(int num) {
    std::string text = std::to_string(num);
    // An unchanged number keeps its images instead of building them again.
    if (_num == text) return;
    _num = text;
    Util::clearDisposeDisplay(this);
    for (char ch : text) {
        // Prefix "n" and 12 look up "n1" and "n2"; a minus sign is looked up the same way.
        auto texture = TextureValue::of(KAssetManager::getInstance().getLibTexture(libObj, prefix + ch));
        // A digit the library lacks leaves no gap: the next one follows on.
        if (!texture) continue;
        auto image = std::make_shared<pf::gpu::Image>(texture);
        // The row's width so far is the next x: after two digits 10 wide, the third starts at 20.
        image->setX(width());
        image->setY(0);
        addChild(image);
    }
}
