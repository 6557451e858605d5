// KParticle: spawning, the motion kinds, bursts, label endings and disposal.
#include "engine/movie/KParticle.h"

#include <cmath>
#include <exception>

#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/MovieHelpers.h"
#include "engine/movie/MovieTextures.h"
#include "platform/runtime/Runtime.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BlendMode.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

namespace {

constexpr std::string_view kParticleLib = "粒子库";
constexpr std::string_view kDefaultTexture = "光点";

double num(const pf::Value& o, std::string_view key) { return o.get(key).toNumber(); }

// The bounds may come in either order: from -10 to -300, a random value of 0.5 gives -155.
double uniform(double a, double b) { return a + (b - a) * Util::getRandom(); }

bool coin() { return Util::getRandom() < 0.5; }

bool flag(const pf::Value& o, std::string_view key) { return o.get(key).toBoolean(); }

using movie::splitFields;

std::string trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

// The burst settings that bomb() gives to particles already in flight. Scale, colour and starting
// offsets in rotation are absent because initParticle reads those only when it also sets up the
// image. The object is shared by all emitters, so nothing may write to it.
const pf::Value& KParticle::bombObj() {
    static const pf::Value preset = pf::Value::object({
        {"xmin", 10},   {"xmax", 300},  {"xrand", true}, {"ymin", -10},  {"ymax", -300},
        {"yrand", false}, {"fmin", 0.8}, {"fmax", 0.8},  {"gmin", 8},    {"gmax", 15},
        {"lmin", 1000}, {"lmax", 2000}, {"rminadd", 0},  {"rmaxadd", 0.17453292519943295},
        {"minf", 0},    {"maxf", 0},    {"odf", false},  {"loop", false}, {"xnmin", 0},
        {"xnmax", 0},   {"ynmin", 0},   {"ynmax", 0},
    });
    return preset;
}

// The registered callback holds a raw pointer, so it has to be withdrawn before the object goes;
// dispose() does that, or the destructor if dispose() never ran.
KParticle::KParticle() {
    setTouchable(false);
    KParticle* self = this;
    Util::addTurnStageDispose(this, [self] { self->dispose(); });
    registered_ = true;
}

KParticle::~KParticle() {
    if (registered_) Util::removeTurnStageDispose(this);
    unsubscribe();
}

double KParticle::now() { return Util::runtime().now(); }

// ----- starting -----

void KParticle::prepare(const pf::Value& config) {
    // The texture names are split once and kept in the config: "a;;b" becomes a list of a and b.
    // An empty list is kept too, and spawn then uses the default texture.
    if (!config.has("tarr")) {
        pf::Value list = pf::Value::array();
        pf::Value textures = config.get("textures");
        if (!textures.isNullish())
            for (const std::string& name : splitFields(textures.toString(), ';'))
                if (!name.empty()) list.asArray()->push(pf::Value(name));
        config.set("tarr", list);
    }
}

// The blood colour of the sprite a game sprite last hit; white otherwise.
static double enemyBlood(KMovieClip* km) {
    if (!km || !km->isGameSprite() || !km->hasProperty("currHited")) return 0xFFFFFF;
    auto hited = km->getProperty("currHited").asHost<pf::gpu::DisplayObject>();
    return Util::getBloodColor(hited.get());
}

// Parsed colours are kept in colArr and reused on later starts. When the whole text is "敌人血" the
// list is rebuilt each time, because the sprite last hit may have changed. Blank entries and
// colours that come out as NaN are left out.
void KParticle::parseColors(const pf::Value& config, KMovieClip* km) {
    pf::Value color = config.get("color");
    if (color.isNullish()) return;
    const std::string text = color.toString();
    if (config.has("colArr") && text != "敌人血") return;
    pf::Value list = pf::Value::array();
    for (const std::string& part : splitFields(text, ';')) {
        const std::string entry = trim(part);
        if (entry.empty()) continue;
        double c = entry == "敌人血" ? enemyBlood(km) : Util::formatColor(entry);
        if (!std::isnan(c)) list.asArray()->push(pf::Value(c));
    }
    config.set("colArr", list);
}

// Rolls a particle's values from its config and restarts its age. spawn and looping particles pass
// withImage true; bomb() passes false, so the image keeps its place, scale, colour and rotation
// and only the motion changes.
void KParticle::initParticle(Particle& p, bool withImage) {
    const pf::Value& o = p.obj;
    p.xp = uniform(num(o, "xmin"), num(o, "xmax"));
    p.yp = uniform(num(o, "ymin"), num(o, "ymax"));
    p.friction = uniform(num(o, "fmin"), num(o, "fmax"));
    p.gravity = uniform(num(o, "gmin"), num(o, "gmax"));
    p.life = uniform(num(o, "lmin"), num(o, "lmax"));
    p.ct = now();
    if (flag(o, "xrand") && coin()) p.xp = -p.xp;
    if (flag(o, "yrand") && coin()) p.yp = -p.yp;
    double xn = uniform(num(o, "xnmin"), num(o, "xnmax"));
    double yn = uniform(num(o, "ynmin"), num(o, "ynmax"));
    if (flag(o, "xrnum") && coin()) xn = -xn;
    if (flag(o, "yrnum") && coin()) yn = -yn;
    KImage& img = *p.img;
    if (withImage) {
        if (std::shared_ptr<pf::Array> cols = o.get("colArr").asArray(); cols && !cols->items().empty()) {
            // The random value is scaled to an index: 0.7 with three colours gives 2.1, so index
            // 2. The upper limit covers a random value of exactly 1.
            const std::size_t k =
                std::min(cols->items().size() - 1, static_cast<std::size_t>(Util::getRandom() * cols->items().size()));
            img.setColor(static_cast<std::uint32_t>(cols->items()[k].toUint32()) & 0xFFFFFF);
        }
        img.setAlpha(initAl_);
        img.setScale(uniform(num(o, "smin"), num(o, "smax")));
        // Images are placed around the emitter's origin, or around the spawn point that addStart
        // supplies.
        img.setX(xn + (p.sp ? p.sp->x : 0));
        img.setY(yn + (p.sp ? p.sp->y : 0));
        img.setRotation(uniform(num(o, "rmin"), num(o, "rmax")));
    }
    if (moveType_ == "收缩" || moveType_ == "弹性收缩") {
        // The starting distance from the origin is the measure of progress in moveShrink, so it
        // must be taken after the image has been placed.
        p.jl = std::hypot(img.x(), img.y());
        if (moveType_ == "弹性收缩") {
            // The elastic kind keeps the size of the speed as its pull and aims the first move at
            // the centre: a negative offset gets a positive speed, any other a negative one.
            p.srcxp = std::abs(p.xp);
            p.xp = xn < 0 ? p.srcxp : -p.srcxp;
            p.srcyp = std::abs(p.yp);
            p.yp = yn < 0 ? p.srcyp : -p.srcyp;
        }
    } else if (moveType_ == "旋转浮动") {
        p.srcxp = std::abs(p.xp);
        p.srcyp = std::abs(p.yp);
    }
    p.addr = uniform(num(o, "rminadd"), num(o, "rmaxadd"));
    p.df = 0;
    p.dfd = 1;
    // df is the width of the sideways sway in moveDefault and the hovering height in moveFloat.
    // Without "maxf" it stays 0 and the default motion does not sway.
    if (o.has("maxf")) {
        p.df = uniform(num(o, "minf"), num(o, "maxf"));
        if (coin()) p.dfd = -1;
    }
    // Read after the image's rotation is set, since moveDefault turns the image from this base.
    p.initr = img.rotation();
    p.cdf = p.df;
    p.odf = flag(o, "odf");
    p.loop = flag(o, "loop");
}

// Picks a random texture name and looks for it in the config's library, then the clip's, then the
// shared particle library. If none has it, no particle is added and the result is false.
bool KParticle::spawn(const pf::Value& config, const std::optional<pf::gpu::Point>& sp, bool copyEndType) {
    std::shared_ptr<pf::Array> names = config.get("tarr").asArray();
    std::string name(kDefaultTexture);
    if (names && !names->items().empty()) {
        const std::size_t k =
            std::min(names->items().size() - 1, static_cast<std::size_t>(Util::getRandom() * names->items().size()));
        name = names->items()[k].toString();
    }
    std::shared_ptr<pf::gpu::Texture> texture;
    if (pf::Value lib = config.get("libObj"); !lib.isNullish()) texture = MovieTextures::get(lib, name);
    if (!texture && clipLib_.isObject()) texture = MovieTextures::get(clipLib_, name);
    if (!texture) texture = MovieTextures::get(pf::Value(std::string(kParticleLib)), name);
    if (!texture) return false;
    Particle p;
    p.img = std::make_shared<KImage>(texture);
    // Half the size in whole pixels, so a width of 33 puts the pivot at 16.
    p.img->setPivotX(static_cast<int>(p.img->width()) >> 1);
    p.img->setPivotY(static_cast<int>(p.img->height()) >> 1);
    p.obj = config;
    p.sp = sp;
    // addStart passes false here, so its particles do not take the end type from the config.
    if (copyEndType && config.has("endType")) p.endType = config.get("endType").toInt32();
    initParticle(p, true);
    // Kept as a point in time, not a duration; advanceTime passes over the particle until the
    // clock reaches it.
    if (config.has("maxdelay")) p.delay = now() + uniform(num(config, "mindelay"), num(config, "maxdelay"));
    imgCatch_.push_back(std::move(p));
    return true;
}

// One of the references separated by "|" is picked at random. The colon is searched from the
// second character, so "hits:bang" splits into "hits" and "bang", while a leading colon stays part
// of the name. A std::exception from playing is swallowed, so a sound that fails does not stop the
// particles.
void KParticle::playSound(const pf::Value& config) {
    pf::Value sound = config.get("sound");
    if (sound.isNullish() || sound.toString().empty()) return;
    if (!config.has("soundv")) config.set("soundv", 1);
    std::vector<std::string> refs = splitFields(sound.toString(), '|');
    const std::string ref =
        refs[std::min(refs.size() - 1, static_cast<std::size_t>(Util::getRandom() * refs.size()))];
    SoundPlay play;
    play.volume = num(config, "soundv");
    const std::size_t colon = ref.empty() ? std::string::npos : ref.find(':', 1);
    try {
        if (colon != std::string::npos)
            Util::playSound(ref.substr(colon + 1), pf::Value(ref.substr(0, colon)), play);
        else
            Util::playSound(ref, pf::Value::null(), play);
    } catch (const std::exception&) {
    }
}

// Starts the effect afresh from a config. Calling it again for the same clip on the label it is
// tied to returns false and leaves the running particles alone, unless restart() is asking.
bool KParticle::start(const pf::Value& config, KMovieClip* km) {
    if (km && km == km_ && !kmRef_.expired() && km->getCurrLabel() == kmLabel_ && !isRestart_) return false;
    // Must come before km_ changes, because the listeners are removed from the clip that km_ still
    // points to.
    unsubscribe();
    km_ = km;
    kmRef_ = km ? km->sharedFromThis() : nullptr;
    clipLib_ = km ? km->libObj() : pf::Value::null();
    if (isDispose) return false;
    pobj = config;
    initAl_ = config.has("initAl") ? num(config, "initAl") : 1;
    endAl_ = config.has("endAl") ? num(config, "endAl") : 0;
    alNum = endAl_ - initAl_;
    kmLabel_.reset();
    moveType_ = config.get("moveType").isNullish() ? std::string() : config.get("moveType").toString();
    isNoLoop = false;
    // pobj is already stored by now, so an effect held back by "dns" can still be launched through
    // restart().
    if (flag(config, "dns") && !isRestart_) return false;
    // Only with "fld" is the effect tied to the clip's current label, ending when the clip moves
    // to another.
    if (km && flag(config, "fld")) {
        kmLabel_ = km->getCurrLabel();
        subscribe(km);
    }
    disposeImages();
    prepare(config);
    const double fps = num(config, "fps");
    // Seconds per step: 25 frames a second gives 0.04. Zero means a step on every clock tick.
    fpsBl = config.has("fps") && fps != 0 ? 1 / fps : 0;
    addTime_ = 0;
    downType = 0;
    if (flag(config, "finDispose")) completeDispose = true;
    bool placed = false;
    // A point bound in the clip takes precedence over the config's x and y, which serve when the
    // clip has no such point.
    if (km && config.has("bind")) {
        pf::Value point = km->getBindData(config.get("bind").toString());
        if (point.isObject()) {
            setX(num(point, "x"));
            setY(num(point, "y"));
            placed = true;
        }
    }
    if (!placed) {
        setX(num(config, "x"));
        setY(num(config, "y"));
    }
    if (pf::Value blend = config.get("blend"); !blend.isNullish() && !blend.toString().empty()) {
        const std::string mode = Util::getBlendMode(blend.toString());
        if (pf::gpu::BlendMode::isRegistered(mode)) setBlendMode(mode);
    }
    parseColors(config, km);
    // A fractional count rounds up: 2.5 runs for 2.5, 1.5 and 0.5, so three particles. With none
    // spawned the effect still joins the clock, and advanceTime then reports it as finished.
    for (double n = num(config, "num"); n > 0; n -= 1) spawn(config, std::nullopt, true);
    playSound(config);
    startPlay();
    lightScale_ = 0;
    if (flag(config, "isLight") && sceneLights.hasScene && sceneLights.hasScene()) {
        // Outside the light layer the emitter is handed over to it; inside, the images are drawn
        // extra times instead.
        if (!(sceneLights.inLightLayer && sceneLights.inLightLayer(*this))) becomeSceneLight();
        else lightScale_ = config.get("lightScale").toInt32();
    }
    return true;
}

bool KParticle::becomeSceneLight() {
    if (!sceneLights.add) return false;
    pf::gpu::DisplayObjectContainer* holder = parent();
    if (!holder) return false;
    std::shared_ptr<pf::gpu::DisplayObject> former = holder->sharedFromThis();
    // The parent may hold the last reference, so a shared pointer is taken before leaving it.
    // srcDC remembers where the emitter came from.
    auto self = std::static_pointer_cast<KParticle>(sharedFromThis());
    removeFromParent();
    srcDC = former;
    return sceneLights.add(self, former);
}

// isRestart_ carries start() past the same-label and "dns" checks. The raw clip pointer is used
// only while kmRef_ shows that the clip still exists.
void KParticle::restart() {
    if (pobj.isNullish()) return;
    isRestart_ = true;
    KMovieClip* km = kmRef_.expired() ? nullptr : km_;
    start(pobj, km);
    isRestart_ = false;
}

// Adds particles to those already flying, without clearing them or moving the emitter.
void KParticle::addStart(const pf::Value& config, KMovieClip* km) {
    if (isDispose) return;
    if (km) clipLib_ = km->libObj();
    prepare(config);
    // NaN means no earlier call has set the fade; otherwise the values already in use stay, as
    // they are shared by all particles of the emitter. The step length below follows the same
    // rule.
    if (std::isnan(alNum)) {
        initAl_ = config.has("initAl") ? num(config, "initAl") : 1;
        endAl_ = config.has("endAl") ? num(config, "endAl") : 0;
        alNum = endAl_ - initAl_;
    }
    if (std::isnan(fpsBl)) {
        const double fps = num(config, "fps");
        fpsBl = config.has("fps") && fps != 0 ? 1 / fps : 0;
    }
    completeDispose = true;
    parseColors(config, km);
    pf::gpu::Point sp{num(config, "x"), num(config, "y")};
    if (km) {
        // The config's point is in the clip's space, while images are placed in the emitter's, so
        // it goes through global coordinates.
        pf::gpu::Point global = km->localToGlobal(sp);
        sp = globalToLocal(global);
    }
    for (double n = num(config, "num"); n > 0; n -= 1) spawn(config, sp, false);
    playSound(config);
    if (flag(config, "isLight")) lightScale_ = config.get("lightScale").toInt32();
    startPlay();
}

void KParticle::startPlay() {
    isPlayFin = false;
    joinClock();
}

void KParticle::joinClock() {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    // The flag alone is not enough, as the clock may have dropped the emitter by itself;
    // contains() settles it.
    if (!clock || (onClock_ && clock->contains(this))) return;
    std::shared_ptr<pf::gpu::DisplayObject> self = sharedFromThis();
    if (!self) return;
    // This pointer addresses the Animatable base but shares ownership with the display object.
    clock->add(std::shared_ptr<pf::gpu::Animatable>(self, static_cast<pf::gpu::Animatable*>(this)));
    onClock_ = true;
}

void KParticle::leaveClock() {
    if (!onClock_) return;
    onClock_ = false;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
}

// ----- the clip's label -----

void KParticle::subscribe(KMovieClip* km) {
    // Both listeners hold a raw this, so unsubscribe() has to run before the emitter is destroyed.
    labelListener_ = km->addEventListener(KMovieClip::EVENT_GOTOANDPLAYLABEL, [this](pf::gpu::Event&) { labelModify(); });
    disposeListener_ = km->addEventListener(KMovieClip::EVENT_MC_DISPOSE, [this](pf::gpu::Event&) {
        kmLabel_ = std::string("\x01");  // a disposed clip plays no label
        labelModify();
    });
}

void KParticle::unsubscribe() {
    // An expired clip is not touched through km_; the ids are then just forgotten. The two
    // listeners are added together, so testing one id answers for both.
    if (km_ && !kmRef_.expired() && labelListener_ != pf::gpu::EventListenerId{}) {
        km_->removeEventListener(KMovieClip::EVENT_GOTOANDPLAYLABEL, labelListener_);
        km_->removeEventListener(KMovieClip::EVENT_MC_DISPOSE, disposeListener_);
    }
    labelListener_ = disposeListener_ = pf::gpu::EventListenerId{};
}

// A jump to the same label changes nothing. Otherwise floating particles are told to drop, through
// downType, and end by themselves in moveFloat, while other kinds fade out as a whole.
void KParticle::labelModify() {
    if (isDispose) return;
    if (km_ && !km_->isDispose() && km_->getCurrLabel() == kmLabel_) return;
    // Keep this emitter alive while the listener list it sits in runs.
    std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    unsubscribe();
    isLabelModifyDispose = true;
    if (moveType_ == "旋转浮动") {
        if (downType == 0) downType = 1;
        return;
    }
    movie::fadeOutAndDispose(keep, t, 0.5);
}

// ----- the clock -----

void KParticle::advanceTime(double seconds) {
    // finish() can dispose the emitter and drop its last outside reference, so one is held for the
    // length of the call.
    std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    if (isDispose) {
        leaveClock();
        return;
    }
    // Nothing was spawned (or nothing is left): finished, whatever the stage.
    if (imgCatch_.empty()) {
        if (!isPlayFin) finish(completeDispose && !isNoLoop);
        return;
    }
    if (isStop_ || !stage()) return;
    if (fpsBl != 0) {
        // Ticks add up until they exceed the step length, and the rest is thrown away: with 0.04,
        // ticks of 0.016 move the particles on the third, at 0.048. Motion is counted per step,
        // not per second.
        addTime_ += seconds;
        if (addTime_ <= fpsBl) return;
        addTime_ = 0;
    }
    const double nowMs = now();
    reset();
    std::optional<pf::gpu::Point> target;
    // The target is converted into the emitter's own space, where the image positions are.
    if (disposeTo && disposeTo->parent()) {
        pf::gpu::Point at{disposeTo->x(), disposeTo->y()};
        at = globalToLocal(disposeTo->parent()->localToGlobal(at));
        target = at;
    }
    // Going backwards lets a particle be removed without shifting those still to come.
    for (std::size_t k = imgCatch_.size(); k-- > 0;) {
        if (k >= imgCatch_.size()) continue;
        Particle& p = imgCatch_[k];
        if (!std::isnan(p.delay)) {
            if (nowMs < p.delay) continue;
            p.delay = std::numeric_limits<double>::quiet_NaN();
        }
        bool ended = false;
        std::size_t i = k;
        bool draw;
        if (moveType_ == "收缩") draw = moveShrink(i, false, ended);
        else if (moveType_ == "弹性收缩") draw = moveShrink(i, true, ended);
        else if (moveType_ == "旋转浮动") draw = moveFloat(i, ended);
        else draw = moveDefault(i, nowMs, target, ended);
        // Once finish() has run, a listener may have restarted or disposed the emitter, so neither
        // the list nor the index can be relied on.
        if (ended || isDispose) return;
        if (!draw) continue;
        const KImage& img = *imgCatch_[i].img;
        // One pass plus lightScale_ more, so a value of 2 lays the image down three times.
        for (int n = 0; n <= lightScale_; ++n) addImage(img, img.alpha());
    }
}

// Returns true when the last particle has gone. Erasing invalidates references into the list, so
// callers must not use theirs afterwards.
bool KParticle::removeAt(std::size_t i) {
    if (imgCatch_[i].img) imgCatch_[i].img->dispose();
    imgCatch_.erase(imgCatch_.begin() + static_cast<std::ptrdiff_t>(i));
    return imgCatch_.empty();
}

// The emitter leaves the clock before the event goes out, so a listener that starts it again can
// join afresh. A std::exception from a listener is swallowed so that the disposal still happens.
void KParticle::finish(bool disposeIt) {
    isPlayFin = true;
    leaveClock();
    try {
        dispatchEventWith(EVENT_PLAY_FIN);
    } catch (const std::exception&) {
    }
    if (disposeIt) dispose();
}

bool KParticle::moveDefault(std::size_t& i, double nowMs, const std::optional<pf::gpu::Point>& target, bool& ended) {
    Particle& p = imgCatch_[i];
    KImage& img = *p.img;
    if (p.endMove) {
        if (target && nowMs > p.endToTime) {
            // Each step closes a tenth of the remaining distance, 100 to 90 to 81, while the scale
            // drops by 0.05 until the image is too small to keep.
            img.setX(target->x + (img.x() - target->x) * 0.9);
            img.setY(target->y + (img.y() - target->y) * 0.9);
            img.setScale(img.scaleX() - 0.05);
            if (img.scaleX() < 0.01) {
                if (removeAt(i)) {
                    ended = true;
                    finish(true);
                }
                return false;
            }
        }
        return true;
    }
    // Age runs from 0 to 1 over the life: 500 ms into 2000 is 0.25, and a fade from 1 to 0 then
    // gives an alpha of 0.75. Writing the end test as !(age < 1) also ends a particle whose age is
    // NaN.
    const double age = (nowMs - p.ct) / p.life;
    const double al = initAl_ + alNum * age;
    if (!(age < 1)) {
        // Without a target to fly to, end type 1 ends like any other.
        if (p.endType == 1 && !isNoLoop && disposeTo) {
            p.endMove = true;
            // A random wait of up to a second keeps the particles from setting off for the target
            // together.
            p.endToTime = nowMs + std::floor(Util::getRandom() * 1000);
            return false;
        }
        if (p.loop && !isNoLoop) {
            initParticle(p, true);
            return false;
        }
        if (removeAt(i)) {
            ended = true;
            finish(completeDispose && !isNoLoop);
        }
        return false;
    }
    img.setAlpha(al);
    img.setRotation(p.initr + p.addr * age);
    img.setX(img.x() + p.xp);
    img.setY(img.y() + p.yp);
    // Friction scales the speed before gravity is added: yp -100 with friction 0.8 and gravity 10
    // becomes -70.
    p.xp *= p.friction;
    p.yp *= p.friction;
    p.yp += p.gravity;
    // The sway moves sideways by half the vertical speed and turns once df has been covered. With
    // df 10 and a steady speed of 6, steps of 3 bring cdf to 12 before it turns. With odf set, it
    // sways only while falling.
    if (p.df != 0 && !(p.odf && p.yp <= 0)) {
        if (p.df - p.cdf < 0.01) {
            p.dfd = -p.dfd;
            p.cdf = 0;
        }
        const double step = std::abs(p.yp) * 0.5;
        img.setX(img.x() + step * p.dfd);
        p.cdf += step;
    }
    // Only a falling particle bounces, so one that is below the floor but already rising is not
    // sent down again.
    if (!std::isnan(floorY) && p.yp > 0 && img.y() >= floorY) p.yp = -p.yp;
    return true;
}

bool KParticle::moveShrink(std::size_t& i, bool elastic, bool& ended) {
    Particle& p = imgCatch_[i];
    KImage& img = *p.img;
    if (!elastic) {
        // Here xp and yp are factors, not speeds: x 100 with 0.9 goes to 90, then 81.
        img.setX(img.x() * p.xp);
        img.setY(img.y() * p.yp);
    } else {
        // Each axis acts like a spring around 0: the speed is pulled toward the centre by src, and
        // friction applies only while moving away from it. From 100 with speed -10 and src 10, the
        // position goes to 90 and the speed to -20.
        auto axis = [&p](double pos, double& sp, double src) {
            pos += sp;
            if (pos > 0) {
                sp -= src;
                if (sp > 0) sp *= p.friction;
            } else {
                sp += src;
                if (sp < 0) sp *= p.friction;
            }
            return pos;
        };
        img.setX(axis(img.x(), p.xp, p.srcxp));
        img.setY(axis(img.y(), p.yp, p.srcyp));
    }
    // Age comes from distance, not time: starting 200 away and now at 50 gives 0.75. The particle
    // ends or loops once it is within a hundredth of its starting distance.
    const double age = 1 - std::hypot(img.x(), img.y()) / p.jl;
    img.setAlpha(initAl_ + alNum * age);
    if (age >= 0.99) {
        if (p.loop) {
            initParticle(p, true);
            return false;
        }
        if (removeAt(i)) {
            ended = true;
            finish(completeDispose);
        }
        return false;
    }
    return true;
}

// Sideways the particle swings around 0. While downType is 0 it also bobs around a height df above
// the origin; after labelModify it falls, bounces on the floor and fades.
bool KParticle::moveFloat(std::size_t& i, bool& ended) {
    Particle& p = imgCatch_[i];
    KImage& img = *p.img;
    img.setX(img.x() + p.xp);
    if (img.x() > 0) p.xp -= p.srcxp;
    else p.xp += p.srcxp;
    if (downType == 0) {
        img.setY(img.y() + p.yp);
        if (img.y() > -p.df) p.yp -= p.srcyp;
        else p.yp += p.srcyp;
    } else if (p.hiddenDispose) {
        // At 0.03 a step, a full alpha of 1 is gone after 34 steps.
        img.setAlpha(img.alpha() - 0.03);
        if (img.alpha() <= 0) {
            if (removeAt(i)) {
                ended = true;
                finish(true);
            }
            return false;
        }
    } else {
        img.setY(img.y() + p.yp);
        p.yp += p.gravity;
        if (!std::isnan(floorY) && img.y() >= floorY) {
            // The bounce keeps half the speed, so 8 becomes -4. When dnum reaches 2 the image is
            // set on the floor and begins to fade.
            p.yp *= -0.5;
            if (++p.dnum >= 2) {
                img.setY(floorY);
                p.hiddenDispose = true;
            }
        }
    }
    // The turn is added at each step here, whereas moveDefault spreads the same value over the
    // whole life.
    img.setRotation(img.rotation() + p.addr);
    return true;
}

// ----- burst -----

void KParticle::bomb() {
    if (isDispose || isBomb) return;
    isBomb = true;
    unsubscribe();
    moveType_.clear();
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    // A fade already under way is taken off the clock, or it would go on to end the emitter during
    // the burst.
    if (t && clock) clock->remove(t.get());
    t.reset();
    initAl_ = 1;
    endAl_ = 0;
    alNum = -1;
    for (Particle& p : imgCatch_) {
        p.obj = bombObj();
        initParticle(p, false);
    }
    completeDispose = true;
}

// ----- disposal -----

void KParticle::disposeImages() {
    for (Particle& p : imgCatch_)
        if (p.img) p.img->dispose();
    imgCatch_.clear();
}

// The flag is set first, so calls made back into the emitter during teardown return at once. The
// held reference matters because leaving the clock and the parent may release the others.
void KParticle::dispose() {
    if (isDispose) return;
    std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    isDispose = true;
    if (registered_) {
        registered_ = false;
        Util::removeTurnStageDispose(this);
    }
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (t && clock) clock->remove(t.get());
    t.reset();
    disposeImages();
    reset();
    leaveClock();
    removeFromParent();
    unsubscribe();
    clipLib_ = pf::Value::null();
    pobj = pf::Value::null();
    try {
        // Listeners run after the images, config and clip library have been let go. A
        // std::exception from them is swallowed so that the base class is still disposed.
        dispatchEventWith(EVENT_MC_DISPOSE);
    } catch (const std::exception&) {
    }
    KQuadBatch::dispose();
}
