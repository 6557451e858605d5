// The UI controls reached by name.
#include "ui/UiClasses.h"

#include "core/tools/ScriptArgs.h"
#include "platform/dyn/Array.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "ui/BTNController.h"
#include "ui/BTNControllerGpu.h"
#include "ui/BTN_Gpu.h"
#include "ui/BTN_Original.h"
#include "ui/BTN_Virtual.h"
#include "ui/ImageNum.h"
#include "ui/LoadingView.h"
#include "ui/MyDebugInfo.h"
#include "ui/MyGesture_DragAndCopy.h"
#include "ui/MyKeyboard.h"
#include "ui/MyMouseEvent.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/MyViewBtnController.h"
#include "ui/TextWindowHooks.h"
#include "ui/MyScoll.h"
#include "ui/MySelectSingleBTN.h"
#include "ui/MySlideMC.h"
#include "ui/MySlideMC_defaultOne.h"
#include "ui/MyViewAllCompsController.h"
#include "ui/MyCustomWindow.h"
#include "ui/ProgressBar.h"

namespace {

void registerLoadingView(pf::ModuleClasses& module) {
    // The class is registered under its full dotted name, and the factory builds the object from
    // positional script arguments.
    auto& view = module.add("com.MyClass.MyView.LoadingView").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        // The argument count, not the value, decides the default: with one argument the second
        // parameter is -1, while an explicitly passed undefined goes through toInt32.
        return pf::Value(LoadingView::make(a.value(0).toInt32(), args.size() > 1 ? a.value(1).toInt32() : -1));
    });
    view.staticVar("STR前缀", LoadingView::STR前缀).staticVar("Need外部背景图", LoadingView::Need外部背景图);
    view.staticMember("ArrTips", pf::StaticMember{[] {
                                                      // Each read builds a new script array from the
                                                      // native strings. A script that pushes onto the
                                                      // returned array does not change ArrTips; it has to
                                                      // assign the array back, which runs the setter
                                                      // below.
                                                      std::vector<pf::Value> tips(LoadingView::ArrTips.begin(),
                                                                                  LoadingView::ArrTips.end());
                                                      return pf::Value::array(std::move(tips));
                                                  },
                                                  [](const pf::Value& v) {
                                                      // The old tips go first, so assigning something that
                                                      // is not an array leaves the list empty instead of
                                                      // keeping the previous tips. Array entries are
                                                      // converted to strings one by one, in order.
                                                      LoadingView::ArrTips.clear();
                                                      if (auto list = v.asArray())
                                                          for (const pf::Value& tip : list->items())
                                                              LoadingView::ArrTips.push_back(tip.toString());
                                                  },
                                                  pf::Fn()});
    // Unlike ArrTips, the entries stay script values in both directions, with no conversion to
    // strings.
    view.staticMember("ArrBack", pf::StaticMember{[] { return pf::Value::array(LoadingView::ArrBack); },
                                                  [](const pf::Value& v) {
                                                      LoadingView::ArrBack.clear();
                                                      // As with the tips, a value that is not an array
                                                      // ends as an empty list.
                                                      if (auto list = v.asArray())
                                                          LoadingView::ArrBack = list->items();
                                                  },
                                                  pf::Fn()});
}

}  // namespace

// Adds every entry to the module passed in. The factories capture nothing and create an object
// only when called, so registration itself builds no control. Arguments are mostly read by index
// without a count check, which leaves omitted trailing arguments to ScriptArgs. Names here are the
// ones scripts look up, so renaming a C++ class must not change its string.
void registerUiClasses(pf::ModuleClasses& module) {
    registerLoadingView(module);
    module.add("com.MyClass.MyView.MyMouseEventGpu")
        .factory([](std::span<const pf::Value> args) {
            const ScriptArgs a(args);
            return pf::Value(MyMouseEventGpu::create(a.value(0).asHost<pf::gpu::DisplayObject>()));
        })
        .staticMember("mmeStage", pf::StaticMember{[] {
                                                       // Looked up on each read, so a script sees the
                                                       // current owner and not the one at registration
                                                       // time. An empty pointer becomes an explicit script
                                                       // null.
                                                       auto owner = MyMouseEventGpu::mmeStage();
                                                       return owner ? pf::Value(owner) : pf::Value::null();
                                                   },
                                                   nullptr, pf::Fn()});

    auto& button = module.add("com.MyClass.MyView.BTN_Gpu").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        // Takes a GPU display object; BTN_Original below is the counterpart for the classic
        // display list, and the two argument types are not interchangeable.
        return pf::Value(BTN_Gpu::create(a.value(0).asHost<pf::gpu::DisplayObject>()));
    });
    // One getter per frame constant. The init-capture copies the value into the getter, because
    // the getter is called long after the loop's pair is gone. The setter slot is null, so these
    // entries offer no way to write.
    for (auto [name, frame] : {std::pair{"FrameNor", BTN_Gpu::FrameNor}, std::pair{"FrameDown", BTN_Gpu::FrameDown},
                               std::pair{"FrameSelect", BTN_Gpu::FrameSelect},
                               std::pair{"FramePause", BTN_Gpu::FramePause}})
        button.staticMember(name, pf::StaticMember{[frame = frame] { return pf::Value(frame); }, nullptr, pf::Fn()});

    module.add("com.MyClass.MyView.MyMouseEvent").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        // The classic tracker asks for a container, where the GPU tracker above accepts any
        // display object.
        return pf::Value(MyMouseEvent::create(a.value(0).asHost<pf::classic::DisplayObjectContainer>()));
    });
    module.add("com.MyClass.MyView.BTN_Original").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        return pf::Value(BTN_Original::create(a.value(0).asHost<pf::classic::DisplayObject>()));
    });

    module.add("com.MyClass.MyView.BTN_Virtual").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        // The first argument is narrowed to an unsigned integer here, while the second is handed
        // over as the raw script value.
        return pf::Value(std::make_shared<BTN_Virtual>(a.value(0).toUint32(), a.value(1)));
    });

    auto& number = module.add("com.MyClass.MyView.ImageNum").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        // Both arguments are read as text, the same pair of strings that the makeImageNum hook
        // passes to this constructor.
        return pf::Value(std::make_shared<ImageNum>(a.text(0), a.text(1)));
    });
    number.staticVar("SWFDefault", ImageNum::SWFDefault);
    // Static functions go through ScriptArgs::action, which hands the lambda the wrapped
    // arguments; these lambdas return nothing to the script.
    ScriptArgs::action(number, "addNeed缓存", [](const ScriptArgs& a) { ImageNum::addNeed缓存(a.text(0), a.flag(1)); });
    ScriptArgs::action(number, "removeNeed缓存", [](const ScriptArgs& a) {
        // An omitted or null name is passed as nullopt, which keeps "no name given" distinct from
        // an empty string.
        ImageNum::removeNeed缓存(a.value(0).isNullish() ? std::nullopt : std::optional<std::string>(a.text(0)));
    });
    ScriptArgs::action(number, "clearF", [](const ScriptArgs&) { ImageNum::clearF(); });
    ScriptArgs::action(number, "_手动缓存", [](const ScriptArgs& a) { ImageNum::_手动缓存(a.text(0), a.text(1)); });

    auto& group = module.add("com.MyClass.MyView.BTNControllerGpu").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        // itemsOf turns the script's second argument into the native item list; the four arguments
        // after it are forwarded as raw values for the controller to interpret.
        return pf::Value(BTNControllerGpu::create(a.value(0).asHost<pf::gpu::DisplayObjectContainer>(),
                                                  BTNControllerGpu::itemsOf(a.value(1)), a.value(2), a.value(3),
                                                  a.value(4), a.value(5)));
    });
    // The registered name is chosen by comparing the mode with the first constant, and anything
    // else gets the second name. A third mode added to this list would therefore be registered as
    // "冒泡_触发禁止" unless the choice is extended too. The getter captures a view that does not own
    // its characters and makes a string from it on each read.
    for (std::string_view mode : {BTNControllerGpu::冒泡_禁止, BTNControllerGpu::冒泡_触发禁止})
        group.staticMember(mode == BTNControllerGpu::冒泡_禁止 ? "冒泡_禁止" : "冒泡_触发禁止",
                           pf::StaticMember{[mode] { return pf::Value(std::string(mode)); }, nullptr, pf::Fn()});
    module.add("com.MyClass.MyView.BTNController").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        // Same argument order as the GPU group, but with a classic container and this class's own
        // itemsOf.
        return pf::Value(BTNController::create(a.value(0).asHost<pf::classic::DisplayObjectContainer>(),
                                               BTNController::itemsOf(a.value(1)), a.value(2), a.value(3),
                                               a.value(4), a.value(5)));
    });
    module.add("com.MyClass.MyView.MyViewBtnController")
        .factory([](std::span<const pf::Value> args) {
            const ScriptArgs a(args);
            // No item list is converted here: the arguments after the container all stay raw
            // script values.
            return pf::Value(MyViewBtnController::create(a.value(0).asHost<pf::gpu::DisplayObjectContainer>(),
                                                         a.value(1), a.value(2), a.value(3), a.value(4)));
        })
        .staticVar("Dic_BtnSound", MyViewBtnController::Dic_BtnSound);

    module.add("com.MyClass.MyGestures.MyGesture").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        // Constructed directly, whereas the drag-and-copy gesture below goes through its own
        // create function with the same three arguments.
        return pf::Value(std::make_shared<MyGesture>(a.value(0).asHost<pf::gpu::DisplayObject>(), a.value(1),
                                                     a.value(2)));
    });
    module.add("com.MyClass.MyGestures.MyGesture_DragAndCopy").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        return pf::Value(
            MyGesture_DragAndCopy::create(a.value(0).asHost<pf::gpu::DisplayObject>(), a.value(1), a.value(2)));
    });
    // Registered without a factory: this entry carries the key codes alone.
    auto& keys = module.add("com.MyClass.Tools.MyKeyboard");
    // Names and codes both come from the kKeys table, so a key added there is available to scripts
    // without a change here. The code is copied into the getter.
    for (const MyKeyboard::Key& key : MyKeyboard::kKeys)
        keys.staticMember(std::string(key.name),
                          pf::StaticMember{[code = key.code] { return pf::Value(code); }, nullptr, pf::Fn()});

    auto& debug = module.add("com.MyClass.Tools.MyDebugInfo");
    // Readable and writable: a value assigned by a script is converted to an unsigned integer
    // before it is stored, so later reads return the converted number.
    debug.staticMember("Col", pf::StaticMember{[] { return pf::Value(MyDebugInfo::Col); },
                                               [](const pf::Value& v) { MyDebugInfo::Col = v.toUint32(); }, pf::Fn()});
    debug.staticMember("Instance", pf::StaticMember{[] {
                                                        // Reads the pointer at access time, so the result
                                                        // follows the log's creation and removal; without an
                                                        // instance the script gets null.
                                                        return MyDebugInfo::Instance ? pf::Value(MyDebugInfo::Instance)
                                                                                     : pf::Value::null();
                                                    },
                                                    nullptr, pf::Fn()});
    ScriptArgs::action(debug, "Trace", [](const ScriptArgs& a) { MyDebugInfo::Trace(a.text(0)); });
    ScriptArgs::action(debug, "destroyF", [](const ScriptArgs&) { MyDebugInfo::destroyF(); });
    TextWindowHooks::registerClasses(module);

    // Lists, scroll bars, select groups and progress bars.
    module.add("com.MyClass.MyView.MySlideMC").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        // The fourth argument is an object with x, y, width and height, read by property name. The
        // braces below pass the numbers on in exactly that order.
        const pf::Value rec = a.value(3);
        return pf::Value(MySlideMC::create(
            a.value(0).asHost<pf::gpu::Sprite>(), a.flag(1), a.flag(2),
            {rec.get("x").toNumber(), rec.get("y").toNumber(), rec.get("width").toNumber(),
             rec.get("height").toNumber()},
            a.value(4).isNullish() ? "mid" : a.text(4), a.flag(5, true)));
    });
    module.add("com.MyClass.MyView.MyScoll").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        return pf::Value(MyScoll::create(a.value(0).asHost<pf::gpu::Sprite>()));
    });
    auto& select = module.add("com.MyClass.MyView.MySelectSingleBTN").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        // Only undefined becomes -1 here. An explicit null is passed through, unlike the nullish
        // tests used for other optional arguments in this function.
        return pf::Value(MySelectSingleBTN::create(a.value(0).asHost<pf::gpu::Sprite>(), a.value(1),
                                                   a.value(2).isUndefined() ? pf::Value(-1) : a.value(2), a.flag(3),
                                                   a.value(4).toInt32()));
    });
    // Same pattern as the button frames: the type constant is copied into a getter that has no
    // setter beside it.
    for (auto [name, type] : {std::pair{"ValueType_ArrayIndex", MySelectSingleBTN::ValueType_ArrayIndex},
                              std::pair{"ValueType_Name", MySelectSingleBTN::ValueType_Name}})
        select.staticMember(name, pf::StaticMember{[type = type] { return pf::Value(type); }, nullptr, pf::Fn()});
    module.add("com.MyClass.Tools.ProgressBar").factory([](std::span<const pf::Value>) {
        // Script arguments are ignored, so the bar has to be configured after construction.
        return pf::Value(std::make_shared<ProgressBar>());
    });

    // The binding facade, list items and custom windows.
    module.add("com.MyClass.MyView.MyViewAllCompsController").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        // The optional third argument becomes nullopt for both null and undefined; an empty string
        // still counts as given.
        return pf::Value(MyViewAllCompsController::create(
            a.value(0).asHost<pf::gpu::DisplayObjectContainer>(), a.flag(1),
            a.value(2).isNullish() ? std::nullopt : std::optional<std::string>(a.text(2))));
    });
    module.add("com.MyClass.MyView.MySlideMC_defaultOne").factory([](std::span<const pf::Value>) {
        // The pointer is cast up to pf::Host so that the Value is built from the host base.
        // Ownership stays shared with the created object.
        return pf::Value(std::static_pointer_cast<pf::Host>(MySlideMC_defaultOne::create()));
    });
    module.add("com.MyClass.Tools.MyCustomWindow")
        .factory([](std::span<const pf::Value> args) {
            const ScriptArgs a(args);
            // The first argument is required text and the fourth optional text, while the others
            // are forwarded raw. The cast to the host base is the same as for the list item above.
            return pf::Value(std::static_pointer_cast<pf::Host>(MyCustomWindow::create(
                a.text(0), a.value(1), a.value(2),
                a.value(3).isNullish() ? std::nullopt : std::optional<std::string>(a.text(3)), a.value(4))));
        })
        .staticVar("FunInit", MyCustomWindow::FunInit);
}
