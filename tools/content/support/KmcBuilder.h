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
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class BitmapData;
}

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
        // A frame-script text of `scriptObj2` (run by the clip's script host).
        Symbol& frameScript(int frame, std::string_view text);
        // An effect record {libName, mcName, p}; an empty libName leaves the
        // key out (the clip's own library).
        Symbol& effect(int frame, std::string_view libName, std::string_view mcName,
                       pf::Value p = pf::Value::object());
        // A bind point {x, y, r} of `effectMoveInfo` at that frame.
        Symbol& bindPoint(int frame, std::string_view name, double x, double y, double r = 0);
        // A path record {id, ...} of `pathObject` at that frame.
        Symbol& path(int frame, std::string_view id, pf::Value record = pf::Value::object());
        // The frame's `frameInfo` record (made on first use): position.
        pf::Value frameInfo(int frame);
        // An entry of one of `frameInfo`'s per-frame tables: "peo" (particle
        // emitters), "peo2" (particle-description systems), "meo" (ripples).
        Symbol& frameInfoEntry(std::string_view table, int frame, pf::Value entry);
        // A frame sound entry {libName, v: 1, ...}; `entry` adds or replaces
        // keys (type, tg, st, et, eIn, eOut, fileName, p).
        Symbol& sound(int frame, std::string_view soundName, pf::Value entry = pf::Value::object());
        Symbol& set(std::string_view key, pf::Value value);
        const pf::Value& value() const { return symbol_; }

    private:
        pf::Value listAt(std::string_view table, int frame);
        static pf::Value listIn(pf::Value& holder, std::string_view table, int frame);
        pf::Value symbol_;
    };

    // A picture of one colour, or a drawn one (bitmap set).
    struct Picture {
        std::string name;
        int width;
        int height;
        std::uint32_t argb;
        std::shared_ptr<pf::gpu::BitmapData> bitmap;
    };

    // A skeleton entry of `aliasObj`: its skeleton description (bones,
    // slots, parts on regions, keyed moves, events, mixes), its regions
    // packed into one page picture written beside the library, and its
    // labels, areas and effects. Angles are degrees.
    class Skeleton {
    public:
        Skeleton(pf::Value entry, std::vector<Picture>* regions) : entry_(std::move(entry)), regions_(regions) {}
        Skeleton& bone(std::string_view name, std::string_view parent, double x, double y, double rot = 0,
                       double sx = 1, double sy = 1);
        Skeleton& slot(std::string_view name, std::string_view bone, std::string_view attachment = {});
        // A region of one colour on the page.
        Skeleton& region(std::string_view name, int width, int height, std::uint32_t argb);
        // A rectangular part of the slot showing the region, centred on
        // (x, y) in its bone's space.
        Skeleton& part(std::string_view slot, std::string_view attachment, std::string_view region, double x,
                       double y, double w, double h, double rot = 0);
        // A key of a bone channel ("rot", "x", "y", "sx", "sy") of a move.
        Skeleton& key(std::string_view move, std::string_view bone, std::string_view channel, double t, double v);
        // The slot shows the attachment (empty: none) from time t.
        Skeleton& show(std::string_view move, std::string_view slot, double t, std::string_view attachment);
        Skeleton& event(std::string_view move, double t, std::string_view name, int intValue = 0,
                        std::string_view stringValue = {});
        Skeleton& mix(std::string_view from, std::string_view to, double seconds);
        // A label record {label, begin, end}; extra keys through labelSet.
        Skeleton& label(std::string_view name, int begin, int end);
        Skeleton& labelSet(std::string_view name, std::string_view key, pf::Value value);
        Skeleton& area(std::string_view label, int frame, std::string_view id, double x, double y, double w, double h);
        Skeleton& effect(std::string_view label, int frame, std::string_view libName, std::string_view mcName,
                         pf::Value p = pf::Value::object());
        // A key of the entry itself (fps, totalFrame, screenH, ...); the
        // description as JSON text with descriptionAsText.
        Skeleton& set(std::string_view key, pf::Value value);
        Skeleton& descriptionAsText();
        const pf::Value& value() const { return entry_; }

    private:
        pf::Value desc() const { return entry_.get("j"); }
        pf::Value table(const pf::Value& in, std::string_view key, bool isList = false) const;
        pf::Value perFrame(std::string_view table, std::string_view label, int frame);
        pf::Value entry_;
        std::vector<Picture>* regions_;
    };

    explicit KmcBuilder(std::string fileName);
    static KmcBuilder fromDescription(const pf::Value& description);

    const std::string& fileName() const { return fileName_; }
    // The symbol of that name, made on first use.
    Symbol symbol(std::string_view name);
    // The skeleton entry of that name, made on first use; its page is
    // "<name>_page.png" in the image folder.
    Skeleton skeleton(std::string_view name);
    KmcBuilder& rely(std::string_view dependency);
    KmcBuilder& moveData(std::string_view path);
    KmcBuilder& sound(std::string_view name, std::vector<std::uint8_t> bytes);
    KmcBuilder& set(std::string_view key, pf::Value value);
    // A picture of one colour (0xAARRGGBB) named `name` in atlas `atlas`.
    KmcBuilder& picture(std::string_view atlas, std::string_view name, int width, int height, std::uint32_t argb);
    // A drawn picture named `name` in atlas `atlas` (the content pack's).
    KmcBuilder& picture(std::string_view atlas, std::string_view name, std::shared_ptr<pf::gpu::BitmapData> bitmap);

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
    std::map<std::string, std::vector<Picture>> skeletonRegions_;
    bool xmlAsFiles_ = false;
};

}  // namespace pf::test
