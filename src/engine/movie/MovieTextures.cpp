// Texture lookups of the engine clips.
#include "engine/movie/MovieTextures.h"

#include <algorithm>

#include "engine/foundation/KAssetManager.h"
#include "platform/gpu/TextureValue.h"
#include "platform/dyn/Array.h"

// Turns a library name or library object into GPU textures for a link name, whole or in pieces.
// Both lookups pass their argument through resolveLib, so either form works and a resolved object
// goes through unchanged; a result that is not an object gives null or an empty list.
pf::Value MovieTextures::resolveLib(const pf::Value& libObj) {
    if (libObj.isString()) return KAssetManager::getInstance().getLibObj(libObj.toString());
    return libObj;
}

std::shared_ptr<pf::gpu::Texture> MovieTextures::get(const pf::Value& libObj, const std::string& name) {
    pf::Value lib = resolveLib(libObj);
    if (!lib.isObject()) return nullptr;
    return TextureValue::of(KAssetManager::getInstance().getLibTexture(lib, name));
}

std::vector<MovieTextures::Piece> MovieTextures::pieces(const pf::Value& libObj, const std::string& name) {
    std::vector<Piece> out;
    pf::Value lib = resolveLib(libObj);
    if (!lib.isObject()) return out;
    if (std::shared_ptr<pf::gpu::Texture> t = get(lib, name)) {
        out.push_back(Piece{t, 0, 0});
        return out;
    }
    std::shared_ptr<pf::Array> list = lib.get("clipping").get(std::string_view(name)).asArray();
    if (!list) return out;
    // Only the unbroken tail of the list survives: of A, B, C with no texture for B, just C comes
    // back. The pieces are gathered last to first, so the reversal below restores list order.
    for (auto it = list->items().rbegin(); it != list->items().rend(); ++it) {
        std::shared_ptr<pf::gpu::Texture> t = get(lib, it->get("name").toString());
        if (!t) break;
        out.push_back(Piece{t, it->get("x").toNumber(), it->get("y").toNumber()});
    }
    std::reverse(out.begin(), out.end());
    return out;
}
