// VertionVo: the facade of the older version store.
#include "net/VertionVo.h"

#include "core/Config.h"
#include "core/tools/Tool_File.h"
#include "core/tools/Tool_Function.h"
#include "net/MyResourceVersion.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Object.h"
#include "platform/io/Files.h"
#include "script/MyAscriptClass.h"
#include "ui/LoadingView.h"

namespace {

// Passes each call on to the store owned by the singleton, which current() looks up anew every
// time, so a dropped singleton leads to empty answers and not to a dangling pointer. getInstance()
// builds the facade and its store together, and install() hooks them into the code that uses them.
// A few calls go to MyResourceVersion while NEW_ResourceManager is set. initAllHtmlFiles() lists
// the packaged files and hands them to an HtmlUnpack run, which takes them one at a time and
// records each unpacked page's version through the singleton.
pf::io::Files& files() { return pf::io::Files::instance(); }

// The class-source runner's view of the facade.
class FacadeCodeStore : public ScriptCodeStore {
public:
    // Reads instance on each call and does not create it, so the runner holding this object sees
    // version 0 until the facade exists, and again after it was dropped.
    double getVertion(const std::string& name) override {
        return VertionVo::instance ? VertionVo::instance->getVertion(name) : 0;
    }
    std::optional<std::string> get代码资源(const std::string& name) override {
        return VertionVo::instance ? VertionVo::instance->get代码资源(name) : std::nullopt;
    }
};

// One run of initAllHtmlFiles: the packaged zips, one after another.
struct HtmlUnpack : std::enable_shared_from_this<HtmlUnpack> {
    std::vector<std::string> names;
    std::size_t next = 0;
    // The part of the progress that one listed file stands for, 0.25 with four files; it is set
    // before the first step().
    double share = 0;
    // The sum of the shares counted so far. It keeps its value while a zip unpacks and grows in
    // done().
    double progress = 0;
    std::function<void()> fun;
    std::function<void(double)> funprogress;

    void report(double value) {
        if (funprogress) funprogress(value);
    }
    void done() {
        progress += share;
        report(progress);
        step();
    }
    // Takes one name, then either moves on directly or returns and lets the read and unpack
    // callbacks move the run on. The next zip therefore waits until the callbacks of the one
    // before have finished with it.
    void step() {
        if (next >= names.size()) {
            Config::Log("ZIP:checkZip：全部完成");
            if (fun) fun();
            return;
        }
        const std::string file = names[next++];
        Config::Log("ZIP:checkZip：" + file);
        // Files of other kinds were counted in the share too, so they go through done() to add
        // their part.
        if (file.find(".zip") == std::string::npos) return done();
        // Cuts at the first dot: "shop.zip" gives "shop", and "shop.v2.zip" gives "shop" as well.
        const std::string page = file.substr(0, file.find('.'));
        // Marked before the version test, so a page that needs no unpacking is listed too. The
        // store's checkVer() reads this list to keep packaged pages from being dropped when the
        // server does not name them.
        VertionVo::Dic_html.asObject()->set(page, pf::Value(true));
        const double ver = VertionVo::instance ? VertionVo::instance->getVertion(page) : 0;
        Config::Log("ZIP:checkZip：ver=" + pf::Value(ver).toString() + "，VerMain=" + pf::Value(Config::VerMain).toString());
        // With VerMain 12, a page stored as 12 is left alone, while one stored as 11, or not
        // stored at all (0), is unpacked.
        if (ver >= Config::VerMain) return done();
        Config::Log("ZIP:checkZip：开始解压");
        // The callbacks below hold this pointer. Without it the run would be destroyed as soon as
        // the function that started it returns.
        auto self = shared_from_this();
        files().readAsync(pf::io::Root::Application, "assets/h5/" + file, [self, file, page](std::optional<pf::io::Files::Bytes> zip) {
            if (!zip) {
                Config::Log(file + "解压错误");
                return self->step();
            }
            // The old copy goes first, because files that the new zip lacks would otherwise stay
            // in the folder.
            if (files().isFolder(pf::io::Root::Storage, "h5/" + page)) files().removeFolder(pf::io::Root::Storage, "h5/" + page);
            // The starting point for this zip's partial reports. For the second of four files base
            // is 0.25, and a reported 0.5 gives 0.25 + 0.25 * 0.5 = 0.375.
            const double base = self->progress;
            Tool_File::onZipF(pf::Value(std::make_shared<pf::ByteArray>(std::move(*zip))), "h5/" + page,
                              pf::Value(pf::Fn::make([self, file, page, base](const pf::Value& v) {
                                  // A number is progress and has to return here; in the boolean
                                  // test below a nonzero number would record the page as finished.
                                  if (v.isNumber()) return self->report(base + self->share * v.toNumber());
                                  if (v.toBoolean()) {
                                      Config::Log("ZIP:checkZip：" + file + "解压完成");
                                      // Recorded only after a successful unpack, so a failed page
                                      // keeps its old version and is tried again in a later run.
                                      if (VertionVo::instance) VertionVo::instance->changeVertion(page, Config::VerMain);
                                  } else {
                                      Config::Log(file + "解压错误");
                                  }
                                  self->done();
                              })));
        });
    }
};

}  // namespace

// Class_VertionVo is read only here, so a maker set after the first getInstance() has no effect
// until the singleton is dropped and built again.
VertionVo::VertionVo() : InstacnVertionVo(Class_VertionVo ? Class_VertionVo() : std::make_shared<VertionVo_App>()) {}

VertionVo& VertionVo::getInstance() {
    // The constructor is private, so make_shared cannot reach it. Building the default store also
    // reads its version maps from storage.
    if (!instance) instance = std::shared_ptr<VertionVo>(new VertionVo());
    return *instance;
}

// The two picture hooks call getInstance() and so create the facade on first use. The code store
// and the class hook only work with a facade that already exists.
void VertionVo::install() {
    LoadingView::storedPictures = {
        [](const std::string& name) { return getInstance().getVertion(name); },
        [](const std::string& name, VertionVo_App::PictureCallback done) {
            getInstance().getPNG_BitmapData(name, std::move(done));
        }};
    MyAscriptClass::codeStore = std::make_shared<FacadeCodeStore>();
    Tool_Function::FunNewScriptClass = [](std::string_view name, std::span<const pf::Value> args) {
        return onNewASCriptClass(pf::Value(name), args);
    };
}

// Resets the static settings and drops the singleton. The hooks set by install() and the files in
// storage stay as they are.
void VertionVo::restoreDefaults() {
    NEW_ResourceManager = false;
    Class_VertionVo = nullptr;
    UpdateClass = nullptr;
    StaticVer = 0;
    Dic_StaticVer = pf::Value::object();
    Dic_html = pf::Value::object();
    instance = nullptr;
}

// The pointer is borrowed and valid only while the singleton lives, so use it within one call and
// do not keep it.
VertionVo_App* VertionVo::current() { return instance ? instance->InstacnVertionVo.get() : nullptr; }

pf::Value VertionVo::getData(const pf::Value& tar) {
    // Tested before the store, so this path works without a singleton.
    if (NEW_ResourceManager) return MyResourceVersion::getInstance().getDataTable(tar.toString());
    VertionVo_App* store = current();
    return store ? store->getData(tar) : pf::Value::null();
}

pf::Value VertionVo::onNewASCriptClass(const pf::Value& cl, std::span<const pf::Value> args) {
    VertionVo_App* store = current();
    return store ? store->onNewASCriptClass(cl, args) : pf::Value::null();
}

pf::Value VertionVo::Dic_Ver() const {
    if (NEW_ResourceManager) return MyResourceVersion::getInstance().Dic_Ver();
    pf::Value out = pf::Value::object();
    VertionVo_App* store = current();
    if (!store) return out;
    out.asObject()->set("公共", store->mainMap());
    if (store->groupMaps().isObject())
        for (const auto& [group, map] : *store->groupMaps().asObject()) {
            // The main map already has this key in the result; a group of the same name would
            // replace it.
            if (group == "公共" || !map.isObject()) continue;
            // Each group gets a new object, so adding or removing ids in the result leaves the
            // store's group map unchanged.
            out.asObject()->set(group, pf::Value(std::make_shared<pf::Object>(*map.asObject())));
        }
    return out;
}

pf::Value VertionVo::checkVer(const pf::Value& dic, const pf::Value& groun) {
    if (NEW_ResourceManager) {
        // Here the check only starts: dic is not used, the callback does nothing and the null
        // result says nothing about updates. The store path below answers at once with its lists
        // of updates and deletions.
        MyResourceVersion::getInstance().checkUpdate([](const pf::Value&) {}, {}, groun.toInt32());
        return pf::Value::null();
    }
    VertionVo_App* store = current();
    return store ? store->checkVer(dic, groun) : pf::Value::null();
}

void VertionVo::changeVertion(const std::string& name, double ver, const pf::Value& group) {
    if (VertionVo_App* store = current()) store->changeVersion(name, ver, group);
}

void VertionVo::changeDataSource(const std::string& name, const pf::Value& data) {
    if (VertionVo_App* store = current()) store->changeDataSource(name, data);
}

// With VertionVo_App as the store, a table that cannot be read raises ScriptError here, while
// getData() catches it and gives null.
pf::Value VertionVo::getDataSource(const std::string& name) {
    VertionVo_App* store = current();
    return store ? store->getDataSource(name) : pf::Value::null();
}

void VertionVo::change代码资源(const std::string& name, const std::optional<std::string>& data) {
    if (VertionVo_App* store = current()) store->changeScriptSource(name, data);
}

std::optional<std::string> VertionVo::get代码资源(const std::string& name) {
    VertionVo_App* store = current();
    return store ? store->getScriptSource(name) : std::nullopt;
}

bool VertionVo::on_Have_AS代码(const std::string& name) {
    VertionVo_App* store = current();
    return store && store->on_Have_ASScript(name);
}

void VertionVo::changeSWF资源(const std::string& name, const std::optional<Bytes>& bytes, const pf::Value& picture,
                            const std::string& xml) {
    if (VertionVo_App* store = current()) store->changeSWFSource(name, bytes, picture, xml);
}

std::optional<std::string> VertionVo::getSWF地址(const std::string& name) {
    VertionVo_App* store = current();
    // The address is built from the name alone, so a value here does not show that the resource is
    // stored.
    return store ? std::optional(store->getSWF地址(name)) : std::nullopt;
}

pf::Value VertionVo::getSWF_XML(const std::string& name) {
    VertionVo_App* store = current();
    return store ? store->getSWF_XML(name) : pf::Value::null();
}

// With no store the callback is not called, so nothing should wait for it before getInstance().
void VertionVo::getSWF_BitmapData(const std::string& name, VertionVo_App::PictureCallback callback) {
    if (VertionVo_App* store = current()) store->getSWF_BitmapData(name, std::move(callback));
}

std::optional<VertionVo::Bytes> VertionVo::getSWF_Bytes(const std::string& name) {
    VertionVo_App* store = current();
    return store ? store->getSWF_Bytes(name) : std::nullopt;
}

std::optional<std::string> VertionVo::getKMC地址(const std::string& name) {
    VertionVo_App* store = current();
    return store ? store->getKMC地址(name) : std::nullopt;
}

void VertionVo::changeKMC资源(const std::string& name, const std::optional<Bytes>& zip,
                            std::function<void(bool)> callback) {
    if (VertionVo_App* store = current()) store->changeKMC资源(name, zip, std::move(callback));
}

void VertionVo::changeMP3资源(const std::string& name, const Bytes& bytes) {
    if (VertionVo_App* store = current()) store->changeMP3资源(name, bytes);
}

std::optional<VertionVo::Bytes> VertionVo::getMP3(const std::string& name) {
    VertionVo_App* store = current();
    return store ? store->getMP3(name) : std::nullopt;
}

void VertionVo::changePNG资源(const std::string& name, const pf::Value& picture) {
    if (VertionVo_App* store = current()) store->changePNG资源(name, picture);
}

void VertionVo::getPNG_BitmapData(const std::string& name, VertionVo_App::PictureCallback callback) {
    if (VertionVo_App* store = current()) store->getPNG_BitmapData(name, std::move(callback));
}

std::optional<std::string> VertionVo::getTXTSource(const std::string& name) {
    VertionVo_App* store = current();
    return store ? store->getTXTSource(name) : std::nullopt;
}

std::optional<std::string> VertionVo::getHtmlURLByName(const std::string& name) {
    VertionVo_App* store = current();
    return store ? std::optional(store->getHtmlURLByName(name)) : std::nullopt;
}

// A result of 0 means either that there is no store or that the store has no entry for the name.
double VertionVo::getVertion(const std::string& name) {
    VertionVo_App* store = current();
    return store ? store->getVertion(name) : 0;
}

void VertionVo::upData(const std::string& type, const std::string& id, double ver, const pf::Value& value,
                       VertionVo_App::Report callback, const pf::Value& group) {
    if (VertionVo_App* store = current()) store->upData(type, id, ver, value, std::move(callback), group);
}

void VertionVo::onClearAllVer() {
    // The store drops the singleton (and so itself) while it runs.
    const std::shared_ptr<VertionVo> self = instance;
    const std::shared_ptr<VertionVo_App> store = self ? self->InstacnVertionVo : nullptr;
    if (store) store->onClearAllVer();
}

void VertionVo::initAllHtmlFiles(std::function<void()> fun, std::function<void(double)> funprogress) {
    if (!instance) {
        Config::Log("没有vertionvo.instance，执行fun");
        // The early exits call fun as well, so the caller's next step follows even when there is
        // nothing to unpack.
        if (fun) fun();
        return;
    }
    if (!files().isFolder(pf::io::Root::Application, "assets/h5")) {
        Config::Log("没有fileDir：assets/h5，执行fun");
        if (fun) fun();
        return;
    }
    files().listAsync(pf::io::Root::Application, "assets/h5",
                      [fun, funprogress](std::optional<pf::io::Files::Listing> listing) {
                          auto run = std::make_shared<HtmlUnpack>();
                          run->fun = fun;
                          run->funprogress = funprogress;
                          // A failed listing leaves names empty, and the first step() then goes
                          // straight to fun.
                          if (listing)
                              for (const auto& entry : *listing)
                                  if (!entry.isFolder) run->names.push_back(entry.name);
                          // The test avoids a division by zero. Folders were left out above, so
                          // five entries with one folder give 1/4.
                          run->share = run->names.empty() ? 0 : 1.0 / static_cast<double>(run->names.size());
                          run->step();
                      });
}
