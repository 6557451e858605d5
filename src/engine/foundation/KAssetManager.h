#pragma once
// KAssetManager: the engine's loader and cache of content files. It reads
// files one at a time through its own LoadFile, decodes each by its
// extension (".kmc" movie libraries, ".json", ".obj"/".jobj"/".kbook"
// tables; anything else is kept as bytes), keeps what it loaded under the
// file's name, queues the dependencies a movie library names, reports
// progress to whoever started the queue, and releases what it loaded under
// the engine's hold rules. One shared instance serves the engine; private
// instances have their own queue, cache and loader.
//
// Every request ends exactly once: a file that is missing, refused or does
// not decode answers its callbacks with null and counts in the progress, so
// no caller waits for ever. Every `loadQueue` progress function gets its own
// 0, its fractions and exactly one 1, also when a later `loadQueue` joins
// the running queue.
//
// Paths built from content (library names, dependencies, movement
// libraries, table names) are cleaned by pf::io::SafePath and refused when
// they would leave the resource roots; the reads go through the host hooks
// of Util, which serve only the two roots.
//
// The movie-library post-processing and symbol expansion live in
// KAssetManager_Kmc.cpp, the synchronous table reads in
// KAssetManager_Tables.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/LoadFile.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/runtime/Runtime.h"

namespace pf::gpu {
class BitmapData;
class Texture;
}

class KAssetManager : public pf::gpu::EventDispatcher {
public:
    static constexpr std::string_view EVENT_ADD_LOAD = "addLoad";
    static constexpr std::string_view EVENT_REMOVE_LOAD = "removeLoad";
    static constexpr std::string_view EVENT_DISPOSE_ALL = "EVENT_DISPOSE_ALL";
    static constexpr double kAnswerDelayMs = 10;

    using Progress = std::function<void(double)>;
    // The loaded object (null on failure) and the caller's context.
    using RetFun = pf::Fn;

    KAssetManager();
    ~KAssetManager() override;

    static KAssetManager& getInstance();
    // The shared manager when one was made, else null.
    static KAssetManager* instance();

    void addLoad(const std::string& fileName, const pf::Value& fileDir = pf::Value::null(), RetFun retFun = {},
                 pf::Value cs = pf::Value::null(), pf::Value par = pf::Value::null(),
                 const pf::Value& resDir = pf::Value("/res"), bool isAbsPath = false, int isSyncLoad = 0,
                 int loadType = 0, bool isAutoToPinin = true);
    void addLoadPath(const std::string& path, RetFun retFun = {}, pf::Value cs = pf::Value::null(),
                     pf::Value par = pf::Value::null(), bool isAbsPath = false, const pf::Value& fileName = {},
                     int isSyncLoad = 0, int loadType = 0);
    void loadStart();
    void loadQueue(Progress onProgress);
    void stopLoad();
    void currRemove();

    pf::Value getLibObj(const std::string& fileName, bool isGetReadJson = true);
    pf::Value getLibName(const pf::Value& libObj);
    // The add records by full path.
    const pf::Value& loadCatch() const { return loadCatch_; }

    void disposeLib(const pf::Value& libObj, bool forceDispose = false);
    void disposeCatchLib(bool isDisposeAll = false);
    void disposeAll(const pf::Value& overcome = pf::Value::null(), bool forceDispose = false);

    void log(std::string_view str, int type = 0);
    // Called after every line logged through log (text, level).
    std::function<void(const std::string& str, int type)> logFun;
    pf::Value debugLib;

    pf::Value getRely(const std::string& fileName, bool isAutoToPinin = true);
    void parseRely(const std::string& str, const pf::Value& libObj);
    // The items of a ";" list (the form of `rely` and of the resident folders).
    static std::vector<std::string> splitList(const std::string& text);

    // ----- movie libraries -----
    // One AMF 3 value (a text value is JSON); nothing, with the reason, when
    // the bytes hold no library object.
    static std::optional<pf::Value> decodeLibrary(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    // Post-processing of a decoded library: mode 0 decoded by the queue
    // (symbols expand when first asked for), 1 read for a movement library
    // (every symbol expanded at once), 2 adopted by another entry. Throws
    // pf::ScriptError when a step fails.
    void kmcNext(const pf::Value& libObj, int mode = 0);
    void loadEffect(const pf::Value& libObj);
    // Expands one symbol once: whole frames in `frameLayer`.
    static void unMcObject(const pf::Value& mcObj);
    // A symbol to show (neither a scene symbol nor an init entry).
    static bool isShownSymbol(const pf::Value& symbol);
    // The symbol, expanded first when it is one to show and not expanded
    // yet: libraries from the queue expand their symbols as they are asked for.
    static pf::Value askedSymbol(const pf::Value& symbol);
    // Frame scripts are code: a library read from app storage keeps its
    // frame-script texts only when this hook vouches for the library, given
    // its stored path and the bytes read (the main module checks the
    // library's own signature); without the hook, or when it answers false,
    // the texts are removed ("帧脚本未验证:" + path is logged). Packaged
    // libraries keep theirs.
    static inline std::function<bool(const std::string& path, std::span<const std::uint8_t> bytes)>
        storedScriptsTrusted;
    // Removes every frame-script text of the library (symbols' scriptObj2,
    // skeleton entries' scriptObj); true when there was any.
    static bool dropFrameScripts(const pf::Value& libObj);
    static pf::Value getFrameMovieObject(const pf::Value& record, int k);
    pf::Value getMCObject(const pf::Value& libObj, std::string_view mcName = "root");

    // ----- tables and data -----
    // One AMF 3 value, or else UTF-8 JSON text; nothing when neither.
    static std::optional<pf::Value> decodeTable(std::span<const std::uint8_t> bytes);
    pf::Value readJson(const std::string& path, bool isAbsPath = false);
    std::optional<Util::Bytes> readByteArray(const std::string& path, bool isAddRes = true);
    pf::Value loadSkinData(const std::string& fileName, const std::string& fileDir = {},
                           const std::string& resDir = "/res");
    pf::Value readLibObj(const std::string& fileName, const std::string& dir);

    // ----- library textures (KAssetManager_Textures.cpp) -----
    // The sub-texture `ts`[name].t; for a library object also the whole
    // atlas texture of the image entry of that name; else null.
    pf::Value getLibTexture(const pf::Value& obj, std::string_view textureName);
    // The texture table entry {t, rect, src_t}, or null.
    pf::Value getTextureObject(const std::string& libName, std::string_view textureName);
    // The picture with the colour options of `par` (h, s, c, br, r, g, b)
    // applied, as a new picture; the same picture when there are none.
    static std::shared_ptr<pf::gpu::BitmapData> formatBitmapData(const pf::Value& par,
                                                                 std::shared_ptr<pf::gpu::BitmapData> picture);
    // Builds a skeleton entry's atlas from its atlas text and its pages
    // (name -> texture) once every page is a texture; the skeleton player
    // installs it. Without it the pages stay in `p` as textures.
    static inline std::function<pf::Value(const pf::Value& atlasText, const pf::Value& pages)> makeSkeletonAtlas;

    // Breaks the links inside a released library so that cycles a file may
    // hold do not outlive it.
    static void releaseTree(const pf::Value& root);

    // ----- inspection -----
    std::size_t queueLength() const { return loadv_.size(); }
    bool isLoadingNow() const { return currLoad_ != nullptr; }
    LoadFile& loader() { return loadFile_; }

    std::string_view className() const override { return "KAssetManager"; }

private:
    struct Ret {
        RetFun ret;
        std::vector<pf::Value> csArr;
        pf::Value par;
    };
    struct Entry {
        std::uint64_t id = 0;
        std::string path;
        pf::Value fileName;  // null when queued by path alone
        std::string type;
        int loadType = 0;
        int isSyncLoad = 0;
        bool isAbsPath = false;
        pf::Value par;
        bool isLoading = true;
        std::optional<std::vector<Ret>> retArr;
        bool loaded = false;  // obj is set (it may be null for a failed load)
        pf::Value obj;
        bool loadErr = false;
        pf::Value relyLibObj;
        bool fromTmp = false;          // the file was read under app storage
        pf::Value tr;                  // the TextureRestore of an "atf" entry
        bool texturesCounted = false;  // its texture steps are counted
    };
    struct ProgressRun {
        std::uint64_t id = 0;
        Progress fun;
        std::set<std::uint64_t> counted;
        std::size_t total = 0;
        std::size_t done = 0;
    };
    struct Waiting {
        RetFun ret;
        pf::Value obj;
        pf::Value cs;
    };

    void loadContinue();
    void readCurrent(const std::shared_ptr<Entry>& entry);
    void readDone(const std::shared_ptr<Entry>& entry, const LoadFile::Result& result, bool fromTmp);
    void decodeCurrent(const std::shared_ptr<Entry>& entry, std::shared_ptr<Util::Bytes> bytes);
    void decodeInWorker(const std::shared_ptr<Entry>& entry, std::shared_ptr<Util::Bytes> bytes, bool scriptsTrusted);
    void kmcDecoded(const std::shared_ptr<Entry>& entry, std::optional<pf::Value> lib, const std::string& error,
                    double start, bool scriptsTrusted);
    void failEntry(const std::shared_ptr<Entry>& entry);
    void currLoadFin(const std::shared_ptr<Entry>& entry);
    void done();
    void callProgress(const Progress& fun, double value);
    void removeEntry(const std::shared_ptr<Entry>& entry, const std::string& fileName);
    std::shared_ptr<Entry> entryOf(const pf::Value& obj) const;
    std::shared_ptr<Entry> entryByPath(const std::string& path) const;
    bool isCurrentReadFor(const std::shared_ptr<Entry>& entry, std::uint64_t serial) const;
    void expandFramesChecked(const pf::Value& libObj);
    // One pass of a library's texture loading: starts one read and returns,
    // or finishes the entry when every picture is a texture.
    void loadCurrTexture(const std::shared_ptr<Entry>& entry);
    bool loadNextImage(const std::shared_ptr<Entry>& entry, const pf::Value& lib);
    bool loadNextPage(const std::shared_ptr<Entry>& entry, const pf::Value& lib);
    void countTextureSteps(const std::shared_ptr<Entry>& entry, const pf::Value& lib);
    void textureStep(const std::shared_ptr<Entry>& entry);
    // Reads a file next to the library, from the root its file came from.
    void readBeside(const std::shared_ptr<Entry>& entry, const std::string& path, bool binary,
                    std::function<void(const LoadFile::Result&)> done);
    void textureFailed(const std::shared_ptr<Entry>& entry, const std::string& error);
    // A "png"/"jpg" or "atf" entry becomes a texture; the entry fails when
    // it does not decode or the GPU will not take it.
    void decodePicture(const std::shared_ptr<Entry>& entry, std::shared_ptr<Util::Bytes> bytes);
    static void disposeLibTextures(const pf::Value& libObj);
    std::string tableKey(std::string path) const;
    void cacheTable(const std::string& path, const pf::Value& value);

    std::vector<std::shared_ptr<Entry>> loadv_;  // oldest first
    std::shared_ptr<Entry> currLoad_;
    std::vector<Waiting> startLoadCatch_;
    pf::Value loadCatch_ = pf::Value::object();
    std::set<std::string> autoRelyAddLoad_;
    pf::Value readJsonCatch_;  // path or name -> table; made on first use
    std::vector<ProgressRun> progress_;
    LoadFile loadFile_;
    std::uint64_t nextEntry_ = 1;
    std::uint64_t nextProgress_ = 1;
    std::uint64_t readSerial_ = 0;
    bool isLoadTmp_ = false;
    double parentLoadTime_ = -1;
    std::size_t textureTotal_ = 0;
    std::size_t textureCurrLoad_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
