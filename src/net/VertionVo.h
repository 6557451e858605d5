#pragma once
// VertionVo: the facade of the older version store. A singleton that tells
// which version of a resource is stored, hands out the stored copy and
// forwards every storing and reading operation to its store (VertionVo_App
// unless `Class_VertionVo` makes another). It also unpacks the packaged
// web-page zips into app storage once per main-module version
// (`initAllHtmlFiles`).
//
// The hot update of this app runs through MyResourceVersion; this facade is
// read by the loading view (stored background pictures), the class-source
// runner (stored class sources) and Tool_Function.onNewClass (stored script
// classes). `install` plugs it into those three.
//
// Every operation acts on the singleton's store; before the first
// getInstance (or after onClearAllVer) it does nothing and answers null (a
// version 0, on_Have_AS代码 false).
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "net/VertionVo_App.h"
#include "platform/dyn/Value.h"

class VertionVo {
public:
    using Bytes = VertionVo_App::Bytes;
    // The download of one file: kind ("文本", "byte", "pic", "mp3"), address,
    // callback with the data or nothing, and the share of the progress.
    using Downloader = std::function<void(const std::string& kind, const std::string& url,
                                          std::function<void(std::optional<pf::Value>)> done, double perStart,
                                          double perEnd)>;

    // getData, Dic_Ver and checkVer go to MyResourceVersion instead.
    static inline bool NEW_ResourceManager = false;
    // Makes the store instead of VertionVo_App.
    static inline std::function<std::shared_ptr<VertionVo_App>()> Class_VertionVo;
    // The store's downloads; unset, Net_UpdataSource.
    static inline Downloader UpdateClass;
    // Server versions at or below it are in the app package.
    static inline double StaticVer = 0;
    // Packaged version per resource id (an object of numbers).
    static inline pf::Value Dic_StaticVer = pf::Value::object();
    // Names of the packaged web-page zips met by initAllHtmlFiles.
    static inline pf::Value Dic_html = pf::Value::object();
    static inline std::shared_ptr<VertionVo> instance;

    static VertionVo& getInstance();
    // Plugs the facade into the loading view, the class-source runner and
    // the class-instantiation routine.
    static void install();
    static void restoreDefaults();

    static pf::Value getData(const pf::Value& tar);
    static pf::Value onNewASCriptClass(const pf::Value& cl, std::span<const pf::Value> args = {});

    pf::Value Dic_Ver() const;
    pf::Value checkVer(const pf::Value& dic, const pf::Value& groun = pf::Value::null());
    void changeVertion(const std::string& name, double ver, const pf::Value& group = pf::Value::null());
    void changeDataSource(const std::string& name, const pf::Value& data);
    pf::Value getDataSource(const std::string& name);
    void change代码资源(const std::string& name, const std::optional<std::string>& data);
    std::optional<std::string> get代码资源(const std::string& name);
    bool on_Have_AS代码(const std::string& name);
    void changeSWF资源(const std::string& name, const std::optional<Bytes>& bytes, const pf::Value& picture,
                     const std::string& xml);
    std::optional<std::string> getSWF地址(const std::string& name);
    pf::Value getSWF_XML(const std::string& name);
    void getSWF_BitmapData(const std::string& name, VertionVo_App::PictureCallback callback);
    std::optional<Bytes> getSWF_Bytes(const std::string& name);
    std::optional<std::string> getKMC地址(const std::string& name);
    void changeKMC资源(const std::string& name, const std::optional<Bytes>& zip, std::function<void(bool)> callback);
    void changeMP3资源(const std::string& name, const Bytes& bytes);
    std::optional<Bytes> getMP3(const std::string& name);
    void changePNG资源(const std::string& name, const pf::Value& picture);
    void getPNG_BitmapData(const std::string& name, VertionVo_App::PictureCallback callback);
    std::optional<std::string> getTXTSource(const std::string& name);
    std::optional<std::string> getHtmlURLByName(const std::string& name);
    double getVertion(const std::string& name);
    void upData(const std::string& type, const std::string& id, double ver, const pf::Value& value,
                VertionVo_App::Report callback, const pf::Value& group = pf::Value::null());
    void onClearAllVer();
    // Unpacks every packaged "assets/h5/NAME.zip" whose page is older than
    // the main module into "h5/NAME", reporting the progress (0 to 1), then
    // calls `fun`.
    void initAllHtmlFiles(std::function<void()> fun, std::function<void(double)> funprogress = {});

    VertionVo_App* store() const { return InstacnVertionVo.get(); }

private:
    VertionVo();
    // The singleton's store, or null.
    static VertionVo_App* current();

    std::shared_ptr<VertionVo_App> InstacnVertionVo;
};
