// KAssetManager's library textures: after a movie library is decoded its
// atlases (XML and picture) and then its skeleton pages are loaded one read
// at a time, made into textures (KTexture), cut into the library's texture
// table `ts` (UNTexture) and given a TextureRestore each; then the entry
// finishes.
//
// A picture the GPU will not take (KTexture answers null even after the
// held libraries were released) drops its image entry or skeleton page and
// the loading goes on, so the queue never waits for a texture that will not
// come. A missing XML or picture drops its entry the same way.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/BytearrayToDisplay.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/TextureRestore.h"
#include "engine/foundation/UNTexture.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KTexture.h"
#include "platform/gpu/TextureValue.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"
#include "platform/dyn/TextEncoding.h"
#include "platform/dyn/XmlDocument.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/SubTexture.h"
#include "platform/io/SafePath.h"

#include <pugixml.hpp>

namespace {

// The pause between a picture's arrival and its upload, and between an
// upload and the next pass, so that loading does not stall frames.
constexpr double kUploadDelayMs = 10;

// A match at position 0 does not count, and the text may stand anywhere after that, not just at
// the end: "a/b.atf" holds ".atf" at 3 and passes, while a bare ".atf" does not.
bool holdsAfterFirst(std::string_view text, std::string_view what) {
    std::size_t at = text.find(what);
    return at != std::string_view::npos && at > 0;
}

// Zero, negative, infinite and NaN scales (NaN fails the comparison) are read as 1, so the texture
// calls below get a finite positive scale whatever the library holds.
double libraryScale(const pf::Value& lib) {
    double scale = lib.get("scale").toNumber();
    return scale > 0 && std::isfinite(scale) ? scale : 1;
}

// The folder of a library's pictures: its file's folder, then its fileName.
std::string imageFolder(const std::string& path, const pf::Value& lib) {
    // One forward slash anywhere makes it the separator for the whole path; otherwise the
    // backslash is used. The last file name is cut off and fileName put in its place: "lib/a.bin"
    // with fileName "a" gives "lib/a/".
    const char sep = path.find('/') != std::string::npos ? '/' : '\\';
    std::size_t cut = path.rfind(sep);
    std::string base = cut == std::string::npos ? std::string() : path.substr(0, cut);
    return base + sep + lib.get("fileName").toString() + sep;
}

std::string withAtfExtension(const std::string& path) {
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.find_last_of("/\\");
    // A dot before the last slash belongs to a folder, so it is not taken as an extension:
    // "v1.2/pic" becomes "v1.2/pic.atf", while "a/pic.png" becomes "a/pic.atf".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".atf";
    return path.substr(0, dot) + ".atf";
}

// The xml field may hold a parsed document or plain text. Anything else yields an empty string,
// which imagePathAttribute then refuses.
std::string xmlTextOf(const pf::Value& xml) {
    if (std::shared_ptr<pf::XmlDocument> doc = xml.asHost<pf::XmlDocument>()) return doc->text();
    return xml.isString() ? xml.toString() : std::string();
}

std::string imagePathAttribute(const std::string& xml) {
    pugi::xml_document doc;
    // The throw is not handled by the image step itself: it leaves loadNextImage and is caught in
    // loadCurrTexture, where it fails the whole entry, unlike a missing picture, which costs only
    // its image.
    if (!doc.load_buffer(xml.data(), xml.size())) throw pf::ScriptError("atlas xml");
    return doc.document_element().attribute("imagePath").value();
}

// Compares with strictEquals and erases every match; a value that is not an array is left alone.
void removeItem(const pf::Value& list, const pf::Value& item) {
    if (std::shared_ptr<pf::Array> a = list.asArray())
        std::erase_if(a->items(), [&](const pf::Value& v) { return strictEquals(v, item); });
}

void disposeTextureValue(const pf::Value& v) {
    if (std::shared_ptr<pf::gpu::Texture> t = TextureValue::of(v)) t->dispose();
}

void disposeRestore(const pf::Value& v) {
    if (std::shared_ptr<TextureRestore> tr = v.asHost<TextureRestore>()) tr->dispose();
}

}  // namespace

// ----- lookups -----

pf::Value KAssetManager::getLibTexture(const pf::Value& obj, std::string_view textureName) {
    // Callers pass either a library name or the library object. The form matters below, because a
    // name is answered from the `ts` table alone.
    pf::Value lib = obj.isString() ? getLibObj(obj.toString(), false) : obj;
    if (!lib.isObject()) return pf::Value::null();
    // The cut pieces in `ts` come first; whole atlas pictures are considered only when no piece of
    // that name holds a texture.
    pf::Value t = lib.get("ts").get(textureName).get("t");
    if (TextureValue::of(t)) return t;
    if (obj.isString()) return pf::Value::null();
    if (std::shared_ptr<pf::Array> images = lib.get("imgArr").asArray()) {
        // Walked from the end, so of two images with the same name the later one wins, provided it
        // already has its texture.
        for (auto it = images->items().rbegin(); it != images->items().rend(); ++it)
            if (it->get("name").toString() == textureName && TextureValue::of(it->get("t"))) return it->get("t");
    }
    return pf::Value::null();
}

// Hands back the whole record from `ts`, not the texture in its `t` field as getLibTexture does.
// Null stands for both an unknown library and an unknown name.
pf::Value KAssetManager::getTextureObject(const std::string& libName, std::string_view textureName) {
    pf::Value lib = getLibObj(libName, false);
    if (!lib.isObject()) return pf::Value::null();
    pf::Value entry = lib.get("ts").get(textureName);
    return entry.isObject() ? entry : pf::Value::null();
}

// ----- colour options -----

std::shared_ptr<pf::gpu::BitmapData> KAssetManager::formatBitmapData(const pf::Value& par,
                                                                     std::shared_ptr<pf::gpu::BitmapData> picture) {
    // With no options or no pixels the same picture object is returned, not a copy, so callers
    // must not assume they own a fresh one.
    if (par.isNullish() || !picture || picture->isEmpty()) return picture;
    pf::Value options = Util::formatParams(par);
    if (!options.isObject()) return picture;
    auto given = [&](std::string_view key) { return options.has(key); };
    // Presence and value are judged apart: a key that is given but does not read as a finite
    // number still counts as given and contributes 0.
    auto number = [&](std::string_view key) {
        double v = Util::toNumber(options.get(key));
        return std::isfinite(v) ? v : 0.0;
    };
    const bool adjusts = given("h") || given("s") || given("c") || given("br");
    const bool offsets = given("r") || given("g") || given("b");
    if (!adjusts && !offsets) return picture;
    pf::gpu::ColorMatrixFilter m;
    // Hue is given in units where 180 becomes 1, the other three where 100 becomes 1: h = 90
    // passes 0.5 and c = -20 passes -0.2. Keys that are absent leave the matrix untouched.
    if (given("h")) m.adjustHue(number("h") / 180);
    if (given("s")) m.adjustSaturation(number("s") / 100);
    if (given("c")) m.adjustContrast(number("c") / 100);
    if (given("br")) m.adjustBrightness(number("br") / 100);
    const pf::gpu::ColorMatrixFilter::Matrix20& k = m.matrix();
    const double add[3] = {number("r"), number("g"), number("b")};
    std::vector<std::uint8_t> out(picture->pixels().size());
    const std::vector<std::uint8_t>& in = picture->pixels();
    // The matrix first, then the offsets.
    for (std::size_t i = 0; i + 3 < in.size(); i += 4) {
        // All four source bytes are read before any is written back, because each output channel
        // mixes all of them.
        const double c[4] = {double(in[i]), double(in[i + 1]), double(in[i + 2]), double(in[i + 3])};
        for (int row = 0; row < 4; ++row) {
            // Each matrix row has five numbers: four channel weights and a constant. Row 1, for
            // instance, uses k[5] to k[8] as weights and k[9] as the constant.
            double v = k[row * 5] * c[0] + k[row * 5 + 1] * c[1] + k[row * 5 + 2] * c[2] + k[row * 5 + 3] * c[3] +
                       k[row * 5 + 4];
            // Only the first three channels take an offset; the fourth has none in `add`, and
            // reading add[3] would run past the array.
            if (row < 3) v += add[row];
            // Clamped before the cast so that a bright value cannot wrap round: 250 with an offset
            // of 20 is 270 and is stored as 255.
            out[i + row] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
        }
    }
    return std::make_shared<pf::gpu::BitmapData>(picture->width(), picture->height(), std::move(out));
}

// ----- loading -----

void KAssetManager::readBeside(const std::shared_ptr<Entry>& entry, const std::string& path, bool binary,
                               std::function<void(const LoadFile::Result&)> done) {
    // Each read takes a new serial number. An answer is passed on only while isCurrentReadFor
    // still accepts its entry and serial, so a late answer from a superseded read does not reach
    // `done`.
    const std::uint64_t serial = ++readSerial_;
    std::weak_ptr<bool> alive = alive_;
    auto answer = [this, alive, entry, serial, done](const LoadFile::Result& result, const pf::Value&) {
        // The `alive` test has to come first: isCurrentReadFor is a member call and must not be
        // made once the manager is gone.
        if (alive.expired() || !isCurrentReadFor(entry, serial)) return;
        done(result);
    };
    // An absolute path goes to the loader exactly as built; the cleaning below applies to relative
    // paths only.
    if (entry->isAbsPath) {
        loadFile_.load(path, answer, pf::Value::null(), binary);
        return;
    }
    // Picture names come from the library's content: never outside the roots.
    std::string relative = path;
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    std::optional<std::string> clean = pf::io::SafePath::relative(relative);
    if (!clean || clean->empty()) {
        // A refused path is answered through a zero timer with an empty result, so `done` runs
        // after the caller has returned, and its missing bytes or picture take the ordinary "not
        // found" route.
        Util::runtime().setTimeout(0, [alive, this, entry, serial, done] {
            if (alive.expired() || !isCurrentReadFor(entry, serial)) return;
            done(LoadFile::Result{});
        });
        return;
    }
    // SafePath works on a path without leading slashes, so one slash is put back here for the
    // loader.
    if (entry->fromTmp)
        loadFile_.loadTmpApplicationPath("/" + *clean, answer, pf::Value::null(), binary);
    else
        loadFile_.loadApplicationPath("/" + *clean, answer, pf::Value::null(), binary);
}

void KAssetManager::countTextureSteps(const std::shared_ptr<Entry>& entry, const pf::Value& lib) {
    // loadCurrTexture runs once for each picture or page, so the flag keeps the totals from being
    // reset on every pass.
    entry->texturesCounted = true;
    // Starts at 1 for the textureStep call at the end of this method. An image with inline XML
    // adds one step, one whose XML must be read adds two, and each page given as a plain name adds
    // one: one image of each kind and three pages give 1 + 1 + 2 + 3 = 7.
    textureTotal_ = 1;
    textureCurrLoad_ = 0;
    if (std::shared_ptr<pf::Array> images = lib.get("imgArr").asArray())
        for (const pf::Value& img : images->items()) textureTotal_ += img.has("xmlStr") ? 1 : 2;
    if (std::shared_ptr<pf::Object> skeletons = lib.get("aliasObj").asObject()) {
        for (const auto& [key, sk] : *skeletons) {
            if (!sk.isObject() || sk.has("skeletonAtlas")) continue;
            if (std::shared_ptr<pf::Object> pages = sk.get("p").asObject())
                for (const auto& [name, page] : *pages) textureTotal_ += page.isString() ? 1 : 0;
        }
    }
    textureStep(entry);
}

void KAssetManager::textureStep(const std::shared_ptr<Entry>& entry) {
    ++textureCurrLoad_;
    if (textureTotal_ == 0) return;
    const double inner = static_cast<double>(textureCurrLoad_) / static_cast<double>(textureTotal_);
    // The total is an estimate, since a page may be filled from an existing texture without a
    // step. Reaching 1 is therefore not reported here.
    if (inner >= 1) return;
    // The calls are collected first and made afterwards, because a progress callback could change
    // `progress_` while it is being walked.
    std::vector<std::pair<Progress, double>> calls;
    for (const ProgressRun& run : progress_) {
        if (!run.counted.contains(entry->id) || run.total == 0) continue;
        // The current entry's share is added to the entries already done: with 2 of 5 done and
        // half the textures loaded, the fraction is (2 + 0.5) / 5 = 0.5.
        double fraction = (static_cast<double>(run.done) + inner) / static_cast<double>(run.total);
        if (fraction < 1) calls.emplace_back(run.fun, fraction);
    }
    for (auto& [fun, fraction] : calls) {
        // One throwing callback is logged and the remaining ones still get their progress.
        try {
            fun(fraction);
        } catch (const std::exception& e) {
            log(std::string("KAssetManager err:") + e.what(), Log::ERROR);
        }
    }
}

void KAssetManager::textureFailed(const std::shared_ptr<Entry>& entry, const std::string& error) {
    log("loadCurrTextureErr:" + error, Log::ERROR);
    // Only the entry being loaded may be failed; for one that has been replaced or stopped, the
    // error is just logged.
    if (currLoad_ != entry) return;
    pf::Value lib = entry->obj;
    // A library this entry adopted stays whole for the entry that holds it.
    bool heldElsewhere = std::any_of(loadv_.begin(), loadv_.end(), [&](const std::shared_ptr<Entry>& e) {
        return e != entry && e->loaded && strictEquals(e->obj, lib);
    });
    if (!heldElsewhere) {
        // Textures go before the tree, since they are found by walking the library's own fields.
        disposeLibTextures(lib);
        releaseTree(lib);
    }
    entry->loaded = false;
    failEntry(entry);
}

// The hub of the texture stage. Each step starts at most one read and returns true; its answer
// comes back here for the next pass. When both steps return false, nothing is left and the entry
// finishes.
void KAssetManager::loadCurrTexture(const std::shared_ptr<Entry>& entry) {
    if (currLoad_ != entry) return;  // stopped meanwhile
    pf::Value lib = entry->obj;
    try {
        if (!lib.isObject()) throw pf::ScriptError("no library");
        if (!entry->texturesCounted) countTextureSteps(entry, lib);
        // Images must be finished before pages, because loadNextPage first looks for each page
        // among the textures the images have produced.
        if (loadNextImage(entry, lib)) return;
        if (loadNextPage(entry, lib)) return;
    } catch (const std::exception& e) {
        textureFailed(entry, e.what());
        return;
    }
    // Kept outside the try block, so an exception from finishing the entry is not handled as a
    // texture failure, which would release the library just loaded.
    currLoadFin(entry);
}

bool KAssetManager::loadNextImage(const std::shared_ptr<Entry>& entry, const pf::Value& lib) {
    std::shared_ptr<pf::Array> images = lib.get("imgArr").asArray();
    if (!images) return false;
    pf::Value img;
    // Picks the last image without a texture. There is no stored position: a finished image has
    // `t` and a dropped one has left the array, so each pass finds the next one by itself.
    for (auto it = images->items().rbegin(); it != images->items().rend(); ++it) {
        if (it->isObject() && !TextureValue::of(it->get("t"))) {
            img = *it;
            break;
        }
    }
    if (img.isUndefined()) return false;
    const pf::Value imgArr = lib.get("imgArr");
    const std::string folder = imageFolder(entry->path, lib);
    std::weak_ptr<bool> alive = alive_;
    auto nextPass = [this, entry] { loadCurrTexture(entry); };
    // The image must leave the array before the next pass, or the search above would choose it
    // again without end.
    auto drop = [this, entry, imgArr, img](const std::string& why) {
        log(why, Log::ERROR);
        removeItem(imgArr, img);
        loadCurrTexture(entry);
    };

    // The first of two stages for an image. Inline XML goes straight on to the picture in this
    // pass; XML from a file ends the pass, and the next one finds `xml` set and skips this block.
    if (!img.has("xml")) {
        if (img.get("xmlStr").isString()) {
            img.set("xml", pf::Value(std::make_shared<pf::XmlDocument>(img.get("xmlStr").toString())));
        } else {
            readBeside(entry, folder + img.get("name").toString() + ".xml", true,
                       [this, entry, img, drop](const LoadFile::Result& r) {
                           if (r.code != LoadFile::READ_SUCCESS || !r.bytes) {
                               drop("加载资源错误,没有找到文件:" + img.get("name").toString() + ".xml");
                               return;
                           }
                           img.set("xml", pf::Value(std::make_shared<pf::XmlDocument>(
                                              pf::TextEncoding::utf8FromBytes(*r.bytes))));
                           textureStep(entry);
                           loadCurrTexture(entry);
                       });
            return true;
        }
    }
    const std::string xml = xmlTextOf(img.get("xml"));
    const std::string imagePath = folder + imagePathAttribute(xml);
    img.set("imagePath", pf::Value(imagePath));
    const double scale = libraryScale(lib);

    // The texture is there: cut it, keep its restore, and go on 10 ms later.
    auto adopt = [this, entry, img, xml, imagePath, scale, alive](std::shared_ptr<pf::gpu::ConcreteTexture> tex,
                                                                  const std::string& path, double startedMs) {
        log("转换Texture用时:" + pf::Value(Util::runtime().now() - startedMs).toString());
        pf::Value lib2 = entry->obj;
        // The table is created with the first atlas and shared by all later ones, so pieces from
        // every atlas of the library end up in one place.
        pf::Value ts = lib2.get("ts");
        if (!ts.isObject()) {
            ts = pf::Value::object();
            lib2.set("ts", ts);
        }
        pf::Value t = TextureValue::wrap(tex);
        UNTexture::unTexture(t, xml, ts, scale);
        // Setting `t` marks the image as done for the search in loadNextImage. The XML is dropped
        // right after, as the pieces have been cut.
        img.set("t", t);
        img.remove(pf::Value("xml"));
        // The restore is given the path that was really read, which is the .atf name when the
        // fallback supplied the texture, along with the entry's own folder flags and colour
        // options.
        img.set("tr", pf::Value(std::static_pointer_cast<pf::Host>(
                          TextureRestore::make(tex, path, &loadFile_, entry->fromTmp, entry->isAbsPath, entry->par))));
        textureStep(entry);
        // No read is started here, so the current serial is remembered instead; if another read
        // begins during the pause, the timer does nothing.
        const std::uint64_t serial = readSerial_;
        Util::runtime().setTimeout(kUploadDelayMs, [this, alive, entry, serial] {
            if (alive.expired() || !isCurrentReadFor(entry, serial)) return;
            loadCurrTexture(entry);
        });
    };
    // Used both for atlases that name an .atf picture and as the fallback for other pictures. It
    // makes no further attempt: a missing file or a refused texture drops the image.
    auto fromAtf = [this, entry, scale, drop, adopt](const std::string& path) {
        readBeside(entry, path, true, [drop, adopt, path, scale](const LoadFile::Result& r) {
            if (r.code != LoadFile::READ_SUCCESS || !r.bytes) {
                drop("加载资源错误,没有找到文件:" + path);
                return;
            }
            const double started = Util::runtime().now();
            std::shared_ptr<pf::gpu::ConcreteTexture> tex = KTexture::fromAtfData(*r.bytes, scale, false);
            if (!tex) {
                drop("转换Texture失败:" + path);
                return;
            }
            adopt(tex, path, started);
        });
    };

    if (holdsAfterFirst(imagePath, ".atf")) {
        fromAtf(imagePath);
        return true;
    }
    if (holdsAfterFirst(imagePath, ".webp")) {
        // No decoder for these pictures: read, released, the entry dropped.
        readBeside(entry, imagePath, true, [drop, imagePath](const LoadFile::Result&) {
            drop("webp:" + imagePath);
        });
        return true;
    }
    readBeside(entry, imagePath, false,
               [this, entry, alive, imagePath, adopt, fromAtf, scale, drop](const LoadFile::Result& r) {
                   // A picture that cannot be read is not yet a failure: "lib/a/pic.png" is tried
                   // again as "lib/a/pic.atf", and only if that fails too is the image dropped.
                   if (r.code != LoadFile::READ_SUCCESS || !r.picture) {
                       fromAtf(withAtfExtension(imagePath));
                       return;
                   }
                   // The colour options are applied to the pixels before the upload, so the pieces
                   // cut from the atlas share them.
                   std::shared_ptr<pf::gpu::BitmapData> picture = formatBitmapData(entry->par, r.picture);
                   const std::uint64_t serial = readSerial_;
                   const double started = Util::runtime().now();
                   // The picture is captured by the timer, which keeps its pixels alive over the
                   // pause. `started` was taken before it, so the logged time includes the wait.
                   Util::runtime().setTimeout(kUploadDelayMs, [this, alive, entry, serial, picture, imagePath, adopt,
                                                               scale, drop, started] {
                       if (alive.expired() || !isCurrentReadFor(entry, serial)) return;
                       std::shared_ptr<pf::gpu::ConcreteTexture> tex =
                           KTexture::fromBitmapData(picture, false, false, scale, "bgra", false);
                       if (!tex) {
                           drop("转换Texture失败:" + imagePath);
                           return;
                       }
                       adopt(tex, imagePath, started);
                   });
               });
    return true;
}

bool KAssetManager::loadNextPage(const std::shared_ptr<Entry>& entry, const pf::Value& lib) {
    std::shared_ptr<pf::Object> skeletons = lib.get("aliasObj").asObject();
    if (!skeletons) return false;
    const std::string folder = imageFolder(entry->path, lib);
    const double scale = libraryScale(lib);
    std::vector<std::pair<std::string, pf::Value>> entries(skeletons->begin(), skeletons->end());
    // Plain references rather than structured bindings: the lambdas below
    // capture them, which not every compiler allows of a binding.
    for (const auto& skEntry : entries) {
        const pf::Value& sk = skEntry.second;
        // A skeleton with its atlas is finished; this is how later passes get past it.
        if (!sk.isObject() || sk.has("skeletonAtlas")) continue;
        pf::Value pages = sk.get("p");
        std::shared_ptr<pf::Object> pageTable = pages.asObject();
        if (!pageTable) continue;
        // A copy is walked because `place` writes into the page table while the loop is still
        // running.
        std::vector<std::pair<std::string, pf::Value>> list(pageTable->begin(), pageTable->end());
        bool waiting = false;
        for (const auto& pageEntry : list) {
            const std::string& pageKey = pageEntry.first;
            const pf::Value& page = pageEntry.second;
            // A page is done once its value is a texture. Until then it is either a plain name,
            // used at full size, or an object with imgName and the wanted w and h.
            if (TextureValue::of(page)) continue;
            std::string name;
            double w = 0, h = 0;
            if (page.isString()) {
                name = page.toString();
            } else if (page.isObject() && page.has("imgName")) {
                name = page.get("imgName").toString();
                w = page.get("w").toNumber();
                h = page.get("h").toNumber();
            } else {
                continue;
            }
            // A page is cut when either of its sizes differs from the
            // texture's, so no rows or columns of a neighbour show.
            auto place = [pages, pageKey, w, h, sk](std::shared_ptr<pf::gpu::Texture> tex) {
                std::shared_ptr<pf::gpu::Texture> shown = tex;
                // A size of 0, as for a plain name, means the whole texture. With w = 512 and h =
                // 1024 on a 1024 by 1024 texture, the page becomes the top left 512 by 1024 part.
                if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h) && (w != tex->width() || h != tex->height()))
                    shown = pf::gpu::Texture::fromTexture(tex, pf::gpu::Rectangle{0, 0, w, h});
                // If the cut gives no texture the uncut one is used. Either way the page's value
                // is replaced, so the next pass skips it.
                pages.set(std::string_view(pageKey), TextureValue::wrap(shown ? shown : tex));
            };
            // A page found among the library's own textures needs no read and gets no restore
            // here. The library object is passed, not its name, so whole atlas pictures are
            // searched as well.
            if (std::shared_ptr<pf::gpu::Texture> existing = TextureValue::of(getLibTexture(lib, name))) {
                place(existing);
                continue;
            }
            const std::string path = folder + name;
            auto dropPage = [this, entry, pages, pageKey, path] {
                // Neither the picture nor its compressed form: the page is
                // left out rather than waited for.
                log("加载资源错误,没有找到文件:" + path, Log::ERROR);
                // With its key removed the page is not met on the next pass, and the skeleton's
                // atlas is built from the pages that remain.
                pages.remove(pf::Value(pageKey));
                loadCurrTexture(entry);
            };
            auto made = [this, entry, sk, place, path](std::shared_ptr<pf::gpu::ConcreteTexture> tex) {
                place(tex);
                pf::Value restores = sk.get("trArr");
                // The list is made with the skeleton's first loaded page; disposeLibTextures later
                // releases the restores through it.
                if (!restores.isArray()) {
                    restores = pf::Value::array();
                    sk.set("trArr", restores);
                }
                restores.asArray()->push(pf::Value(std::static_pointer_cast<pf::Host>(
                    TextureRestore::make(tex, path, &loadFile_, entry->fromTmp, entry->isAbsPath, entry->par))));
                textureStep(entry);
                loadCurrTexture(entry);
            };
            auto atf = [this, entry, scale, dropPage](const std::string& atfPath) {
                readBeside(entry, atfPath, true, [scale, dropPage](const LoadFile::Result& r) {
                    if (r.code == LoadFile::READ_SUCCESS && r.bytes) KTexture::fromAtfData(*r.bytes, scale, false);
                    dropPage();
                });
            };
            if (holdsAfterFirst(path, ".atf")) {
                atf(path);
                return true;
            }
            readBeside(entry, path, false, [path, scale, made, atf, dropPage](const LoadFile::Result& r) {
                if (r.code != LoadFile::READ_SUCCESS || !r.picture) {
                    atf(withAtfExtension(path));
                    return;
                }
                std::shared_ptr<pf::gpu::ConcreteTexture> tex =
                    KTexture::fromBitmapData(r.picture, false, false, scale, "bgra", false);
                if (!tex) {
                    dropPage();
                    return;
                }
                made(tex);
            });
            waiting = true;
            return true;
        }
        // Reached only when no page of this skeleton needed a read. The atlas takes over from the
        // raw data, so `p` and `a` are removed after it is built; without a maker set, both stay
        // as they are.
        if (!waiting && makeSkeletonAtlas) {
            sk.set("skeletonAtlas", makeSkeletonAtlas(sk.get("a"), pages));
            sk.remove(pf::Value("p"));
            sk.remove(pf::Value("a"));
        }
    }
    return false;
}

// ----- pictures queued on their own -----

void KAssetManager::decodePicture(const std::shared_ptr<Entry>& entry, std::shared_ptr<Util::Bytes> bytes) {
    const double started = Util::runtime().now();
    // The read is already over, so its serial is kept rather than a new one taken, and the decode
    // below is tied to it.
    const std::uint64_t serial = readSerial_;
    if (entry->type == "atf") {
        // Missing bytes give no texture and so share the failure branch below.
        std::shared_ptr<pf::gpu::ConcreteTexture> tex =
            bytes ? KTexture::fromAtfData(*bytes, 1, false) : std::shared_ptr<pf::gpu::ConcreteTexture>();
        if (!tex) {
            log("转换Texture失败:" + entry->path, Log::ERROR);
            failEntry(entry);
            return;
        }
        entry->tr = pf::Value(std::static_pointer_cast<pf::Host>(
            TextureRestore::make(tex, entry->path, &loadFile_, entry->fromTmp, entry->isAbsPath, entry->par)));
        // The texture and the loaded flag are set before currLoadFin, so the entry is complete
        // when it is finished.
        entry->obj = TextureValue::wrap(tex);
        entry->loaded = true;
        currLoadFin(entry);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    // Missing bytes are handed on as an empty buffer, leaving the decoder's answer to decide the
    // failure.
    const Util::Bytes empty;
    std::uint64_t id = BytearrayToDisplay::loadBinaryData(
        bytes ? *bytes : empty, [this, alive, entry, serial, started](std::shared_ptr<pf::gpu::BitmapData> picture) {
            if (alive.expired() || !isCurrentReadFor(entry, serial)) return;
            const std::string ms = pf::Value(Util::runtime().now() - started).toString();
            if (!picture) {
                log("图片转换耗时1:" + ms);
                failEntry(entry);
                return;
            }
            std::shared_ptr<pf::gpu::ConcreteTexture> tex =
                KTexture::fromBitmapData(picture, false, false, 1, "bgra", false);
            if (!tex) {
                log("转换Texture失败:" + entry->path, Log::ERROR);
                failEntry(entry);
                return;
            }
            log("图片转换耗时2:" + ms);
            entry->obj = TextureValue::wrap(tex);
            entry->loaded = true;
            currLoadFin(entry);
        });
    // An id of 0 is treated as a decode that did not start, and the entry is failed at once rather
    // than left waiting for the callback.
    if (id == 0) {
        log("图片转换耗时1:0");
        failEntry(entry);
    }
}

// ----- release -----

void KAssetManager::disposeLibTextures(const pf::Value& lib) {
    if (!lib.isObject()) return;
    if (std::shared_ptr<pf::Array> images = lib.get("imgArr").asArray()) {
        for (const pf::Value& img : images->items()) {
            if (!img.isObject()) continue;
            // The fields are removed once disposed, so a second call finds nothing to release on
            // this image.
            disposeTextureValue(img.get("t"));
            disposeRestore(img.get("tr"));
            img.remove(pf::Value("t"));
            img.remove(pf::Value("tr"));
        }
    }
    if (std::shared_ptr<pf::Object> particles = lib.get("pObj").asObject())
        for (const auto& [name, p] : *particles) disposeTextureValue(p.get("t"));
    if (std::shared_ptr<pf::Object> skeletons = lib.get("aliasObj").asObject()) {
        for (const auto& [key, sk] : *skeletons) {
            // Pages are present only while the atlas has not been built; afterwards `p` is gone
            // and the atlas is released through its own dispose below.
            if (std::shared_ptr<pf::Object> pages = sk.get("p").asObject())
                for (const auto& [name, page] : *pages) disposeTextureValue(page);
            if (std::shared_ptr<pf::Array> restores = sk.get("trArr").asArray())
                for (const pf::Value& tr : restores->items()) disposeRestore(tr);
            pf::Value atlas = sk.get("skeletonAtlas");
            if (std::shared_ptr<pf::Host> host = atlas.asHost()) {
                // An exception from one atlas is swallowed so that the other skeletons and the
                // extra textures are still released.
                try {
                    host->callMethod("dispose", {});
                } catch (...) {
                }
            }
        }
    }
    if (std::shared_ptr<pf::Array> extra = lib.get("tmpTexture").asArray())
        for (const pf::Value& t : extra->items()) disposeTextureValue(t);
}
