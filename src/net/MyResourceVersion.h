#pragma once
// MyResourceVersion: the hot update's store as the resource loaders read it:
// the version map "VerCon.data" in app storage (resource id to a version, or
// to a record whose "ver" is the version) and the updated copies beside it.
// Downloading updates is not part of it yet.
#include <memory>

#include "bundle/source/SourceUpdateStore.h"
#include "platform/dyn/Value.h"

class MyResourceVersion : public SourceUpdateStore {
public:
    static constexpr const char* kVersionFile = "VerCon.data";
    // The header of a wrapped picture: a UTF text, then a uint32 width (0:
    // compressed texture data follows, else an encoded picture).
    static constexpr std::string_view kWrappedHeader = "手动加密";

    // Made on first use from the version map; null after onClearAllVer.
    static std::shared_ptr<MyResourceVersion> instance;
    static MyResourceVersion& getInstance();
    // Deletes the version map and drops the store.
    static void clearAllVersions();

    double getVertion(const std::string& id) override;
    std::shared_ptr<pf::gpu::BitmapData> getBitmapdata(const std::string& name) override;
    std::shared_ptr<pf::gpu::BitmapData> getSWF_BitmapData(const std::string& name) override;
    std::optional<std::vector<std::uint8_t>> getSWF_Bytes(const std::string& name) override;
    std::optional<std::string> getSWF_XML(const std::string& name) override;
    std::string getKMCPath(const std::string& name) override;
    std::optional<std::string> getDataSource(const std::string& file) override;
    void onClearAllVer() override;

private:
    MyResourceVersion();
    std::shared_ptr<pf::gpu::BitmapData> readPicture(const std::string& file);
    pf::Value versions_;  // an object, or null without a map
};
