// KAssetManager's movie libraries: decoding, post-processing (effect
// dependencies, dependencies, movement library) and the one-time expansion
// of a symbol's keyframes into whole frames.
//
// Expansion is bounded: a symbol has at most kMaxFrames frames, a layer is
// expanded only as far as the symbol's frames reach, and a library's
// frames times layers stay below kMaxFrameCells, so a hostile file cannot
// make the expansion run away with memory or time.
#include <algorithm>
#include <set>
#include <utility>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"

namespace {

// Equals 65536. frameCount throws above it, and framesOf skips indexes at or beyond it, so a frame
// number taken from either fits an int.
constexpr std::int64_t kMaxFrames = 1 << 16;
// Equals 4194304. A symbol of 65536 frames may have 64 layers, which is exactly the limit and
// passes; a 65th layer throws.
constexpr std::int64_t kMaxFrameCells = 1 << 22;

// The keys an expanded element record keeps.
const std::set<std::string, std::less<>> kKeptKeys = {
    "color", "filters", "text", "igd",    "minW",  "minH", "blendMode", "isTf", "id", "maskID", "op", "mcName",
    "matrix", "al",     "libName", "f_arr", "cx",  "cy",   "r",         "sx",   "sy", "obj3d"};

// The fallback stands in only for a missing or undefined key. A stored null goes through toNumber
// instead.
double num(const pf::Value& record, std::string_view key, double fallback) {
    pf::Value v = record.get(key);
    return v.isUndefined() ? fallback : v.toNumber();
}

int frameCount(const pf::Value& mcObj) {
    double total = mcObj.get("totalFrame").toNumber();
    // Written as a negated test so that NaN counts as no frames, as zero and negative totals do. A
    // fraction is cut off, so 12.7 gives 12 and 0.5 gives 0.
    if (!(total > 0)) return 0;
    // Tested while still a double: an infinite or huge total throws here and never reaches the
    // cast to int, where it would be undefined behaviour.
    if (total > static_cast<double>(kMaxFrames)) throw pf::ScriptError("totalFrame");
    return static_cast<int>(total);
}

pf::Value matrixOf(double a, double b, double c, double d, double tx, double ty) {
    return pf::Value::object({{"a", a}, {"b", b}, {"c", c}, {"d", d}, {"tx", tx}, {"ty", ty}});
}

// The (frame index, value) pairs of a per-frame table, an object keyed by
// index or a list.
std::vector<std::pair<int, pf::Value>> framesOf(const pf::Value& table) {
    // The pairs are collected before the caller acts on them, so spreadAreas can add frames to the
    // same table while it walks the result.
    std::vector<std::pair<int, pf::Value>> out;
    if (std::shared_ptr<pf::Array> a = table.asArray()) {
        for (std::size_t i = 0; i < a->items().size() && i < static_cast<std::size_t>(kMaxFrames); ++i)
            if (!a->items()[i].isNullish()) out.emplace_back(static_cast<int>(i), a->items()[i]);
    } else if (std::shared_ptr<pf::Object> o = table.asObject()) {
        for (const auto& [key, value] : *o) {
            // Keys that do not parse as an index are passed over, so a table may carry other keys
            // beside its frames.
            std::optional<std::uint32_t> index = pf::Array::indexFromKey(key);
            if (index && *index < kMaxFrames && !value.isNullish()) out.emplace_back(static_cast<int>(*index), value);
        }
    }
    return out;
}

// Lets an area record also apply to the fNum frames after its own. In a symbol of 10 frames, a
// record at frame 3 with fNum 2 is pushed onto the lists of frames 4 and 5 as well. The lists
// share the one record; it is not cloned.
void spreadAreas(const pf::Value& mcObj, int totalFrame) {
    pf::Value areaObject = mcObj.get("areaObject");
    if (!areaObject.isObject() && !areaObject.isArray()) return;
    if (mcObj.get("isAreaParse").toBoolean()) return;
    for (auto& [frame, list] : framesOf(areaObject)) {
        std::shared_ptr<pf::Array> records = list.asArray();
        if (!records) continue;
        // A copy is walked because one list may stand under two frames; a push would then grow the
        // very vector being iterated.
        std::vector<pf::Value> items = records->items();
        for (const pf::Value& record : items) {
            if (!record.isObject()) continue;
            int k = record.get("fNum").toInt32();
            // Must go before the record is shared. The list of a later frame is walked in its turn
            // and then meets the pushed record too; with fNum 2 still on it, a record from frame 3
            // would spread again from frame 4 and reach frame 6.
            record.remove(pf::Value("fNum"));
            // The sum is taken in 64 bits, so a huge fNum cannot overflow it. The upper bound is
            // never below the record's own frame, so a record at or past the symbol's last frame
            // spreads nowhere, and a negative count is treated as zero.
            int last = std::min<std::int64_t>(static_cast<std::int64_t>(frame) + std::max(k, 0),
                                              std::max(totalFrame - 1, frame));
            for (int target = frame + 1; target <= last; ++target) {
                pf::Value at = areaObject.get(pf::Value(target));
                // Anything other than a list at the target frame is replaced by a new one, which
                // is put in the table so that later records find it.
                if (!at.isArray()) {
                    at = pf::Value::array();
                    areaObject.set(pf::Value(target), at);
                }
                at.asArray()->push(record);
            }
        }
    }
    mcObj.set("isAreaParse", true);
}

// Replaces scriptObj with a table in which a record also stands at the frameNum frames after its
// own. With A at frame 0 reaching to 5 and B at frame 3 with no frameNum, frames 0 to 2 hold A, 3
// holds B, and 4 and 5 hold A again.
void spreadScripts(const pf::Value& mcObj, int totalFrame) {
    pf::Value scriptObj = mcObj.get("scriptObj");
    if (!scriptObj.isObject() && !scriptObj.isArray()) return;
    std::vector<std::pair<int, pf::Value>> own = framesOf(scriptObj);
    pf::Value spread = pf::Value::object();
    // Spread first, then every record at its own frame, so a record's own
    // frame wins over another record's spread.
    for (const auto& [frame, record] : own) {
        int k = std::max(record.get("frameNum").toInt32(), 0);
        int last = std::min<std::int64_t>(static_cast<std::int64_t>(frame) + k, std::max(totalFrame - 1, frame));
        // Where two spreads reach the same frame, the record that comes later in the table's order
        // replaces the earlier one.
        for (int target = frame + 1; target <= last; ++target) spread.set(pf::Value(target), record);
    }
    for (const auto& [frame, record] : own) spread.set(pf::Value(frame), record);
    mcObj.set("scriptObj", spread);
}

// A missing or non-numeric delta counts as a change, so only a record with all seven deltas
// present and equal to 0 passes. expandRecord fills in missing deltas on records with a libName,
// which lets a still keyframe pass.
bool allDeltasZero(const pf::Value& record) {
    for (std::string_view key : {"mx", "my", "mal", "ma", "mb", "mc", "md"}) {
        pf::Value v = record.get(key);
        if (!v.isNumber() || v.toNumber() != 0) return false;
    }
    return true;
}

// Completes a keyframe record in place and gives it its matrix. Later steps depend on this:
// getFrameMovieObject reads the filled defaults, and expandLayer takes the presence of a matrix as
// the sign that a record is already expanded.
void expandRecord(const pf::Value& record, const pf::Value& previousLibName) {
    if (record.has("text")) {
        record.set("matrix", matrixOf(1, 0, 0, 1, num(record, "x", 0), num(record, "y", 0)));
        return;
    }
    // A record that has a position but names no library symbol goes on with the libName of the
    // record before it in the layer.
    if (!record.has("libName") && record.has("x") && !previousLibName.isNullish())
        record.set("libName", previousLibName);
    // With neither its own libName nor an inherited one, the record gets no defaults and no
    // matrix.
    if (!record.has("libName")) return;
    static constexpr std::pair<std::string_view, double> kDefaults[] = {
        {"a", 1},  {"b", 0},  {"c", 0},  {"d", 1},  {"al", 1}, {"ma", 0}, {"mb", 0}, {"mc", 0},
        {"md", 0}, {"mal", 0}, {"mx", 0}, {"my", 0}, {"r", 0},  {"sx", 1}, {"sy", 1}};
    for (const auto& [key, value] : kDefaults)
        if (!record.has(key)) record.set(key, value);
    // The sign flips in place, so 12 becomes -12, and a second run would flip it back. expandLayer
    // prevents that by not sending a record with a matrix through here again.
    record.set("cx", -num(record, "cx", 0));
    record.set("cy", -num(record, "cy", 0));
    double x = num(record, "x", 0);
    double y = num(record, "y", 0);
    static constexpr std::string_view k3d[] = {"scaleX", "scaleY", "scaleZ", "rotationX", "rotationY", "rotationZ"};
    // One of these keys is enough to make the record 3D; the others then take 1 for a scale and 0
    // for a rotation.
    bool is3d = std::any_of(std::begin(k3d), std::end(k3d), [&](std::string_view k) { return record.has(k); });
    if (is3d) {
        record.set("obj3d", pf::Value::object({{"scaleX", num(record, "scaleX", 1)},
                                               {"scaleY", num(record, "scaleY", 1)},
                                               {"scaleZ", num(record, "scaleZ", 1)},
                                               {"x", x},
                                               {"y", y},
                                               {"cx", record.get("cx")},
                                               {"cy", record.get("cy")},
                                               {"rotationX", num(record, "rotationX", 0)},
                                               {"rotationY", num(record, "rotationY", 0)},
                                               {"rotationZ", num(record, "rotationZ", 0)}}));
        // The position and centre now live in obj3d, so the flat values are cleared and the matrix
        // below gets a translation of 0. In-between frames also start from this zeroed x and y.
        record.set("x", 0);
        record.set("y", 0);
        record.set("cx", 0);
        record.set("cy", 0);
        x = y = 0;
    }
    record.set("matrix", matrixOf(num(record, "a", 1), num(record, "b", 0), num(record, "c", 0), num(record, "d", 1),
                                  x, y));
}

// Strips a record down to the kept keys. This must come after its in-between frames are made,
// since x, y, a to d and the deltas they are computed from are among the keys dropped.
void dropUnkeptKeys(const pf::Value& record) {
    std::shared_ptr<pf::Object> o = record.asObject();
    if (!o) return;
    // Rebuilt rather than erased key by key: each erase re-indexes the rest.
    pf::Object::Props kept;
    // Values are moved out of the old table, which is then overwritten as a whole, so nothing may
    // read the record between the two steps.
    for (auto& [key, value] : o->props())
        if (kKeptKeys.contains(key)) kept.set(key, std::move(value));
    o->props() = std::move(kept);
}

// Turns a layer's keyframes into a list whose position is the frame number. A keyframe with
// frameNum 3 fills four entries, itself and three in-betweens, so the next keyframe starts four
// places later. The records in the layer are changed on the way.
pf::Value expandLayer(const pf::Value& layer, int totalFrame) {
    pf::Value out = pf::Value::array();
    std::shared_ptr<pf::Array> list = layer.asArray();
    if (!list) return out;
    std::vector<pf::Value>& expanded = out.asArray()->items();
    const std::size_t limit = static_cast<std::size_t>(totalFrame);
    pf::Value previousLibName;
    for (const pf::Value& record : list->items()) {
        // Keyframes that start beyond the symbol's last frame are left untouched.
        if (expanded.size() >= limit) break;
        // An empty keyframe holds one frame as null. previousLibName is kept, so a record after
        // the gap can still inherit the name from before it.
        if (!record.isObject()) {
            expanded.push_back(pf::Value::null());
            continue;
        }
        if (record.has("matrix")) {
            expanded.push_back(record);
            // f_arr is newest first; a null stands for the record itself.
            if (std::shared_ptr<pf::Array> f = record.get("f_arr").asArray()) {
                // Walked backwards to restore playing order: an f_arr holding the frames for k =
                // 3, 2, 1 is appended as 1, 2, 3.
                for (auto it = f->items().rbegin(); it != f->items().rend() && expanded.size() < limit; ++it)
                    expanded.push_back(it->isNullish() ? record : *it);
            }
            previousLibName = record.get("libName");
            continue;
        }
        expandRecord(record, previousLibName);
        expanded.push_back(record);
        int frameNum = std::max(record.get("frameNum").toInt32(), 0);
        // k must rise by one with each call, because getFrameMovieObject puts its result at the
        // front of f_arr and the replay above relies on that order.
        for (int k = 1; k <= frameNum && expanded.size() < limit; ++k)
            expanded.push_back(KAssetManager::getFrameMovieObject(record, k));
        dropUnkeptKeys(record);
        previousLibName = record.get("libName");
    }
    return out;
}

}  // namespace

std::optional<pf::Value> KAssetManager::decodeLibrary(std::span<const std::uint8_t> bytes, std::string* error) {
    std::optional<pf::Value> value = pf::amf3::decode(bytes, error);
    if (!value) return std::nullopt;
    // A library may also arrive as a string holding JSON text, which is parsed in a second step.
    if (value->isString()) {
        value = pf::Json::parse(value->toString(), error);
        if (!value) return std::nullopt;
    }
    // A value that decodes but is not an object is refused, and its tree is released since nobody
    // receives it.
    if (!value->isObject()) {
        if (error) *error = "no library object";
        releaseTree(*value);
        return std::nullopt;
    }
    return value;
}

// Works out the k-th frame after a keyframe from the keyframe's own values, not from the frame
// before, so rounding does not build up. Deltas are subtracted: x 100 with mx 5 gives 85 at k = 3,
// and al 1 with mal 0.25 gives 0.5 at k = 2. Each call also adds an entry to the record's f_arr,
// so calling twice for one k stores that frame twice.
pf::Value KAssetManager::getFrameMovieObject(const pf::Value& record, int k) {
    pf::Value entry;
    pf::Value fArr = record.get("f_arr");
    if (!fArr.isArray()) {
        fArr = pf::Value::array();
        record.set("f_arr", fArr);
    }
    std::vector<pf::Value>& frames = fArr.asArray()->items();
    if (allDeltasZero(record)) {
        // The record repeats unchanged; f_arr marks it with null so that the
        // record does not hold itself.
        frames.insert(frames.begin(), pf::Value::null());
        return record;
    }
    if (!record.has("libName")) {
        entry = pf::Value::object();
    } else {
        double mal = num(record, "mal", 0);
        entry = pf::Value::object(
            {{"libName", record.get("libName")},
             {"matrix", matrixOf(num(record, "a", 1) - num(record, "ma", 0) * k,
                                 num(record, "b", 0) - num(record, "mb", 0) * k,
                                 num(record, "c", 0) - num(record, "mc", 0) * k,
                                 num(record, "d", 1) - num(record, "md", 0) * k,
                                 num(record, "x", 0) - num(record, "mx", 0) * k,
                                 num(record, "y", 0) - num(record, "my", 0) * k)},
             {"al", num(record, "al", 1) - mal * k}});
        // An in-between frame looks like its keyframe: only the placement
        // and the alpha move.
        for (std::string_view key : {"cx", "cy", "mcName", "color", "filters", "blendMode"}) {
            // cx and cy are taken as expandRecord left them, already negated. An undefined key is
            // left off the entry rather than stored.
            pf::Value v = record.get(key);
            if (!v.isUndefined()) entry.set(key, v);
        }
    }
    frames.insert(frames.begin(), entry);
    return entry;
}

void KAssetManager::unMcObject(const pf::Value& symbol) {
    // Held here: the caller's value may live in a table that the keys set
    // below make grow (a symbol that holds itself).
    const pf::Value mcObj = symbol;
    if (!mcObj.isObject() || mcObj.get("isParse").toBoolean()) return;
    // Set before the work starts, so a symbol whose expansion throws is not tried again; it keeps
    // its layers and gets no frameLayer.
    mcObj.set("isParse", true);
    const int totalFrame = frameCount(mcObj);
    // Both spreads must run before the frame records are built, since those look up area and
    // script by exact frame number.
    spreadAreas(mcObj, totalFrame);
    spreadScripts(mcObj, totalFrame);

    pf::Value layers = mcObj.get("layers");
    std::vector<pf::Value> expanded;
    if (std::shared_ptr<pf::Array> list = layers.asArray()) {
        // Checked before the first layer is expanded, with the product taken in 64 bits.
        if (static_cast<std::int64_t>(list->length()) * totalFrame > kMaxFrameCells)
            throw pf::ScriptError("frameLayer");
        for (const pf::Value& layer : list->items()) expanded.push_back(expandLayer(layer, totalFrame));
    }
    const bool hasLayers = layers.isArray();
    pf::Value area = mcObj.get("areaObject");
    pf::Value effects = mcObj.get("effects");
    pf::Value moves = mcObj.get("frameMoveObj");
    pf::Value scripts = mcObj.get("scriptObj");
    pf::Value sounds = mcObj.get("soundObj");
    pf::Value frameLayer = pf::Value::array();
    std::vector<pf::Value>& frames = frameLayer.asArray()->items();
    // Without a layers list these nulls stay, so frameLayer still has one entry per frame.
    frames.resize(static_cast<std::size_t>(totalFrame), pf::Value::null());
    for (int i = totalFrame - 1; i >= 0; --i) {
        if (!hasLayers) continue;
        pf::Value cells = pf::Value::array();
        std::vector<pf::Value>& row = cells.asArray()->items();
        row.reserve(expanded.size());
        for (const pf::Value& layer : expanded) {
            const std::vector<pf::Value>& entries = layer.asArray()->items();
            // A layer that ends early gives undefined for the remaining frames, unlike the null of
            // an empty keyframe.
            row.push_back(static_cast<std::size_t>(i) < entries.size() ? entries[static_cast<std::size_t>(i)]
                                                                       : pf::Value());
        }
        pf::Value record = pf::Value::object({{"frame", cells}});
        const pf::Value index(i);
        auto copy = [&](std::string_view key, const pf::Value& table) {
            // The key is added only where the table has a value for this frame. Effects, moves and
            // sounds are not spread, so they appear just at the frames they were stored under.
            pf::Value v = table.get(index);
            if (!v.isUndefined()) record.set(key, v);
        };
        copy("area", area);
        copy("effect", effects);
        copy("fmo", moves);
        copy("scriptObj", scripts);
        copy("soundObj", sounds);
        frames[static_cast<std::size_t>(i)] = record;
    }
    mcObj.set("frameLayer", frameLayer);
    // Removed last, once frameLayer is in place and holds the expanded records.
    mcObj.remove(pf::Value("layers"));
}

// Collects the effect libraries that the symbols name and adds them to rely. kmcNext must call
// this before it reads rely, or the added files would not be passed to parseRely.
void KAssetManager::loadEffect(const pf::Value& libObj) {
    if (libObj.has("relyEffectArr") || libObj.get("noAutoLoadEffect").toBoolean()) return;
    std::string own = PinYinUtil::toPinyin(libObj.get("fileName").toString());
    std::vector<std::string> names;
    if (std::shared_ptr<pf::Object> symbols = libObj.get("mcObjs").asObject()) {
        for (const auto& [symbolName, symbol] : *symbols) {
            for (const auto& [frame, list] : framesOf(symbol.get("effects"))) {
                std::shared_ptr<pf::Array> records = list.asArray();
                if (!records) continue;
                for (const pf::Value& record : records->items()) {
                    pf::Value libName = record.get("libName");
                    if (libName.isNullish() || libName.toString().empty()) continue;
                    std::string name = PinYinUtil::toPinyin(libName.toString());
                    // Names are compared after conversion to pinyin. Two fixed names and the
                    // library's own fileName are left out, so it does not come to depend on itself
                    // through this list.
                    if (name == "daoguang" || name == "effect" || name == own) continue;
                    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
                }
            }
        }
    }
    pf::Value found = pf::Value::array();
    for (const std::string& n : names) found.asArray()->push(pf::Value(n));
    // Stored even when empty, because the presence of the key is what stops a second scan.
    libObj.set("relyEffectArr", found);
    if (names.empty()) return;
    std::vector<std::string> items;
    pf::Value rely = libObj.get("rely");
    if (!rely.isNullish() && !rely.toString().empty()) {
        // Existing entries are converted too, so that they compare equal to the paths built below.
        for (const std::string& item : splitList(rely.toString())) items.push_back(PinYinUtil::toPinyin(item));
    }
    for (const std::string& n : names) {
        // The name huo becomes "/effect/huo.kmc". If that is already listed and bing is new, the
        // result is "/effect/huo.kmc;/effect/bing.kmc".
        std::string item = "/effect/" + n + ".kmc";
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    }
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) joined += (i ? ";" : "") + items[i];
    libObj.set("rely", pf::Value(joined));
}

// Completes a decoded library. Mode 2 leaves it as it is, mode 1 also expands its symbols at once,
// and other modes leave expansion to askedSymbol.
void KAssetManager::kmcNext(const pf::Value& libObj, int mode) {
    if (mode == 2) return;
    loadEffect(libObj);
    pf::Value rely = libObj.get("rely");
    if (!rely.isNullish() && !rely.toString().empty()) parseRely(rely.toString(), libObj);
    pf::Value moveData = libObj.get("moveData");
    if (!moveData.isNullish() && !moveData.toString().empty()) {
        // loadSkinData may call kmcNext again for the movement library, with mode 1, so this can
        // nest; it limits the depth itself and throws beyond it.
        pf::Value move = loadSkinData(moveData.toString());
        if (move.isNullish()) throw pf::ScriptError("moveData:" + moveData.toString());
        libObj.set("moveDataObj", move);
    }
    pf::Value symbols = libObj.get("mcObjs");
    if (!symbols.isObject()) {
        // The table that stood there is dropped; a list or dictionary that
        // holds itself would outlive the library unless emptied here. What
        // the library still reaches through its other keys stays whole.
        const pf::Value dropped = std::exchange(symbols, pf::Value::object());
        libObj.set("mcObjs", symbols);
        pf::Amf3Reader::release(dropped, libObj);
    }
    std::int64_t cells = 0;
    for (const auto& [name, symbol] : *symbols.asObject()) {
        if (!isShownSymbol(symbol)) continue;
        // The sum runs over the whole library, while unMcObject checks a single symbol. A symbol
        // without layers counts as one layer, because its frames still take up entries in
        // frameLayer.
        cells += static_cast<std::int64_t>(frameCount(symbol)) *
                 static_cast<std::int64_t>(std::max<std::size_t>(symbol.get("layers").length(), 1));
        if (cells > kMaxFrameCells) throw pf::ScriptError("frameLayer");
    }
    // A library from the queue expands each symbol when it is first asked
    // for (getMCObject, a clip binding to it); a movement library is read
    // for its skins, whose clips take its symbols as they stand.
    if (mode != 1) return;
    // The expansion adds keys to the symbols, and a hostile library's symbol
    // table may be one of its own symbols: the table is walked as it stood.
    std::vector<pf::Value> shown;
    for (const auto& [name, symbol] : *symbols.asObject())
        if (isShownSymbol(symbol)) shown.push_back(symbol);
    // A failure here reaches the caller and ends the load, whereas askedSymbol swallows it.
    for (const pf::Value& symbol : shown) unMcObject(symbol);
}

// Symbols with a floorHeight key or a true init are neither counted against the cell limit nor
// expanded.
bool KAssetManager::isShownSymbol(const pf::Value& symbol) {
    return symbol.isObject() && !symbol.has("floorHeight") && !symbol.get("init").toBoolean();
}

// Expands a symbol on first request. The change is made in place, so the value returned is the one
// passed in, and isParse makes later requests skip the work.
pf::Value KAssetManager::askedSymbol(const pf::Value& symbol) {
    if (isShownSymbol(symbol) && !symbol.get("isParse").toBoolean()) {
        try {
            unMcObject(symbol);
        } catch (const std::exception&) {
            // The library's bounds were checked when it loaded; a symbol that
            // still does not expand is handed out as it stands.
        }
    }
    return symbol;
}

// Takes either a library or the name of one, and an empty mcName asks for "root". A missing
// library or symbol gives null, never undefined.
pf::Value KAssetManager::getMCObject(const pf::Value& libObj, std::string_view mcName) {
    pf::Value lib = libObj.isString() ? getLibObj(libObj.toString()) : libObj;
    if (!lib.isObject()) return pf::Value::null();
    pf::Value symbol = lib.get("mcObjs").get(mcName.empty() ? std::string_view("root") : mcName);
    return symbol.isUndefined() ? pf::Value::null() : askedSymbol(symbol);
}
