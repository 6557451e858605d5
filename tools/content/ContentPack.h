#pragma once
// ContentPack: turns the text descriptions in content/ into the files the
// app and the local game server read.
//
//   content/bundles/*.json   one asset bundle each: its pictures, drawn here
//                            with cairo (rounded panels, vertical gradients,
//                            circles, ellipses, outlines, text in the CJK font
//                            fitted inside its shape, hard-edged polylines)
//                            and librsvg (SVG files of content/svg/, see
//                            Drawing.h), and its
//                            sections ("img", "spr", "text", ...) as the
//                            bundle holds them; placement records get the
//                            neutral transform where they leave it out;
//                            "compressed": true writes the atlas picture as
//                            a compressed texture file (ETC2) instead
//   content/sounds.json      sounds: voices {"name", "say", "pinyin"}, the
//                            text and its pinyin with tone numbers, which
//                            espeak-ng's Mandarin voice speaks (as phonemes,
//                            Pinyin.h), or {"name", "tones"} of
//                            [hertz, milliseconds] notes (0 hertz: a rest)
//                            synthesized here, with "wave" ("sine", "bell",
//                            "soft"), "attack", "decay" and "ring" (ms) and
//                            "volume" (0 to 1) where given
//   content/course.json      the course data {class, mission}
//   content/player.json      the player record the server pushes at login
//   content/news.json        what the local server announces at login
//   content/h5/<page>/       a local web page package (the hidden statistics
//                            page "bg")
//   content/fight/*.json     engine movie libraries of the fight layer: their
//                            pictures drawn as the bundles' are, their symbols
//                            as the library holds them (the scene symbol of
//                            the first fight, later persons and effects)
//
// Written into the application directory:
//   assets/<bundle>/<bundle>.bytes, .xml, .png   every bundle (.atf in place
//                                                 of .png when compressed)
//   Sound/<name>.mp3                              every sound (WAV data; the
//                                                 decoder reads the format
//                                                 from the bytes)
//   assets/h5/<page>.zip                          every web page package
//   res/<folder>/<fileName>.kmc and <fileName>/    every fight library
// and into the server's content folder:
//   course.json, player.json, news.json, resources.json (what the update side offers;
//   nothing by default: the packaged copies are the current ones), files/,
//   update.json (what it offers instead with --offer-update: a newer
//   group 0 text, files/updateNote.txt, and a newer main module,
//   files/Main.swf, copied there by the main module's build)
//
// Every failure is reported as a text; nothing is written half: a bundle's
// files are complete or absent.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Drawing.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class BitmapData;
}

namespace content {

class ContentPack {
public:
    struct Options {
        std::filesystem::path source;     // content/
        std::filesystem::path appDir;     // the packaged folder
        std::filesystem::path serverDir;  // the local game server's content folder
        std::string espeak = "espeak-ng";
    };

    // Builds everything; the error text, or none on success.
    static std::optional<std::string> build(const Options& options);

    // The bundles of those names from `source`/bundles/<name>.json into
    // `assetsDir` (tests build the few their screens need).
    static std::optional<std::string> buildBundles(const std::filesystem::path& source,
                                                   const std::vector<std::string>& names,
                                                   const std::filesystem::path& assetsDir);
    // One bundle from its description into `assetsDir`/<name>/.
    // SVG steps of its pictures read `svgDir` (the source tree's content/svg
    // unless told otherwise).
    static std::optional<std::string> buildBundle(const pf::Value& description, const std::filesystem::path& assetsDir,
                                                  const std::filesystem::path& svgDir = defaultSvgDir());
    // One engine movie library {"fileName", "folder", "pictures": {name:
    // picture}, "symbols", ...} into `resDir`/<folder>/ (default "scene").
    static std::optional<std::string> buildMovieLibrary(const pf::Value& description, const std::filesystem::path& resDir,
                                                        const std::filesystem::path& svgDir = defaultSvgDir());
    // Every library of `source`/fight into `resDir` (tests build the fight content so);
    // a description {"png", "folder", "size", "draw"} is one loose picture.
    static std::optional<std::string> buildFightLibraries(const std::filesystem::path& source,
                                                          const std::filesystem::path& resDir,
                                                          const std::filesystem::path& svgDir = defaultSvgDir());
    // Every table `source`/<name>.json (sheet -> id -> rows) as the engine's
    // table file `tableDir`/<name>.jobj, and, unless `jsonDir` is empty, as
    // JSON text `jsonDir`/<name>.json for the local game server; a folder
    // `source`/<folder>/ holds tables that are lists of rows (the drop
    // tables "wpdlb"), written to <folder>/ beside them.
    static std::optional<std::string> buildFightTables(const std::filesystem::path& source,
                                                       const std::filesystem::path& tableDir,
                                                       const std::filesystem::path& jsonDir);
    // A picture from its description {"size": [w, h], "draw": [...]}
    // (the steps are listed in Drawing.h).
    static std::shared_ptr<pf::gpu::BitmapData> drawPicture(const pf::Value& description, std::string& error,
                                                            const std::filesystem::path& svgDir = defaultSvgDir());
    // One sound's WAV bytes; empty with the reason in `error` on failure.
    static std::vector<std::uint8_t> makeSound(const pf::Value& description, const std::string& espeak,
                                               std::string& error);
    // "#RRGGBB" or "#AARRGGBB" as 0xAARRGGBB (opaque without alpha).
    static std::optional<std::uint32_t> colour(const pf::Value& text);
};

}  // namespace content
