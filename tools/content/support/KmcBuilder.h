#pragma once
// KmcBuilder: writes real engine movie libraries (".kmc": one AMF 3 value)
// from a small description: symbols with frames, frame time, labels, layers
// of keyframe records, areas (boxes), frame scripts, effects and sounds;
// dependencies; and pictures packed into atlases whose PNG files go into the
// library's image folder beside the ".kmc" file. Tests and the content
// builder share it (library pf_kmc_builder, which needs only libpf).
//
//     KmcBuilder b("hero");
//     b.symbol("root").frames(3).label("walk", 0, 3)
//      .layer({KmcBuilder::key("img_a").at(0, 0).span(2).move(-5, 0)});
//     b.picture("atlas0", "img_a", 8, 8, 0xFFFF0000);
//     b.write(dir / "res" / "person");   // hero.kmc, hero/atlas0.png
//
// A description may also come as a value (fromDescription), the form the
// content texts use: {"fileName", "rely", "moveData", "symbols": {name:
// {"totalFrame", "frameTime", "frameLabels", "layers", "areaObject",
// "scriptObj", "effects", "soundObj", ...}}, "pictures": [{"atlas",
// "name", "w", "h", "argb"}], any other key as it stands}.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Value.h"

namespace pf::test {

class KmcBuilder {
public:
    // One keyframe record of a layer, as the file holds it.
    class Key {
    public:
        explicit Key(pf::Value record) : record_(std::move(record)) {}
        Key& at(double x, double y);
        // Further frames this keyframe covers.
        Key& span(int frameNum);
        // Per-frame deltas, subtracted once per frame (x - mx * k).
        Key& move(double mx, double my);
        Key& alpha(double al, double mal = 0);
        Key& pivot(double cx, double cy);
        Key& name(std::string mcName);
        Key& set(std::string_view key, pf::Value value);
        const pf::Value& record() const { return record_; }

    private:
        pf::Value record_;
    };
    // A keyframe showing a texture or symbol.
    static Key key(std::string libName);
    // A keyframe without a library name (a continuation, or nothing).
    static Key empty();
    static Key text(std::string val, double w, double h);

    class Symbol {
    public:
        explicit Symbol(pf::Value symbol) : symbol_(std::move(symbol)) {}
        Symbol& frames(int totalFrame);
        Symbol& frameTime(double ms);
        // end is exclusive; -1 leaves it out (to the end).
        Symbol& label(std::string_view name, int begin, int end = -1);
        Symbol& layer(const std::vector<Key>& keyframes);
        Symbol& area(int frame, std::string_view id, double x, double y, double w, double h, int fNum = 0);
        Symbol& script(int frame, std::string_view text, int frameNum = 0);
        Symbol& effect(int frame, std::string_view libName, std::string_view mcName);
        Symbol& sound(int frame, std::string_view soundName);
        Symbol& set(std::string_view key, pf::Value value);
        const pf::Value& value() const { return symbol_; }

    private:
        pf::Value listAt(std::string_view table, int frame);
        pf::Value symbol_;
    };

    // A picture of one colour.
    struct Picture {
        std::string name;
        int width;
        int height;
        std::uint32_t argb;
    };

    explicit KmcBuilder(std::string fileName);
    static KmcBuilder fromDescription(const pf::Value& description);

    const std::string& fileName() const { return fileName_; }
    // The symbol of that name, made on first use.
    Symbol symbol(std::string_view name);
    KmcBuilder& rely(std::string_view dependency);
    KmcBuilder& moveData(std::string_view path);
    KmcBuilder& sound(std::string_view name, std::vector<std::uint8_t> bytes);
    KmcBuilder& set(std::string_view key, pf::Value value);
    // A picture of one colour (0xAARRGGBB) named `name` in atlas `atlas`.
    KmcBuilder& picture(std::string_view atlas, std::string_view name, int width, int height, std::uint32_t argb);

    // Atlas XML goes into <atlas>.xml files beside the pictures instead of
    // the library's `xmlStr`.
    KmcBuilder& atlasXmlAsFiles();
    // A further picture of one colour written into the image folder under
    // `name` (a skeleton page, a picture an entry names by hand).
    KmcBuilder& file(std::string_view name, int width, int height, std::uint32_t argb);

    // The library object as the file holds it.
    pf::Value library() const;
    // The file: the library as one AMF 3 value, or as JSON text inside one.
    std::vector<std::uint8_t> bytes(bool asJsonText = false) const;
    // Writes <folder>/<fileName>.kmc and the atlas pictures into
    // <folder>/<fileName>/; returns the ".kmc" path.
    std::filesystem::path write(const std::filesystem::path& folder, bool asJsonText = false) const;

private:
    std::string fileName_;
    pf::Value library_;
    std::map<std::string, std::vector<Picture>> atlases_;
    std::vector<Picture> files_;
    bool xmlAsFiles_ = false;
};

}  // namespace pf::test
