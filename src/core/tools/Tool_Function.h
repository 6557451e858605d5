#pragma once
// Tool_Function: the static helpers the whole system calls. The callback
// runner `onRunFunction` is the one way the framework calls back; beside it
// stand classes by name, short class names, type tests and forced
// conversions, setting properties from a dictionary, display-tree helpers
// (adding a child that may be a script object, touchability, rotation, the
// older window fit), dates with day arithmetic in the fixed zone UTC+8,
// colour channels, point geometry on screen coordinates, and the device,
// network and text helpers (network state, addresses and the app market,
// simulated keys, the SMS request, tagged and bitmap texts, JSON).
//
// The class has no instances; its statics hold only the program module and
// seams that tests replace (the clock, the script-class store, the URL
// opener, the key simulator). Scripts receive it as the global
// `Tool_Function`, so every public member is also callable by name through
// the class registry (registerClass). Its members are grouped by concern,
// each group in a source file of its own
// (Tool_Function.cpp, Tool_FunctionDates.cpp, Tool_FunctionGeometry.cpp,
// Tool_FunctionDevice.cpp, Tool_FunctionUrl.cpp, Tool_FunctionKeys.cpp,
// Tool_FunctionSms.cpp, Tool_FunctionText.cpp).
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Value.h"
#include "platform/media/KeySimulator.h"

namespace pf {
class Runtime;
}
namespace pf::gpu {
class BitmapData;
}
namespace pf::media {
class UrlOpener;
}

namespace tool_detail {

// A C++ argument that becomes one dynamic value. Pointers other than texts
// are refused: they would turn into Booleans, and a C array would stand for
// a whole argument list.
template <class A>
concept CallArgument = std::is_constructible_v<pf::Value, A> &&
                       (!std::is_pointer_v<std::decay_t<A>> || std::is_same_v<std::decay_t<A>, const char*> ||
                        std::is_same_v<std::decay_t<A>, char*>);

}  // namespace tool_detail

class Tool_Function {
public:
    Tool_Function() = delete;

    // ----- callbacks -----
    // Runs a callback value: nothing (null or unset) gives null; a function is
    // called with the arguments; any other value must answer `runWith`, which
    // receives the whole list as one array. A value that can do neither throws
    // pf::ScriptError; an error inside the callback passes to the caller.
    static pf::Value onRunFunction(const pf::Value& f, std::span<const pf::Value> args = {});
    template <class... A>
        requires(sizeof...(A) > 0 && (tool_detail::CallArgument<A> && ...))
    static pf::Value onRunFunction(const pf::Value& f, A&&... args) {
        const pf::Value list[] = {pf::Value(std::forward<A>(args))...};
        return onRunFunction(f, std::span<const pf::Value>(list));
    }

    // ----- classes by name -----
    // More constructor arguments than this make nothing.
    static constexpr std::size_t kMaxConstructorArgs = 7;

    // A new instance of the class named or given by `cl`, made with `args`;
    // null when none can be made (unknown class, too many arguments, or a
    // constructor that fails, which is logged).
    static pf::Value onNewClass(const pf::Value& cl, std::span<const pf::Value> args = {});
    template <class... A>
        requires(sizeof...(A) > 0 && (tool_detail::CallArgument<A> && ...))
    static pf::Value onNewClass(const pf::Value& cl, A&&... args) {
        const pf::Value list[] = {pf::Value(std::forward<A>(args))...};
        return onNewClass(cl, std::span<const pf::Value>(list));
    }
    // The same without the downloaded class scripts; `args` is an array or null.
    static pf::Value onNewClass_NoVer(const pf::Value& cl, const pf::Value& args);
    // The class for a name ("a.b.C", "a.b::C", or a short name completed from
    // the context or by walking the program's packages), or null. Only the
    // program's own classes are found (see setProgramModule).
    static pf::Value getDefinationByName(const pf::Value& name, const pf::Value& context = pf::Value::null());
    // The short class name of a value ("Object" for a plain object), or null
    // for a text.
    static pf::Value getLastClassName(const pf::Value& value);
    // The class name the source runtime reports for a value: "int", "Number",
    // "String", "Array", "Object", "flash.utils::Dictionary", a host's own
    // name, a class value's "pkg::Name".
    static std::string qualifiedClassName(const pf::Value& value);

    // The classes lookups may find: those registered under this module (the
    // main module's; registerToolClasses sets it).
    static void setProgramModule(pf::ModuleId module);
    static pf::ModuleId programModule();

    // The store of downloaded class scripts, installed by the update layer:
    // an instance of the script class of that short name made with the
    // arguments, or null. It is asked only for names that no compiled class
    // answers, so downloaded code can add classes but never stand in for one
    // of the program's own. The store itself must verify a script before it
    // runs it.
    static inline std::function<pf::Value(std::string_view name, std::span<const pf::Value> args)>
        FunNewScriptClass;

    // ----- types -----
    // Type words "int", "num", "str", "arr", "obj", "img", "spr"; any other
    // text is never true. A class value tests for its instances. A null or
    // unset value is never of any type.
    static bool isTypeOf(const pf::Value& value, const pf::Value& type);
    // Conversion words "int" (default), "num", "str"; any other word is logged
    // and the value comes back unchanged.
    static pf::Value onForceConvertType(const pf::Value& value, std::string_view type = "int");

    // ----- properties and display objects -----
    // Sets every key of `dic` on `target` in the dictionary's order; a key the
    // target refuses goes to its `setValue` (key, value) when it has one, and
    // is logged otherwise. One failing key does not stop the others.
    static void onChangeValuesByDic(const pf::Value& target, const pf::Value& dic);
    // Adds `child` to `parent`; a script object (short class name "DY") is
    // represented on the display list by its member `base`.
    static void addChildF(const pf::Value& parent, const pf::Value& child);
    // Makes a display object touchable, with its untouchable ancestors (up to
    // the first touchable one) and all its descendants.
    static void onTouchable(const pf::Value& target, bool needParent = true, bool needChild = true);
    // `type` "deg": the angle is in degrees; anything else: radians.
    static void onRotationF(const pf::Value& target, double angle, std::string_view type = "deg");
    // The older window fit for the visible area; `mode` is cut to 0 to 4.
    static void onWindowFitScreen(const pf::Value& window, double mode = 0);
    // The older layout of a GPU sprite's direct children for the visible area
    // (fit type 2) by the "适配" rules of its bundle metadata
    // (Tool_FunctionFit.cpp); Tool_ViewFit holds the current one.
    static void onFitViewToScreen(const pf::Value& target);
    // What the older layout reads of a bundle sprite: its metadata and class
    // link. The bundle layer sets it (Tool_ViewFit::installHooks); left
    // empty, no sprite has rules.
    struct BundleLayout {
        pf::Value metaData;
        std::string classLink;
    };
    static inline std::function<BundleLayout(const pf::Value& sprite)> FunBundleLayout;

    // ----- dates -----
    // The fixed zone of day arithmetic: UTC minus local time, in hours (UTC+8).
    static constexpr double localTimeZone = -8;
    static constexpr double kMsPerDay = 86'400'000;
    static constexpr double kZoneOffsetMs = -localTimeZone * 3'600'000;

    // The text of a date, "2021年03月04日05:06:07" in the default form; the
    // form ends at `lastType` ("毫秒", "秒", "分", "时", else the day). Null
    // for anything but a valid date.
    static pf::Value onDate_Data_to_String(const pf::Value& d, bool needUTC = false, bool useChinese = true,
                                           std::string_view lastType = "秒");
    // A date read from text in the device's local time; null when the text
    // cannot be read.
    static pf::Value onDate_String_to_Date(const pf::Value& text);
    // The date of `ms` (or of `sec` seconds when `ms` is not above 0), moved
    // 8 hours later so that its UTC fields read the wall clock of UTC+8.
    static pf::Value onDate_int_to_Date(double ms, double sec);
    // d2 − d1 in whole "天", "时", "分" or "秒"; 0 for any other unit or a
    // missing date.
    static double onDate_getBetween(const pf::Value& d1, const pf::Value& d2, std::string_view unit = "时");
    // d2 is later than d1 by at least one whole second.
    static bool onDate_isBigger(const pf::Value& d1, const pf::Value& d2);
    // A new date from a date, milliseconds or a text; null otherwise.
    static pf::Value onDate_clone(const pf::Value& d);
    static bool onDate_isToday(const pf::Value& d);

    // The day number of a moment in UTC+8.
    static double dayNumber(double ms);
    // Where "now" comes from; empty reads the system clock. Tests set it.
    static inline std::function<double()> nowSource;
    static double nowMs();

    // ----- colours -----
    static int onColor_getRed(double c);
    static int onColor_getGreen(double c);
    static int onColor_getBlue(double c);
    // Channels are cut to integers and not clamped: one above 255 spills into
    // the next.
    static std::uint32_t onColor_rgb(double r, double g, double b);
    static std::uint32_t onColor_argb(double a, double r, double g, double b);
    // Every channel becomes 255 minus itself, packed with an alpha of 1.
    static std::uint32_t onColor_计算反色(double c);

    // ----- numbers and geometry (screen coordinates, y down) -----
    static double math_limiteNumber(double value, double min, double max);
    static int onGetLengthBetweenPoint(const pf::Value& p1, const pf::Value& p2);
    // Degrees clockwise from straight up in [0, 360); −1 for equal points.
    static double onGetAngleBetweenPoint(const pf::Value& p1, const pf::Value& p2);
    // The velocity {x, y} of magnitude `speed` in the direction `angle`.
    static pf::Value onGetSpdXY_bySpd_and_Ang(double speed, double angle);
    static bool on点IN线段(double lx1, double ly1, double lx2, double ly2, double px, double py);
    static bool on线段碰撞(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                            double by2);
    // Crossing test of a point against a closed polygon (a list of points);
    // without `p` the point is (px, py).
    static bool onPointInEclipse(const pf::Value& polygon, const pf::Value& p,
                                 double px = std::numeric_limits<double>::quiet_NaN(),
                                 double py = std::numeric_limits<double>::quiet_NaN());
    // Two polygons (lists of points, or flat lists of x, y numbers) overlap.
    static bool onHitTestEclipse(const pf::Value& polygon1, const pf::Value& polygon2);
    // Strictly inside: the border is outside.
    static bool checkPointInRec(const pf::Value& p, const pf::Value& rect);
    static pf::Value localToGlobal(const pf::Value& target, double x, double y);
    static pf::Value globalToLocal(const pf::Value& target, double x, double y);
    // `count` points of the Bézier curve with control points `anchors` at
    // t = i / count (the end t = 1 is never among them); none for count <= 0.
    static pf::Value getBezierPoints(const pf::Value& anchors, double count);

    // ----- device -----
    // True when an active interface other than loopback, cable tethering or
    // a virtual adapter is up.
    static bool isNetConnected();
    // A cable tethering or virtual link, by the interface's name; such a
    // link does not count as a network.
    static bool isUSBConnection(std::string name);
    // "AA-BB-CC-DD-EE-FF" of the first hardware interface, or null.
    static pf::Value getMAC();
    // The national identity-card number check, with the birth year 3 to 100
    // years before the current year (UTC+8).
    static bool validateIdCard(const std::string& id);
    static bool validateIdCard(const std::string& id, int currentYear);

    // ----- addresses -----
    // A "market://" address goes to the app market of the channel through the
    // platform object's native extension (the browser for "bubugao", and
    // without a platform object); anything else opens in the browser.
    static void onOpenNetURL(const std::string& url);
    // The runtime that device services and requests run on: the stage's,
    // else the process's.
    static pf::Runtime& deviceRuntime();
    // Where addresses are handed to the system; empty makes this build's
    // opener on first use. Tests install their own.
    static inline std::shared_ptr<pf::media::UrlOpener> urlOpener;

    // ----- simulated keys -----
    static constexpr const char* STR_Enter = "{ENTER}";
    static constexpr const char* STR_BS = "{BS}";
    static constexpr const char* STR_DELETE = "{DELETE}";
    static constexpr const char* STR_UP = "{UP}";
    static constexpr const char* STR_DOWN = "{DOWN}";
    static constexpr const char* STR_LEFT = "{LEFT}";
    static constexpr const char* STR_RIGHT = "{RIGHT}";
    static constexpr const char* STR_ESC = "{ESC}";
    static constexpr const char* STR_TAB = "{TAB}";
    // Presses the keys of a send-keys text on the desktop build. Only the key
    // names above and plain characters are taken; any other text is refused
    // with a log line and presses nothing.
    static void on手动触发键盘事件(const std::string& key);
    // The presses of a send-keys text with the script that makes an OS script
    // host press them; nothing when the text holds anything but key names and
    // plain characters.
    static std::optional<pf::media::KeySimulator::Request> simulatedKeys(std::string_view key);
    // Empty makes this build's simulator on first use, which on the desktop
    // hands the presses to the stage's key events. Tests install their own.
    static inline std::shared_ptr<pf::media::KeySimulator> keySimulator;

    // ----- SMS verification -----
    // Asks the SMS service (SmsSettings) to send the template's message with
    // `code` to `phone`; `callback` later gets {结果: true} when the service
    // answered 200 with a result of 0, else {结果: false, 失败原因: the reply
    // text, or null without a reply}.
    static void sendSME_checkPhoneNumber(const pf::Value& callback, const std::string& phone, const std::string& code);
    // For a null result or one whose 结果 is false: an alert with its
    // 失败原因 (or "失败！" when that is missing or empty) whose OK runs `onOk`.
    // A result whose 结果 is true or missing shows nothing.
    static void onShowNetBadWindow(const pf::Value& result, const pf::Value& onOk);

    // ----- text forms -----
    // The value of an "&"-tagged text; null for null, the empty text, a text
    // without "&" and one nested too deeply.
    static pf::Value onDecodeStringToAS(const pf::Value& text);
    // The same grammar with the older version store's two differences:
    // `plainObjects` makes "dict" a plain object, `keepUtf` leaves "utf"
    // tokens as they are.
    static pf::Value decodeTaggedText(std::string_view text, bool plainObjects, bool keepUtf);
    // Base64 of the width, the height (uint32 each) and the pixels as alpha,
    // red, green, blue, all big-endian.
    static std::string on生成StrByBitmapData(const pf::gpu::BitmapData& bitmap);
    // The bitmap of such a text; null when it cannot be read whole.
    static std::shared_ptr<pf::gpu::BitmapData> on生成BitmapData_From_Str(std::string_view text);
    // The parsed JSON value; unset (and a log line) when the text is not JSON.
    static pf::Value onJSONParse(const std::string& text);

    static void registerClass(pf::ModuleClasses& module);
    // The script names of the device, address, key, SMS and text members.
    static void registerDeviceMembers(pf::ClassRecord& record);
};
