// Util's registry of texture restores in flight and its listeners.
#include <algorithm>

#include "engine/foundation/TextureRestore.h"
#include "engine/foundation/Util.h"

void Util::addTextureRestore(const std::shared_ptr<TextureRestore>& tr) {
    if (!tr) return;
    if (!textureRestoreV_) textureRestoreV_.emplace();
    if (std::find(textureRestoreV_->begin(), textureRestoreV_->end(), tr) == textureRestoreV_->end())
        textureRestoreV_->push_back(tr);
    textureRestoreModify(true, tr.get());
}

void Util::removeTextureResotre(TextureRestore* tr) {
    if (!textureRestoreV_) return;
    auto it = std::find_if(textureRestoreV_->begin(), textureRestoreV_->end(),
                           [tr](const std::shared_ptr<TextureRestore>& r) { return r.get() == tr; });
    if (it == textureRestoreV_->end()) return;
    // Kept alive until the listeners have heard of it.
    std::shared_ptr<TextureRestore> leaving = *it;
    textureRestoreV_->erase(it);
    textureRestoreModify(false, leaving.get());
}

int Util::textureRestoreCount() { return textureRestoreV_ ? static_cast<int>(textureRestoreV_->size()) : 0; }

void Util::textureRestoreModify(bool b, TextureRestore* tr) {
    if (!textureRestoryCatch_) return;
    pf::Value record = pf::Value::null();
    if (tr) record = pf::Value(std::static_pointer_cast<pf::Host>(tr->shared_from_this()));
    const int count = textureRestoreCount();
    // Last registered first, over a copy, so a listener may remove itself.
    std::vector<pf::Fn> listeners = *textureRestoryCatch_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        try {
            (*it)(pf::Value(b), record, pf::Value(count));
        } catch (...) {
        }
    }
}

void Util::addTexturRestoryListener(const pf::Fn& fun) {
    if (!textureRestoryCatch_) textureRestoryCatch_.emplace();
    if (std::find(textureRestoryCatch_->begin(), textureRestoryCatch_->end(), fun) == textureRestoryCatch_->end())
        textureRestoryCatch_->push_back(fun);
}

void Util::removeTextureRestoryListener(const pf::Fn& fun) {
    if (!textureRestoryCatch_) return;
    std::erase(*textureRestoryCatch_, fun);
}
