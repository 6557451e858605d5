#pragma once
// OlderUpdateStore: the older version store (the facade VertionVo) as the
// resource loaders read updated copies, for runs that set
// MySourceManager::NEWManager false. Each read goes to the facade's
// singleton, made again after onClearAllVer dropped it. Pictures the store
// keeps as compressed texture data read as missing here, so the packaged
// copy is loaded in their place.
#include "bundle/source/SourceUpdateStore.h"

class OlderUpdateStore : public SourceUpdateStore {
public:
    double getVertion(const std::string& id) override;
    std::shared_ptr<pf::gpu::BitmapData> getBitmapdata(const std::string& name) override;
    std::shared_ptr<pf::gpu::BitmapData> getSWF_BitmapData(const std::string& name) override;
    std::optional<std::vector<std::uint8_t>> getSWF_Bytes(const std::string& name) override;
    std::optional<std::string> getSWF_XML(const std::string& name) override;
    // Empty when the stored library is missing.
    std::string getKMCPath(const std::string& name) override;
    std::optional<std::string> getDataSource(const std::string& file) override;
    void onClearAllVer() override;
};
