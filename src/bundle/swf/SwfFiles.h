#pragma once
// SwfFiles: finds and reads the three files of one bundle in a folder and
// builds its texture store: <name>.bytes (the description, kept in the
// store under the bundle name), <name>.xml (the atlas) and the atlas picture,
// taken as <name>.png, else <name>.atf, else <name>.jpg.
//
// Compressed ".atf" pictures are compressed texture files of the GPU layer
// (platform/gpu/CompressedTexture.h); one that breaks the file's rules
// fails the load with the reason, and a packaged ".png" of the same bundle
// is never shadowed by it because ".png" is looked for first.
#include <filesystem>
#include <memory>
#include <string>

#include "bundle/swf/Swf.h"

namespace pf::gpu {
class TextureStore;
}

class SwfFiles {
public:

    // Null (with the reason in `error`) when a file is missing or does not
    // decode; needs a drawing context for the picture.
    static std::shared_ptr<pf::gpu::TextureStore> loadStore(const std::filesystem::path& folder, const std::string& name,
                                                            std::string& error);
    // Loads the files and reads the bundle: the callback runs exactly once,
    // with the bundle or with null (a failed file load is logged with the
    // reader's error line).
    static void open(const std::filesystem::path& folder, const std::string& name, const Swf::Callback& callback);
};
