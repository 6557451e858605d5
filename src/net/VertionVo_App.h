#pragma once
// VertionVo_App: the older version store behind the facade VertionVo. It
// keeps resource versions in two map files of app storage, stores updated
// resources by type and reads them back, downloads one resource at a time
// (`upData`), decides from a server version list what to update and drop
// (`checkVer`), runs stored class sources, and reads data tables that arrive
// as typed text.
//
//   "VerControl.data"   one AMF 3 object: resource id -> version (main group)
//   "VerControl2.data"  one AMF 3 object: group -> {resource id -> version}
//   id + "数据.data"     a data table (AppStorage)
//   id + ".as3"         a class source: one AMF 3 string value
//   id + ".txt"         UTF-8 text
//   id + ".png"         "手动加密", a uint32 width, then raw ARGB rows (or,
//                       for width 0, compressed texture data)
//   id + ".swf"         the stored-module wrapper (StoredFile)
//   "swf/" id "/" id    ".bytes", ".png", ".xml" (the XML as one AMF 3 value)
//   "kmc/" id "/"       an unpacked movie-library archive
//   "mp3/" id ".mp3"    a sound
//   "h5/" id "/"        an unpacked web page
//
// Every map change is written through at once. Paths go through the file
// layer's guard, so an id cannot reach outside app storage. Code-carrying
// downloads (class sources, movie modules, movie libraries, texts, web
// pages) are stored only after their detached signature (NAME.sig fetched
// beside them) verifies with the build's module key.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"

class VertionVo_App {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Gets true, false or a failure text.
    using Report = std::function<void(const pf::Value& result)>;
    // Gets a decoded picture (a bitmap value) or the raw bytes (a byte array).
    using PictureCallback = std::function<void(const pf::Value& picture)>;

    static constexpr const char* kMainMap = "VerControl.data";
    static constexpr const char* kGroupMap = "VerControl2.data";
    static constexpr const char* kSaveAlert = "无法保存更新文件，请检查硬盘空间后再试";
    // Typed-text values nested deeper than this read as null.
    static constexpr int kMaxTextDepth = 256;

    // Shows the alert when a map file cannot be written at start; unset, the
    // alert window.
    static inline std::function<void(const std::string&)> FunAlert;
    // Script classes already handed to the script language in this run.
    static inline pf::Value Dic_ASCriptClass = pf::Value::object();

    VertionVo_App();
    virtual ~VertionVo_App() = default;

    virtual void net_checkVersion(const pf::Value&, int = 0) {}
    virtual double getVertion(const std::string& name);
    virtual void changeVersion(const std::string& name, double ver, const pf::Value& group = pf::Value::null());
    virtual pf::Value checkVer(const pf::Value& dic, const pf::Value& group = pf::Value::null());
    virtual void upData(const std::string& Type, const std::string& sourceID, double ver, const pf::Value& Val,
                        Report f, const pf::Value& group = pf::Value::null());

    virtual pf::Value getData(const pf::Value& tar);
    // Throws ScriptError("没有数据资源！") when the table is missing (the
    // version is removed first).
    virtual pf::Value getDataSource(const std::string& name);
    // False when the file could not be written (errors as in upData).
    virtual bool changeDataSource(const std::string& name, const pf::Value& data);
    virtual std::optional<std::string> getScriptSource(const std::string& name);
    virtual bool changeScriptSource(const std::string& name, const std::optional<std::string>& data);
    virtual bool on_Have_ASScript(const std::string& name);
    virtual pf::Value onNewASCriptClass(const pf::Value& cl, std::span<const pf::Value> arg);
    virtual std::optional<std::string> getTXTSource(const std::string& name);
    virtual bool changeTXTSource(const std::string& name, const std::optional<std::string>& data);

    virtual void getPNG_BitmapData(const std::string& name, PictureCallback setFun);
    // A bitmap value as width and raw pixels, a byte array as width 0 and the bytes.
    virtual bool changePNG资源(const std::string& name, const pf::Value& pic);
    virtual void getSWF_BitmapData(const std::string& name, PictureCallback callBack);
    virtual std::optional<Bytes> getSWF_Bytes(const std::string& name);
    virtual pf::Value getSWF_XML(const std::string& name);
    virtual std::string getSWF地址(const std::string& name);
    // Null bytes delete the bundle's files.
    virtual bool changeSWFSource(const std::string& name, const std::optional<Bytes>& b, const pf::Value& pic,
                                 const std::string& xml);
    virtual std::optional<std::string> getKMC地址(const std::string& name);
    virtual void changeKMC资源(const std::string& name, const std::optional<Bytes>& zip,
                             std::function<void(bool)> f = {});
    virtual std::optional<Bytes> getMP3(const std::string& name);
    virtual bool changeMP3资源(const std::string& name, const Bytes& b);
    virtual std::string getHtmlURLByName(const std::string& name);
    virtual void changeHtmlSource(const std::string& name, const std::optional<Bytes>& zip,
                                  std::function<void(bool)> f = {});
    virtual void onClearAllVer();

    // The main-group map and the group maps as they stand in memory.
    const pf::Value& mainMap() const { return Dic_Ver; }
    const pf::Value& groupMaps() const { return DicGroup; }

    // Bundle pictures come as ".atf" files stored unchanged.
    bool swfUseNormalPNG = false;

    // Typed text: the first value of `str`; null for a null text. The table
    // reader reads "bool" as true only for "1", the second reader as false
    // only for "0". Counts are bounded by the tokens that remain.
    static pf::Value onParseStringToObject(const pf::Value& str);
    static pf::Value toObject(const pf::Value& str);

private:
    void loadMap(const char* file, pf::Value& map, const char* errorLine);
    bool writeMap(const char* file, const pf::Value& map);
    bool writeStored(const std::string& path, std::span<const std::uint8_t> bytes);
    bool isMainGroup(const pf::Value& group) const;
    void readPicture(const Bytes& file, std::size_t start, const PictureCallback& done);
    void downloadBundle(const std::string& Type, const std::string& id, double ver, const std::string& val,
                        const Report& f, const pf::Value& group);

    pf::Value Dic_Ver;
    pf::Value DicGroup;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
