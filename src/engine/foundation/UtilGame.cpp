// Util: the game layer's helpers that stand on the engine alone: job names,
// a person's height, drop rolls, tips through the plug-in table, the cave
// scene's preload list, full-screen effects and QR codes.
#include <exception>
#include <set>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "hanzi/PinYinUtil.h"
#include "platform/classic/Bitmap.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Stage.h"
#include "platform/media/QrCode.h"

namespace {

using pf::Value;

// These numbers belong to getJobName; getNameByJobID spells the same ones out as text, so a new
// job has to be added in both.
constexpr int kWarrior = 1, kAssassin = 2, kMage = 3;

// A number member of a display by its script name (a game sprite's
// `jumpY`, `waitHeight`), def when it has none.
double member(pf::gpu::DisplayObject& d, std::string_view name, double def) {
    if (!d.hasProperty(name)) return def;
    // A member that exists but does not convert to a number gives NaN, which would spoil the
    // coordinates chuansong adds up, so it counts as missing.
    const double v = d.getProperty(name).toNumber();
    return std::isnan(v) ? def : v;
}

// Starts the first waiting teleport whose sprite is still on the stage;
// those that left it before are dropped.
void nextChuansong() {
    auto waiting = Util::chuansongCatch.asArray();
    while (waiting && waiting->length() > 0) {
        const Value entry = waiting->get(0);
        // The entry leaves the queue before its teleport starts, because without an animation
        // clock chuansong finishes at once and comes back here while this call is still running.
        waiting->items().erase(waiting->items().begin());
        auto kg = entry.get("kg").asHost<pf::gpu::DisplayObject>();
        if (kg && kg->stage()) {
            Util::chuansong(kg, entry.get("isShow").toBoolean());
            return;
        }
    }
}

}  // namespace

std::string Util::getJobName(int job) {
    switch (job) {
        case kWarrior: return "战士";
        case kAssassin: return "刺客";
        case kMage: return "法师";
        default: return "";
    }
}

// A name that is none of the three comes back unchanged, so a text that already is a job number
// passes through.
std::string Util::getNameByJobID(const std::string& name) {
    if (name == "战士") return "1";
    if (name == "刺客") return "2";
    if (name == "法师") return "3";
    return name;
}

// The height is worked out once and kept in the record as property.personCM, which later calls
// return. The 0 given for missing areas, no fitting area or a throw is not kept, so the next call
// looks again.
double Util::getPersonHeight(const Value& mcObj) {
    try {
        const Value kept = mcObj.get("property").get("personCM");
        if (!kept.isNullish()) return kept.toNumber();
        auto areas = mcObj.get("areaObject").get("0").asArray();
        if (!areas) return 0;
        Value chosen;
        // Type 3 is preferred to type 1 wherever the two stand in the list; within one type the
        // last area wins.
        for (int type : {3, 1}) {
            for (std::size_t i = areas->length(); i-- > 0;)
                if (areas->get(i).get("areaType").toNumber() == type) {
                    chosen = areas->get(i);
                    break;
                }
            if (!chosen.isNullish()) break;
        }
        if (chosen.isNullish()) return 0;
        // The area's share of the screen height, scaled to the world: h 120 with a screenH of 600
        // gives a fifth of worldHeightCm.
        const double height = chosen.get("h").toNumber() / mcObj.get("screenH").toNumber() * worldHeightCm;
        Value symbol = mcObj;  // the same record
        if (!symbol.get("property").isObject()) symbol.set("property", Value::object());
        symbol.get("property").set("personCM", Value(height));
        return height;
    } catch (const std::exception&) {
        return 0;
    }
}

// Draws are weighted by tickets and do not repeat a row. With snum 3 on row 0 and snum 1 on row 1
// the pool is 1, 0, 0, 0, so row 0 holds three of four tickets; with an rnum of 2 the second draw
// must take the other row.
Value Util::getPropById(const std::string& id) {
    // A drop-table id names one file of the drop folder, never a path.
    const std::string name = PinYinUtil::toPinyin(id);
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return Value::null();
    const std::string table = "res/" + vmDir + "/wpdlb/" + name + ".jobj";
    const Value rows = KAssetManager::getInstance().readJson(table);
    auto list = rows.asArray();
    if (!list) return Value::null();
    // The pool holds one ticket (a row index) per `snum`; the first row in
    // file order with a non-zero `rnum` sets the number of draws.
    int draws = 1;
    std::vector<Value> pool;
    // Walking backwards lets the earliest non-zero rnum overwrite the later ones. A row without
    // snum gets no ticket, yet its rnum still counts.
    for (std::size_t i = list->length(); i-- > 0;) {
        const Value row = list->get(i);
        if (!row.isObject()) continue;
        if (const Value tickets = row.get("snum"); !tickets.isNullish())
            for (int t = 0, n = static_cast<int>(tickets.toNumber()); t < n; ++t) pool.emplace_back(static_cast<double>(i));
        if (const int r = row.get("rnum").toInt32(); r != 0) draws = r;
    }
    const Value shuffled = randomizeArray(Value::array(std::move(pool)));
    std::vector<Value> tickets = shuffled.asArray() ? shuffled.asArray()->items() : std::vector<Value>{};
    std::vector<Value> drawn;
    double previous = -1;
    for (int d = 0; d < draws && !tickets.empty(); ++d) {
        // Drops the remaining tickets of the row just drawn; the loop ends early once the pool is
        // empty, however high rnum is. The starting value -1 matches no row index.
        std::erase_if(tickets, [previous](const Value& t) { return t.toNumber() == previous; });
        if (tickets.empty()) break;
        previous = tickets.back().toNumber();
        Value row = list->get(static_cast<std::size_t>(previous));
        // A row without pid is a blank: it uses up a draw and adds nothing to the result.
        if (row.get("pid").isNullish()) continue;
        if (row.get("num").isNullish()) row.set("num", Value(1));
        drawn.push_back(row);
    }
    return drawn.empty() ? Value::null() : Value::array(std::move(drawn));
}

// Without a uiTip function the tip is dropped, and an exception from it stops here, so a tip does
// not interrupt its caller.
void Util::showTip(const std::string& str, double delayTime, int position) {
    const Value tip = pluginObj().get("uiTip");
    if (!tip.isFunction()) return;
    try {
        const Value args[] = {Value(str), Value(delayTime), Value(position)};
        tip.call(args);
    } catch (const std::exception&) {
    }
}

// Given an array, this appends the two entries and leaves the loading to the caller. Otherwise it
// builds a new array and queues the entries itself, last first, without calling loadStart.
Value Util::addLoadCave(Value arr) {
    const bool own = !arr.isArray();
    if (own) arr = Value::array();
    auto list = arr.asArray();
    list->push(Value::object({{"model", Value("特效_洞穴特效.kmc")}, {"dir", Value("effect")}}));
    list->push(Value::object({{"model", Value("墓穴音效.swf")}, {"dir", Value("sound")}}));
    if (own)
        for (std::size_t i = list->length(); i-- > 0;)
            KAssetManager::getInstance().addLoad(list->get(i).get("model").toString(), list->get(i).get("dir"));
    return arr;
}

void Util::showFullScreenEffect(const std::string& libStr, const std::string& mcName) {
    if (libStr.empty()) return;
    KAssetManager& assets = KAssetManager::getInstance();
    // The callback may run after this method has returned, so it holds its own copy of mcName and
    // looks at the stage as it is then.
    assets.addLoad(PinYinUtil::toPinyin(libStr) + ".kmc", Value("effect"),
                   pf::Fn::make([mcName](const Value& lib, const Value&) {
                       if (lib.isNullish() || !stage) return;
                       auto clip = KMovieClip::create(lib, mcName);
                       if (!clip) return;
                       clip->completeDispose = true;
                       clip->setWidth(stage->stageWidth());
                       clip->setHeight(stage->stageHeight());
                       stage->addChild(clip);
                       clip->play();
                   }));
    assets.loadStart();
}

Value Util::getQRStr(const std::shared_ptr<pf::gpu::BitmapData>& bd) {
    if (!bd) return Value::null();
    try {
        const auto text = pf::media::QrCode::read(*bd);
        return text ? Value(*text) : Value::null();
    } catch (const std::exception&) {
        return Value::null();
    }
}

// Unlike getQRStr, which answers a failure with null, this throws the encoder's message as a
// runtime_error.
std::shared_ptr<pf::classic::Bitmap> Util::getQRBitmap(const std::string& str, int size) {
    std::string error;
    auto picture = pf::media::QrCode::picture(str, size, &error);
    if (!picture) throw std::runtime_error(error);
    return std::make_shared<pf::classic::Bitmap>(std::move(picture));
}

// ----- teleports, area clips, blood -----

void Util::chuansong(const std::shared_ptr<pf::gpu::DisplayObject>& kg, bool isShow) {
    if (!kg || !kg->stage()) return;
    // Done before the queue check, so a sprite that is to appear is already invisible while it
    // waits its turn.
    if (isShow) kg->setAlpha(0);
    // One teleport runs at a time; later requests wait in chuansongCatch in the order they came.
    if (isChuansonging) {
        if (!chuansongCatch.isArray()) chuansongCatch = Value::array();
        chuansongCatch.asArray()->push(Value::object({{"kg", Value(std::static_pointer_cast<pf::Host>(kg))},
                                                      {"isShow", Value(isShow)}}));
        return;
    }
    isChuansonging = true;
    playSound("传送门");
    // The sprite's middle: its floor point lifted by its jump and half its
    // standing height.
    const double x = member(*kg, "x", kg->x());
    // With y 300, jumpY -40 and waitHeight 101 this is 300 - 40 - 50 = 210; the shift halves the
    // whole number and drops the remainder.
    const double y = member(*kg, "jumpY", 0) + member(*kg, "y", kg->y()) -
                     static_cast<double>(static_cast<int>(member(*kg, "waitHeight", 0)) >> 1);
    if (showDisplacement) showDisplacement(pf::gpu::Point{x, y}, 5, 0.5, isShow ? 50 : 300);
    std::weak_ptr<pf::gpu::DisplayObject> weak = kg;
    auto finish = [weak, isShow] {
        if (auto d = weak.lock(); d && !isShow) disposeDisplay(d);
        // The flag has to fall before the next start, or chuansong would put the entry back in the
        // queue and nothing would run.
        isChuansonging = false;
        nextChuansong();
    };
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!clock) {
        // No animation clock: the fade is over at once.
        kg->setAlpha(isShow ? 1 : 0);
        // Runs inside this call, so the waiting teleports are worked off before chuansong returns.
        finish();
        return;
    }
    clock->tween(kg, 0.5,
                         Value::object({{"alpha", Value(isShow ? 1.0 : 0.0)}, {"onComplete", Value(pf::Fn::make(finish))}}));
}

void Util::flushAreaMovieClip(pf::gpu::DisplayObject* d, const std::string& areaID) {
    auto* container = dynamic_cast<pf::gpu::DisplayObjectContainer*>(d);
    if (!container) return;
    for (int i = container->numChildren(); i-- > 0;) {
        // If flushing a child takes others out of the container, i can lie past the end; such an
        // index is skipped.
        if (i >= container->numChildren()) continue;
        std::shared_ptr<pf::gpu::DisplayObject> child = container->getChildAt(i);
        if (!dynamic_cast<pf::gpu::DisplayObjectContainer*>(child.get())) continue;
        if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) mc->flushAreaMovieClip(areaID);
        flushAreaMovieClip(child.get(), areaID);
    }
}

// Anything but a game sprite, the skewtype "hexie" and a property with ab set give kNone.
// Otherwise bc_col decides, as a number or as a text for formatColor, with red as the fallback
// when it is missing or unreadable.
double Util::getBloodColor(const pf::gpu::DisplayObject* km) {
    constexpr double kNone = 0xFFFFFF, kRed = 0xFF0000;
    const auto* clip = dynamic_cast<const KMovieClip*>(km);
    if (!clip || skewtype == "hexie" || !clip->isGameSprite()) return kNone;
    const Value property = clip->mcObj().get("property");
    if (!property.isObject()) return kRed;
    if (property.get("ab").toBoolean()) return kNone;
    const Value col = property.get("bc_col");
    if (!col.isNullish()) {
        const double c = col.isNumber() ? col.toNumber() : formatColor(col.toString());
        if (!std::isnan(c)) return c;
    }
    return kRed;
}
