// KFightItem: an item cell of the fight HUD; see the header.
#include "fight/hud/KFightItem.h"

#include "engine/foundation/KAssetManager.h"
#include "engine/text/KTextField.h"

// Builds one item cell in a fixed order, the library symbol first, then the icon, then the count
// text, so the text lies above the icon. A library given as a string is looked up through
// KAssetManager, and the icon is left out unless its library turns out to be an object.
std::shared_ptr<KFightItem> KFightItem::create(const pf::Value& libObj, const pf::Value& item, int count) {
    const pf::Value lib = libObj.isString() ? KAssetManager::getInstance().getLibObj(libObj.toString()) : libObj;
    auto cell = std::make_shared<KFightItem>(Options{});
    bind(cell, lib, kSymbol, 1, Options{});
    cell->item_ = item;
    const pf::Value ico = item.get("ico");
    if (ico.isObject() && !ico.get("mcName").isNullish()) {
        const pf::Value icoLib = ico.get("libObj").isString()
                                     ? KAssetManager::getInstance().getLibObj(ico.get("libObj").toString())
                                     : ico.get("libObj");
        if (icoLib.isObject())
            if (auto pic = KMovieClip::create(icoLib, ico.get("mcName").toString())) {
                pic->setX(kSize / 2);
                pic->setY(kSize / 2);
                cell->addChild(pic);
            }
    }
    KTextField::Settings settings;
    settings.color = 0x4A3728;
    settings.bold = true;
    cell->countText_ = KTextField::create("", 20, settings);
    if (cell->countText_) {
        cell->countText_->setTouchable(false);
        cell->addChild(cell->countText_);
    }
    // Has to follow the creation of countText_, because setCount stores the number and also fills
    // and places the text.
    cell->setCount(count);
    return cell;
}

void KFightItem::setCount(int count) {
    count_ = count;
    if (!countText_) return;
    // A count of 1 or less shows no number, though count_ keeps the real value: 3 gives "3", 1
    // gives an empty text.
    countText_->text(count > 1 ? std::to_string(count) : std::string());
    countText_->setX(kSize - 22);
    countText_->setY(kSize - 30);
}
