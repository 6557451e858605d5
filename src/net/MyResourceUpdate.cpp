// MyResourceVersion, the update side: the check of a group, the download
// step by type, the zip step and the commit of each id's files.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <variant>

#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/MyEventManagerOne.h"
#include "net/AppStorage.h"
#include "net/MyResourceVersion.h"
#include "net/NetMessageModel.h"
#include "net/NetSettings.h"
#include "net/Net_HttpRequest.h"
#include "net/Net_UpdataSource.h"
#include "platform/classic/ModuleSignature.h"
#include "platform/classic/StoredFile.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/Sha256.h"
#include "platform/gpu/BitmapData.h"
#include "platform/io/Files.h"
#include "platform/io/SafePath.h"
#include "platform/io/StagedCommit.h"
#include "platform/io/ZipArchive.h"

using Bytes = std::vector<std::uint8_t>;

namespace {
pf::io::Files& files() { return pf::io::Files::instance(); }
constexpr auto kStorage = pf::io::Root::Storage;

// The hook stopped the update: the rest of the run is cut off.
struct Stopped {};

pf::Value text(std::string_view s) { return pf::Value(std::string(s)); }


// An id names one file or folder of its own: one clean component.
bool isPlainId(const std::string& id) {
    std::optional<std::string> clean = pf::io::SafePath::relative(id);
    return !id.empty() && clean && *clean == id && id.find('/') == std::string::npos && id[0] != '.';
}

std::string hexSha256(std::span<const std::uint8_t> bytes) {
    return pf::sha256Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The size and hash the details give for a file, where they give them.
bool matchesDetails(const pf::Value& details, std::span<const std::uint8_t> bytes) {
    auto object = details.asObject();
    if (!object) return true;
    const pf::Value size = object->get("大小");
    if (size.isNumber() && size.toNumber() != static_cast<double>(bytes.size())) return false;
    const pf::Value hash = object->get("sha256");
    if (hash.isString()) {
        std::string want = hash.toString();
        std::transform(want.begin(), want.end(), want.begin(), [](unsigned char c) { return std::tolower(c); });
        if (want != hexSha256(bytes)) return false;
    }
    return true;
}

Bytes amf3Xml(const std::string& xml) {
    Bytes out{0x0B};
    std::uint32_t n = static_cast<std::uint32_t>(xml.size()) * 2 + 1;
    // Variable-length integer of AMF 3 (up to 29 bits).
    if (n < 0x80) {
        out.push_back(static_cast<std::uint8_t>(n));
    } else if (n < 0x4000) {
        out.push_back(static_cast<std::uint8_t>((n >> 7) | 0x80));
        out.push_back(static_cast<std::uint8_t>(n & 0x7F));
    } else if (n < 0x200000) {
        out.push_back(static_cast<std::uint8_t>((n >> 14) | 0x80));
        out.push_back(static_cast<std::uint8_t>(((n >> 7) & 0x7F) | 0x80));
        out.push_back(static_cast<std::uint8_t>(n & 0x7F));
    } else {
        out.push_back(static_cast<std::uint8_t>((n >> 22) | 0x80));
        out.push_back(static_cast<std::uint8_t>(((n >> 15) & 0x7F) | 0x80));
        out.push_back(static_cast<std::uint8_t>(((n >> 8) & 0x7F) | 0x80));
        out.push_back(static_cast<std::uint8_t>(n & 0xFF));
    }
    out.insert(out.end(), xml.begin(), xml.end());
    return out;
}

bool inflatesToJson(const Bytes& bytes) {
    try {
        pf::ByteArray copy{std::span<const std::uint8_t>(bytes)};
        copy.uncompress();
        const auto& plain = copy.bytes();
        return pf::Json::parse(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()))
            .has_value();
    } catch (...) {
        return false;
    }
}

void dispatch(const char* type, const pf::Value& value) {
    if (MainManager::_instence && MainManager::_instence->MEM) MainManager::_instence->MEM->dispatchF(type, value);
}

}  // namespace

// The running check's own state; a second check gets a state of its own.
struct MyResourceVersion::Check {
    UpdateEnd FunUpdateEnd;
    SizePrompt FunAlertToDownload;
    int group = 0;
    pf::Value uid = pf::Value::null();
    pf::Value dc = pf::Value::null();
    std::vector<std::string> Arr_waiteUpdate;
    pf::Value Dic_resourceInfos = pf::Value::null();
    pf::Value deletions = pf::Value::array();
    std::size_t nowIndex = 0;
    std::shared_ptr<MyEventManagerOne> meo;
    pf::Fn progressFn;
    bool manual = false;
    bool ended = false;
};

// Everything one id makes visible: whole files and whole folders, and the
// map entries to record once they stand.
struct MyResourceVersion::Commit {
    using File = pf::io::StagedCommit::File;
    using Folder = pf::io::StagedCommit::Folder;
    std::vector<File> fileList;
    std::vector<Folder> folderList;
    std::vector<std::pair<std::string, pf::Value>> map;  // entry, or null to remove
};

// ---------------------------------------------------------------- commits

bool MyResourceVersion::apply(Commit& commit) {
    pf::io::StagedCommit staged;
    staged.fileList = std::move(commit.fileList);
    staged.folderList = std::move(commit.folderList);
    // The version map with this commit's entries is its last file: it names
    // the new versions exactly when their files stand.
    pf::Value next = versions_;
    if (!commit.map.empty()) {
        next = versions_.isObject() ? pf::Value(std::make_shared<pf::Object>(*versions_.asObject())) : pf::Value::object();
        for (const auto& [id, entry] : commit.map) {
            if (entry.isNull())
                next.asObject()->remove(id);
            else
                next.asObject()->set(id, entry);
        }
        staged.fileList.push_back({kVersionFile, AppStorage::encodeVersionMap(next)});
    }
    int n = 0;
    auto step = [&n] {
        if (fileStepHook) {
            try {
                fileStepHook(n);
            } catch (...) {
                throw Stopped{};
            }
        }
        ++n;
    };
    try {
        if (!staged.apply(files(), step)) return false;
        versions_ = next;
        return true;
    } catch (const Stopped&) {
        stopped_ = true;
        Config::Log("更新中止");
        return false;
    }
}

void MyResourceVersion::recoverInterruptedUpdate() {
    if (pf::io::StagedCommit::recover(files())) Config::Log("完成中断的更新");
}

bool MyResourceVersion::saveMes() {
    if (!versions_.isObject()) versions_ = pf::Value::object();
    return files().write(kStorage, kVersionFile, AppStorage::encodeVersionMap(versions_));
}

void MyResourceVersion::changeVersion(const std::string& id, double ver, int g, const std::optional<std::string>& type,
                                      bool save) {
    if (!versions_.isObject()) versions_ = pf::Value::object();
    if (ver == 0) {
        if (versions_.asObject()->remove(id) && save) saveMes();
        return;
    }
    versions_.asObject()->set(id, AppStorage::makeEntry(ver, g, type));
    if (save) saveMes();
}

void MyResourceVersion::deleteOneH5Files(const std::string& name) {
    if (!isPlainId(name)) return;
    if (files().isFolder(kStorage, "h5/" + name)) files().removeFolder(kStorage, "h5/" + name);
}

void MyResourceVersion::checkH5Single(const std::string& name) {
    if (!isPlainId(name)) return;
    const double ver = getVertion(name);
    const std::string folder = "h5/" + name;
    if (files().exists(kStorage, folder)) {
        std::optional<Bytes> stamp = files().read(kStorage, folder + "/ver.a", pf::io::ReadLimit::kStore);
        const double have = stamp ? AppStorage::readPageVersion(*stamp) : 0;
        if (have == ver) return;
        if (ver != 0)
            Config::Log(name + ":h5解压文件的版本号异常，解压版本" + AppStorage::versionText(have) + "，当前版本" +
                        AppStorage::versionText(ver));
    }
    const std::string archive = "assets/h5/" + name + ".zip";
    if (!files().exists(pf::io::Root::Application, archive)) {
        Config::Log(name + ":h5文件的原始zip不存在！");
        return;
    }
    std::optional<Bytes> bytes = files().read(pf::io::Root::Application, archive);
    if (!bytes) {
        Config::Log(name + ".zip解压错误,b==null");
        return;
    }
    std::optional<pf::io::ZipArchive> zip = pf::io::ZipArchive::open(*bytes);
    Commit::Folder out{folder, {}};
    bool whole = zip.has_value();
    if (zip)
        for (std::size_t i = 0; i < zip->entries().size() && whole; ++i) {
            const std::string& entryName = zip->entries()[i].name;
            if (!entryName.empty() && entryName.back() == '/') continue;
            std::optional<std::string> clean = pf::io::SafePath::relative(entryName);
            std::optional<Bytes> entry = zip->read(i);
            if (!clean || clean->empty() || !entry) whole = false;
            else out.entries.push_back({*clean, std::move(*entry)});
        }
    // A page that does not unpack keeps the folder it had.
    if (!whole) {
        Config::Log(name + ".zip解压错误,val==false");
        return;
    }
    const std::string v = AppStorage::versionText(ver);
    out.entries.push_back({"ver.a", Bytes(v.begin(), v.end())});
    Commit commit;
    commit.folderList.push_back(std::move(out));
    apply(commit);
}

void MyResourceVersion::checkH5File(const std::optional<std::string>& name, const std::function<void()>& callback) {
    if (name) {
        checkH5Single(*name);
        if (callback) callback();
        return;
    }
    std::optional<pf::io::Files::Listing> listing = files().list(pf::io::Root::Application, "assets/h5");
    if (!listing) {
        Config::Log("没有fileDir：assets/h5，执行fun");
        if (callback) callback();
        return;
    }
    double fraction = 0;
    for (const auto& entry : *listing) {
        Config::Log("ZIP:checkZip：" + entry.name);
        if (entry.name.find(".zip") != std::string::npos) checkH5Single(entry.name.substr(0, entry.name.find('.')));
        fraction += 1.0 / static_cast<double>(listing->size());
        dispatch("zip解压进度", pf::Value(fraction));
    }
    Config::Log("ZIP:checkZip：全部完成");
    if (callback) callback();
}

// ---------------------------------------------------------------- checks

bool MyResourceVersion::refusedWithoutKey(const UpdateEnd& callback) {
    if (NetSettings::updateKey()) return false;
    // Without the update server's key no download could be trusted.
    Config::Log(kNoUpdateKey);
    if (callback) callback(text(kNoUpdateKey));
    return true;
}

void MyResourceVersion::checkUpdate(UpdateEnd callback, SizePrompt funAlert, int group, pf::Value uid, pf::Value dc) {
    if (refusedWithoutKey(callback)) return;
    auto check = std::make_shared<Check>();
    check->FunUpdateEnd = std::move(callback);
    check->FunAlertToDownload = std::move(funAlert);
    check->group = group;
    check->uid = std::move(uid);
    check->dc = std::move(dc);
    std::weak_ptr<MyResourceVersion> weak = weak_from_this();
    enqueue([weak, check] {
        if (auto self = weak.lock()) self->startCheck(check);
    });
}

void MyResourceVersion::enqueue(std::function<void()> run) {
    if (running_) {
        waiting_.push_back(std::move(run));
        return;
    }
    running_ = true;
    run();
}

void MyResourceVersion::onUpdateManual(UpdateEnd cb, const pf::Value& dicInfo) {
    if (refusedWithoutKey(cb)) return;
    auto check = std::make_shared<Check>();
    check->FunUpdateEnd = std::move(cb);
    check->manual = true;
    check->Dic_resourceInfos = pf::Json::parseOrNull(pf::Json::stringify(dicInfo).value_or("null"));
    if (auto infos = check->Dic_resourceInfos.asObject())
        for (const auto& [id, _] : *infos) check->Arr_waiteUpdate.push_back(id);
    std::weak_ptr<MyResourceVersion> weak = weak_from_this();
    enqueue([weak, check] {
        if (auto self = weak.lock()) self->runDownloads(check);
    });
}

void MyResourceVersion::runNextWaiting() {
    if (waiting_.empty()) {
        running_ = false;
        return;
    }
    auto next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
}

namespace {
// A reply as both requests check it: the object, or the error text.
std::variant<pf::Value, std::string> readReply(const pf::Value& reply) {
    if (!reply.isString()) return std::string("网络连接失败！");
    const std::string s = reply.toString();
    if (s.empty() || s[0] != '{') return s;
    std::optional<pf::Value> parsed = pf::Json::parse(s);
    if (!parsed || !parsed->isObject()) return "收到数据解析错误：" + s;
    return *parsed;
}

std::string urlhttp() {
    NetMessageModel::getInstance();
    return NetMessageModel::Dic ? NetMessageModel::Dic->urlhttp() : std::string();
}

void sendRequest(const pf::Value& request, std::function<void(const pf::Value&)> done) {
    const std::string query = pf::Json::stringify(request).value_or("{}");
    Net_HttpRequest(urlhttp() + "/toGlobalResource", pf::Value(query),
                    pf::Value(pf::Fn::make([done = std::move(done)](const pf::Value& v) { done(v); })));
}

}  // namespace

void MyResourceVersion::startCheck(const std::shared_ptr<Check>& check) {
    pf::Value request = pf::Value::object({{"操作", text("获取版本号")},
                                           {"项目", text(Config::NameProgram)},
                                           {"group", pf::Value(check->group)},
                                           {"ver", pf::Value(Config::VerMain)},
                                           {"渠道", text(Config::Platform)}});
    const pf::Value& uid = check->uid;
    if (!uid.isNullish() && uid.toString() != "" && uid.toString() != "0") request.asObject()->set("uid", uid);
    if (check->dc.isString() && !check->dc.toString().empty()) request.asObject()->set("dc", check->dc);
    std::weak_ptr<MyResourceVersion> weak = weak_from_this();
    sendRequest(request, [weak, check](const pf::Value& reply) {
        if (auto self = weak.lock()) self->onVersionReply(check, reply);
    });
}

std::variant<MyResourceVersion::Plan, std::string> MyResourceVersion::planVersions(const pf::Value& reply,
                                                                                   const pf::Value& map, int group) {
    auto read = readReply(reply);
    if (auto* error = std::get_if<std::string>(&read)) return *error;
    const pf::Value versions = std::get<pf::Value>(read);
    const bool iOS = Config::MainDevice == "IOS";
    const bool notUpdated = std::find(NotUpdateGroup.begin(), NotUpdateGroup.end(), group) != NotUpdateGroup.end();
    auto current = [&map](const std::string& id) {
        return map.isObject() ? AppStorage::readEntry(map.asObject()->get(id)).ver : 0.0;
    };
    Plan plan;
    for (const auto& [id, value] : *versions.asObject()) {
        std::optional<double> fresh = AppStorage::entryNumber(value);
        const double cur = current(id);
        if (!fresh) continue;
        const double nv = *fresh;
        if (nv == cur) {
            if (VerStatic > nv && cur > 0) plan.deletions.push_back(id);
            continue;
        }
        if (nv < cur) continue;
        if (iOS && !(nv > VerIOS)) continue;
        if (group <= 0 && nv < Config::VerMain) continue;
        if ((group == 0 && nv <= VerStatic) || notUpdated) {
            if (cur > 0) plan.deletions.push_back(id);
            continue;
        }
        if (!isPlainId(id)) {
            Config::Log("资源名称不合法：" + id);
            continue;
        }
        plan.downloads.push_back(id);
    }
    // Ids the reply no longer lists, of group 0. A reply version that is
    // not a number still counts as listed.
    if (map.isObject())
        for (const auto& [id, entry] : *map.asObject()) {
            if (versions.asObject()->has(id)) continue;
            if (AppStorage::readEntry(entry).g > 0) continue;
            plan.deletions.push_back(id);
        }
    if (group > 0) plan.deletions.clear();
    return plan;
}

void MyResourceVersion::onVersionReply(const std::shared_ptr<Check>& check, const pf::Value& reply) {
    auto planned = planVersions(reply, versions_, check->group);
    if (auto* error = std::get_if<std::string>(&planned)) return endCheck(check, text(*error));
    Plan& plan = std::get<Plan>(planned);
    check->Arr_waiteUpdate = plan.downloads;
    const std::vector<std::string>& deletions = plan.deletions;
    pf::Value deleted = pf::Value::array();
    if (!deletions.empty()) {
        // The map first, written once: a cut run leaves a stray folder,
        // never an entry without its files.
        // The entries go in one pass over the map: a server may drop
        // thousands of ids at once.
        std::vector<std::string> pages;
        std::unordered_set<std::string_view> gone;
        for (const auto& id : deletions) {
            if (AppStorage::readEntry(versions_.asObject()->get(id)).type == std::optional<std::string>("h5"))
                pages.push_back(id);
            gone.insert(id);
            deleted.asArray()->push(text(id));
        }
        versions_.asObject()->props().eraseIf([&](const std::string& id) { return gone.contains(id); });
        saveMes();
        for (const auto& id : pages) deleteOneH5Files(id);
        Config::Log("删除的数据：" + pf::Json::stringify(deleted).value_or("[]"));
    }
    check->deletions = deleted;
    deleteArr = deleted;
    check->nowIndex = 0;
    if (check->Arr_waiteUpdate.empty()) {
        dispatch(EVENT_Progress, pf::Value(1));
        return endCheck(check, pf::Value::object({{"更新", pf::Value::array()}, {"删除", deleted}}));
    }
    pf::Value ids = pf::Value::array();
    for (const auto& id : check->Arr_waiteUpdate) ids.asArray()->push(text(id));
    pf::Value request = pf::Value::object({{"操作", text("获取详情")},
                                           {"项目", text(Config::NameProgram)},
                                           {"dc", check->dc},
                                           {"uid", check->uid},
                                           {"ids", ids}});
    std::weak_ptr<MyResourceVersion> weak = weak_from_this();
    sendRequest(request, [weak, check](const pf::Value& reply) {
        if (auto self = weak.lock()) self->onDetailsReply(check, reply);
    });
}

void MyResourceVersion::onDetailsReply(const std::shared_ptr<Check>& check, const pf::Value& reply) {
    auto read = readReply(reply);
    if (auto* error = std::get_if<std::string>(&read)) return endCheck(check, text(*error));
    const pf::Value details = std::get<pf::Value>(read);
    check->Dic_resourceInfos = details.asObject()->get("资源");
    if (!check->FunAlertToDownload) return runDownloads(check);
    const pf::Value total = details.asObject()->get("总大小");
    const double bytes = total.isNumber() && std::isfinite(total.toNumber()) ? std::trunc(total.toNumber()) : 0;
    std::weak_ptr<MyResourceVersion> weak = weak_from_this();
    auto answered = std::make_shared<bool>(false);
    check->FunAlertToDownload(bytes, [weak, check, answered](bool go) {
        if (*answered) return;
        *answered = true;
        auto self = weak.lock();
        if (!self) return;
        if (go)
            self->runDownloads(check);
        else
            self->endCheck(check, text("未开始更新"));
    });
}

void MyResourceVersion::runDownloads(const std::shared_ptr<Check>& check) {
    check->nowIndex = 0;
    if (check->manual) check->deletions = deleteArr;
    check->meo = std::make_shared<MyEventManagerOne>();
    std::weak_ptr<Check> weakCheck = check;
    check->progressFn = pf::Fn::make([weakCheck](const pf::Value& payload) {
        auto c = weakCheck.lock();
        if (!c || c->ended || c->Arr_waiteUpdate.empty()) return;
        double fraction = 0;
        if (auto items = payload.asArray(); items && items->length() > 1) fraction = items->get(1).toNumber();
        double overall = (static_cast<double>(c->nowIndex) + fraction) / static_cast<double>(c->Arr_waiteUpdate.size());
        if (overall > 1) overall = 1;
        dispatch(EVENT_Progress, pf::Value(overall));
    });
    check->meo->addListenerF(Net_UpdataSource::kProgressEvent, pf::Value(check->progressFn));
    nextDownload(check);
}

void MyResourceVersion::nextDownload(const std::shared_ptr<Check>& check) {
    if (stopped_) return;
    if (check->nowIndex >= check->Arr_waiteUpdate.size()) {
        pf::Value done = pf::Value::array();
        for (const auto& id : check->Arr_waiteUpdate) done.asArray()->push(text(id));
        dispatch(EVENT_Progress, pf::Value(1));
        return endCheck(check, pf::Value::object({{"更新", done}, {"删除", check->deletions}}));
    }
    const std::string id = check->Arr_waiteUpdate[check->nowIndex];
    pf::Value info = pf::Value::null();
    if (auto infos = check->Dic_resourceInfos.asObject()) info = infos->get(id);
    auto details = info.asObject();
    if (!details) return endCheck(check, text("缺少资源详情：" + id));
    const pf::Value groupValue = details->get("group");
    const int group = groupValue.isNumber() && std::isfinite(groupValue.toNumber()) ? static_cast<int>(groupValue.toNumber()) : 0;
    const pf::Value verValue = details->get("版本");
    const double ver = verValue.isNumber() ? verValue.toNumber() : 0;
    std::weak_ptr<MyResourceVersion> weak = weak_from_this();
    upData(details->get("类型").toString(), id, ver, details->get("路径"), group, info,
           [weak, check](const pf::Value& end) {
               auto self = weak.lock();
               if (!self || self->stopped_) return;
               if (end.isBoolean() && end.toBoolean()) {
                   ++check->nowIndex;
                   return self->nextDownload(check);
               }
               if (end.isString()) return self->endCheck(check, end);
               self->endCheck(check, text("网络链接错误"));
           });
}

void MyResourceVersion::endCheck(const std::shared_ptr<Check>& check, const pf::Value& result) {
    if (check->ended) return;
    check->ended = true;
    if (check->meo) check->meo->destroyF();
    check->meo.reset();
    UpdateEnd done = std::move(check->FunUpdateEnd);
    if (done) done(result);
    runNextWaiting();
}

// ---------------------------------------------------------------- download step

void MyResourceVersion::upData(const std::string& type, const std::string& id, double ver, const pf::Value& path,
                               int group, const pf::Value& details, std::function<void(const pf::Value&)> end) {
    Config::Log("---更新：" + type + " " + id);
    if (!isPlainId(id)) return end(pf::Value(false));
    const std::string suffix = "?V" + AppStorage::versionText(ver);
    const std::string base = path.toString();
    std::weak_ptr<MyResourceVersion> weak = weak_from_this();
    auto finishCommit = [weak, end](Commit& commit) {
        auto self = weak.lock();
        if (!self) return;
        const bool ok = self->apply(commit);
        if (self->stopped_) return;
        end(pf::Value(ok));
    };
    // One file of a code-carrying type: the bytes, then "NAME.sig" beside
    // them; only bytes whose signature verifies go on.
    auto fetchSigned = [base, suffix](const char* kind, std::function<void(std::optional<Bytes>, Bytes)> got) {
        Net_UpdataSource::start(kind, base + suffix, [base, suffix, got](std::optional<Net_UpdataSource::Data> data) {
            if (!data) return got(std::nullopt, {});
            auto bytes = std::make_shared<Bytes>(std::move(data->bytes));
            Net_UpdataSource::start(Net_UpdataSource::kBytes, base + ".sig" + suffix,
                                    [bytes, got](std::optional<Net_UpdataSource::Data> sig) {
                                        const auto& key = NetSettings::updateKey();
                                        if (!sig || !key || !key->verify(*bytes, sig->bytes)) {
                                            Config::Log("签名无效");
                                            return got(std::nullopt, {});
                                        }
                                        got(std::move(*bytes), std::move(sig->bytes));
                                    });
        });
    };

    if (type == "数据") {
        if (ver == 0) {
            files().removeFile(kStorage, id + "数据.data");
            changeVersion(id, 0, group);
            return end(pf::Value(true));
        }
        auto store = [weak, id, ver, group, end, finishCommit](const pf::Value& table) {
            Commit commit;
            Bytes bytes;
            try {
                bytes = AppStorage::encodeDataTable(table);
            } catch (...) {
                return end(pf::Value("json解析失败"));
            }
            commit.fileList.push_back({id + "数据.data", std::move(bytes)});
            commit.map.emplace_back(id, AppStorage::makeEntry(ver, group, std::nullopt));
            finishCommit(commit);
        };
        auto parse = [store, end](const std::string& s) {
            std::optional<pf::Value> value = pf::Json::parse(s);
            if (!value) return end(pf::Value("json解析失败"));
            store(*value);
        };
        if (path.isString() && !base.empty() && (base[0] == '{' || base[0] == '[')) return parse(base);
        if (!path.isString()) return store(path);
        const std::string url = (base.rfind("http", 0) == 0 ? base : "http://" + base) + suffix;
        Net_HttpRequest(url, pf::Value::null(), pf::Value(pf::Fn::make([parse, end](const pf::Value& reply) {
                            dispatch(Net_UpdataSource::kProgressEvent, pf::Value::array({pf::Value(0), pf::Value(1)}));
                            if (!reply.isString()) return end(pf::Value(false));
                            parse(reply.toString());
                        })));
        return;
    }
    if (type == "AS_Swf") {
        if (ver == 0) return end(pf::Value(true));
        return fetchSigned(Net_UpdataSource::kBytes, [id, ver, group, end, finishCommit](std::optional<Bytes> bytes, Bytes sig) {
            if (!bytes) return end(pf::Value(false));
            Commit commit;
            commit.fileList.push_back({id + ".swf.sig", std::move(sig)});
            commit.fileList.push_back({id + ".swf", pf::classic::StoredFile::write(*bytes)});
            commit.map.emplace_back(id, AppStorage::makeEntry(ver, group, std::nullopt));
            finishCommit(commit);
        });
    }
    if (type == "txt" || type == "json" || type == "fnt" || type == "as" || type == "ts") {
        return fetchSigned(Net_UpdataSource::kText, [id, ver, group, end, finishCommit](std::optional<Bytes> bytes, Bytes) {
            if (!bytes) return end(pf::Value(false));
            Commit commit;
            commit.fileList.push_back({id + ".txt", std::move(*bytes)});
            commit.map.emplace_back(id, AppStorage::makeEntry(ver, group, std::nullopt));
            finishCommit(commit);
        });
    }
    if (type == "kmc" || type == "html" || type == "h5") {
        const bool page = type != "kmc";
        const std::string folder = (page ? "h5/" : "kmc/") + id;
        return fetchSigned(Net_UpdataSource::kBytes,
                           [id, ver, group, end, finishCommit, page, folder](std::optional<Bytes> bytes, Bytes) {
                               if (!bytes) return end(pf::Value(false));
                               std::optional<pf::io::ZipArchive> zip = pf::io::ZipArchive::open(*bytes);
                               if (!zip) {
                                   Config::Log(folder + "/解压错误");
                                   return end(pf::Value("zip文件解读失败"));
                               }
                               Commit::Folder out{folder, {}};
                               const auto& entries = zip->entries();
                               for (std::size_t i = 0; i < entries.size(); ++i) {
                                   const std::string& name = entries[i].name;
                                   if (!name.empty() && name.back() == '/') continue;
                                   std::optional<std::string> clean = pf::io::SafePath::relative(name);
                                   std::optional<Bytes> entry = zip->read(i);
                                   if (!clean || clean->empty() || !entry) {
                                       Config::Log(folder + "/解压错误");
                                       return end(pf::Value(false));
                                   }
                                   out.entries.push_back({*clean, std::move(*entry)});
                               }
                               if (page) {
                                   const std::string v = AppStorage::versionText(ver);
                                   out.entries.push_back({"ver.a", Bytes(v.begin(), v.end())});
                               }
                               Commit commit;
                               commit.folderList.push_back(std::move(out));
                               commit.map.emplace_back(
                                   id, AppStorage::makeEntry(ver, group, page ? std::optional<std::string>("h5") : std::nullopt));
                               finishCommit(commit);
                           });
    }
    if (type == "mp3" || type == "atf") {
        const bool sound = type == "mp3";
        return (void)Net_UpdataSource::start(sound ? Net_UpdataSource::kSound : Net_UpdataSource::kBytes, base + suffix,
                                       [id, ver, group, end, finishCommit, sound, details](std::optional<Net_UpdataSource::Data> data) {
                                           if (!data || !matchesDetails(details, data->bytes)) return end(pf::Value(false));
                                           Commit commit;
                                           if (sound)
                                               commit.fileList.push_back({"mp3/" + id + ".mp3", std::move(data->bytes)});
                                           else
                                               commit.fileList.push_back({id + ".png", AppStorage::writePicture(0, data->bytes)});
                                           commit.map.emplace_back(id, AppStorage::makeEntry(ver, group, std::nullopt));
                                           finishCommit(commit);
                                       });
    }
    if (type == "png") {
        return (void)Net_UpdataSource::start(Net_UpdataSource::kPicture, base + suffix,
                                       [id, ver, group, end, finishCommit, details](std::optional<Net_UpdataSource::Data> data) {
                                           if (!data || !data->picture || !matchesDetails(details, data->bytes))
                                               return end(pf::Value(false));
                                           Bytes png = data->picture->encodePng();
                                           if (png.empty()) return end(pf::Value(false));
                                           Commit commit;
                                           commit.fileList.push_back(
                                               {id + ".png", AppStorage::writePicture(static_cast<std::uint32_t>(data->picture->width()), png)});
                                           commit.map.emplace_back(id, AppStorage::makeEntry(ver, group, std::nullopt));
                                           finishCommit(commit);
                                       });
    }
    if (type == "swf" || type == "swf２") {
        if (ver == 0) {
            for (const char* ext : {".bytes", ".png", ".xml"}) files().removeFile(kStorage, "swf/" + id + "/" + id + ext);
            changeVersion(id, 0, group);
            return end(pf::Value(true));
        }
        std::string at = base;
        if (at.find(id) == std::string::npos) {
            if (at.empty() || at.back() != '/') at += "/";
            at += id + "/" + id;
        }
        const std::string fail = "swf[" + id + "]";
        Net_UpdataSource::start(Net_UpdataSource::kBytes, at + ".bytes" + suffix, [=](std::optional<Net_UpdataSource::Data> bundle) {
            if (!bundle) return end(text(fail + "更新byte文件失败"));
            if (!inflatesToJson(bundle->bytes)) return end(text(fail + "更新byte文件失败，解压失败"));
            auto kept = std::make_shared<Bytes>(std::move(bundle->bytes));
            Net_UpdataSource::start(Net_UpdataSource::kPicture, at + ".png" + suffix, [=](std::optional<Net_UpdataSource::Data> picture) {
                if (!picture || !picture->picture) return end(text(fail + "更新图片失败"));
                auto image = picture->picture;
                Net_UpdataSource::start(Net_UpdataSource::kText, at + ".xml" + suffix, [=](std::optional<Net_UpdataSource::Data> xml) {
                    if (!xml) return end(text(fail + "更新xml文件失败"));
                    const std::string xmlText(xml->bytes.begin(), xml->bytes.end());
                    const auto first = xmlText.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
                    Bytes png = image->encodePng();
                    if (first == std::string::npos || xmlText[first] != '<' || png.empty()) return end(pf::Value(false));
                    Commit commit;
                    Commit::Folder out{"swf/" + id, {}};
                    out.entries.push_back({id + ".bytes", *kept});
                    out.entries.push_back({id + ".png", AppStorage::writePicture(static_cast<std::uint32_t>(image->width()), png)});
                    out.entries.push_back({id + ".xml", amf3Xml(xmlText)});
                    commit.folderList.push_back(std::move(out));
                    commit.map.emplace_back(id, AppStorage::makeEntry(ver, group, std::nullopt));
                    finishCommit(commit);
                }, 0.6666666, 1);
            }, 0.3333333, 0.6666666);
        }, 0, 0.333333333);
        return;
    }
    if (type == "zip") {
        return (void)Net_UpdataSource::start(Net_UpdataSource::kBytes, base + suffix,
                                       [weak, id, ver, group, end, details](std::optional<Net_UpdataSource::Data> data) {
                                           auto self = weak.lock();
                                           if (!self) return;
                                           if (!data) return end(pf::Value(false));
                                           if (!matchesDetails(details, data->bytes)) return end(pf::Value(false));
                                           self->zipOver(id, ver, group, data->bytes, end);
                                       });
    }
    end(text("暂时无法更新其他类型！"));
}

void MyResourceVersion::zipOver(const std::string& id, double ver, int group, const std::vector<std::uint8_t>& bytes,
                                std::function<void(const pf::Value&)> end) {
    if (bytes.empty()) return end(pf::Value(false));
    std::optional<pf::io::ZipArchive> zip = pf::io::ZipArchive::open(bytes);
    if (!zip) return end(text("zip文件解读失败"));
    // The archive's files become visible together with their entries.
    Commit commit;
    const auto& entries = zip->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        if (!name.empty() && name.back() == '/') continue;
        std::optional<std::string> clean = pf::io::SafePath::relative(name);
        std::string target;
        if (clean && (clean->rfind("swf/", 0) == 0 || clean->rfind("mp3/", 0) == 0))
            target = *clean;
        else if (clean && clean->find(".mp3", 1) != std::string::npos)
            target = "mp3/" + *clean;
        else
            return end(text("未将资源[" + name + "]分类的压缩包！"));
        std::optional<Bytes> entry = zip->read(i);
        if (!entry) return end(text("解压：onZip：" + name + "失败！"));
        const std::string leaf = target.substr(target.rfind('/') + 1);
        const std::string baseName = leaf.substr(0, leaf.find('.'));
        if (((target.rfind("swf/", 0) == 0 && target.find(".byte") != std::string::npos) ||
             (clean->rfind("mp3/", 0) == 0)) &&
            isPlainId(baseName))
            commit.map.emplace_back(baseName, AppStorage::makeEntry(ver, 99999, std::nullopt));
        commit.fileList.push_back({target, std::move(*entry)});
    }
    commit.map.emplace_back(id, AppStorage::makeEntry(ver, group, std::string("zip")));
    const bool ok = apply(commit);
    if (stopped_) return;
    end(pf::Value(ok));
}
