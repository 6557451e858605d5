// ContentPack: the content build.
#include "ContentPack.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <system_error>

#include "Drawing.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/CompressedTexture.h"
#include "support/BundleBuilder.h"
#include "support/KmcBuilder.h"
#include "support/ZipBuilder.h"
#include "LessonVoices.h"
#include "Pinyin.h"

// Turns the JSON descriptions under a source folder into the files the app and its local server
// load: picture bundles, movie libraries, sounds, page packages and tables. build() runs the steps
// one after another and stops at the first that fails. A step reports failure as a text and
// success as nullopt, while the sound makers return an empty vector and fill `error`. Folder
// listings are sorted so that the order of work does not depend on the file system. Files already
// written stay in place after a failure.
extern char** environ;

namespace content {

namespace {

namespace fs = std::filesystem;
using pf::Value;

constexpr int kSampleRate = 22050;
// Sounds stay short: anything longer is a broken description.
constexpr double kMaxToneMs = 60000;
// Share of the full 16-bit range for the loudest moment at volume 1: 0.3 × 32767 gives a peak of
// about 9830.
constexpr double kToneAmplitude = 0.3;
constexpr double kToneFadeMs = 8;

// Reads raw bytes, so it serves WAV files and page content as well as JSON. An empty file yields
// an empty string; nullopt means it could not be opened.
std::optional<std::string> readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `error` is filled in both failure cases and left alone on success, so callers return it
// unchanged when no value comes back.
std::optional<Value> readJson(const fs::path& file, std::string& error) {
    auto text = readText(file);
    if (!text) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::string why;
    auto value = pf::Json::parse(*text, &why);
    if (!value) error = file.string() + ": " + why;
    return value;
}

bool writeBytes(const fs::path& file, const void* data, std::size_t size) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Builds of two presets may write the same packaged folder at once.
    const fs::path part = file.string() + "." + std::to_string(::getpid()) + ".part";
    {
        // The inner block closes the stream, which flushes it, before the rename makes the file
        // visible under its final name.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return false;
    }
    // Within one folder the rename replaces an existing file in one step, so a reader sees either
    // the old or the new content.
    fs::rename(part, file, ec);
    return !ec;
}

// A name that becomes one file or folder name: no separators, no dots.
bool plainName(const std::string& s) { return !s.empty() && s.find_first_of("/\\.") == std::string::npos; }

bool writeText(const fs::path& file, const std::string& text) { return writeBytes(file, text.data(), text.size()); }

// Every folder of content/h5/ becomes the page package assets/h5/<folder>.zip,
// its files stored under their paths inside the folder (sorted, so a build
// writes the same bytes each time).
std::optional<std::string> packPages(const fs::path& source, const fs::path& appDir) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return std::nullopt;
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(source, ec))
        if (entry.is_directory()) pages.push_back(entry.path());
    if (ec) return "cannot list " + source.string();
    std::sort(pages.begin(), pages.end());
    for (const auto& page : pages) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(page, ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
        if (ec) return "cannot list " + page.string();
        std::sort(files.begin(), files.end());
        pf::test::ZipBuilder zip;
        for (const auto& file : files) {
            auto text = readText(file);
            if (!text) return "cannot read " + file.string();
            // Names inside the zip are relative to the page's folder with forward slashes:
            // quiz/js/a.js becomes js/a.js in quiz.zip.
            zip.file(file.lexically_relative(page).generic_string(), *text);
        }
        const auto bytes = zip.bytes();
        const std::string name = page.filename().string() + ".zip";
        if (!writeBytes(appDir / "assets" / "h5" / name, bytes.data(), bytes.size())) return "cannot write " + name;
    }
    return std::nullopt;
}

// Placement records of a sprite (or a clip's frames) get the neutral
// transform where the description leaves it out.
void completePlacements(const Value& list) {
    // Anything but a list is left alone, and nothing nested inside the list is visited.
    auto array = list.asArray();
    if (!array) return;
    static const std::pair<const char*, double> kNeutral[] = {{"x", 0},     {"y", 0},     {"sx", 1}, {"sy", 1},
                                                              {"skewx", 0}, {"skewy", 0}, {"alpha", 1}};
    for (std::size_t i = 0; i < array->length(); ++i) {
        Value record = array->get(i);
        if (!record.isObject() || !record.has("url")) continue;
        // Keys already present keep their value, even 0. Setting the rest changes the description
        // itself, which relies on the record taken from the array being the same object and not a
        // copy.
        for (const auto& [key, value] : kNeutral)
            if (!record.has(key)) record.set(key, Value(value));
    }
}

// Writes the low byte first: 22050 is 0x5622, so four bytes come out as 22 56 00 00.
void appendLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Wraps mono 16-bit samples in a WAV header of 44 bytes. No samples still give the header, so a
// result that is empty can stand for failure in the callers.
std::vector<std::uint8_t> wav(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes: 100 samples are 200 data bytes, and the field
    // holds 236.
    appendLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    appendLe(out, 16, 4);
    appendLe(out, 1, 2);  // PCM
    appendLe(out, 1, 2);  // mono
    appendLe(out, kSampleRate, 4);
    // Bytes a second, then below it the bytes of one sample and the bits in it; all three follow
    // from mono at 16 bits and must change with that format.
    appendLe(out, kSampleRate * 2, 4);
    appendLe(out, 2, 2);
    appendLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    appendLe(out, dataBytes, 4);
    for (std::int16_t s : samples) appendLe(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

// The timbres of the tone generator: partials (multiple of the pitch,
// loudness, how much faster than the note's own decay they fade).
struct Partial {
    // In {2, 0.5, 1.6} under a 440 Hz note, the partial sounds at 880 Hz, half as loud, and dies
    // 1.6 times as fast.
    double ratio, gain, fade;
};
// The lists are static, so the pointers stay valid. An unknown name gives null, which tones()
// turns into an error; an empty one means the sine.
const std::vector<Partial>* timbre(const std::string& wave) {
    static const std::vector<Partial> sine = {{1, 1, 1}};
    // A small bell: a bright strike whose upper partials die first.
    static const std::vector<Partial> bell = {{1, 1, 1}, {2, 0.5, 1.6}, {3, 0.22, 2.4}, {4.2, 0.14, 3.5}};
    // A soft round tone for tunes and the "try again".
    static const std::vector<Partial> soft = {{1, 1, 1}, {2, 0.18, 1.5}};
    if (wave.empty() || wave == "sine") return &sine;
    if (wave == "bell") return &bell;
    if (wave == "soft") return &soft;
    return nullptr;
}

// Notes [hertz, milliseconds] one after the other (0 hertz: a rest), each
// with an envelope: a short rise ("attack" ms, default 8), then, with
// "decay" (ms), an exponential fall, and a fall to silence over the last
// 8 ms; "ring" (ms) lets each note sound on under the next ones (a bell's
// or a plucked string's tail), "wave" picks the timbre ("sine", "bell",
// "soft") and "volume" (0 to 1, default 1) the loudness.
std::vector<std::uint8_t> tones(const Value& description, std::string& error) {
    // Any fault in the description leaves an empty result with `error` set, and nothing is
    // synthesized before the whole list has passed the checks.
    auto notes = description.get("tones").asArray();
    if (!notes || notes->length() == 0) {
        error = "\"tones\" needs a list of [hertz, milliseconds]";
        return {};
    }
    const auto* partials = timbre(description.has("wave") ? description.get("wave").toString() : "");
    if (!partials) {
        error = "a sound's \"wave\" is \"sine\", \"bell\" or \"soft\"";
        return {};
    }
    const double attackMs = numberOr(description, "attack", kToneFadeMs);
    const double decayMs = numberOr(description, "decay", 0);
    const double ringMs = numberOr(description, "ring", 0);
    const double volume = numberOr(description, "volume", 1);
    // The conditions are written as negated ranges so that NaN, for which these comparisons are
    // false, is refused too.
    if (!(attackMs >= 0 && attackMs < kMaxToneMs) || !(decayMs >= 0 && decayMs < kMaxToneMs) ||
        !(ringMs >= 0 && ringMs < kMaxToneMs) || !(volume > 0 && volume <= 1)) {
        error = "a sound's attack, decay, ring or volume is out of range";
        return {};
    }
    struct Note {
        double hz;
        int start, length;
    };
    std::vector<Note> list;
    double totalMs = 0;
    for (std::size_t i = 0; i < notes->length(); ++i) {
        auto note = notes->get(i).asArray();
        if (!note || note->length() != 2) {
            error = "a note is [hertz, milliseconds]";
            return {};
        }
        const double hz = note->get(0).toNumber(), ms = note->get(1).toNumber();
        // A pitch at or above 11025 Hz cannot be represented at this rate. The sum of the slots is
        // limited too, which keeps the sample counts well inside an int: 60000 ms are 1323000
        // samples.
        if (!(hz >= 0 && hz < kSampleRate / 2.0) || !(ms > 0) || totalMs + ms > kMaxToneMs) {
            error = "a note's pitch or length is out of range";
            return {};
        }
        // Taken from the running total in milliseconds instead of adding up rounded lengths, so
        // rounding does not build up over a long tune.
        const int start = static_cast<int>(totalMs * kSampleRate / 1000);
        totalMs += ms;
        // A ringing note sounds on past its slot, never past the sound's limit.
        const double sounding = std::min(ms + (hz > 0 ? ringMs : 0), kMaxToneMs - totalMs + ms);
        list.push_back({hz, start, static_cast<int>(sounding * kSampleRate / 1000)});
    }
    // Sized for the slots, so rests at the end stay as silence; ringing tails enlarge it below.
    std::vector<double> mix(static_cast<std::size_t>(totalMs * kSampleRate / 1000), 0.0);
    const int attack = static_cast<int>(attackMs * kSampleRate / 1000);
    const int fade = static_cast<int>(kToneFadeMs * kSampleRate / 1000);
    for (const Note& n : list) {
        if (n.hz <= 0) continue;
        if (static_cast<std::size_t>(n.start + n.length) > mix.size()) mix.resize(static_cast<std::size_t>(n.start + n.length), 0.0);
        for (int k = 0; k < n.length; ++k) {
            // Falls in a straight line over the last 176 samples (8 ms), which avoids a click at
            // the end. A note shorter than rise and fall together never reaches full level: with
            // the default attack, 100 samples peak at 50 / 176, about 0.28.
            double envelope = std::min(1.0, static_cast<double>(n.length - k) / std::max(1, fade));
            if (attack > 0) envelope = std::min(envelope, static_cast<double>(k) / attack);
            const double t = static_cast<double>(k) / kSampleRate;
            double sample = 0;
            for (const Partial& p : *partials) {
                // Partials at or above half the sample rate would fold back as wrong pitches. A
                // 3000 Hz bell keeps its partial at 9000 and loses the one at 12600.
                if (n.hz * p.ratio >= kSampleRate / 2.0) continue;
                // After `decay` milliseconds the base partial is down to 1/e, about 37 percent.
                // With decay 400, a partial with fade 1.6 gets there after 250 ms. Without decay
                // the level holds until the final fade.
                const double fall = decayMs > 0 ? std::exp(-t * 1000 * p.fade / decayMs) : 1;
                sample += p.gain * fall * std::sin(2 * std::numbers::pi * n.hz * p.ratio * t);
            }
            mix[static_cast<std::size_t>(n.start + k)] += sample * envelope;
        }
    }
    // Overlapping notes and partials add up: the loudest moment is brought
    // to the generator's level, so a chord never clips.
    double peak = 1;
    // The peak starts at 1, so loud mixes are scaled down but quiet ones are not raised.
    for (double v : mix) peak = std::max(peak, std::abs(v));
    std::vector<std::int16_t> samples;
    samples.reserve(mix.size());
    for (double v : mix)
        samples.push_back(static_cast<std::int16_t>(std::lround(v / peak * volume * kToneAmplitude * 32767)));
    return wav(samples);
}

// espeak-ng's words a minute for the voices: a little slower than its
// default of 175, for children.
constexpr const char* kVoiceSpeed = "150";

// Every voice of the pack: its pinyin in espeak-ng's phonemes (its Mandarin
// voice reads most pinyin written as text as English, and many single
// characters wrongly), spoken a little slower than its default.
std::vector<std::uint8_t> speak(const std::string& pinyinText, const std::string& espeak, std::string& error) {
    // On failure phrasePhonemes names the syllable it could not convert, which goes into the
    // message. Conversion comes before the temporary file, so this return leaves nothing to
    // remove.
    std::string failed;
    const auto phonemes = pinyin::phrasePhonemes(pinyinText, &failed);
    if (!phonemes) {
        error = "the pinyin \"" + pinyinText + "\" does not convert: \"" + failed +
                "\" is not a syllable with its tone number (1 to 4, 5 for the neutral tone)";
        return {};
    }
    const std::string& text = *phonemes;
    char pattern[] = "/tmp/pf-voice-XXXXXX";
    // Creates the file as well as the name, so two builds cannot pick the same one. The descriptor
    // is not needed afterwards, as espeak-ng opens the file by its path.
    const int fd = ::mkstemp(pattern);
    if (fd < 0) {
        error = std::string("no temporary file: ") + std::strerror(errno);
        return {};
    }
    ::close(fd);
    const std::string out = pattern;
    // No shell: the text reaches espeak-ng as one argument.
    std::vector<std::string> args = {espeak, "-v", "cmn", "-s", kVoiceSpeed, "-w", out, "--", text};
    // argv points into the strings of `args`, which must stay unchanged until the process is
    // started; the list has to end in a null pointer. The "--" ahead of the text keeps a leading
    // dash from being read as an option.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The program is looked up on PATH unless the name contains a slash, and the child gets this
    // process's environment. The result is an error number, not a value in errno.
    const int spawned = ::posix_spawnp(&pid, espeak.c_str(), nullptr, nullptr, argv.data(), environ);
    int status = 0;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    std::vector<std::uint8_t> bytes;
    // Status 127 is how a child reports that the program could not be started when the spawn call
    // itself succeeded.
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 127) {
        error = "espeak-ng is missing (" + espeak + "); scripts/setup installs it";
    } else if (WEXITSTATUS(status) != 0) {
        error = "espeak-ng failed on \"" + pinyinText + "\"";
    } else if (auto data = readText(out); data && data->size() > 44) {
        // A file of 44 bytes or fewer holds no more than a WAV header, so it counts as no sound.
        bytes.assign(data->begin(), data->end());
    } else {
        error = "espeak-ng wrote no sound for \"" + pinyinText + "\"";
    }
    std::error_code ec;
    fs::remove(out, ec);
    return bytes;
}

}  // namespace

std::optional<std::uint32_t> ContentPack::colour(const Value& text) { return parseColour(text); }

std::shared_ptr<pf::gpu::BitmapData> ContentPack::drawPicture(const Value& description, std::string& error,
                                                              const fs::path& svgDir) {
    return content::drawPicture(description, svgDir, error);
}

// Draws the pictures, adds the sections, then writes the picture, atlas and description files into
// a folder named after the bundle. Everything is drawn and encoded in memory before the first file
// is written, so a faulty description leaves an earlier build in place.
std::optional<std::string> ContentPack::buildBundle(const Value& description, const fs::path& assetsDir,
                                                    const fs::path& svgDir) {
    const std::string name = description.get("name").toString();
    if (!plainName(name)) return "a bundle needs a plain \"name\"";
    pf::test::BundleBuilder builder(name);
    auto pictures = description.get("pictures").asObject();
    if (!pictures || pictures->size() == 0) return name + ": a bundle needs \"pictures\"";
    TextSizes shared;
    if (auto failed = sharedTextSizes(description.get("pictures"), shared)) return name + "/" + *failed;
    for (const auto& [link, picture] : *pictures) {
        std::string error;
        auto bmp = content::drawPicture(picture, svgDir, error, shared);
        if (!bmp) return name + "/" + link + ": " + error;
        builder.picture(link, bmp);
    }
    for (const char* section : {"img", "spr", "mc", "text", "s9", "particle"}) {
        auto entries = description.get(section).asObject();
        if (!entries) continue;
        for (const auto& [link, entry] : *entries) {
            // Sprites get the neutral transform filled in; clip frames in "mc" reach the builder
            // as they are written.
            if (std::string_view(section) == "spr") completePlacements(entry);
            builder.section(section, link, entry);
        }
    }
    const fs::path folder = assetsDir / name;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const auto bytes = builder.descriptionBytes();
    const std::string xml = builder.atlasXml();
    // "compressed": the picture as a compressed texture file (".atf"), else a PNG.
    const bool compressed = description.get("compressed").toBoolean();
    const auto picture = compressed ? pf::gpu::CompressedTexture::encode(*builder.atlasPicture(),
                                                                         pf::gpu::CompressedTexture::Format::Etc2Rgba,
                                                                         false)
                                    : builder.atlasPicture()->encodePng();
    if (picture.empty()) return name + ": the atlas picture does not encode";
    // Only one picture of the bundle stays: a PNG would shadow the other.
    fs::remove(folder / (name + (compressed ? ".png" : ".atf")), ec);
    // The picture and atlas first, the description last: the loader looks
    // for the description, so a bundle appears whole or not at all.
    if (!writeBytes(folder / (name + (compressed ? ".atf" : ".png")), picture.data(), picture.size()) ||
        !writeText(folder / (name + ".xml"), xml) ||
        !writeBytes(folder / (name + ".bytes"), bytes.data(), bytes.size()))
        return name + ": cannot write into " + folder.string();
    return std::nullopt;
}

// Unlike a bundle, the library may have no pictures or sounds. "folder" is where below resDir it
// goes, "scene" by default.
std::optional<std::string> ContentPack::buildMovieLibrary(const Value& description, const fs::path& resDir,
                                                          const fs::path& svgDir) {
    const std::string name = description.get("fileName").toString();
    const std::string folder = description.has("folder") ? description.get("folder").toString() : "scene";
    if (!plainName(name) || !plainName(folder)) return "a movie library needs a plain \"fileName\" and \"folder\"";
    // The keys handled here are kept from the builder, which gets the rest of the description; a
    // new key of this kind has to be added to the test below.
    Value rest = Value::object();
    if (auto all = description.asObject())
        for (const auto& [key, value] : *all)
            if (key != "pictures" && key != "folder" && key != "sounds") rest.set(std::string_view(key), value);
    pf::test::KmcBuilder builder = pf::test::KmcBuilder::fromDescription(rest);
    if (auto pictures = description.get("pictures").asObject()) {
        TextSizes shared;
        if (auto failed = sharedTextSizes(description.get("pictures"), shared)) return name + "/" + *failed;
        for (const auto& [link, picture] : *pictures) {
            std::string error;
            auto bmp = content::drawPicture(picture, svgDir, error, shared);
            if (!bmp) return name + "/" + link + ": " + error;
            // One atlas a picture: the scene's pictures are as wide as the scene.
            builder.picture(link, link, bmp);
        }
    }
    // Sounds of the library's sound table, synthesized from their notes.
    if (auto sounds = description.get("sounds").asObject()) {
        for (const auto& [soundName, sound] : *sounds) {
            std::string error;
            auto bytes = tones(sound, error);
            if (bytes.empty()) return name + "/" + soundName + ": " + error;
            builder.sound(soundName, std::move(bytes));
        }
    }
    try {
        builder.write(resDir / folder);
    } catch (const std::exception& e) {
        return name + ": " + e.what();
    }
    return std::nullopt;
}

std::optional<std::string> ContentPack::buildFightLibraries(const fs::path& source, const fs::path& resDir,
                                                            const fs::path& svgDir) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return std::nullopt;
    std::vector<fs::path> files;
    // The listing does not descend, so the files in "tables" are not taken for movie libraries;
    // they are handled at the end.
    for (const auto& entry : fs::directory_iterator(source, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) return "cannot list " + source.string();
    std::sort(files.begin(), files.end());
    std::string error;
    for (const auto& file : files) {
        auto description = readJson(file, error);
        if (!description) return error;
        // A loose picture ({"png": name, "folder", "size", "draw"}) is written as it is.
        if (description->has("png")) {
            const std::string png = description->get("png").toString(), folder = description->get("folder").toString();
            // The name carries its own extension, such as a.png, so plainName() would refuse it;
            // slashes and ".." are refused instead to keep the file in its folder.
            if (!plainName(folder) || png.find('/') != std::string::npos || png.find("..") != std::string::npos)
                return file.filename().string() + ": a picture needs a plain \"png\" name and \"folder\"";
            auto bmp = drawPicture(*description, error, svgDir);
            if (!bmp) return file.filename().string() + ": " + error;
            const std::vector<std::uint8_t> bytes = bmp->encodePng();
            fs::create_directories(resDir / folder, ec);
            if (!writeBytes(resDir / folder / png, bytes.data(), bytes.size())) return "cannot write " + png;
            continue;
        }
        if (auto failed = buildMovieLibrary(*description, resDir, svgDir)) return file.filename().string() + ": " + *failed;
    }
    // The empty last path means no JSON copies: the tables go to the app's folder alone.
    return buildFightTables(source / "tables", resDir / "vmserver", {});
}

// Encodes each table as AMF3 into tableDir and, when jsonDir is not empty, writes the same value
// there as JSON. A missing source folder is a success.
std::optional<std::string> ContentPack::buildFightTables(const fs::path& source, const fs::path& tableDir,
                                                         const fs::path& jsonDir) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return std::nullopt;
    std::vector<fs::path> files, folders;
    for (const auto& entry : fs::directory_iterator(source, ec)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
        if (entry.is_directory()) folders.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    std::string error;
    for (const auto& file : files) {
        auto table = readJson(file, error);
        if (!table) return error;
        // At the top level a table must be an object, in a subfolder a list; the two loops differ
        // in this check and in the extra folder in the path.
        if (!table->isObject()) return file.filename().string() + ": a table is an object of sheets";
        const std::string name = file.stem().string();
        const std::vector<std::uint8_t> bytes = pf::amf3::encode(*table);
        if (!writeBytes(tableDir / (name + ".jobj"), bytes.data(), bytes.size())) return "cannot write " + name + ".jobj";
        if (!jsonDir.empty() && !writeText(jsonDir / (name + ".json"), pf::Json::stringify(*table).value_or("null")))
            return "cannot write " + name + ".json";
    }
    // A folder of row lists (the drop tables "wpdlb": one list of rows a
    // table) goes to the folder of that name, table by table.
    for (const auto& folder : folders) {
        // tables/wpdlb/a.json goes to wpdlb/a.jobj under tableDir, one level deep; folders further
        // down are not read.
        const std::string sub = folder.filename().string();
        std::vector<fs::path> lists;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().extension() == ".json") lists.push_back(entry.path());
        std::sort(lists.begin(), lists.end());
        for (const auto& file : lists) {
            auto rows = readJson(file, error);
            if (!rows) return error;
            if (!rows->isArray()) return sub + "/" + file.filename().string() + ": a table of this folder is a list of rows";
            const std::string name = file.stem().string();
            const std::vector<std::uint8_t> bytes = pf::amf3::encode(*rows);
            if (!writeBytes(tableDir / sub / (name + ".jobj"), bytes.data(), bytes.size()))
                return "cannot write " + sub + "/" + name + ".jobj";
            if (!jsonDir.empty() && !writeText(jsonDir / sub / (name + ".json"), pf::Json::stringify(*rows).value_or("null")))
                return "cannot write " + sub + "/" + name + ".json";
        }
    }
    return std::nullopt;
}

std::vector<std::uint8_t> ContentPack::makeSound(const Value& description, const std::string& espeak, std::string& error) {
    // The order decides: "pinyin" wins over "tones", and "say" beside "pinyin" is ignored, while
    // "say" without it is an error even if "tones" are given.
    if (description.has("pinyin")) return speak(description.get("pinyin").toString(), espeak, error);
    if (description.has("say")) {
        error = "a voice needs its \"pinyin\" with tone numbers (\"zhen1 bang4\" for 真棒)";
        return {};
    }
    if (description.has("tones")) return tones(description, error);
    error = "a sound needs \"pinyin\" or \"tones\"";
    return {};
}

// Builds just the named bundles, in the order given. A name here is that of the JSON file; the
// output folder follows the "name" inside it.
std::optional<std::string> ContentPack::buildBundles(const fs::path& source, const std::vector<std::string>& names,
                                                    const fs::path& assetsDir) {
    std::string error;
    for (const std::string& name : names) {
        auto description = readJson(source / "bundles" / (name + ".json"), error);
        if (!description) return error;
        if (auto failed = buildBundle(*description, assetsDir, source / "svg")) return name + ": " + *failed;
    }
    return std::nullopt;
}

std::optional<std::string> ContentPack::build(const Options& options) {
    std::string error;
    std::vector<fs::path> bundleFiles;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(options.source / "bundles", ec))
        if (entry.path().extension() == ".json") bundleFiles.push_back(entry.path());
    // The bundles folder has to exist, unlike h5 and fight, whose absence is accepted.
    if (ec) return "cannot list " + (options.source / "bundles").string();
    std::sort(bundleFiles.begin(), bundleFiles.end());
    for (const auto& file : bundleFiles) {
        auto description = readJson(file, error);
        if (!description) return error;
        if (auto failed = buildBundle(*description, options.appDir / "assets", options.source / "svg")) return file.filename().string() + ": " + *failed;
    }

    auto sounds = readJson(options.source / "sounds.json", error);
    if (!sounds) return error;
    auto list = sounds->asArray();
    if (!list) return "sounds.json: a list of sounds";
    for (std::size_t i = 0; i < list->length(); ++i) {
        const Value sound = list->get(i);
        const std::string name = sound.get("name").toString();
        if (!plainName(name)) return "sounds.json: a sound needs a plain name";
        auto bytes = makeSound(sound, options.espeak, error);
        if (bytes.empty()) return "sounds.json: " + name + ": " + error;
        // The ending is .mp3 whatever made the sound, while tones() and espeak-ng both produce WAV
        // data, so the format cannot be told from the name.
        if (!writeBytes(options.appDir / "Sound" / (name + ".mp3"), bytes.data(), bytes.size()))
            return "cannot write the sound " + name;
    }

    if (auto failed = buildLessonVoices(options.source, options.appDir, options.espeak)) return failed;
    if (auto failed = packPages(options.source / "h5", options.appDir)) return failed;
    if (auto failed = buildFightLibraries(options.source / "fight", options.appDir / "res", options.source / "svg")) return failed;
    // The local game server answers the fight's batched client from the same tables.
    if (auto failed = buildFightTables(options.source / "fight" / "tables", options.appDir / "res" / "vmserver",
                                       options.serverDir / "tables"))
        return failed;

    // Parsed and written out again instead of copied, so malformed JSON stops the build before it
    // reaches the server.
    for (const char* fixture : {"course.json", "player.json", "news.json"}) {
        auto value = readJson(options.source / fixture, error);
        if (!value) return error;
        if (!writeText(options.serverDir / fixture, pf::Json::stringify(*value).value_or("null")))
            return std::string("cannot write ") + fixture;
    }
    fs::create_directories(options.serverDir / "files", ec);
    if (!writeText(options.serverDir / "resources.json", "[]")) return "cannot write resources.json";
    // The update a run started with the server's --offer-update gets: a newer
    // text of group 0 and a newer main module (files/Main.swf, which the main
    // module's build puts there; the server signs it as it serves it).
    const char* offer =
        R"([{"id":"Main","type":"AS_Swf","version":2,"group":0,"file":"Main.swf"},)"
        R"({"id":"updateNote","type":"txt","version":2,"group":0,"file":"updateNote.txt"}])";
    if (!writeText(options.serverDir / "update.json", offer)) return "cannot write update.json";
    // The name must match the "file" of the second entry in update.json above.
    if (!writeText(options.serverDir / "files" / "updateNote.txt", "本地更新 2")) return "cannot write updateNote.txt";
    return std::nullopt;
}

}  // namespace content
