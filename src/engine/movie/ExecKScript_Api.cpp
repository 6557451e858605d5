// ExecKScript: the operations a frame script reaches through `exec`.
//
// The operations that need the fight layer (scene, game sprites, persons)
// go to the hook the fight layer installs; without it they take their "no
// scene" path: they do nothing and answer null. They stay named, so content
// written for scenes runs in plain clips without failing on a missing method.
#include <cmath>
#include <exception>
#include <string_view>
#include <unordered_set>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "engine/media/PlaySound.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KParticle.h"
#include "engine/movie/KParticleMovieClip.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/GlowFilter.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/Tween.h"
#include "platform/dyn/ScriptError.h"

namespace {

// Dispatches script operations by name: callMethod compares the name with one branch after another
// and turns loosely typed arguments into calls on clips, sounds, timers, storage, tweens and
// particles. Fight names go straight to the fightOperation hook, and a few others try that hook
// first and fall back to the branches here. Args supplies defaults for arguments a script left
// out. The calling clip is held weakly, so branches must cope with it being gone, and the juggler
// that the tween operations share may be missing too.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Operations that answer null: those that need a scene, a game sprite or a
// person.
const std::unordered_set<std::string_view>& fightOnly() {
    // The set keeps views, not copies, so entries must be string literals, which live as long as
    // the program. A name listed here never reaches the branches of callMethod.
    static const std::unordered_set<std::string_view> names = {
        "move", "propMove", "hitPoint", "chuansong", "personSoundPlay", "apartLogic", "createPersons",
        "addPersons", "cameraScale", "shake", "checkWorldBorder", "updateFloor", "getWorldAreaById",
        "removeWorldArea", "removeArea", "setWorldAreaEnabled", "setWorldAreaDisable", "setLightShadowVisible",
        "flushLight", "stopAroundSound", "setAroundSoundDisable", "playFloorSound", "playSoundWaveEffect",
        "getWorld", "getCurrUser", "showDisplayMapEffect", "loopDisplayHV", "newPerson"};
    return names;
}

// Operations of this host that the scene answers when there is one.
const std::unordered_set<std::string_view>& sceneFirst() {
    // A name here also needs a branch in callMethod, because the hook may answer undefined and
    // leave the call to it.
    static const std::unordered_set<std::string_view> names = {"gotoAndPlayLabelPower", "formatPower",
                                                                "findDisplayByName"};
    return names;
}

// Feeds isApiOperation; callMethod does not consult it. A new operation therefore needs both an
// entry here and a branch there, or the two disagree about what exists.
const std::unordered_set<std::string_view>& ownOperations() {
    static const std::unordered_set<std::string_view> names = {
        "gotoAndPlayLabelPower", "newKMovieClip", "formatPower", "findDisplayByName", "getBloodColor",
        "getBlendMode", "showFullScreenEffect", "playSound", "playSoundFromLibName", "stopSound", "registerSound",
        "modifyVolumeScaleByGroup", "getNow", "setTimeout", "setInterval", "clearTimeout", "clearInterval",
        "save", "read", "getRandom", "getChance", "getPoint", "formatPoint", "jsonToString", "getClassName",
        "getClassByString", "log", "getCurrOS", "vibrate", "addUIDisplay", "removeUIDisplay", "moveDisplayTo",
        "newTween", "tweenTo", "startTween", "removeTween", "hiddenDispose", "getFilterGlow",
        "createParticleMovieClip", "stageParticle", "stopSoundChannel", "blendModeDebug"};
    return names;
}

// Reads arguments by position without running past the end. The span is borrowed, so an Args must
// not outlive the call. Undefined counts as left out, while null counts as given: num() converts
// null instead of taking the default, str() turns it into an empty string and val() passes it on.
struct Args {
    std::span<const pf::Value> a;
    pf::Value at(std::size_t i) const { return i < a.size() ? a[i] : pf::Value(); }
    bool given(std::size_t i) const { return i < a.size() && !a[i].isUndefined(); }
    double num(std::size_t i, double def) const { return given(i) ? a[i].toNumber() : def; }
    std::string str(std::size_t i) const { return given(i) && !a[i].isNullish() ? a[i].toString() : std::string(); }
    pf::Value val(std::size_t i, pf::Value def = pf::Value::null()) const { return given(i) ? a[i] : def; }
};

// The pointer is empty when the value holds no display object, so callers test the result.
std::shared_ptr<pf::gpu::DisplayObject> displayOf(const pf::Value& v) { return v.asHost<pf::gpu::DisplayObject>(); }

// The falling preset of the stage particles: from random points of the top
// edge, falling and swaying, turning up to a quarter turn, fading out.
pf::Value fallingPreset() {
    // Base values that stageParticle scales or overwrites. The object is built anew on each call,
    // so those changes do not leak into the next effect.
    return pf::Value::object({{"xmin", 0},          {"xmax", 0},
                              {"ymin", 0},          {"ymax", 0},
                              {"xnmin", 0},         {"xnmax", 0},
                              {"ynmin", 0},         {"ynmax", 0},
                              {"fmin", 0.7},        {"fmax", 0.9},
                              {"gmin", 2},          {"gmax", 3},
                              {"lmin", 2000},       {"lmax", 3000},
                              {"smin", 0.5},        {"smax", 1},
                              {"rmin", 0},          {"rmax", 6.283185307179586},
                              {"rminadd", 0},       {"rmaxadd", 1.5707963267948966},
                              {"minf", 500},        {"maxf", 1000},
                              {"mindelay", 0},      {"maxdelay", 0},
                              {"odf", true},        {"loop", false},
                              {"xrand", false},     {"yrand", false},
                              {"xrnum", false},     {"yrnum", false}});
}

// A screen-wide particle effect on top of the stage; only the kind "飘落".
pf::Value stageParticle(const Args& a, KMovieClip* mc) {
    if (!Util::isShowParticle() || a.str(1) != "飘落") return pf::Value::null();
    pf::gpu::Stage* stage = pf::gpu::GpuRuntime::current() ? &pf::gpu::GpuRuntime::current()->stage() : nullptr;
    // Util::stage wins over the runtime's stage when both are there.
    if (Util::stage) stage = Util::stage;
    if (!stage) return pf::Value::null();
    pf::Value config = fallingPreset();
    // The scale multiplies the size limits, defaults included: with a scale of 2 and no limits
    // given, smax is 2 and smin is 1.
    const double s = a.num(3, 1);
    config.set("smax", a.num(8, 1) * s);
    config.set("smin", a.num(9, 0.5) * s);
    config.set("num", a.num(2, 10));
    // Left out, this factor is 2, so the preset's lmin and lmax of 2000 and 3000 become 4000 and
    // 6000.
    const double ts = a.num(7, 2);
    config.set("lmax", config.get("lmax").toNumber() * ts);
    config.set("lmin", config.get("lmin").toNumber() * ts);
    if (!a.val(5).isNullish()) config.set("blend", a.val(5));
    if (!a.val(4).isNullish()) config.set("color", a.val(4));
    // Text, null or NaN leaves the preset's zero delay in place.
    if (a.given(6) && a.at(6).isNumber() && !std::isnan(a.at(6).toNumber())) {
        config.set("maxdelay", a.at(6));
        config.set("mindelay", 0);
    }
    // This call sees the sizes, count and times set above but not the fields set below, so xnmax
    // stays the plain stage width.
    Util::formatParticleObjNum(config, Util::powerScale);
    config.set("textures", a.val(0));
    config.set("libObj", mc ? mc->libObj() : pf::Value::null());
    config.set("xnmax", Util::stageW);
    config.set("x", 0);
    config.set("y", 0);
    auto particles = std::make_shared<KParticle>();
    particles->completeDispose = true;
    particles->start(config, nullptr);
    stage->addChild(particles);
    return pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(particles));
}

// Answers null when no GPU runtime is current; callers check before use.
pf::gpu::Juggler* juggler() {
    auto* gpu = pf::gpu::GpuRuntime::current();
    return gpu ? &gpu->juggler() : nullptr;
}

// Disposes a tween's target at its end, whatever it throws.
void disposeTarget(const std::weak_ptr<pf::Host>& weak) {
    // The target may have died before the tween ended. Locking also keeps it alive while its own
    // dispose runs.
    auto target = weak.lock();
    if (!target) return;
    try {
        // Display objects are disposed by a direct call. Other hosts must expose a dispose
        // property, and those without one are left alone.
        if (auto d = std::dynamic_pointer_cast<pf::gpu::DisplayObject>(target))
            d->dispose();
        else if (target->hasProperty("dispose"))
            target->callMethod("dispose", {});
    } catch (const std::exception&) {
    }
}

}  // namespace

// The answer does not depend on whether a fight hook is installed.
bool ExecKScript::isApiOperation(std::string_view name) {
    return fightOnly().contains(name) || ownOperations().contains(name);
}

bool ExecKScript::isFightOperation(std::string_view name) { return fightOnly().contains(name); }

// Must name the same properties as getProperty, which answers undefined for the rest.
bool ExecKScript::hasProperty(std::string_view name) const {
    return name == "powerScale" || name == "isAutoHiddenContral";
}

// Reads the shared Util settings at the time of the call, so a script sees a change at once.
pf::Value ExecKScript::getProperty(std::string_view name) const {
    if (name == "powerScale") return pf::Value(Util::powerScale);
    if (name == "isAutoHiddenContral") return pf::Value(Util::isAutoHiddenContral);
    return pf::Value();
}

// Routes in three steps. Fight names end at the hook, with a missing hook or an undefined answer
// becoming null. Scene-first names end there when the answer is not undefined, so a null from the
// hook counts as an answer. The rest run through the branches below.
pf::Value ExecKScript::callMethod(std::string_view name, std::span<const pf::Value> argv) {
    const Args a{argv};
    if (fightOnly().contains(name)) {
        pf::Value answer = fightOperation ? fightOperation(*this, name, argv) : pf::Value();
        return answer.isUndefined() ? pf::Value::null() : answer;
    }
    // Operations that a scene answers in its own way: the fight layer's
    // answer when it gives one, else this host's "no scene" one.
    if (fightOperation && sceneFirst().contains(name)) {
        pf::Value answer = fightOperation(*this, name, argv);
        if (!answer.isUndefined()) return answer;
    }
    // Locking keeps the clip alive for the whole call, even if an operation disposes or detaches
    // it. display is null when the clip is gone; mc is also null when the display is another kind
    // of object, so branches test the one they use.
    std::shared_ptr<pf::gpu::DisplayObject> display = clip_.display.lock();
    auto* mc = dynamic_cast<KMovieClip*>(display.get());

    // ----- clip and sprite -----
    if (name == "gotoAndPlayLabelPower") {
        // Without a scene only the label plays.
        if (mc) mc->gotoAndPlayLabel(a.str(0));
        return pf::Value::null();
    }
    if (name == "newKMovieClip") {
        pf::Value lib = a.val(0);
        if (lib.isString()) lib = KAssetManager::getInstance().getLibObj(lib.toString());
        const std::string symbol = a.str(1);
        // A library without the symbol answers null before a clip is made. An empty symbol is
        // looked up as "root".
        if (!lib.isObject() || !lib.get("mcObjs").get(std::string_view(symbol.empty() ? "root" : symbol)).isObject())
            return pf::Value::null();
        KMovieClipOptions options;
        // The clip is created empty so that the caller's effect scale and volume are in place
        // before setMovieObject gives it content.
        auto made = KMovieClip::create(pf::Value::null(), {}, 1, options);
        if (mc) {
            made->maxEffectScale = mc->maxEffectScale;
            made->volumeScale(mc->volumeScale());
        }
        made->setMovieObject(lib, symbol, 1, false, a.num(2, kNaN));
        // The clip can already be disposed by now, and the script then gets null rather than a
        // dead clip.
        return made->isDispose() ? pf::Value::null() : pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(made));
    }

    // ----- scene (none here; a scene answers them above) -----
    if (name == "formatPower") return pf::Value(a.num(0, kNaN) * Util::powerScale);
    if (name == "findDisplayByName") {
        const std::string wanted = a.str(0);
        std::shared_ptr<pf::gpu::DisplayObject> in = displayOf(a.val(1));
        pf::gpu::DisplayObject* root = in.get();
        // Without a display to search in, the search covers the whole stage, or just the calling
        // clip while it is off stage.
        if (!root && display) root = display->stage() ? static_cast<pf::gpu::DisplayObject*>(display->stage()) : display.get();
        pf::gpu::DisplayObject* found = root ? Util::findDisplayByName(root, wanted) : nullptr;
        return found ? pf::Value(found->sharedFromThis()) : pf::Value::null();
    }

    // ----- effects -----
    if (name == "getBloodColor") {
        if (Util::skewtype == "hexie") return pf::Value(0xFFFFFF);
        // Without a clip: the first sprite stuck to this game sprite.
        std::shared_ptr<pf::gpu::DisplayObject> bleeding = displayOf(a.val(0));
        // This fallback needs the first argument to be null or left out. An argument that is no
        // display skips it and ends at the red default below.
        if (a.val(0).isNullish() && mc && mc->isGameSprite() && mc->hasProperty("pastArr")) {
            const pf::Value stuck = mc->getProperty("pastArr");
            if (stuck.isArray() && stuck.length() > 0) bleeding = displayOf(stuck.get(pf::Value(0)));
        }
        if (bleeding) {
            const double c = Util::getBloodColor(bleeding.get());
            // White from Util is handed on as NaN, while the early "hexie" answer is a plain white
            // number, so callers must expect both.
            return pf::Value(c == 0xFFFFFF ? kNaN : c);
        }
        return pf::Value(0xFF0000);
    }
    if (name == "showFullScreenEffect") {
        Util::showFullScreenEffect(a.str(0), a.str(1));
        return pf::Value::null();
    }
    if (name == "blendModeDebug") {
        auto target = displayOf(a.val(0));
        // The second display may be empty; the hook runs as long as it is set and the first one
        // exists.
        if (target && blendModeDebug) blendModeDebug(target, displayOf(a.val(1)));
        return pf::Value::null();
    }
    if (name == "getBlendMode") {
        // The two names form one key, such as "a_b" for "a" and "b", and it goes to addBlendMode
        // before the lookup.
        const std::string key = a.str(0) + "_" + a.str(1);
        Util::addBlendMode(key);
        return pf::Value(Util::getBlendMode(key));
    }

    // ----- sounds -----
    if (name == "playSound" || name == "playSoundFromLibName") {
        // A clip with its sound off silences both operations, but a call without a clip still
        // plays.
        if (mc && !mc->isPlaySound()) return pf::Value::null();
        const bool fromLib = name == "playSoundFromLibName";
        SoundPlay play;
        const std::string sound = a.str(0);
        pf::Value libName = a.val(1);
        // The two operations order their arguments differently. playSound takes type, position,
        // then finRet and argas before the four numbers from startTime to eOut;
        // playSoundFromLibName takes position, type, then those four numbers before finRet and
        // argas. Volume and group share positions 4 and 5.
        play.type = static_cast<int>(a.num(fromLib ? 3 : 2, 0));
        play.position = a.num(fromLib ? 2 : 3, 0);
        // A volume of 0.5 on a clip whose volumeScale is 0.8 plays at 0.4.
        play.volume = a.num(4, 1) * (mc ? mc->volumeScale() : 1);
        play.group = a.val(5);
        play.finRet = a.val(fromLib ? 10 : 6);
        play.argas = a.val(fromLib ? 11 : 7);
        // NaN marks a value as left out, which 0 could not do, since a script may pass 0 itself.
        play.startTime = a.num(fromLib ? 6 : 8, kNaN);
        play.endTime = a.num(fromLib ? 7 : 9, kNaN);
        play.eIn = a.num(fromLib ? 8 : 10, kNaN);
        play.eOut = a.num(fromLib ? 9 : 11, kNaN);
        // With no library named, the clip's own library is used if it lists the sound or Util can
        // find the sound under its file name. Otherwise libName stays null and Util::playSound
        // decides.
        if (libName.isNullish() && mc && mc->libObj().isObject()) {
            const pf::Value& lib = mc->libObj();
            if (lib.get("sObj").has(std::string_view(sound))) libName = lib.get("fileName");
            else if (!Util::getSound(sound, lib.get("fileName"), true).isNullish()) libName = lib.get("fileName");
        }
        return Util::playSound(sound, libName, play);
    }
    if (name == "stopSoundChannel") {
        // The answer copies the settings of the stopped channel's record, or is null when there
        // was none.
        auto record = PlaySound::stopSoundChannel(PlaySound::channelOf(a.at(0)));
        if (!record) return pf::Value::null();
        return pf::Value::object({{"sc", PlaySound::valueOf(record->sc)},
                                  {"type", record->type},
                                  {"volume", record->volume},
                                  {"cv", record->cv},
                                  {"startTime", record->startTime},
                                  {"group", record->group ? pf::Value(*record->group) : pf::Value::null()}});
    }
    if (name == "stopSound") {
        PlaySound::outGroup(a.str(0), 0);
        return pf::Value::null();
    }
    if (name == "registerSound") {
        PlaySound::registerSound(a.str(0), a.str(1), a.str(2), a.num(3, 1));
        return pf::Value::null();
    }
    if (name == "modifyVolumeScaleByGroup") {
        // The group comes third and is "bg" when left out; the two numbers before it default to 1
        // and 1000.
        PlaySound::modifyVolumeScaleByGroup(a.given(2) ? a.str(2) : std::string("bg"), a.num(0, 1), a.num(1, 1000));
        return pf::Value::null();
    }

    // ----- time and timers -----
    if (name == "getNow") return pf::Value(Util::timestamp());
    if (name == "setTimeout" || name == "setInterval") {
        KSetTimeout* timeouts = &KSetTimeout::getInstance();
        pf::Value f = a.at(0);
        // Unlike its neighbours, this throws on a wrong argument instead of answering null.
        if (!f.isFunction()) throw pf::ScriptError(std::string(name) + "需要函数");
        pf::ValueList rest;
        // Arguments from the third on are copied for the later call, because argv is borrowed:
        // setTimeout(f, 100, "a", 2) keeps "a" and 2 for f.
        for (std::size_t i = 2; i < argv.size(); ++i) rest.push_back(argv[i]);
        const pf::Fn fn = *f.asFunction();
        return pf::Value(name == "setTimeout" ? timeouts->setTimeout(fn, a.num(1, 0), std::move(rest))
                                              : timeouts->setInterval(fn, a.num(1, 0), std::move(rest)));
    }
    if (name == "clearTimeout" || name == "clearInterval") {
        // instance() may be null, and then there is nothing to clear.
        KSetTimeout* timeouts = KSetTimeout::instance();
        if (!timeouts) return pf::Value::null();
        const pf::Value key = a.at(0);
        const bool once = name == "clearTimeout";
        // A timer can be cleared by its function or by its numeric key.
        if (key.isFunction()) once ? timeouts->clearTimeout(*key.asFunction()) : timeouts->clearInterval(*key.asFunction());
        else once ? timeouts->clearTimeout(key.toNumber()) : timeouts->clearInterval(key.toNumber());
        return pf::Value::null();
    }

    // ----- storage -----
    if (name == "save") {
        // The value is read with at(), so undefined reaches saveObject as undefined, while the
        // last two arguments become null when left out.
        SaveLogic::getInstance().saveObject(a.str(0), a.at(1), a.at(2).toBoolean(), a.val(3), a.val(4));
        return pf::Value::null();
    }
    if (name == "read") return SaveLogic::getInstance().getObject(a.str(0), a.at(1).toBoolean(), a.val(2), a.val(3));

    // ----- utilities -----
    if (name == "getRandom") {
        // With n as 10, a random 0.73 becomes 7. With n as 0 or left out, the raw 0.73 is
        // answered.
        const double n = a.num(0, 0);
        const double r = Util::getRandom();
        return pf::Value(n != 0 ? std::trunc(r * n) : r);
    }
    if (name == "getChance") return pf::Value(Util::getChance(a.at(0)));
    if (name == "getPoint") return pf::Value::object({{"x", pf::Value(a.num(0, 0))}, {"y", pf::Value(a.num(1, 0))}});
    if (name == "formatPoint") {
        pf::gpu::Point p{a.num(0, 0), a.num(1, 0)};
        std::shared_ptr<pf::gpu::DisplayObject> to = displayOf(a.val(2));
        // Conversion needs both the calling clip and a target display; otherwise the point comes
        // back as given.
        if (display && to) p = Util::getPointByOtherDisplay(*display, p, *to);
        return pf::Value::object({{"x", pf::Value(p.x)}, {"y", pf::Value(p.y)}});
    }
    if (name == "jsonToString") {
        std::optional<std::string> text = pf::Json::stringify(a.at(0));
        return text ? pf::Value(*text) : pf::Value::null();
    }
    if (name == "getClassName") {
        const pf::Value v = a.at(0);
        // Hosts are asked first so that they report their own class name. "Object" is the
        // catch-all, so a new kind of value must be tested before it.
        if (auto host = v.asHost()) return pf::Value(std::string(host->className()));
        if (v.isArray()) return pf::Value("Array");
        if (v.isString()) return pf::Value("String");
        if (v.isNumber()) return pf::Value("Number");
        if (v.isBoolean()) return pf::Value("Boolean");
        if (v.isFunction()) return pf::Value("Function");
        if (v.isNullish()) return pf::Value::null();
        return pf::Value("Object");
    }
    if (name == "getClassByString") {
        // A name from content: an identifier path on the allow-list only.
        const std::string cls = a.str(0);
        // With no classAllowed callback set, every name is refused.
        if (!classAllowed || !classAllowed(cls)) {
            Util::log("没有找到类:" + cls, 0);
            return pf::Value::null();
        }
        const pf::ClassRecord* record = Util::getClassByString(cls);
        // The answer is a new instance built without arguments, not the class itself.
        return record ? record->construct({}) : pf::Value::null();
    }
    if (name == "log") {
        Log::debug(a.str(0), static_cast<int>(a.num(1, 0)));
        return pf::Value::null();
    }
    if (name == "getCurrOS") return pf::Value(Util::getCurrOS());
    if (name == "vibrate") {
        // Without Util::vibrate nothing happens, and a standard exception from it does not stop
        // the frame script.
        try {
            if (Util::vibrate) Util::vibrate(a.num(0, 0));
        } catch (const std::exception&) {
        }
        return pf::Value::null();
    }
    if (name == "addUIDisplay" || name == "removeUIDisplay") {
        std::shared_ptr<pf::gpu::DisplayObject> d = displayOf(a.at(0));
        if (!d) return pf::Value::null();
        if (name == "addUIDisplay") Util::addUIDisplay(d);
        else Util::removeUIDisplay(d.get());
        return pf::Value::null();
    }
    // ----- tweens on the renderer's animation clock -----
    if (name == "newTween" || name == "tweenTo") {
        auto target = a.at(0).asHost();
        if (!target) return pf::Value::null();
        // newTween takes the transition third. tweenTo has the property and its end value there,
        // so its transition comes fifth.
        const std::string transition = a.str(name == "newTween" ? 2 : 4);
        auto tween = std::make_shared<pf::gpu::Tween>(target, a.num(1, 0), transition.empty() ? "linear" : transition);
        if (name == "tweenTo") {
            tween->animate(a.str(2), a.num(3, 0));
            // tweenTo disposes its target at the end unless the sixth argument is given and false.
            // The callback holds a weak reference, so it does not itself keep the target alive.
            if (!a.given(5) || a.at(5).toBoolean()) {
                std::weak_ptr<pf::Host> weak = target;
                tween->setOnComplete([weak] { disposeTarget(weak); });
            }
            // tweenTo starts at once, while a tween from newTween waits for startTween. Without a
            // clock the tween is still returned, but not started.
            if (pf::gpu::Juggler* clock = juggler()) clock->add(tween);
        }
        return pf::Value(std::static_pointer_cast<pf::Host>(tween));
    }
    if (name == "startTween" || name == "removeTween") {
        auto tween = a.at(0).asHost<pf::gpu::Tween>();
        pf::gpu::Juggler* clock = juggler();
        if (!tween || !clock) return pf::Value::null();
        if (name == "startTween")
            clock->add(tween);
        else
            clock->remove(tween.get());
        return pf::Value::null();
    }
    if (name == "hiddenDispose") {
        pf::gpu::Juggler* clock = juggler();
        // Without a clock the clip is neither faded nor disposed.
        if (!display || !clock) return pf::Value::null();
        auto tween = std::make_shared<pf::gpu::Tween>(std::static_pointer_cast<pf::Host>(display), a.num(0, 0));
        tween->fadeTo(0);
        tween->setDelay(a.num(1, 0));
        std::weak_ptr<pf::Host> weak = display;
        tween->setOnComplete([weak] { disposeTarget(weak); });
        clock->add(tween);
        return pf::Value::null();
    }
    if (name == "getFilterGlow") {
        auto glow = std::make_shared<pf::gpu::GlowFilter>(static_cast<std::uint32_t>(a.num(0, 0xFFFF00)), a.num(1, 1),
                                                          a.num(2, 1), a.num(3, 0.5));
        return pf::Value(std::static_pointer_cast<pf::Host>(glow));
    }
    if (name == "stageParticle") return stageParticle(a, mc);
    if (name == "createParticleMovieClip") {
        if (!Util::isShowParticle()) return pf::Value::null();
        // The configuration arrives as JSON text; text that does not parse to an object gives
        // null.
        const auto config = pf::Json::parse(a.str(0));
        if (!config || !config->isObject()) return pf::Value::null();
        auto particles = std::make_shared<KParticleMovieClip>();
        particles->start(*config, mc);
        return pf::Value(std::static_pointer_cast<pf::Host>(particles));
    }
    if (name == "moveDisplayTo") {
        std::shared_ptr<pf::gpu::DisplayObject> d = displayOf(a.at(0));
        std::shared_ptr<pf::gpu::DisplayObject> dc = displayOf(a.at(1));
        const pf::Value p = a.at(2);
        if (!d || !dc) return pf::Value::null();
        Util::moveDisplayTo(d, *dc, pf::gpu::Point{p.get("x").toNumber(), p.get("y").toNumber()}, a.val(3));
        return pf::Value::null();
    }
    // No branch matched, so the base class decides what an unknown method does.
    return pf::Host::callMethod(name, argv);
}
