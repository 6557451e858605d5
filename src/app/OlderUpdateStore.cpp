// OlderUpdateStore: the older version store behind the resource loaders.
#include "app/OlderUpdateStore.h"

#include "core/MyLoaderBitmap.h"
#include "net/VertionVo.h"
#include "platform/gpu/BitmapData.h"

namespace {

VertionVo& store() { return VertionVo::getInstance(); }

// The store answers its picture reads within the call.
template <class Read>
std::shared_ptr<pf::gpu::BitmapData> picture(Read read) {
    // The callback writes into this local by reference, so the read has to call it before
    // returning. A read that answered later would write to a variable that is gone, and this
    // function would already have returned an empty pointer.
    std::shared_ptr<pf::gpu::BitmapData> pixels;
    read([&pixels](const pf::Value& value) { pixels = MyLoaderBitmap::pixelsOf(value); });
    return pixels;
}

}  // namespace

double OlderUpdateStore::getVertion(const std::string& id) { return store().getVertion(id); }

std::shared_ptr<pf::gpu::BitmapData> OlderUpdateStore::getBitmapdata(const std::string& name) {
    return picture([&](VertionVo_App::PictureCallback done) { store().getPNG_BitmapData(name, std::move(done)); });
}

std::shared_ptr<pf::gpu::BitmapData> OlderUpdateStore::getSWF_BitmapData(const std::string& name) {
    return picture([&](VertionVo_App::PictureCallback done) { store().getSWF_BitmapData(name, std::move(done)); });
}

std::optional<std::vector<std::uint8_t>> OlderUpdateStore::getSWF_Bytes(const std::string& name) {
    return store().getSWF_Bytes(name);
}

std::optional<std::string> OlderUpdateStore::getSWF_XML(const std::string& name) {
    pf::Value xml = store().getSWF_XML(name);
    // Anything but a string, null included, becomes nullopt, so toString never turns an absent
    // entry into text that a loader would try to parse.
    if (!xml.isString()) return std::nullopt;
    return xml.toString();
}

std::string OlderUpdateStore::getKMCPath(const std::string& name) { return store().getKMC地址(name).value_or(""); }

std::optional<std::string> OlderUpdateStore::getDataSource(const std::string& file) {
    // Only a trailing ".txt" in lower case is cut: "a.txt" is looked up as "a", while "a.TXT" and
    // "a.txt.bak" go through whole.
    const std::string name = file.ends_with(".txt") ? file.substr(0, file.size() - 4) : file;
    return store().getTXTSource(name);
}

void OlderUpdateStore::onClearAllVer() { store().onClearAllVer(); }
