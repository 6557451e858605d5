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
namespace pf::gpu {
class Stage;
}
namespace pf::io {
class LocalStore;
}
class TextureRestore;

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
    // of the process.
    static void setStage(pf::gpu::Stage* s);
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

private:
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
};
