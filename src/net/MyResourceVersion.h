#pragma once
// MyResourceVersion: the hot update of resources and of the main module. It
// keeps the version map "VerCon.data" in app storage (layouts in AppStorage),
// brings one resource group at a time up to date from the game server's
// "/toGlobalResource", stores each download by its type, and serves the
// stored copies to the resource manager, the sound manager and the course
// data.
//
// Safety of an update:
// - every code-carrying download (movie modules, engine movie libraries,
//   texts that scripts run, web-page archives) is used only after its
//   detached Ed25519 signature (NAME.sig fetched beside it) verifies with
//   the update key (NetSettings); a stored library runs its frame scripts
//   only when its own signature (NAME.kmc.sig, in its archive) verifies, as
//   the stored main module loads only with its own; other files are checked against the size and
//   SHA-256 the details give, where they give them;
// - resource ids and archive entries are confined to their folders;
// - the files of one id become visible together, the version map with its
//   new entries last (pf::io::StagedCommit). A run cut anywhere leaves
//   either no journal (the stage is dropped at the next start, the old copy
//   stands) or a journal that the next start completes; the launcher
//   recovers before it reads the map or the main module;
// - the map is written once per commit and once for all of a check's
//   deletions;
// - a failed step records nothing and keeps the previous version;
// - a check asked for while another runs waits for it; their state never
//   mixes.
#include <deque>
#include <variant>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bundle/source/SourceUpdateStore.h"
#include "platform/dyn/Value.h"

class MyResourceVersion : public SourceUpdateStore, public std::enable_shared_from_this<MyResourceVersion> {
public:
    static constexpr const char* kVersionFile = "VerCon.data";
    // The header of a wrapped picture: a UTF text, then a uint32 width (0:
    // compressed texture data follows, else an encoded picture).
    static constexpr std::string_view kWrappedHeader = "手动加密";
    static constexpr const char* EVENT_Progress = "MRV更新进度";
    // The end of every check in a build without the update server's key.
    static constexpr const char* kNoUpdateKey = "没有更新签名密钥，不能更新";

    // Group-0 versions at or below it count as packaged.
    static inline double VerStatic = 0;
    // On iOS only versions above it are downloaded.
    static inline double VerIOS = 0;
    // Groups that are never downloaded.
    static inline std::vector<int> NotUpdateGroup;
    // Called before every file-system step of a commit with its running
    // number; a hook that throws stops the update there as a crash would
    // (nothing more is written and no callback runs). For tests.
    static inline std::function<void(int step)> fileStepHook;

    // The end of a check: the result object {"更新": ids, "删除": ids} or an
    // error text.
    using UpdateEnd = std::function<void(const pf::Value& result)>;
    // Called with the total size and a function to call with true to go on.
    using SizePrompt = std::function<void(double totalBytes, std::function<void(bool)> go)>;

    // Brings `group` up to date; a check asked for while another runs waits.
    void checkUpdate(UpdateEnd callback, SizePrompt funAlert = {}, int group = 0, pf::Value uid = pf::Value::null(),
                     pf::Value dc = pf::Value::null());
    // Downloads what `dicInfo` (id to details) describes, without asking.
    void onUpdateManual(UpdateEnd cb, const pf::Value& dicInfo);
    bool isChecking() const { return running_; }

    // ver 0 removes the id; otherwise the number or object form.
    void changeVersion(const std::string& id, double ver, int g, const std::optional<std::string>& type = std::nullopt,
                       bool save = true);
    // Writes the whole map; false when the write failed.
    bool saveMes();
    const pf::Value& Dic_Ver() const { return versions_; }
    // The ids deleted by the most recent check (null before any).
    pf::Value deleteArr = pf::Value::null();

    // A data table: one AMF 3 value ("obj"), else the file as text; null
    // without a version. A version without its file forgets the version.
    pf::Value getDataTable(const std::string& name);
    std::optional<std::vector<std::uint8_t>> getMP3(const std::string& name);
    // The payload of a stored module id(.swf); nothing when unreadable.
    std::optional<std::vector<std::uint8_t>> getSWF(const std::string& name);
    // Brings "h5/" + name in step with the map (unpacking the packaged
    // "assets/h5/" + name + ".zip" when its "ver.a" differs), then calls
    // back; without a name, every packaged page, with "zip解压进度".
    void checkH5File(const std::optional<std::string>& name, const std::function<void()>& callback);
    // Removes "h5/" + name with everything in it.
    void deleteOneH5Files(const std::string& name);

    // What a version list reply asks of a map: the ids to download in order
    // and the ids to delete, or the error text of the reply.
    struct Plan {
        std::vector<std::string> downloads;
        std::vector<std::string> deletions;
    };
    static std::variant<Plan, std::string> planVersions(const pf::Value& reply, const pf::Value& map, int group);

    // Completes or drops what a cut run left under ".upd"; runs at creation,
    // before the map is read.
    void recoverInterruptedUpdate();

    // Made on first use from the version map; null after onClearAllVer.
    static std::shared_ptr<MyResourceVersion> instance;
    static MyResourceVersion& getInstance();
    // Deletes the version map and drops the store.
    static void clearAllVersions();

    double getVertion(const std::string& id) override;
    std::shared_ptr<pf::gpu::BitmapData> getBitmapdata(const std::string& name) override;
    std::shared_ptr<pf::gpu::BitmapData> getSWF_BitmapData(const std::string& name) override;
    std::optional<std::vector<std::uint8_t>> getSWF_Bytes(const std::string& name) override;
    std::optional<std::string> getSWF_XML(const std::string& name) override;
    std::string getKMCPath(const std::string& name) override;
    // Whether a stored engine library (a path under "kmc/" in app storage,
    // with or without a leading "/") may run its frame scripts: the
    // signature "NAME.sig" beside it, which the update server puts in the
    // library's archive, verifies over `bytes` with the update key.
    static bool storedLibraryIsSigned(const std::string& path, std::span<const std::uint8_t> bytes);
    std::optional<std::string> getDataSource(const std::string& file) override;
    void onClearAllVer() override;

private:
    struct Check;
    struct Commit;
    friend struct Commit;

    MyResourceVersion();
    void startCheck(const std::shared_ptr<Check>& check);
    void onVersionReply(const std::shared_ptr<Check>& check, const pf::Value& reply);
    void onDetailsReply(const std::shared_ptr<Check>& check, const pf::Value& reply);
    void runDownloads(const std::shared_ptr<Check>& check);
    void nextDownload(const std::shared_ptr<Check>& check);
    void endCheck(const std::shared_ptr<Check>& check, const pf::Value& result);
    void upData(const std::string& type, const std::string& id, double ver, const pf::Value& path, int group,
                const pf::Value& details, std::function<void(const pf::Value&)> end);
    void zipOver(const std::string& id, double ver, int group, const std::vector<std::uint8_t>& bytes,
                 std::function<void(const pf::Value&)> end);
    bool apply(Commit& commit);
    void checkH5Single(const std::string& name);
    void runNextWaiting();
    void enqueue(std::function<void()> run);
    // Ends the check at once when there is no update key.
    static bool refusedWithoutKey(const UpdateEnd& callback);

    std::deque<std::function<void()>> waiting_;
    bool running_ = false;
    bool stopped_ = false;
    std::shared_ptr<pf::gpu::BitmapData> readPicture(const std::string& file);
    pf::Value versions_;  // an object, or null without a map
};
