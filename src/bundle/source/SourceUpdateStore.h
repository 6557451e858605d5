#pragma once
// SourceUpdateStore: what the resource loaders read of the hot update's
// store. The store itself (`MyResourceVersion`) belongs to the server link,
// which stands above the bundles, so the loaders see it through this
// interface and the app hands them the instance (MySourceManager_App::updateStore).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pf::gpu {
class BitmapData;
}

class SourceUpdateStore {
public:
    virtual ~SourceUpdateStore() = default;

    // The stored version of a resource id; above 0 means an updated copy lies
    // in app storage.
    virtual double getVertion(const std::string& id) = 0;
    // The updated picture name + ".png"; null when it is missing or does not decode.
    virtual std::shared_ptr<pf::gpu::BitmapData> getBitmapdata(const std::string& name) = 0;
    // The three files of an updated bundle; empty / null when missing.
    virtual std::shared_ptr<pf::gpu::BitmapData> getSWF_BitmapData(const std::string& name) = 0;
    virtual std::optional<std::vector<std::uint8_t>> getSWF_Bytes(const std::string& name) = 0;
    virtual std::optional<std::string> getSWF_XML(const std::string& name) = 0;
    // The place of a stored engine movie library, relative to app storage.
    virtual std::string getKMCPath(const std::string& name) = 0;
    // A stored text (key + ".txt"); empty when its version is 0 or the file
    // is missing (the store then forgets the version).
    virtual std::optional<std::string> getDataSource(const std::string& file) = 0;
    // Forgets every version, so every resource falls back to its packaged copy.
    virtual void onClearAllVer() = 0;
};
