#pragma once
// TextureRestore: brings back a texture the asset manager made from a file
// after the GPU context was lost. It stands as the restore handler of the
// texture's root; when the GPU layer has made the storage again it reads the
// file anew through the manager's loader (a picture goes through the
// library's colour options again) and uploads it. While it restores it
// stands in Util's restore registry, whose listeners hear how many textures
// are still on their way; a read that takes longer than kTimeLimitMs leaves
// the registry then (a late answer still uploads).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Texture.h"

class LoadFile;
struct LoadFileAnswer;

class TextureRestore : public pf::Host {
public:
    static constexpr double kTimeLimitMs = 5000;

    // Made through make(), which installs the restore handler.
    TextureRestore(std::shared_ptr<pf::gpu::Texture> t, std::string path, LoadFile* lf, bool isLoadTmp,
                   bool isAbsPath, pf::Value par);
    ~TextureRestore() override;

    static std::shared_ptr<TextureRestore> make(std::shared_ptr<pf::gpu::Texture> t, std::string path, LoadFile* lf,
                                                bool isLoadTmp, bool isAbsPath, pf::Value par = pf::Value::null());

    // Ends the record for good: the registry and the texture's root forget
    // it and a read in flight uploads nothing.
    void dispose();
    bool isDisposed() const { return !t_; }
    const std::string& path() const { return path_; }

    std::string_view className() const override { return "TextureRestore"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void restore();
    void answer(std::uint64_t token, const LoadFileAnswer& a);

    std::shared_ptr<pf::gpu::Texture> t_;
    std::string path_;
    LoadFile* lf_;
    bool isLoadTmp_;
    bool isAbsPath_;
    pf::Value par_;
    // Bumped by each restore and by dispose: the time limit and the read of
    // an older restore are void.
    std::uint64_t timeid_ = 0;
};
