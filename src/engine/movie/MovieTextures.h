#pragma once
// The one place where engine clips and layer elements get a library's
// textures: a link name of a library (a library object or a loaded
// library's name) to its GPU texture through the asset manager's texture
// table (getLibTexture), or null. Clipped large pictures come as pieces
// from the library's `clipping` table.
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"
#include "platform/gpu/Texture.h"

class MovieTextures {
public:
    MovieTextures() = delete;

    // A loaded library's object for a library name; the object itself else.
    static pf::Value resolveLib(const pf::Value& libObj);
    static std::shared_ptr<pf::gpu::Texture> get(const pf::Value& libObj, const std::string& name);

    struct Piece {
        std::shared_ptr<pf::gpu::Texture> texture;
        double x = 0;
        double y = 0;
    };
    // One piece at (0, 0) when the library has a texture of that name; else
    // one per entry of the library's clipping list for it, walked from the
    // last entry and ending at the first entry without a texture; none when
    // neither holds the name. The pieces come in list order.
    static std::vector<Piece> pieces(const pf::Value& libObj, const std::string& name);
};
