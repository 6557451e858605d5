// Util's creation helpers: engine classes by name, persons and movie
// displays from library symbols, data copies, particle scaling and the
// isometric geometry.
#include <cmath>
#include <set>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Point3D.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"
#include "platform/gpu/Point.h"

namespace {

// The set is built with three names on first use, then changed by addEngineClass and
// removeEngineClass. findEngineClass turns away a name that is not in it, even if the class
// registry knows the class.
std::set<std::string, std::less<>>& engineClasses() {
    static std::set<std::string, std::less<>> names = {std::string(Util::kDefaultPersonClass),
                                                       std::string(Util::kMovieClipClass),
                                                       std::string(Util::kMovieClipSkeletonClass)};
    return names;
}

const pf::ClassRecord* findEngineClass(std::string_view className) {
    const std::string name = pf::ClassRegistry::normalizeName(className);
    if (!engineClasses().contains(name)) return nullptr;
    const pf::ClassRecord* record = pf::ClassRegistry::instance().find(name);
    // A short name or another class of that short name is not the class asked for.
    if (!record || record->qualifiedName() != name || !record->constructible()) return nullptr;
    return record;
}

// Takes a library or the name of one, and gives null for anything else, so callers need only test
// isObject. A library already resolved comes back unchanged, which lets newPerson and
// getTextureArrByName hand theirs on to methods that resolve again.
pf::Value libraryOf(const pf::Value& libObj) {
    if (libObj.isString()) return KAssetManager::getInstance().getLibObj(libObj.toString(), false);
    return libObj.isObject() ? libObj : pf::Value::null();
}

// Keys of a particle record that are no lengths.
const std::set<std::string, std::less<>> kUnscaledParticleKeys = {
    "lightScale", "fmin", "fmax", "lmax", "lmin", "maxdelay", "mindelay", "num", "rmax", "rmin", "rmaxadd", "rminadd"};

}  // namespace

void Util::addEngineClass(std::string_view qualifiedName) {
    engineClasses().insert(pf::ClassRegistry::normalizeName(qualifiedName));
}

// An unknown name is ignored. The three starting names can be removed too; without the default
// person class, newPerson falls back to the base one.
void Util::removeEngineClass(std::string_view qualifiedName) {
    auto it = engineClasses().find(pf::ClassRegistry::normalizeName(qualifiedName));
    if (it != engineClasses().end()) engineClasses().erase(it);
}

// A failed lookup is logged and gives nullptr, so the caller must test the result before
// constructing.
const pf::ClassRecord* Util::getClassByString(std::string_view className) {
    const pf::ClassRecord* record = findEngineClass(className);
    if (!record) Util::log("没有找到类:" + std::string(className), 0);
    return record;
}

pf::Value Util::getMcObject(const pf::Value& libObj, std::string_view mcName) {
    pf::Value lib = libraryOf(libObj);
    if (!lib.isObject()) return pf::Value::null();
    pf::Value symbol = lib.get("mcObjs").get(mcName);
    return symbol.isObject() ? KAssetManager::askedSymbol(symbol) : pf::Value::null();
}

// The class comes from the symbol's property.className, then the default person class, then the
// base one. Each must pass findEngineClass, so the base class serves only while it is in the
// engine class set.
pf::Value Util::newPerson(const pf::Value& libObj, const pf::Value& mcNameIn, const pf::Value&) {
    pf::Value mcName = mcNameIn.isNullish() ? pf::Value("root") : mcNameIn;
    pf::Value lib = libraryOf(libObj);
    pf::Value symbol = getMcObject(lib, mcName.toString());
    // A person is still built when the symbol is not found, but its constructor gets null in place
    // of the name.
    if (symbol.isNull()) mcName = pf::Value::null();
    pf::Value named = symbol.isObject() ? symbol.get("property").get("className") : pf::Value();
    std::string className = named.isString() && !named.toString().empty() ? named.toString()
                                                                            : std::string(kDefaultPersonClass);
    const pf::ClassRecord* record = findEngineClass(className);
    // Only a class named by the symbol is reported here. A missing default class is logged further
    // down, and only once the base class has failed as well.
    if (!record && className != kDefaultPersonClass) Util::log("没有找到类:" + className, Log::ERROR);
    if (!record) record = findEngineClass(kDefaultPersonClass);
    if (!record) record = findEngineClass(kBasePersonClass);
    if (!record) {
        Util::log("没有找到类:" + std::string(kDefaultPersonClass), 0);
        return pf::Value::null();
    }
    const pf::Value args[] = {lib.isObject() ? lib : pf::Value::null(), mcName};
    return record->construct(args);
}

pf::Value Util::newMovieDisplay(const pf::Value& libObj, const pf::Value& mcNameIn) {
    pf::Value lib = libraryOf(libObj);
    if (!lib.isObject()) return pf::Value::null();
    std::string mcName = mcNameIn.isNullish() ? std::string("root") : mcNameIn.toString();
    std::string_view className;
    // A symbol in mcObjs wins over a skeleton of the same name in aliasObj.
    if (lib.get("mcObjs").get(std::string_view(mcName)).isObject()) {
        className = kMovieClipClass;
    } else if (std::shared_ptr<pf::Object> skeletons = lib.get("aliasObj").asObject()) {
        // "root" stands for the first skeleton in the object's iteration order: if the first key
        // is "hero", mcName becomes "hero" and that name goes to the constructor.
        if (mcName == "root" && skeletons->begin() != skeletons->end()) mcName = skeletons->begin()->first;
        if (lib.get("aliasObj").has(std::string_view(mcName))) className = kMovieClipSkeletonClass;
    }
    if (className.empty()) return pf::Value::null();
    const pf::ClassRecord* record = getClassByString(className);
    if (!record) return pf::Value::null();
    const pf::Value args[] = {lib, pf::Value(mcName)};
    return record->construct(args);
}

// Changes the record in place, so a second call scales it again. A NaN scale means powerScale.
// With scale 0.5, {speed: 40, num: 10} becomes {speed: 20, num: 10}; values that are not numbers
// stay as they are.
void Util::formatParticleObjNum(const pf::Value& pobj, double scale) {
    std::shared_ptr<pf::Object> o = pobj.asObject();
    if (!o) return;
    if (std::isnan(scale)) scale = powerScale;
    for (auto& [key, value] : o->props())
        if (value.isNumber() && !kUnscaledParticleKeys.contains(key)) value = pf::Value(value.toNumber() * scale);
}

// Indexes a list of records by id. The first record of an id is kept: ids "a", "b", "a" give two
// entries, with "a" holding the first record.
pf::Value Util::getAreaObject(const pf::Value& arr) {
    std::shared_ptr<pf::Array> list = arr.asArray();
    if (!list) return pf::Value::null();
    pf::Value out = pf::Value::object();
    for (const pf::Value& record : list->items()) {
        std::string id = record.get("id").toString();
        if (!out.has(std::string_view(id))) out.set(std::string_view(id), record);
    }
    return out;
}

// Copies by encoding to AMF3 and decoding again, so nested data is copied too, as far as the
// format carries it. Null can mean an empty source or a failed copy.
pf::Value Util::clone(const pf::Value& o) {
    if (o.isNullish()) return pf::Value::null();
    std::vector<std::uint8_t> bytes;
    try {
        bytes = pf::amf3::encode(o);
    } catch (const pf::ScriptError& e) {
        // Nested deeper than the codec writes: no copy.
        Log::debug(std::string("Util.clone: ") + e.what());
        return pf::Value::null();
    }
    std::optional<pf::Value> copy = pf::amf3::decode(bytes);
    return copy ? *copy : pf::Value::null();
}

// Merges o with the data stored at path and returns the result; nothing is written here. Without a
// branch, o is the main data and takes over the stored branches, which would otherwise be lost.
// With one, o is filed under that branch name and the stored main data is returned around it.
pf::Value Util::addBranch(const std::string& path, const pf::Value& o, const pf::Value& branch) {
    pf::Value data = KAssetManager::getInstance().readJson(path);
    if (!data.isObject()) data = pf::Value::object();
    pf::Value branches = data.get("branch");
    if (branch.isNullish()) {
        if (branches.isObject() && o.isObject()) o.set("branch", branches);
        return o;
    }
    if (!branches.isObject()) branches = pf::Value::object();
    branches.set(std::string_view(branch.toString()), o);
    // Needed when branches was just created above, as the new object is not yet part of data.
    data.set("branch", branches);
    return data;
}

void Util::pushArr(const pf::Value& a1, const pf::Value& a2) {
    std::shared_ptr<pf::Array> to = a1.asArray();
    std::shared_ptr<pf::Array> from = a2.asArray();
    if (!to || !from) return;
    std::vector<pf::Value> items = from->items();  // a list appended to itself
    for (const pf::Value& v : items) to->push(v);
}

bool Util::isObjContent(const pf::Value& o) {
    std::shared_ptr<pf::Object> obj = o.asObject();
    return obj && obj->begin() != obj->end();
}

// A missing texture comes back as null, never undefined, so getTextureArrByName can test it with
// isNull.
pf::Value Util::getTextureByName(const pf::Value& libObj, std::string_view libName) {
    pf::Value lib = libraryOf(libObj);
    if (!lib.isObject()) return pf::Value::null();
    pf::Value t = lib.get("ts").get(libName).get("t");
    return t.isNullish() ? pf::Value::null() : t;
}

// A name found in ts gives one entry at 0,0. Otherwise the name is looked up in clipping, whose
// pieces each bring a texture name and an offset. An unknown name gives an empty array, not null.
pf::Value Util::getTextureArrByName(const pf::Value& libObj, std::string_view libName) {
    pf::Value out = pf::Value::array();
    pf::Value lib = libraryOf(libObj);
    if (!lib.isObject()) return out;
    if (lib.get("ts").has(libName)) {
        out.asArray()->push(pf::Value::object({{"t", getTextureByName(lib, libName)}, {"x", 0}, {"y", 0}}));
        return out;
    }
    std::shared_ptr<pf::Array> pieces = lib.get("clipping").get(libName).asArray();
    if (!pieces) return out;
    // Pieces are read from last to first, so a, b, c come out as c, b, a. The first one without a
    // texture ends the list: if b has none, only c is returned.
    for (auto it = pieces->items().rbegin(); it != pieces->items().rend(); ++it) {
        pf::Value t = getTextureByName(lib, it->get("name").toString());
        if (t.isNull()) break;
        out.asArray()->push(pf::Value::object({{"t", t}, {"x", it->get("x")}, {"y", it->get("y")}}));
    }
    return out;
}

// ----- geometry -----

double Util::getDist(double x1, double y1, double x2, double y2, bool) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// Rotates p about the origin, angle in radians, and then adds cp, so p is an offset from cp and
// not an absolute position. For p (1, 0), a quarter turn and cp (10, 20) the result is (10, 21).
pf::gpu::Point Util::rotationPoint(double angle, const pf::gpu::Point& p, const pf::gpu::Point* cp) {
    const double cx = cp ? cp->x : 0, cy = cp ? cp->y : 0;
    return {p.x * std::cos(angle) - p.y * std::sin(angle) + cx, p.y * std::cos(angle) + p.x * std::sin(angle) + cy};
}

// For x 10, z 6 and height 0 the screen point is (4, 8). Height moves only the screen's y, by
// Y_CORRECT per unit.
pf::gpu::Point Util::isoToScreen(const Point3D& pos) {
    return {pos.x - pos.z, pos.y * Y_CORRECT + (pos.x + pos.z) * 0.5};
}

// Inverts isoToScreen for points on the ground: (4, 8) gives x 8 + 2 = 10 and z 8 - 2 = 6. Height
// cannot be recovered from a screen point, so y is 0. If p3d is given, it receives the same
// result.
Point3D Util::screenToIso(const pf::gpu::Point& point, Point3D* p3d) {
    Point3D out(point.y + point.x * 0.5, 0, point.y - point.x * 0.5);
    if (p3d) *p3d = out;
    return out;
}
