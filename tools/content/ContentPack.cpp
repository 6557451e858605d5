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

#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/CompressedTexture.h"
#include "platform/gpu/TextLayout.h"
#include "support/BundleBuilder.h"
#include "support/KmcBuilder.h"
#include "support/ZipBuilder.h"
#include "LessonVoices.h"

extern char** environ;

namespace content {

namespace {

namespace fs = std::filesystem;
using pf::Value;

constexpr int kSampleRate = 22050;
// Pictures and sounds stay small: anything larger is a broken description.
constexpr int kMaxPictureSide = 4096;
constexpr double kMaxToneMs = 60000;
constexpr double kToneAmplitude = 0.3;
constexpr double kToneFadeMs = 8;

std::optional<std::string> readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return false;
    }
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
            zip.file(file.lexically_relative(page).generic_string(), *text);
        }
        const auto bytes = zip.bytes();
        const std::string name = page.filename().string() + ".zip";
        if (!writeBytes(appDir / "assets" / "h5" / name, bytes.data(), bytes.size())) return "cannot write " + name;
    }
    return std::nullopt;
}

double num(const Value& v, std::string_view key, double fallback = 0) {
    const Value x = v.get(key);
    return x.isNumber() ? x.toNumber() : fallback;
}

// Straight-alpha "over" of one colour at one pixel with extra coverage.
void blend(pf::gpu::BitmapData& bmp, int x, int y, std::uint32_t argb, double coverage) {
    if (x < 0 || y < 0 || x >= bmp.width() || y >= bmp.height() || coverage <= 0) return;
    const double sa = ((argb >> 24) & 0xFF) / 255.0 * std::min(coverage, 1.0);
    std::uint8_t* p = bmp.pixels().data() + (static_cast<std::size_t>(y) * bmp.width() + x) * 4;
    const double da = p[3] / 255.0;
    const double oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    const double src[3] = {static_cast<double>((argb >> 16) & 0xFF), static_cast<double>((argb >> 8) & 0xFF),
                           static_cast<double>(argb & 0xFF)};
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::lround((src[c] * sa + p[c] * da * (1 - sa)) / oa));
    p[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = (a >> shift) & 0xFF;
        const double cb = (b >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// Coverage of a pixel centre by a rounded rectangle (one pixel of soft edge).
double roundRectCoverage(double px, double py, double x, double y, double w, double h, double r) {
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    const double cx = std::clamp(px, x + r, x + w - r);
    const double cy = std::clamp(py, y + r, y + h - r);
    const double inside = r > 0 ? r - std::hypot(px - cx, py - cy) : std::min({px - x, x + w - px, py - y, y + h - py});
    return std::clamp(inside + 0.5, 0.0, 1.0);
}

// One pixel of a filled shape: its outline where the outer edge covers it
// and the inner one does not, its fill inside the inner edge.
void paintShape(pf::gpu::BitmapData& bmp, int px, int py, std::uint32_t fill, std::optional<std::uint32_t> border,
                double outer, double inner) {
    if (border) blend(bmp, px, py, *border, outer - inner);
    blend(bmp, px, py, fill, inner);
}

std::optional<std::string> drawRect(pf::gpu::BitmapData& bmp, const Value& op) {
    const Value box = op.get("rect");
    auto list = box.asArray();
    if (!list || list->length() != 4) return "a rect needs [x, y, w, h]";
    const double x = list->get(0).toNumber(), y = list->get(1).toNumber();
    const double w = list->get(2).toNumber(), h = list->get(3).toNumber();
    const auto top = ContentPack::colour(op.get("fill"));
    if (!top) return "a rect needs a fill colour";
    const auto bottom = op.has("to") ? ContentPack::colour(op.get("to")) : top;
    if (!bottom) return "a rect's \"to\" is not a colour";
    const auto border = op.has("border") ? ContentPack::colour(op.get("border")) : std::nullopt;
    const double borderWidth = num(op, "borderWidth", border ? 4 : 0);
    const double r = num(op, "radius");
    const int x0 = std::max(0, static_cast<int>(std::floor(x))), x1 = std::min(bmp.width(), static_cast<int>(std::ceil(x + w)));
    const int y0 = std::max(0, static_cast<int>(std::floor(y))), y1 = std::min(bmp.height(), static_cast<int>(std::ceil(y + h)));
    for (int py = y0; py < y1; ++py) {
        const std::uint32_t fill = mix(*top, *bottom, h > 1 ? (py + 0.5 - y) / h : 0);
        for (int px = x0; px < x1; ++px) {
            const double outer = roundRectCoverage(px + 0.5, py + 0.5, x, y, w, h, r);
            const double inner = border && borderWidth > 0
                                     ? roundRectCoverage(px + 0.5, py + 0.5, x + borderWidth, y + borderWidth,
                                                         w - 2 * borderWidth, h - 2 * borderWidth,
                                                         std::max(0.0, r - borderWidth))
                                     : outer;
            paintShape(bmp, px, py, fill, border, outer, inner);
        }
    }
    return std::nullopt;
}

std::optional<std::string> drawCircle(pf::gpu::BitmapData& bmp, const Value& op) {
    auto list = op.get("circle").asArray();
    if (!list || list->length() != 3) return "a circle needs [cx, cy, r]";
    const double cx = list->get(0).toNumber(), cy = list->get(1).toNumber(), r = list->get(2).toNumber();
    const auto fill = ContentPack::colour(op.get("fill"));
    if (!fill) return "a circle needs a fill colour";
    Value rect = Value::object({{"rect", Value::array({Value(cx - r), Value(cy - r), Value(2 * r), Value(2 * r)})},
                                {"fill", op.get("fill")},
                                {"radius", Value(r)}});
    for (const char* key : {"to", "border", "borderWidth"})
        if (op.has(key)) rect.set(key, op.get(key));
    return drawRect(bmp, rect);
}

// Coverage of a pixel centre by an ellipse: its distance to the edge,
// estimated from the ellipse's implicit function and its gradient (one
// pixel of soft edge, like the rounded rectangle's).
double ellipseCoverage(double px, double py, double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return 0;
    const double nx = (px - cx) / rx, ny = (py - cy) / ry;
    const double q = std::hypot(nx, ny);
    if (q < 1e-9) return 1;
    const double gradient = std::hypot(nx / rx, ny / ry) / q;
    return std::clamp((1 - q) / gradient + 0.5, 0.0, 1.0);
}

// A filled ellipse [cx, cy, rx, ry], with an optional top-to-bottom
// gradient ("to") and an outline ("border", "borderWidth") inside its edge.
std::optional<std::string> drawEllipse(pf::gpu::BitmapData& bmp, const Value& op) {
    auto list = op.get("ellipse").asArray();
    if (!list || list->length() != 4) return "an ellipse needs [cx, cy, rx, ry]";
    const double cx = list->get(0).toNumber(), cy = list->get(1).toNumber();
    const double rx = list->get(2).toNumber(), ry = list->get(3).toNumber();
    if (!(rx > 0 && ry > 0)) return "an ellipse's radii must be above 0";
    const auto top = ContentPack::colour(op.get("fill"));
    if (!top) return "an ellipse needs a fill colour";
    const auto bottom = op.has("to") ? ContentPack::colour(op.get("to")) : top;
    if (!bottom) return "an ellipse's \"to\" is not a colour";
    const auto border = op.has("border") ? ContentPack::colour(op.get("border")) : std::nullopt;
    const double borderWidth = num(op, "borderWidth", border ? 4 : 0);
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - rx))), x1 = std::min(bmp.width(), static_cast<int>(std::ceil(cx + rx)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - ry))), y1 = std::min(bmp.height(), static_cast<int>(std::ceil(cy + ry)));
    for (int py = y0; py < y1; ++py) {
        const std::uint32_t fill = mix(*top, *bottom, std::clamp((py + 0.5 - (cy - ry)) / (2 * ry), 0.0, 1.0));
        for (int px = x0; px < x1; ++px) {
            const double outer = ellipseCoverage(px + 0.5, py + 0.5, cx, cy, rx, ry);
            const double inner = border && borderWidth > 0
                                     ? ellipseCoverage(px + 0.5, py + 0.5, cx, cy, rx - borderWidth, ry - borderWidth)
                                     : outer;
            paintShape(bmp, px, py, fill, border, outer, inner);
        }
    }
    return std::nullopt;
}

// A polyline of the given width with round ends and joins, drawn hard-edged
// (every covered pixel takes the colour fully, none in between), so a
// picture's drawn pixels are exactly the stroke's.
std::optional<std::string> drawLine(pf::gpu::BitmapData& bmp, const Value& op) {
    auto list = op.get("line").asArray();
    if (!list || list->length() < 1) return "a line needs points [[x, y], ...]";
    std::vector<std::pair<double, double>> points;
    for (const Value& p : list->items()) {
        auto xy = p.asArray();
        if (!xy || xy->length() != 2) return "a line point needs [x, y]";
        points.emplace_back(xy->get(0).toNumber(), xy->get(1).toNumber());
    }
    const auto colour = ContentPack::colour(op.get("color"));
    if (!colour) return "a line needs a colour";
    const double half = num(op, "width", 1) / 2;
    if (!(half > 0)) return "a line's width must be above 0";
    double minX = points[0].first, maxX = minX, minY = points[0].second, maxY = minY;
    for (auto [x, y] : points) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    auto distance = [&](double px, double py) {
        double best = std::hypot(px - points[0].first, py - points[0].second);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const auto [ax, ay] = points[i - 1];
            const auto [bx, by] = points[i];
            const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(px - (ax + t * dx), py - (ay + t * dy)));
        }
        return best;
    };
    const int x0 = std::max(0, static_cast<int>(std::floor(minX - half)));
    const int x1 = std::min(bmp.width(), static_cast<int>(std::ceil(maxX + half)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(minY - half)));
    const int y1 = std::min(bmp.height(), static_cast<int>(std::ceil(maxY + half)) + 1);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px)
            if (distance(px + 0.5, py + 0.5) <= half) bmp.setPixel32(px, py, *colour);
    return std::nullopt;
}

std::optional<std::string> drawText(pf::gpu::BitmapData& bmp, const Value& op) {
    auto box = op.get("box").asArray();
    if (!box || box->length() != 4) return "a text needs a box [x, y, w, h]";
    pf::gpu::TextFormat format;
    format.size = num(op, "size", 24);
    format.bold = op.get("bold").toBoolean();
    if (op.has("align")) format.horizontalAlign = op.get("align").toString();
    const auto colour = op.has("color") ? ContentPack::colour(op.get("color")) : std::optional<std::uint32_t>(0xFF000000);
    if (!colour) return "a text's colour is not a colour";
    const double bx = box->get(0).toNumber(), by = box->get(1).toNumber();
    auto laid = pf::gpu::TextLayout::layout(op.get("text").toString(), format, box->get(2).toNumber(),
                                            box->get(3).toNumber(), true, true, 1);
    if (!laid.bitmap) return "no font draws \"" + op.get("text").toString() + "\" (is fonts-wqy-microhei installed?)";
    const int ox = static_cast<int>(std::lround(bx + laid.textBounds.x));
    const int oy = static_cast<int>(std::lround(by + laid.textBounds.y));
    for (int y = 0; y < laid.bitmap->height(); ++y)
        for (int x = 0; x < laid.bitmap->width(); ++x)
            blend(bmp, ox + x, oy + y, *colour, (laid.bitmap->getPixel32(x, y) >> 24) / 255.0);
    return std::nullopt;
}

// Placement records of a sprite (or a clip's frames) get the neutral
// transform where the description leaves it out.
void completePlacements(const Value& list) {
    auto array = list.asArray();
    if (!array) return;
    static const std::pair<const char*, double> kNeutral[] = {{"x", 0},     {"y", 0},     {"sx", 1}, {"sy", 1},
                                                              {"skewx", 0}, {"skewy", 0}, {"alpha", 1}};
    for (std::size_t i = 0; i < array->length(); ++i) {
        Value record = array->get(i);
        if (!record.isObject() || !record.has("url")) continue;
        for (const auto& [key, value] : kNeutral)
            if (!record.has(key)) record.set(key, Value(value));
    }
}

void appendLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> wav(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    appendLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    appendLe(out, 16, 4);
    appendLe(out, 1, 2);  // PCM
    appendLe(out, 1, 2);  // mono
    appendLe(out, kSampleRate, 4);
    appendLe(out, kSampleRate * 2, 4);
    appendLe(out, 2, 2);
    appendLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    appendLe(out, dataBytes, 4);
    for (std::int16_t s : samples) appendLe(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

std::vector<std::uint8_t> tones(const Value& list, std::string& error) {
    auto notes = list.asArray();
    if (!notes || notes->length() == 0) {
        error = "\"tones\" needs a list of [hertz, milliseconds]";
        return {};
    }
    std::vector<std::int16_t> samples;
    double totalMs = 0;
    for (std::size_t i = 0; i < notes->length(); ++i) {
        auto note = notes->get(i).asArray();
        if (!note || note->length() != 2) {
            error = "a note is [hertz, milliseconds]";
            return {};
        }
        const double hz = note->get(0).toNumber(), ms = note->get(1).toNumber();
        totalMs += ms;
        if (!(hz >= 0 && hz < kSampleRate / 2.0) || !(ms > 0) || totalMs > kMaxToneMs) {
            error = "a note's pitch or length is out of range";
            return {};
        }
        const int count = static_cast<int>(ms * kSampleRate / 1000);
        const int fade = static_cast<int>(kToneFadeMs * kSampleRate / 1000);
        for (int k = 0; k < count; ++k) {
            const double envelope = std::min({1.0, static_cast<double>(k) / fade, static_cast<double>(count - k) / fade});
            const double s = hz > 0 ? std::sin(2 * std::numbers::pi * hz * k / kSampleRate) : 0;
            samples.push_back(static_cast<std::int16_t>(std::lround(s * envelope * kToneAmplitude * 32767)));
        }
    }
    return wav(samples);
}

std::vector<std::uint8_t> speak(const std::string& text, const std::string& espeak, std::string& error) {
    char pattern[] = "/tmp/pf-voice-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) {
        error = std::string("no temporary file: ") + std::strerror(errno);
        return {};
    }
    ::close(fd);
    const std::string out = pattern;
    // No shell: the text reaches espeak-ng as one argument.
    std::vector<std::string> args = {espeak, "-v", "cmn", "-w", out, "--", text};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, espeak.c_str(), nullptr, nullptr, argv.data(), environ);
    int status = 0;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    std::vector<std::uint8_t> bytes;
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 127) {
        error = "espeak-ng is missing (" + espeak + "); scripts/setup installs it";
    } else if (WEXITSTATUS(status) != 0) {
        error = "espeak-ng failed on \"" + text + "\"";
    } else if (auto data = readText(out); data && data->size() > 44) {
        bytes.assign(data->begin(), data->end());
    } else {
        error = "espeak-ng wrote no sound for \"" + text + "\"";
    }
    std::error_code ec;
    fs::remove(out, ec);
    return bytes;
}

}  // namespace

std::optional<std::uint32_t> ContentPack::colour(const Value& text) {
    if (!text.isString()) return std::nullopt;
    const std::string s = text.toString();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return s.size() == 7 ? (0xFF000000u | v) : v;
}

std::shared_ptr<pf::gpu::BitmapData> ContentPack::drawPicture(const Value& description, std::string& error) {
    auto size = description.get("size").asArray();
    const int w = size && size->length() == 2 ? size->get(0).toInt32() : 0;
    const int h = size && size->length() == 2 ? size->get(1).toInt32() : 0;
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) {
        error = "a picture needs \"size\": [w, h] of 1 to 4096 pixels";
        return nullptr;
    }
    auto bmp = std::make_shared<pf::gpu::BitmapData>(w, h);
    auto ops = description.get("draw").asArray();
    for (std::size_t i = 0; ops && i < ops->length(); ++i) {
        const Value op = ops->get(i);
        std::optional<std::string> failed = op.has("rect")     ? drawRect(*bmp, op)
                                            : op.has("circle") ? drawCircle(*bmp, op)
                                            : op.has("ellipse") ? drawEllipse(*bmp, op)
                                            : op.has("text")   ? drawText(*bmp, op)
                                            : op.has("line")   ? drawLine(*bmp, op)
                                                               : std::optional<std::string>("unknown drawing step");
        if (failed) {
            error = *failed;
            return nullptr;
        }
    }
    return bmp;
}

std::optional<std::string> ContentPack::buildBundle(const Value& description, const fs::path& assetsDir) {
    const std::string name = description.get("name").toString();
    if (!plainName(name)) return "a bundle needs a plain \"name\"";
    pf::test::BundleBuilder builder(name);
    auto pictures = description.get("pictures").asObject();
    if (!pictures || pictures->size() == 0) return name + ": a bundle needs \"pictures\"";
    for (const auto& [link, picture] : *pictures) {
        std::string error;
        auto bmp = drawPicture(picture, error);
        if (!bmp) return name + "/" + link + ": " + error;
        builder.picture(link, bmp);
    }
    for (const char* section : {"img", "spr", "mc", "text", "s9", "particle"}) {
        auto entries = description.get(section).asObject();
        if (!entries) continue;
        for (const auto& [link, entry] : *entries) {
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

std::optional<std::string> ContentPack::buildMovieLibrary(const Value& description, const fs::path& resDir) {
    const std::string name = description.get("fileName").toString();
    const std::string folder = description.has("folder") ? description.get("folder").toString() : "scene";
    if (!plainName(name) || !plainName(folder)) return "a movie library needs a plain \"fileName\" and \"folder\"";
    Value rest = Value::object();
    if (auto all = description.asObject())
        for (const auto& [key, value] : *all)
            if (key != "pictures" && key != "folder") rest.set(std::string_view(key), value);
    pf::test::KmcBuilder builder = pf::test::KmcBuilder::fromDescription(rest);
    if (auto pictures = description.get("pictures").asObject()) {
        for (const auto& [link, picture] : *pictures) {
            std::string error;
            auto bmp = drawPicture(picture, error);
            if (!bmp) return name + "/" + link + ": " + error;
            // One atlas a picture: the scene's pictures are as wide as the scene.
            builder.picture(link, link, bmp);
        }
    }
    try {
        builder.write(resDir / folder);
    } catch (const std::exception& e) {
        return name + ": " + e.what();
    }
    return std::nullopt;
}

std::optional<std::string> ContentPack::buildFightLibraries(const fs::path& source, const fs::path& resDir) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return std::nullopt;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(source, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) return "cannot list " + source.string();
    std::sort(files.begin(), files.end());
    std::string error;
    for (const auto& file : files) {
        auto description = readJson(file, error);
        if (!description) return error;
        if (auto failed = buildMovieLibrary(*description, resDir)) return file.filename().string() + ": " + *failed;
    }
    return buildFightTables(source / "tables", resDir / "vmserver", {});
}

std::optional<std::string> ContentPack::buildFightTables(const fs::path& source, const fs::path& tableDir,
                                                         const fs::path& jsonDir) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return std::nullopt;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(source, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string error;
    for (const auto& file : files) {
        auto table = readJson(file, error);
        if (!table) return error;
        if (!table->isObject()) return file.filename().string() + ": a table is an object of sheets";
        const std::string name = file.stem().string();
        const std::vector<std::uint8_t> bytes = pf::amf3::encode(*table);
        if (!writeBytes(tableDir / (name + ".jobj"), bytes.data(), bytes.size())) return "cannot write " + name + ".jobj";
        if (!jsonDir.empty() && !writeText(jsonDir / (name + ".json"), pf::Json::stringify(*table).value_or("null")))
            return "cannot write " + name + ".json";
    }
    return std::nullopt;
}

std::vector<std::uint8_t> ContentPack::makeSound(const Value& description, const std::string& espeak, std::string& error) {
    if (description.has("say")) return speak(description.get("say").toString(), espeak, error);
    if (description.has("tones")) return tones(description.get("tones"), error);
    error = "a sound needs \"say\" or \"tones\"";
    return {};
}

std::optional<std::string> ContentPack::buildBundles(const fs::path& source, const std::vector<std::string>& names,
                                                    const fs::path& assetsDir) {
    std::string error;
    for (const std::string& name : names) {
        auto description = readJson(source / "bundles" / (name + ".json"), error);
        if (!description) return error;
        if (auto failed = buildBundle(*description, assetsDir)) return name + ": " + *failed;
    }
    return std::nullopt;
}

std::optional<std::string> ContentPack::build(const Options& options) {
    std::string error;
    std::vector<fs::path> bundleFiles;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(options.source / "bundles", ec))
        if (entry.path().extension() == ".json") bundleFiles.push_back(entry.path());
    if (ec) return "cannot list " + (options.source / "bundles").string();
    std::sort(bundleFiles.begin(), bundleFiles.end());
    for (const auto& file : bundleFiles) {
        auto description = readJson(file, error);
        if (!description) return error;
        if (auto failed = buildBundle(*description, options.appDir / "assets")) return file.filename().string() + ": " + *failed;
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
        if (!writeBytes(options.appDir / "Sound" / (name + ".mp3"), bytes.data(), bytes.size()))
            return "cannot write the sound " + name;
    }

    if (auto failed = buildLessonVoices(options.source, options.appDir, options.espeak)) return failed;
    if (auto failed = packPages(options.source / "h5", options.appDir)) return failed;
    if (auto failed = buildFightLibraries(options.source / "fight", options.appDir / "res")) return failed;
    // The local game server answers the fight's batched client from the same tables.
    if (auto failed = buildFightTables(options.source / "fight" / "tables", options.appDir / "res" / "vmserver",
                                       options.serverDir / "tables"))
        return failed;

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
    if (!writeText(options.serverDir / "files" / "updateNote.txt", "本地更新 2")) return "cannot write updateNote.txt";
    return std::nullopt;
}

}  // namespace content
