// VertionVo_App: the older version store's maps and stored files.
#include "net/VertionVo_App.h"

#include <cerrno>
#include <cmath>

#include "core/Config.h"
#include "core/MyLoaderBitmap.h"
#include "core/tools/ClassValue.h"
#include "core/tools/Tool_File.h"
#include "net/AppStorage.h"
#include "net/NetTrace.h"
#include "net/VertionVo.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"
#include "platform/dyn/XmlDocument.h"
#include "platform/gpu/BitmapData.h"
#include "platform/io/Files.h"
#include "script/DY.h"
#include "script/Script.h"
#include "ui/AlertWindow.h"

namespace {

// Keeps two version maps, a main one and one holding a map per group, beside the resource files
// they describe, all under the storage root. The constructor loads both maps, and changeVersion()
// writes the map it touched back to disk. Storing a file and recording its version are separate
// calls, and getData() and onNewASCriptClass() look at the version before they read the file.
// checkVer() compares the recorded versions with the server's and removes entries, not files.
// Pictures are stored by pictureFile() in a header form that readPicture() turns back.
pf::io::Files& files() { return pf::io::Files::instance(); }
constexpr auto kStorage = pf::io::Root::Storage;
constexpr std::string_view kHeader = AppStorage::kPictureHeader;

std::optional<std::string> readText(const std::string& path) {
    std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Tests first, so removing something that was not stored is no error.
void removeIfThere(const std::string& path) {
    if (files().exists(kStorage, path)) files().removeFile(kStorage, path);
}

// The UTF text at the start of a file (uint16 length, bytes), or nothing.
std::optional<std::string> headText(const VertionVo_App::Bytes& file, std::size_t& end) {
    if (file.size() < 2) return std::nullopt;
    // Big-endian: the bytes 01 02 give 258, and end becomes 260. end is set only on success, so
    // callers may use it only when a text came back.
    const std::size_t length = (std::size_t(file[0]) << 8) | file[1];
    if (file.size() < 2 + length) return std::nullopt;
    end = 2 + length;
    return std::string(file.begin() + 2, file.begin() + static_cast<std::ptrdiff_t>(end));
}

VertionVo_App::Bytes rawPixels(const pf::gpu::BitmapData& picture) {
    VertionVo_App::Bytes out;
    const auto& rgba = picture.pixels();
    out.reserve(rgba.size());
    // Turns RGBA into ARGB, the order that readPicture() expects: 1, 2, 3, 255 becomes 255, 1, 2,
    // 3. The bound i + 3 leaves out an incomplete last pixel.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        out.push_back(rgba[i + 3]);
        out.push_back(rgba[i]);
        out.push_back(rgba[i + 1]);
        out.push_back(rgba[i + 2]);
    }
    return out;
}

// The header form of a picture value: a bitmap as its width and raw pixels,
// a byte array as width 0 and the bytes; nothing for anything else.
std::optional<VertionVo_App::Bytes> pictureFile(const pf::Value& pic) {
    // Only the width is passed along with the pixels; readPicture() works out the height from the
    // number of bytes.
    if (auto pixels = MyLoaderBitmap::pixelsOf(pic))
        return AppStorage::writePicture(static_cast<std::uint32_t>(pixels->width()), rawPixels(*pixels));
    // Width 0 marks plain bytes, which readPicture() hands back as a byte array without decoding
    // them.
    if (pic.isByteArray()) return AppStorage::writePicture(0, pic.asByteArray()->bytes());
    return std::nullopt;
}

pf::Value byteValue(std::span<const std::uint8_t> bytes) {
    return pf::Value(std::make_shared<pf::ByteArray>(bytes));
}

}  // namespace

VertionVo_App::VertionVo_App() {
    loadMap(kMainMap, Dic_Ver, "VertionVo::initWriteF  报错");
    Config::Log("初始化版本号：", Dic_Ver);
    loadMap(kGroupMap, DicGroup, "VertionVo::initWriteF2  报错");
}

// Leaves the map as an object in every case, which changeVersion() relies on when it calls
// asObject() without a test. A missing file, undecodable bytes and a decoded value of another type
// are all treated as an empty map.
void VertionVo_App::loadMap(const char* file, pf::Value& map, const char* errorLine) {
    map = pf::Value::null();
    if (std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, file))
        if (std::optional<pf::Value> decoded = pf::amf3::decode(*bytes); decoded && decoded->isObject())
            map = *decoded;
    if (map.isObject()) return;
    map = pf::Value::object();
    // The empty map is written at once, so a storage that cannot be written shows up at start,
    // through the alert, and not at the first version change.
    if (writeMap(file, map)) return;
    Config::Log(errorLine, "写入失败");
    if (FunAlert)
        FunAlert(kSaveAlert);
    else
        AlertWindow::showF(kSaveAlert);
}

bool VertionVo_App::writeMap(const char* file, const pf::Value& map) {
    return files().write(kStorage, file, pf::amf3::encode(map));
}

bool VertionVo_App::writeStored(const std::string& path, std::span<const std::uint8_t> bytes) {
    // Cleared so that errno, if read after this call, does not hold a value left by an earlier
    // operation.
    errno = 0;
    return files().write(kStorage, path, bytes);
}

bool VertionVo_App::isMainGroup(const pf::Value& group) const {
    // Null, undefined and anything whose text is "0" mean the main map; other values name a group
    // by their text.
    return group.isNullish() || group.toString() == "0";
}

double VertionVo_App::getVertion(const std::string& name) {
    // The main map wins: with 3 there and 7 in a group the answer is 3. Among groups, the first
    // one met that has the name decides.
    if (Dic_Ver.isObject() && Dic_Ver.asObject()->has(name)) return Dic_Ver.asObject()->get(name).toNumber();
    if (DicGroup.isObject())
        for (const auto& [group, map] : *DicGroup.asObject())
            if (map.isObject() && map.asObject()->has(name)) return map.asObject()->get(name).toNumber();
    return 0;
}

void VertionVo_App::changeVersion(const std::string& name, double ver, const pf::Value& group) {
    // Version 0 means forget. The main map's entry goes whatever the group, and a named group
    // loses its own entry as well; other groups keep theirs.
    if (ver == 0) {
        if (Dic_Ver.asObject()->has(name)) {
            Dic_Ver.asObject()->remove(name);
            writeMap(kMainMap, Dic_Ver);
        }
        if (!isMainGroup(group)) {
            pf::Value map = DicGroup.asObject()->get(group.toString());
            if (map.isObject()) {
                map.asObject()->remove(name);
                writeMap(kGroupMap, DicGroup);
            }
        }
        return;
    }
    // Stored as 99999, so checkVer() sees a nonzero server version below that as older and leaves
    // the entry alone.
    if (ver == -1) ver = 99999;
    Config::Log("changeVersion：" + name + ":" + pf::numberToString(ver) + " [" + group.toString() + "]");
    if (isMainGroup(group)) {
        Dic_Ver.asObject()->set(name, pf::Value(ver));
        writeMap(kMainMap, Dic_Ver);
        return;
    }
    pf::Value map = DicGroup.asObject()->get(group.toString());
    if (!map.isObject()) {
        map = pf::Value::object();
        // The new map is put into DicGroup before it is filled; both values refer to the same
        // object, so the entry set below is part of what writeMap() saves.
        DicGroup.asObject()->set(group.toString(), map);
    }
    map.asObject()->set(name, pf::Value(ver));
    writeMap(kGroupMap, DicGroup);
}

// Sorts the server's ids into updates and drops, then drops the entries of the chosen map that the
// server did not name. With VerMain 5, nothing packaged and local version 6, a server version of 8
// is an update, 4 is left alone and 0 is a drop unless the id is a packaged page.
pf::Value VertionVo_App::checkVer(const pf::Value& dic, const pf::Value& group) {
    const pf::Value pages = VertionVo::Dic_html;
    auto isPage = [&pages](const std::string& id) {
        return pages.isObject() && pages.asObject()->get(id).toBoolean();
    };
    // An id counts as packaged when the general StaticVer or its own entry reaches the server
    // version: with StaticVer 10, version 9 is packaged, and 11 only if the id's own entry is 11
    // or more.
    auto packaged = [](const std::string& id, double sv) {
        if (VertionVo::StaticVer >= sv) return true;
        const pf::Value& perId = VertionVo::Dic_StaticVer;
        if (!perId.isObject() || !perId.asObject()->has(id)) return false;
        return perId.asObject()->get(id).toNumber() >= sv;
    };
    std::vector<pf::Value> updates, drops;
    std::vector<std::string> named;
    if (dic.isObject())
        for (const auto& [key, value] : *dic.asObject()) {
            const std::string& id = key;
            named.push_back(id);
            const double sv = value.toNumber();
            const double lv = getVertion(id);
            bool drop = false;
            // The order of the cases matters. Zero has to come first, since it would otherwise
            // count as an older version and be skipped, and equality comes before the packaged
            // test because it applies no page exception.
            if (sv == 0)
                drop = lv > 0 && !isPage(id);
            else if (sv == lv)
                drop = packaged(id, sv);
            else if (sv < lv || sv < Config::VerMain)
                continue;
            else if (packaged(id, sv))
                drop = lv > 0 && !isPage(id);
            else {
                // Only reported to the caller; the local version stays as it is until
                // changeVersion() is called for the id.
                updates.emplace_back(id);
                Config::Log("需要更新" + id + "   " + pf::numberToString(lv), "->", sv);
            }
            if (drop) drops.emplace_back(id);
        }
    const pf::Value map = isMainGroup(group) ? Dic_Ver : DicGroup.asObject()->get(group.toString());
    if (map.isObject())
        for (const auto& [key, value] : *map.asObject()) {
            const std::string& id = key;
            // Named ids were decided in the loop above, so only those that the server left out
            // reach the drop below.
            if (std::find(named.begin(), named.end(), id) != named.end()) continue;
            if (value.toNumber() > 0 && isPage(id)) continue;
            drops.emplace_back(id);
        }
    // Applied after both loops, because changeVersion() removes entries from the very map that the
    // second loop walks through.
    for (const pf::Value& id : drops) changeVersion(id.toString(), 0, group);
    // An empty list is given as null, not as an empty array, so callers must test for null before
    // they loop over it.
    const pf::Value dropped = drops.empty() ? pf::Value::null() : pf::Value::array(drops);
    Config::Log("删除的数据：", dropped);
    return pf::Value::object({{"更新", updates.empty() ? pf::Value::null() : pf::Value::array(updates)},
                              {"删除", dropped}});
}

pf::Value VertionVo_App::getData(const pf::Value& tar) {
    std::string name;
    if (tar.isString())
        name = tar.toString();
    else if (auto cls = tar.asHost<ClassValue>())
        name = std::string(cls->shortName());
    else
        return pf::Value::null();
    const double ver = getVertion(name);
    // A stored table older than the main module is passed over: with VerMain 12, version 11 gives
    // null and 12 is read.
    if (ver <= 0 || ver < Config::VerMain) return pf::Value::null();
    try {
        return getDataSource(name);
    } catch (const pf::ScriptError& e) {
        // A recorded table whose file is gone: the version is forgotten and
        // the caller falls back to its packaged table.
        Config::Log(e.what(), name);
        return pf::Value::null();
    }
}

pf::Value VertionVo_App::getDataSource(const std::string& name) {
    if (std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, name + "数据.data"))
        if (std::optional<pf::Value> table = AppStorage::decodeDataTable(*bytes)) return *table;
    // The main map's entry is removed and saved before the exception leaves, so a caller that
    // catches it finds the map already updated.
    changeVersion(name, 0);
    throw pf::ScriptError("没有数据资源！");
}

bool VertionVo_App::changeDataSource(const std::string& name, const pf::Value& data) {
    // Null deletes the file and counts as success even if there was none. The version entry is not
    // touched here.
    if (data.isNullish()) {
        removeIfThere(name + "数据.data");
        return true;
    }
    return writeStored(name + "数据.data", AppStorage::encodeDataTable(data));
}

std::optional<std::string> VertionVo_App::getScriptSource(const std::string& name) {
    // The file holds one AMF3 string, as changeScriptSource() writes it. Bytes that decode to
    // another type are treated like a missing source.
    std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, name + ".as3");
    if (!bytes) return std::nullopt;
    std::optional<pf::Value> source = pf::amf3::decode(*bytes);
    if (!source || !source->isString()) return std::nullopt;
    return source->toString();
}

bool VertionVo_App::changeScriptSource(const std::string& name, const std::optional<std::string>& data) {
    if (!data) {
        removeIfThere(name + ".as3");
        return true;
    }
    return writeStored(name + ".as3", pf::amf3::encode(pf::Value(*data)));
}

bool VertionVo_App::on_Have_ASScript(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // Looks up the class name without its package, so "game.ui.Shop" asks for "Shop". Only the
    // version is tested, not whether the file exists.
    return getVertion(dot == std::string::npos ? name : name.substr(dot + 1)) > 0;
}

pf::Value VertionVo_App::onNewASCriptClass(const pf::Value& cl, std::span<const pf::Value> arg) {
    std::string name;
    if (cl.isString()) {
        name = cl.toString();
        // "ui::Shop" and "game.ui.Shop" both become "Shop", the form under which versions and
        // files are kept. The "::" form is tried first, since its package part may contain dots.
        if (const std::size_t at = name.find("::"); at != std::string::npos)
            name = name.substr(at + 2);
        else if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
            name = name.substr(dot + 1);
    } else if (auto cls = cl.asHost<ClassValue>()) {
        name = std::string(cls->shortName());
    } else {
        return pf::Value::null();
    }
    if (getVertion(name) <= 0) return pf::Value::null();
    auto& loaded = *Dic_ASCriptClass.asObject();
    try {
        // Each source is loaded once per store. A new version stored later under the same name is
        // therefore not loaded while this entry stands.
        if (!loaded.has(name)) {
            std::optional<std::string> source = getScriptSource(name);
            if (!source) return pf::Value::null();
            auto replaceAll = [&text = *source](std::string_view from, std::string_view to) {
                // The search goes on behind the inserted text, so a replacement is not scanned
                // again and the loop ends even if the new text contained the old.
                for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                    text.replace(at, from.size(), to);
            };
            // Plain text matching, so longer names that begin alike, such as "this.removeChildAt",
            // change too. "this.addChild(this);" becomes "super.addChild(this);" here and
            // "super.addChild(super);" after the third call.
            replaceAll("this.addChild", "super.addChild");
            replaceAll("this.removeChild", "super.removeChild");
            replaceAll("addChild(this);", "addChild(super);");
            NetTrace::line(*source);
            parser::Script::LoadFromString(*source);
            // Set only after the source loaded without an error, so a source that failed is read
            // and tried again at the next request.
            loaded.set(name, pf::Value(true));
        }
        return pf::Value(parser::Script::New(name, arg));
    } catch (const pf::ScriptError& e) {
        // Catches errors from loading and from creating the object. If only the creation failed,
        // the class stays marked as loaded.
        Config::Log("脚本类错误：" + name, e.what());
        return pf::Value::null();
    }
}

std::optional<std::string> VertionVo_App::getTXTSource(const std::string& name) { return readText(name + ".txt"); }

bool VertionVo_App::changeTXTSource(const std::string& name, const std::optional<std::string>& data) {
    if (!data) {
        removeIfThere(name + ".txt");
        return true;
    }
    // Written as plain bytes with no length or encoding around them, which is what readText()
    // expects, unlike the AMF3 form of the script sources.
    return writeStored(name + ".txt", std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size()));
}

// Reads a picture from start, just behind the header text: four bytes of big-endian width, then
// ARGB pixels. Each path calls done once, with null when the data is too short.
void VertionVo_App::readPicture(const Bytes& file, std::size_t start, const PictureCallback& done) {
    const std::span<const std::uint8_t> body = std::span(file).subspan(start);
    if (body.size() < 4) return done(pf::Value::null());
    const std::uint32_t width = (std::uint32_t(body[0]) << 24) | (body[1] << 16) | (body[2] << 8) | body[3];
    const std::span<const std::uint8_t> rest = body.subspan(4);
    if (width == 0) return done(byteValue(rest));
    const std::size_t rowBytes = std::size_t(width) * 4;
    // The height follows from the size and is rounded down. Width 2 makes rows of 8 bytes, so 20
    // bytes give 2 rows and the last 4 bytes are ignored.
    const std::size_t height = rest.size() / rowBytes;
    if (height == 0) return done(pf::Value::null());
    std::vector<std::uint8_t> rgba;
    rgba.reserve(rowBytes * height);
    // Moves alpha from the front to the back: 255, 1, 2, 3 becomes 1, 2, 3, 255. The bound is a
    // whole number of rows, so i + 3 stays inside rest.
    for (std::size_t i = 0; i < rowBytes * height; i += 4) {
        rgba.push_back(rest[i + 1]);
        rgba.push_back(rest[i + 2]);
        rgba.push_back(rest[i + 3]);
        rgba.push_back(rest[i]);
    }
    done(pf::Value(std::make_shared<MyLoaderBitmap>(std::make_shared<pf::gpu::BitmapData>(
        static_cast<int>(width), static_cast<int>(height), std::move(rgba)))));
}

void VertionVo_App::getPNG_BitmapData(const std::string& name, PictureCallback setFun) {
    if (!setFun) return;
    std::optional<pf::io::Files::Bytes> file = files().read(kStorage, name + ".png");
    if (!file) return setFun(pf::Value::null());
    std::size_t end = 0;
    // An ordinary PNG begins with 89 50 (hex), read here as a length of 35152, so its head does
    // not match the header and the file is decoded as an image below.
    if (headText(*file, end) == std::string(kHeader)) return readPicture(*file, end, setFun);
    setFun(MyLoaderBitmap::decode(*file));
}

bool VertionVo_App::changePNG资源(const std::string& name, const pf::Value& pic) {
    std::optional<Bytes> file = pictureFile(pic);
    // A value that is neither a bitmap nor a byte array writes nothing and gives false; a picture
    // stored earlier stays.
    return file && writeStored(name + ".png", *file);
}

// Accepts four forms, tested from the most specific to the plainest: a bare ten-byte version mark,
// a version text with a length in front, the raw-pixel header, and an ordinary image file.
void VertionVo_App::getSWF_BitmapData(const std::string& name, PictureCallback callBack) {
    if (!callBack) return;
    std::optional<pf::io::Files::Bytes> file = files().read(kStorage, "swf/" + name + "/" + name + ".png");
    if (!file) return callBack(pf::Value::null());
    const std::span<const std::uint8_t> whole(*file);
    // The mark takes nine bytes in UTF-8, so it fits in the ten bytes compared here. The image
    // starts right behind them, and the size test makes sure that something is left to decode.
    if (swfUseNormalPNG && file->size() > 10 && std::string_view(reinterpret_cast<const char*>(file->data()), 10)
                                                       .starts_with("版本号"))
        return callBack(MyLoaderBitmap::decode(whole.subspan(10)));
    std::size_t end = 0;
    std::optional<std::string> head = headText(*file, end);
    // end counts the two length bytes as well as the text, so decoding starts at the first byte of
    // the image.
    if (head && head->starts_with("版本号")) return callBack(MyLoaderBitmap::decode(whole.subspan(end)));
    if (head == std::string(kHeader)) return readPicture(*file, end, callBack);
    callBack(MyLoaderBitmap::decode(whole));
}

std::optional<VertionVo_App::Bytes> VertionVo_App::getSWF_Bytes(const std::string& name) {
    return files().read(kStorage, "swf/" + name + "/" + name + ".bytes");
}

pf::Value VertionVo_App::getSWF_XML(const std::string& name) {
    std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, "swf/" + name + "/" + name + ".xml");
    if (!bytes) return pf::Value::null();
    // Undecodable bytes give null, the same answer as a missing file.
    return pf::amf3::decode(*bytes).value_or(pf::Value::null());
}

std::string VertionVo_App::getSWF地址(const std::string& name) { return "swf/" + name + "/"; }

bool VertionVo_App::changeSWFSource(const std::string& name, const std::optional<Bytes>& b, const pf::Value& pic,
                                    const std::string& xml) {
    const std::string base = "swf/" + name + "/" + name;
    if (!b) {
        for (const char* ext : {".bytes", ".png", ".xml"}) removeIfThere(base + ext);
        return true;
    }
    std::optional<Bytes> picture;
    // In this mode the bytes are stored as they came, without the header, and getSWF_BitmapData()
    // decodes them as an image. Otherwise a byte array is stored with width 0 and comes back as
    // bytes.
    if (swfUseNormalPNG && pic.isByteArray())
        picture = pic.asByteArray()->bytes();
    else
        picture = pictureFile(pic);
    // Tested before the first write, so an unusable picture leaves the three stored files as they
    // were.
    if (!picture) return false;
    const Bytes xmlValue = pf::amf3::encode(pf::Value(std::make_shared<pf::XmlDocument>(xml)));
    // The writes run in this order and stop at the first failure; true means that all three files
    // were written.
    return writeStored(base + ".bytes", *b) && writeStored(base + ".png", *picture) &&
           writeStored(base + ".xml", xmlValue);
}

std::optional<std::string> VertionVo_App::getKMC地址(const std::string& name) {
    const std::string path = "kmc/" + name + "/" + name + ".kmc";
    if (!files().exists(kStorage, path)) return std::nullopt;
    // The leading slash belongs to the answer only: "a" gives "/kmc/a/a.kmc", while the lookup
    // above uses the path without it.
    return "/" + path;
}

void VertionVo_App::changeKMC资源(const std::string& name, const std::optional<Bytes>& zip,
                                 std::function<void(bool)> f) {
    // No zip means removal of the folder; the callback serves unpacking only.
    if (!zip) {
        files().removeFolder(kStorage, "kmc/" + name);
        return;
    }
    Tool_File::onZipF(byteValue(*zip), "kmc/" + name, pf::Value(pf::Fn::make([f](const pf::Value& v) {
                          // The unpacker also reports numbers as progress. Only its boolean result
                          // is passed on, so f is not called for intermediate reports.
                          if (v.isBoolean() && f) f(v.toBoolean());
                      })));
}

std::optional<VertionVo_App::Bytes> VertionVo_App::getMP3(const std::string& name) {
    return files().read(kStorage, "mp3/" + name + ".mp3");
}

bool VertionVo_App::changeMP3资源(const std::string& name, const Bytes& b) {
    return writeStored("mp3/" + name + ".mp3", b);
}

std::string VertionVo_App::getHtmlURLByName(const std::string& name) {
    std::optional<std::filesystem::path> folder = files().resolve(kStorage, "h5/" + name);
    // An empty string stands for a name that cannot be resolved to a path. Whether the page exists
    // is not tested.
    if (!folder) return {};
    return "file://" + (*folder / "index.html").string();
}

void VertionVo_App::changeHtmlSource(const std::string& name, const std::optional<Bytes>& zip,
                                     std::function<void(bool)> f) {
    // Done for removal and replacement alike, so no file of the former page stays beside the new
    // ones. If the unpacking then fails, the old copy is already gone.
    if (files().isFolder(kStorage, "h5/" + name)) files().removeFolder(kStorage, "h5/" + name);
    if (!zip) {
        if (f) f(true);
        return;
    }
    Tool_File::onZipF(byteValue(*zip), "h5/" + name, pf::Value(pf::Fn::make([name, f](const pf::Value& v) {
                          if (!v.isBoolean()) return;
                          if (v.toBoolean())
                              Config::Log("ZIP:checkZip：" + name + "解压完成");
                          else
                              Config::Log(name + "解压错误");
                          if (f) f(v.toBoolean());
                      })));
}

void VertionVo_App::onClearAllVer() {
    if (files().exists(kStorage, kMainMap)) {
        files().removeFile(kStorage, kMainMap);
        // The next getInstance() builds a new facade whose store reads the maps again. This
        // assignment releases the facade that owns this store, so the caller has to hold a
        // reference until the method returns, as VertionVo::onClearAllVer() does.
        VertionVo::instance = nullptr;
    }
    removeIfThere(kGroupMap);
}
