// KmcBuilder: real engine movie-library files for tests and content.
#include "support/KmcBuilder.h"

#include <fstream>
#include <stdexcept>

#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"

namespace pf::test {

namespace {

// Pictures of one atlas sit in a row, one transparent pixel apart.
constexpr int kGap = 1;

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// ----- keyframes -----

KmcBuilder::Key KmcBuilder::key(std::string libName) {
    return Key(pf::Value::object({{"libName", pf::Value(std::move(libName))}, {"x", 0}, {"y", 0}}));
}

KmcBuilder::Key KmcBuilder::empty() { return Key(pf::Value::object()); }

KmcBuilder::Key KmcBuilder::text(std::string val, double w, double h) {
    pf::Value tf = pf::Value::object({{"size", 20}, {"color", 0}});
    return Key(pf::Value::object(
        {{"text", pf::Value::object({{"val", pf::Value(std::move(val))}, {"tf", tf}, {"w", w}, {"h", h}})},
         {"x", 0},
         {"y", 0}}));
}

KmcBuilder::Key& KmcBuilder::Key::at(double x, double y) {
    record_.set("x", x);
    record_.set("y", y);
    return *this;
}

KmcBuilder::Key& KmcBuilder::Key::span(int frameNum) { return set("frameNum", frameNum); }

KmcBuilder::Key& KmcBuilder::Key::move(double mx, double my) {
    record_.set("mx", mx);
    record_.set("my", my);
    return *this;
}

KmcBuilder::Key& KmcBuilder::Key::alpha(double al, double mal) {
    record_.set("al", al);
    if (mal != 0) record_.set("mal", mal);
    return *this;
}

KmcBuilder::Key& KmcBuilder::Key::pivot(double cx, double cy) {
    record_.set("cx", cx);
    record_.set("cy", cy);
    return *this;
}

KmcBuilder::Key& KmcBuilder::Key::name(std::string mcName) { return set("mcName", pf::Value(std::move(mcName))); }

KmcBuilder::Key& KmcBuilder::Key::set(std::string_view key, pf::Value value) {
    record_.set(key, std::move(value));
    return *this;
}

// ----- symbols -----

KmcBuilder::Symbol& KmcBuilder::Symbol::frames(int totalFrame) { return set("totalFrame", totalFrame); }

KmcBuilder::Symbol& KmcBuilder::Symbol::frameTime(double ms) { return set("frameTime", ms); }

KmcBuilder::Symbol& KmcBuilder::Symbol::label(std::string_view name, int begin, int end) {
    pf::Value labels = symbol_.get("frameLabels");
    if (!labels.isObject()) {
        labels = pf::Value::object();
        symbol_.set("frameLabels", labels);
    }
    pf::Value record = pf::Value::object({{"begin", begin}});
    if (end >= 0) record.set("end", end);
    labels.set(name, record);
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::layer(const std::vector<Key>& keyframes) {
    pf::Value layers = symbol_.get("layers");
    if (!layers.isArray()) {
        layers = pf::Value::array();
        symbol_.set("layers", layers);
    }
    pf::Value list = pf::Value::array();
    for (const Key& k : keyframes) list.asArray()->push(k.record());
    layers.asArray()->push(list);
    return *this;
}

pf::Value KmcBuilder::Symbol::listAt(std::string_view table, int frame) {
    pf::Value t = symbol_.get(table);
    if (!t.isObject()) {
        t = pf::Value::object();
        symbol_.set(table, t);
    }
    pf::Value list = t.get(pf::Value(frame));
    if (!list.isArray()) {
        list = pf::Value::array();
        t.set(pf::Value(frame), list);
    }
    return list;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::area(int frame, std::string_view id, double x, double y, double w, double h,
                                             int fNum) {
    pf::Value record = pf::Value::object({{"id", pf::Value(id)}, {"x", x}, {"y", y}, {"w", w}, {"h", h}});
    if (fNum > 0) record.set("fNum", fNum);
    listAt("areaObject", frame).asArray()->push(record);
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::script(int frame, std::string_view text, int frameNum) {
    pf::Value table = symbol_.get("scriptObj");
    if (!table.isObject()) {
        table = pf::Value::object();
        symbol_.set("scriptObj", table);
    }
    pf::Value record = pf::Value::object({{"o_info", pf::Value(text)}});
    if (frameNum > 0) record.set("frameNum", frameNum);
    table.set(pf::Value(frame), record);
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::effect(int frame, std::string_view libName, std::string_view mcName) {
    listAt("effects", frame)
        .asArray()
        ->push(pf::Value::object({{"libName", pf::Value(libName)}, {"mcName", pf::Value(mcName)}, {"p", pf::Value::object()}}));
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::sound(int frame, std::string_view soundName) {
    listAt("soundObj", frame).asArray()->push(pf::Value::object({{"libName", pf::Value(soundName)}, {"v", 1}}));
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::set(std::string_view key, pf::Value value) {
    symbol_.set(key, std::move(value));
    return *this;
}

// ----- the library -----

KmcBuilder::KmcBuilder(std::string fileName)
    : fileName_(std::move(fileName)),
      library_(pf::Value::object({{"fileName", pf::Value(fileName_)},
                                  {"mcObjs", pf::Value::object()},
                                  {"imgArr", pf::Value::array()},
                                  {"scale", 1}})) {}

KmcBuilder KmcBuilder::fromDescription(const pf::Value& description) {
    KmcBuilder b(description.get("fileName").toString());
    if (std::shared_ptr<pf::Object> all = description.asObject()) {
        for (const auto& [key, value] : *all) {
            if (key == "fileName") continue;
            if (key == "symbols") {
                if (std::shared_ptr<pf::Object> symbols = value.asObject())
                    for (const auto& [name, symbol] : *symbols) b.library_.get("mcObjs").set(std::string_view(name), symbol);
            } else if (key == "pictures") {
                if (std::shared_ptr<pf::Array> pictures = value.asArray())
                    for (const pf::Value& p : pictures->items())
                        b.picture(p.get("atlas").toString(), p.get("name").toString(), p.get("w").toInt32(),
                                  p.get("h").toInt32(), p.get("argb").toUint32());
            } else {
                b.library_.set(std::string_view(key), value);
            }
        }
    }
    return b;
}

KmcBuilder::Symbol KmcBuilder::symbol(std::string_view name) {
    pf::Value symbols = library_.get("mcObjs");
    pf::Value s = symbols.get(name);
    if (!s.isObject()) {
        s = pf::Value::object({{"totalFrame", 1}, {"frameTime", 33}});
        symbols.set(name, s);
    }
    return Symbol(s);
}

KmcBuilder& KmcBuilder::rely(std::string_view dependency) {
    pf::Value now = library_.get("rely");
    std::string text = now.isString() && !now.toString().empty() ? now.toString() + ";" : std::string();
    library_.set("rely", pf::Value(text + std::string(dependency)));
    return *this;
}

KmcBuilder& KmcBuilder::moveData(std::string_view path) { return set("moveData", pf::Value(path)); }

KmcBuilder& KmcBuilder::sound(std::string_view name, std::vector<std::uint8_t> bytes) {
    pf::Value sounds = library_.get("sObj");
    if (!sounds.isObject()) {
        sounds = pf::Value::object();
        library_.set("sObj", sounds);
    }
    sounds.set(name, pf::Value(std::make_shared<pf::ByteArray>(std::move(bytes))));
    return *this;
}

KmcBuilder& KmcBuilder::set(std::string_view key, pf::Value value) {
    library_.set(key, std::move(value));
    return *this;
}

KmcBuilder& KmcBuilder::picture(std::string_view atlas, std::string_view name, int width, int height,
                                std::uint32_t argb) {
    atlases_[std::string(atlas)].push_back(Picture{std::string(name), width, height, argb});
    return *this;
}

KmcBuilder& KmcBuilder::atlasXmlAsFiles() {
    xmlAsFiles_ = true;
    return *this;
}

KmcBuilder& KmcBuilder::file(std::string_view name, int width, int height, std::uint32_t argb) {
    files_.push_back(Picture{std::string(name), width, height, argb});
    return *this;
}

namespace {

std::string atlasXml(const std::string& atlas, const std::vector<KmcBuilder::Picture>& pictures) {
    std::string xml = "<TextureAtlas imagePath=\"" + atlas + ".png\">";
    int x = 0;
    for (const KmcBuilder::Picture& p : pictures) {
        xml += "<SubTexture name=\"" + p.name + "\" x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" +
               std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) + "\"/>";
        x += p.width + kGap;
    }
    return xml + "</TextureAtlas>";
}

}  // namespace

pf::Value KmcBuilder::library() const {
    std::vector<std::uint8_t> copy = pf::amf3::encode(library_);
    pf::Value lib = *pf::amf3::decode(copy);
    pf::Value images = pf::Value::array();
    for (const auto& [atlas, pictures] : atlases_) {
        pf::Value entry = pf::Value::object({{"name", pf::Value(atlas)}});
        if (!xmlAsFiles_) entry.set("xmlStr", pf::Value(atlasXml(atlas, pictures)));
        images.asArray()->push(entry);
    }
    // An image list set by hand stands when the builder packs no atlas.
    if (!atlases_.empty()) lib.set("imgArr", images);
    return lib;
}

std::vector<std::uint8_t> KmcBuilder::bytes(bool asJsonText) const {
    pf::Value lib = library();
    if (!asJsonText) return pf::amf3::encode(lib);
    std::optional<std::string> text = pf::Json::stringify(lib);
    if (!text) throw std::runtime_error("library has no JSON form");
    return pf::amf3::encode(pf::Value(*text));
}

std::filesystem::path KmcBuilder::write(const std::filesystem::path& folder, bool asJsonText) const {
    std::filesystem::path file = folder / (fileName_ + ".kmc");
    writeFile(file, bytes(asJsonText));
    for (const auto& [atlas, pictures] : atlases_) {
        int width = 0;
        int height = 1;
        for (const Picture& p : pictures) {
            width += p.width + kGap;
            height = std::max(height, p.height);
        }
        pf::gpu::BitmapData sheet(std::max(width, 1), height);
        int x = 0;
        for (const Picture& p : pictures) {
            for (int py = 0; py < p.height; ++py)
                for (int px = 0; px < p.width; ++px) sheet.setPixel32(x + px, py, p.argb);
            x += p.width + kGap;
        }
        writeFile(folder / fileName_ / (atlas + ".png"), sheet.encodePng());
        if (xmlAsFiles_) {
            std::string xml = atlasXml(atlas, pictures);
            writeFile(folder / fileName_ / (atlas + ".xml"), std::vector<std::uint8_t>(xml.begin(), xml.end()));
        }
    }
    for (const Picture& p : files_) {
        pf::gpu::BitmapData picture(p.width, p.height, p.argb);
        writeFile(folder / fileName_ / p.name, picture.encodePng());
    }
    return file;
}

}  // namespace pf::test
