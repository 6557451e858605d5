#pragma once
// Util: the engine's static toolbox, never instantiated. It holds what the
// engine shares globally: the stage metrics and the length scale
// `powerScale`, the engine settings kept in the local store "config", the
// singleton and stage-turn registries, the hooks the host installs (file
// reads among them), the plug-in table and the library hold rules; the
// engine clock `timestamp`; and the small text, colour, random and format
// helpers the movie data and tables need (UtilParams.cpp, UtilFormat.cpp).
//
// Everything lives on the frame thread; lists and caches start empty and are
// made on first use.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

namespace pf {
class Runtime;
}
namespace pf {
class ClassRecord;
}
namespace pf::classic {
class Bitmap;
class BitmapFilter;
class Graphics;
}
namespace pf::gpu {
class Animatable;
class BitmapData;
class DisplayObject;
class DisplayObjectContainer;
class Stage;
struct Point;
struct Rectangle;
}
class Point3D;
namespace pf::io {
class LocalStore;
}
class TextureRestore;
class KShap;
class HttpConnect;

// A background worker that runs a program module and talks to the engine by
// messages (the movie-library decoding worker, LibraryWorker). The bridge in
// Util makes one through `Util::makeWorker` once `workByteArray` is set.
class EngineWorker {
public:
    virtual ~EngineWorker() = default;
    // A message to the worker (the main-to-worker channel).
    virtual void send(const pf::Value& message) = 0;
    // A named value both sides see ("byteArray_" + id, the channels); null clears it.
    virtual void setSharedProperty(const std::string& name, const pf::Value& value) = 0;
    virtual void start() = 0;
    virtual void terminate() = 0;
    // Messages from the worker arrive here, on the frame thread.
    std::function<void(const pf::Value& message)> onMessage;
};

// How the engine's sound mixer is to play a sound (Util::playSound).
struct SoundPlay {
    int type = 0;
    double position = 0;
    double volume = 1;
    pf::Value group = pf::Value::null();
    pf::Value finRet = pf::Value::null();
    pf::Value argas = pf::Value::null();
    double startTime = std::numeric_limits<double>::quiet_NaN();
    double endTime = std::numeric_limits<double>::quiet_NaN();
    double eIn = std::numeric_limits<double>::quiet_NaN();
    double eOut = std::numeric_limits<double>::quiet_NaN();
    int loopNum = 0;
};

class Util {
public:
    Util() = delete;

    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // The design height the engine's lengths are drawn for.
    static constexpr double kDesignStageHeight = 1536;

    // str with its traditional characters turned simplified.
    static std::string twToCN(std::string_view str);

    // ----- stage metrics -----
    static inline pf::gpu::Stage* stage = nullptr;
    static inline double stageW = NaN;
    static inline double stageH = NaN;
    static inline double powerScale = NaN;
    // Keeps the stage; the metrics are fixed by the first call for the life
    // of the process. Every call then starts the debug channel's stroke
    // recogniser (`startStrokeRecogniser`).
    static void setStage(pf::gpu::Stage* s);
    // The debug channel's `DrawLogic.getInstance().start()`; the debug link
    // installs it, and without it setStage starts nothing.
    static inline std::function<void()> startStrokeRecogniser;
    // Read by the engine clips; a "config" store holding isAutoSkip turns it
    // off at setStage.
    static inline bool movieClipAutoSkip = true;

    // ----- engine settings (store "config"; each read once, then cached) -----
    static bool isPlaySound();
    static void isPlaySound(bool value);
    static bool isShowParticle();
    static void isShowParticle(bool value);
    static bool isHoldDirLib();
    static void isHoldDirLib(bool value);
    static bool isHoldAllLib();
    static void isHoldAllLib(bool value);
    static bool isShowLight();
    static void isShowLight(bool value);
    static int imglevel();
    static void imglevel(int value);
    // Forgets the cached settings, so the next read goes to the store again
    // (a fresh process; tests).
    static void resetSettings();
    // Called by the isPlaySound setter after it stored the value (the sound
    // mixer's flushAll and the scene's ambient volumes hook in here).
    static inline std::function<void()> onPlaySoundChanged;

    // ----- registries -----
    // An entry is the object's identity and how to dispose it.
    struct Registered {
        const void* object = nullptr;
        std::function<void()> dispose;
    };
    static inline std::vector<Registered> instanceManage;
    static void addInstanceManage(const void* o, std::function<void()> dispose);
    static void removeInstanceManage(const void* o);
    static inline std::optional<std::vector<Registered>> turnStageDispose;
    static void addTurnStageDispose(const void* o, std::function<void()> dispose);
    static void removeTurnStageDispose(const void* o);
    static int turnStageObjLen();
    // The engine's screen change (UtilTurnStage.cpp): disposes the stage-turn
    // registry from the last entry to the first, stops the sound watches,
    // forgets the button states, closes the open video streams, empties the
    // animation clock and drops every pending engine timeout.
    static void turnStage();
    // Forgets every entry of the registries above and of the listener and
    // display lists below (pause, restart, UI type, server and client URLs,
    // texture restore) without calling any; the UI type goes back to "".
    // The lists live as long as the process, so a test that fills them
    // empties them before its captures go out of scope.
    static void forgetRegistrations();

    // Named engine settings given by content ("常驻资源文件夹", "战斗显示全部钱").
    static pf::Value& staticObj();
    // Optional game-rule functions by name.
    static pf::Value& pluginObj();

    // ----- textures being restored after a lost context -----
    // A listener hears (added, record or null, records now restoring) on
    // every change, the last registered first; a listener already listed
    // is not added again, and what a listener throws is swallowed.
    static void addTextureRestore(const std::shared_ptr<TextureRestore>& tr);
    static void removeTextureResotre(TextureRestore* tr);
    static void textureRestoreModify(bool b, TextureRestore* tr);
    static void addTexturRestoryListener(const pf::Fn& fun);
    static void removeTextureRestoryListener(const pf::Fn& fun);
    static int textureRestoreCount();

    // Logs through the asset manager when it exists (so the host's log hook
    // sees engine lines), else through Log.
    static void log(const std::string& text, int level);

    // ----- sounds by reference (UtilSound.cpp) -----
    // A sound reference is "library:name" or "library:a|b|c" (one picked at
    // random on every play), or a plain "name" or "name;library". Sounds
    // come from the mixer's aliases, an engine library's `sObj`, or a
    // platform movie library ("SoundLib.swf" by default). The engine's
    // sound mixer plugs in here; without one, lookups still answer (an
    // engine library's sound is its bytes) and nothing plays.
    struct SoundMixer {
        // The alias entry {soundName, libName, volume} of a key, or null.
        std::function<pf::Value(const std::string& key)> alias;
        // The decoded sound of an engine library's bytes (cached per bytes).
        std::function<pf::Value(const pf::Value& bytes)> getSoundByByteArray;
        // The sound a loaded platform movie library exports under a name;
        // throws when it has no such definition.
        std::function<pf::Value(const pf::Value& library, const std::string& name)> soundOfLibrary;
        // A streamed sound of a file.
        std::function<pf::Value(const std::string& path)> streamSound;
        // Plays; the channel or null.
        std::function<pf::Value(const pf::Value& sound, const SoundPlay& play)> play;
        // Closes a streamed sound.
        std::function<void(const pf::Value& sound)> closeSound;
    };
    static inline SoundMixer soundMixer;
    static constexpr std::string_view kDefaultSoundLib = "SoundLib.swf";
    static constexpr std::string_view kAroundSoundGroup = "aroundSound";

    // The parsed form [names, library] of a reference (names: a name or a
    // list of names; library: a name or null); nothing when v is neither a
    // reference text nor a parsed reference.
    static std::optional<pf::Value> parseSoundReference(const pf::Value& v);
    static pf::Value playSoundFromStr(const pf::Value& obj, std::string_view name, double vs = 1);
    static pf::Value playSoundByString(std::string_view str);
    static pf::Value playSound(const std::string& soundName, const pf::Value& libName = pf::Value::null(),
                               SoundPlay play = {});
    static pf::Value getSound(const std::string& soundName, const pf::Value& libName = pf::Value::null(),
                              bool isCheckOnly = false);
    static pf::Value playSoundFromPath(const std::string& soundPath, SoundPlay play = {});
    static pf::Value playSoundFromName(const std::string& soundName, SoundPlay play = {});
    static void disposeAllSoundCatch();
    static std::size_t soundPathCatchSize() { return soundPathCatch_.size(); }

    // ----- making engine objects by name (UtilCreate.cpp) -----
    // Only the engine classes listed here may be built by name (from movie
    // data, frame scripts, tables), and only when they are registered with
    // pf::ClassRegistry under that very qualified name.
    static constexpr std::string_view kDefaultPersonClass = "com.lumet.radar.game.hero.persons.SCBasicPerson";
    // The person class that serves while the default one is not registered.
    static constexpr std::string_view kBasePersonClass = "com.lumet.radar.game.BasicPerson";
    static constexpr std::string_view kMovieClipClass = "com.lumet.radar.movie.KMovieClip";
    static constexpr std::string_view kMovieClipSkeletonClass = "com.lumet.radar.movie.KMovieClipSkeleton";
    static void addEngineClass(std::string_view qualifiedName);
    static void removeEngineClass(std::string_view qualifiedName);
    // The class, or null after logging "没有找到类:" + className (level 0).
    static const pf::ClassRecord* getClassByString(std::string_view className);
    // The person class the symbol names (`property.className`), else the
    // default person class (the base person class while that one is not
    // registered), built with (library, mcName or null).
    static pf::Value newPerson(const pf::Value& libObj, const pf::Value& mcName = pf::Value::null(),
                               const pf::Value& initObj = pf::Value::null());
    // A movie clip for a frame symbol, a skeleton player for a skeleton
    // entry ("root" on a library without that symbol: its first entry);
    // null when there is neither.
    static pf::Value newMovieDisplay(const pf::Value& libObj, const pf::Value& mcName = pf::Value::null());
    static pf::Value getMcObject(const pf::Value& libObj, std::string_view mcName);
    // Multiplies the lengths of a particle record by scale (NaN:
    // powerScale), leaving counts, ranges of life, delay, friction and
    // rotation, and texts alone.
    static void formatParticleObjNum(const pf::Value& pobj, double scale = NaN);
    static pf::Value getAreaObject(const pf::Value& arr);
    // A deep copy through AMF 3 (shared parts stay shared); null for null and
    // for a value nested deeper than the codec writes.
    static pf::Value clone(const pf::Value& o);
    static pf::Value addBranch(const std::string& path, const pf::Value& o, const pf::Value& branch);
    static void pushArr(const pf::Value& a1, const pf::Value& a2);
    static void appendArr(const pf::Value& srcArr, const pf::Value& appendArr) { pushArr(srcArr, appendArr); }
    static bool isObjContent(const pf::Value& o);
    static pf::Value getTextureByName(const pf::Value& libObj, std::string_view libName);
    // [{t, x, y}]: the texture, or the pieces of a large picture (`clipping`)
    // up to the first piece that is missing.
    static pf::Value getTextureArrByName(const pf::Value& libObj, std::string_view libName);

    // ----- geometry (UtilCreate.cpp) -----
    static constexpr double ONER = 0.017453292519943295;
    static constexpr double Y_CORRECT = 1.2247448713915892;
    static double getDist(double x1, double y1, double x2, double y2, bool isGetAbs = true);
    // p turned by angle (radians), then moved by cp.
    static pf::gpu::Point rotationPoint(double angle, const pf::gpu::Point& p, const pf::gpu::Point* cp = nullptr);
    static pf::gpu::Point isoToScreen(const Point3D& pos);
    // Written into p3d when given.
    static Point3D screenToIso(const pf::gpu::Point& point, Point3D* p3d = nullptr);

    // ----- display trees and bitmaps (UtilDisplay.cpp) -----
    // A direct child of that name first, then the child containers' trees
    // from the last child to the first.
    static pf::gpu::DisplayObject* findDisplayByName(pf::gpu::DisplayObject* d, std::string_view findName);
    static void disposeDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d);
    static void clearDisposeDisplay(pf::gpu::DisplayObjectContainer* d);
    // Moves d1 beside d2 in d2's parent, keeping its place and size on screen.
    static void setDisplayDepth(const std::shared_ptr<pf::gpu::DisplayObject>& d1, pf::gpu::DisplayObject* d2,
                                bool isFront = true);
    static pf::gpu::Point getPointByOtherDisplay(const pf::gpu::DisplayObject& d, const pf::gpu::Point& p,
                                                 const pf::gpu::DisplayObject& d2);
    // {o: the point, dc: the clip} of the first engine clip in dc's tree
    // (dc first, then its child containers from the last to the first)
    // whose symbol names a position `key` in any frame; null when none.
    static pf::Value getPointByName(pf::gpu::DisplayObject* dc, std::string_view key);
    // Draws a stored drawing list into an engine shape (a new one when c is
    // null); gradients draw as a plain fill of their first colour.
    static std::shared_ptr<KShap> getDrawCanvas(const pf::Value& arr, std::shared_ptr<KShap> c = nullptr);
    static std::string getCurrOS();
    // "linux", "windows", "iphone" or "mac os" for a system's description.
    static std::string osOfDescription(std::string_view description);
    static void traceMemory() {}
    // A copy cut to the pixels whose ARGB is not 0; null when there is none.
    static std::shared_ptr<pf::gpu::BitmapData> cutEmptyImage(const std::shared_ptr<pf::gpu::BitmapData>& bd,
                                                              pf::gpu::Rectangle* retR = nullptr);
    struct Size {
        double w = 0;
        double h = 0;
    };
    static std::shared_ptr<pf::gpu::BitmapData> resizeBitmap(const std::shared_ptr<pf::gpu::BitmapData>& bd,
                                                             double scale, const Size* fWH = nullptr,
                                                             const pf::gpu::Point* position = nullptr);
    // Draws a stored vector list into classic graphics for pixel hit tests:
    // gradients as stored, plain fills as a faint blue with a cyan line.
    static void draw(const pf::Value& arr, pf::classic::Graphics& g);
    // Classic filters from filter records ({name: qualified class name,
    // fields set by name}), in reverse order of the records; records of
    // unknown kinds are left out (UtilDraw.cpp).
    static std::vector<std::shared_ptr<pf::classic::BitmapFilter>> getFilterArr(const pf::Value& arr);
    // Horizontal bands from red to blue and back, wn times over the height.
    static std::shared_ptr<pf::gpu::BitmapData> getWaterBitmapData(int _w, int _h, int wn);

    // ----- plug-in and library holds -----
    static bool checkIsHold();
    // Whether the asset manager must hold this library: the resident-folder
    // switch is on and the library lies in one of the resident folders.
    static bool checkHoldDirLib(const pf::Value& libObj);

    // ----- host hooks (empty until a host sets them) -----
    static inline std::function<void()> exit;
    static inline std::function<void(double ms)> vibrate;
    static inline std::function<void(const pf::Value& message, const std::string& serverAddress)> udpSend;
    static inline std::function<void()> logoutTip;
    static inline std::function<std::string(const std::string& text)> formatTalkContent;
    static inline std::function<void(const pf::Value& lib)> addHoldLib;
    static inline std::function<void(const pf::Value& lib)> removeHoldLib;
    static inline std::function<bool(const pf::Value& lib)> checkIsHoldLib;
    static inline std::function<void(const pf::Value& entries, const pf::Value& clip)> addAroundSound;
    static inline pf::Value rootObject;

    // ----- content and game flags -----
    static inline std::string vmDir = "vmserver";
    static inline std::string skewtype;
    static inline bool isHitkill = false;
    static inline bool isCtrlEnterDebug = false;
    static inline bool isAutoHiddenContral = false;
    static inline std::string ContralClass;
    static inline int localWorkerType = 0;
    static inline std::string username;
    static inline std::string vtype;
    static inline bool isAutoShowDebug = false;

    static constexpr std::string_view EVENT_CLOSE = "close";
    static constexpr std::string_view EVENT_INIT_FIN = "EVENT_INIT_FIN";
    static constexpr std::string_view EVENT_DISPOSE = "EVENT_DISPOSE";
    static constexpr std::string_view EVENT_MAX = "EVENT_MAX";
    static constexpr std::string_view EVENT_MIN = "EVENT_MIN";
    static constexpr std::string_view EVENT_INIT = "EVENT_INIT";

    // ----- file hooks, set by the resource manager when it is made -----
    // Native paths of app storage and of the application directory, without
    // a trailing separator; the engine tries the first, then the second.
    static inline std::string tmpDirectoryPath;
    static inline std::string applicationDirectoryPath;
    using Bytes = std::vector<std::uint8_t>;
    // The asynchronous read's answer: the bytes, or nothing when the read
    // failed after it began.
    using ReadDone = std::function<void(std::optional<Bytes> bytes)>;
    // Synchronous whole-file read; nothing when the file does not exist.
    static inline std::function<std::optional<Bytes>(const std::string& path)> getFileByteArray;
    // False at once when the file does not exist; else true, and getRet is
    // called on a later frame.
    static inline std::function<bool(const std::string& path, ReadDone getRet)> getFileByteArraySync;
    // Closes every pending asynchronous read; none of their callbacks runs.
    static inline std::function<void()> cancelSyncLoad;

    // The host's lookup of a file to play: whether it exists and its URL.
    // None is installed by the engine; without one a path is used unchanged.
    struct FileRef {
        bool exists = false;
        std::string url;
    };
    static inline std::function<FileRef(const std::string& path)> newFile;

    // ----- the frame driver -----
    // The runtime whose frames and timers the engine's reads, answers and
    // clock run on: the host's (the app's stage runtime) when it installed
    // the hook, else the process's.
    static inline std::function<pf::Runtime&()> hostRuntime;
    static pf::Runtime& runtime();

    // ----- engine clock -----
    // Milliseconds; follows the device's time but moves by at most
    // kMaxClockStepMs in one step, and never backwards.
    static double timestamp();
    // A value that is not a number is ignored.
    static void timestamp(double value);
    static constexpr double kMaxClockStepMs = 10000;
    static constexpr double kClockTickMs = 5000;
    // Forgets the clock, so the next read starts it again (tests).
    static void resetClock();

    // ----- option strings -----
    static pf::Value formatParams(const pf::Value& str, std::string_view d_s = ";");
    static pf::Value formatParams(std::string_view str, std::string_view d_s = ";");
    static std::optional<std::string> getPeizhi(std::string_view dape);
    static pf::Value checkParameterObj(const pf::Value& o, const pf::Value& str);
    static pf::Value parseClassDocStr(std::string_view str);

    // ----- colours and blend modes -----
    static double formatColor(std::string_view colStr);
    struct RGB {
        int r = 0;
        int g = 0;
        int b = 0;
    };
    static std::optional<RGB> colorToRGB(double col);
    static double RGBToColor(int r, int g, int b);
    static std::string getQualityColor(std::string_view quality);
    static std::string getBlendMode(std::string_view key);
    static void addBlendMode(std::string_view bstr);

    // ----- randomness (seedable, so tests can fix the draws) -----
    static void setRandomSeed(std::uint64_t seed);
    static double getRandom();
    static bool getChance(const pf::Value& chance);
    static bool randomProbability(int num);
    static pf::Value randomizeArray(const pf::Value& myArray);
    static pf::Value getRandomObj(const pf::Value& arr);
    static pf::Value getRandomStr(const pf::Value& arr);
    static void checkTalkRand(const pf::Value& talkArr);

    // ----- amounts and formats -----
    static inline const std::vector<double> checkNumArr = {10, 30, 50, 80, 100, 300, 500, 800, 1000, 10000, 100000};
    static std::vector<double> numberToArr(double num, double num2 = 3, double num3 = 0);
    static std::string getTimeToString(double timestamp, int type = 0);
    static std::string formatNumToString(int num);
    // The next time (ms since 1970) at which the hour and minute of `time`
    // ("H" or "H:M", local time) come round; every cycleHours hours from it
    // when given.
    static double getTimeout(std::string_view time, double cycleHours = NaN, double currTime = NaN);
    static std::string formatByteArraySize(double num);
    static unsigned mmToPixels(double mm, double dpi = 96);

    // The engine's reading of a number from text: white space ignored,
    // decimal or "0x" hexadecimal, "" is 0, anything else NaN.
    static double toNumber(const pf::Value& v);
    static int toInt(const pf::Value& v);

    // ----- server URL lists (UtilServerURL.cpp) -----
    // The defaults are host settings (none in this app sets them); a stored
    // ";"-list in the per-user store overrides each for this device.
    static inline pf::Value serverURL = pf::Value::null();
    static inline pf::Value uploadURL = pf::Value::null();
    static inline pf::Value clientURL = pf::Value::null();
    static inline pf::Value downloadURL = pf::Value::null();
    static inline pf::Value serverURLArr = pf::Value::null();
    static inline pf::Value uploadURLArr = pf::Value::null();
    static inline pf::Value clientURLArr = pf::Value::null();
    static inline pf::Value downloadURLArr = pf::Value::null();
    static void addServerURLModifyListener(const pf::Fn& fun);
    static void addClientURLModifyListener(const pf::Fn& fun);
    // Chooses the four current lists; `updateType` "serverURL" or "clientURL"
    // takes a newly stored list even when one was chosen before.
    static void updateSaveServerURL(std::string_view updateType = {});
    // Splits a ";"-list; a piece without "http://" or "https://" (any case)
    // gets "https://" in front.
    static pf::Value getURLArr(std::string_view str, bool isDownload = false);
    static std::string formatDownloadURL(const std::string& urlStr);
    // The restart forgets the client-list listeners and keeps the others.
    static void clearClientURLListeners();
    static std::size_t serverURLListenerCount() { return serverURLMovifyV_.size(); }
    static std::size_t clientURLListenerCount() { return clientURLMovifyV_.size(); }
    // The engine's HTTP game link (the fight layer's batched client), or null.
    static inline std::shared_ptr<HttpConnect> httpConnect;

    // ----- the worker bridge (UtilWorker.cpp) -----
    using WorkerFactory = std::function<std::shared_ptr<EngineWorker>(const pf::Value& moduleBytes)>;
    static inline WorkerFactory makeWorker;
    static inline pf::Value workByteArray = pf::Value::null();
    static void setWorkerByteArray(const pf::Value& ba);
    // Sends library bytes to the worker; `workerRet`(libObj, cs) gets the answer.
    static void workerExec(const pf::Value& ba, const std::string& type, const pf::Value& workerRet,
                           const pf::Value& cs = pf::Value::null(), int isSyncLoad = 0);
    // One request in a batch; `retFun`(libObj, ...retArga) gets the answer.
    static void getWorkerObject(pf::Value sendObj, const pf::Value& retFun = pf::Value::null(),
                                const pf::Value& retArga = pf::Value::null(), bool isDelaySend = false);
    static void workerClear();
    static bool workerRunning() { return worker_ != nullptr; }
    static std::size_t workerPendingCount();

    // ----- pause, restart, logout, commands, UI type, fonts (UtilLifecycle.cpp) -----
    // Pauses (true) every live engine clip that is not paused, stops the
    // timeout service and takes every other animatable off the animation
    // clock; resumes (false) exactly what it stopped, in clock order.
    static void pauseAll(bool b);
    static inline bool isPauseing = false;
    static bool hasPauseRecord() { return pauseCatch_.has_value(); }
    static void addPauseModifyListener(const pf::Fn& f);
    static void removePauseModifyListener(const pf::Fn& f);
    // Disposes the singletons, resumes a pause, drops the texture-restore
    // registry and the client-URL listeners, frees every library and stops
    // every sound; with isRestart then runs `restartFun` and the restart listeners.
    static void restart(bool isRestart = true);
    static void dispatcherRestartListener();
    static void addRestartListener(const pf::Fn& f);
    static void removeRestartListener(const pf::Fn& f);
    static inline pf::Value restartFun = pf::Value::null();
    static inline pf::Value logoutFun = pf::Value::null();
    static inline bool isDispatcherRestartListener = true;
    static bool isLogouting() { return isLogouting_; }
    static void logout();
    // The plug-in entry named by the first word, called with the other words.
    static pf::Value execPlugin(std::string_view str);
    // The debug command named by the first word, called with the rest as one text.
    static pf::Value execCommand(std::string_view str);
    // The debug agent's command table (`DebugUDP.getInstance().commends`,
    // the agent made on first call); the debug link installs it, and
    // without it every command answers null.
    static inline std::function<pf::Value()> debugCommends;
    // Suggested parameters of the debug command "testclass".
    static inline pf::Value testParameterArr = pf::Value::array();
    // Frees the libraries and constructs the class the parameter names.
    static void test(std::string_view parameter, const pf::Value& name = pf::Value::null());
    // The UI type ("" by default; null: no UI shown) and the displays that
    // fade with it.
    static const pf::Value& currUIType() { return currUIType_; }
    static void setCurrUIType(const pf::Value& type);
    static void addUIDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d);
    static void removeUIDisplay(pf::gpu::DisplayObject* d);
    static std::size_t uiDisplayCount() { return uiDisplayCatch_.size(); }
    static void addUITypeModifyListener(const pf::Fn& f);
    static void removeUITypeModifyListener(const pf::Fn& f);
    // Tweens d to the point p of dc's coordinates; proprety {t, type, fin}.
    static void moveDisplayTo(const std::shared_ptr<pf::gpu::DisplayObject>& d, const pf::gpu::DisplayObject& dc,
                              const pf::gpu::Point& p, const pf::Value& proprety = pf::Value::null());
    // Registers the font of a font file (a TrueType or OpenType file under
    // one of the two roots) under the file's name; finRet(names..., finRetArr...).
    static void embedFont(const std::string& swfPath, const pf::Value& finRet = pf::Value::null(),
                          const pf::Value& finRetArr = pf::Value::null());
    // The teleports of the game layer: one running, the rest waiting.
    static inline bool isChuansonging = false;
    static inline pf::Value chuansongCatch = pf::Value::null();

    // ----- the fight scene's seams (the fight layer installs them) -----
    // Without them the engine's scene helpers do nothing.
    // The scene's ripple at a point of its monster layer: growth ts, time
    // seconds, size pixels.
    static inline std::function<void(const pf::gpu::Point& p, double ts, double time, double size)> showDisplacement;
    // The scene's monster layer, or null without a scene.
    static inline std::function<pf::gpu::DisplayObject*()> sceneMonsterLayer;
    // Moves the scene's camera onto the display's place in the scene.
    static inline std::function<void(const pf::gpu::DisplayObject& d)> cameraFollow;
    // Sets the tallies of the current fight (money, drops, experience
    // collected) back to nothing; the restart calls it.
    static inline std::function<void()> resetFightTallies;

    // ----- game-layer helpers (UtilGame.cpp) -----
    // 1 "战士", 2 "刺客", 3 "法师", else "".
    static std::string getJobName(int job);
    // The job number text of a job name; any other text unchanged.
    static std::string getNameByJobID(const std::string& name);
    // The scene's standard height in centimetres (the fight layer's world
    // height; 600 until it sets its own).
    static inline double worldHeightCm = 600;
    // A person symbol's height in cm from its first frame's areas, kept in
    // its `property.personCM`; 0 when it has no fitting area.
    static double getPersonHeight(const pf::Value& mcObj);
    // Rolls the drop table "res/<vmDir>/wpdlb/<pinyin of id>.jobj": the rows
    // drawn (each at most once), or null.
    static pf::Value getPropById(const std::string& id);
    // A tip through the plug-in table's "uiTip"; nothing without it.
    static void showTip(const std::string& str, double delayTime = 2000, int position = 0);
    // The cave scene's preload entries appended to arr; without arr they
    // are queued (not started).
    static pf::Value addLoadCave(pf::Value arr = pf::Value::null());
    // Plays the effect library (its pinyin name, folder "effect") once over
    // the whole stage; nothing when it is missing.
    static void showFullScreenEffect(const std::string& libStr, const std::string& mcName = {});
    // The text of a QR code in the picture, or null.
    static pf::Value getQRStr(const std::shared_ptr<pf::gpu::BitmapData>& bd);
    // A QR code of the text (UTF-8, level M) as a size × size picture;
    // throws for an empty text.
    static std::shared_ptr<pf::classic::Bitmap> getQRBitmap(const std::string& str, int size = 400);
    static void intervalDebug() {}
    // Teleports a game sprite out (faded to 0, then disposed) or in (from
    // alpha 0 to 1) with the scene's ripple at its middle; one at a time,
    // the others wait their turn. Nothing for a display off the stage.
    static void chuansong(const std::shared_ptr<pf::gpu::DisplayObject>& kg, bool isShow = false);
    // Every engine clip in d's tree (its children, last first, then theirs)
    // rebuilds the displays it spawned from the areas of that id.
    static void flushAreaMovieClip(pf::gpu::DisplayObject* d, const std::string& areaID);
    // The blood colour of a clip: 0xFFFFFF (none) for no clip, the mode
    // "hexie", a clip that is no game sprite or whose symbol's property has
    // `ab`; the property's `bc_col` when set; else 0xFF0000.
    static double getBloodColor(const pf::gpu::DisplayObject* km);

    // ----- the analytics relay (UtilSdk.cpp); silent without Util::rootObject -----
    static inline pf::Value sdkAccount = pf::Value::null();
    static pf::Value sdkSave(std::string_view sdkName, std::string_view funName,
                             const pf::Value& argas = pf::Value::null());
    static void saveSDK(const std::string& name, const pf::Value& obj);

private:
    static void receiveWorker(const pf::Value& message);
    static void receiveWorkerAnswer(const pf::Value& answer);
    static void sendToWorker(const pf::Value& message);
    static bool startWorker();
    static void sendWorkerBatch();
    struct PauseRecord {
        std::weak_ptr<pf::Host> clip;
    };
    struct UIRecord {
        bool recorded = false;  // `touchable` holds the display's own flag
        bool touchable = true;
        std::uint32_t fade = 0;
        std::uint64_t disposeListener = 0;
    };
    static void resumePauseRecord();
    static void tellPauseListeners();
    static inline std::optional<std::vector<PauseRecord>> pauseCatch_;
    static inline std::vector<pf::Fn> pmlh_;
    static inline std::vector<pf::Fn> restartListenerV_;
    static inline bool isLogouting_ = false;
    static inline pf::Value currUIType_ = pf::Value("");
    static inline std::vector<std::shared_ptr<pf::gpu::DisplayObject>> uiDisplayCatch_;
    static inline std::vector<std::pair<pf::gpu::DisplayObject*, UIRecord>> uiCatchD_;
    static inline std::vector<pf::Fn> uiTypeModifyCatch_;
    static inline std::map<std::string, std::vector<std::string>> embedFontCatch_;
    static inline std::vector<pf::Fn> serverURLMovifyV_;
    static inline std::vector<pf::Fn> clientURLMovifyV_;
    static inline std::shared_ptr<EngineWorker> worker_;
    static inline int workerID_ = 0;
    static inline pf::Value workerCatch_ = pf::Value::null();
    static inline pf::Value sendWorkCatch_ = pf::Value::null();
    static inline double sendCatchTimeout_ = 0;
    static inline double delayWorkerSend_ = 0;

    static std::shared_ptr<pf::io::LocalStore> configStore();
    static void writeSetting(std::string_view key, pf::Value value);
    static std::mt19937_64& random();

    static inline int playSoundType_ = 0;
    static inline int isShowParticle_ = 0;
    static inline int isHoldDirLib_ = 0;
    static inline int isHoldAllLib_ = 0;
    static inline int isShowLight_ = 0;
    static inline double imglevel_ = NaN;
    static inline std::optional<std::vector<std::shared_ptr<TextureRestore>>> textureRestoreV_;
    static inline std::optional<std::vector<pf::Fn>> textureRestoryCatch_;
    static inline std::vector<std::pair<std::string, pf::Value>> soundPathCatch_;
};
