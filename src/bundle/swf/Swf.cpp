// Swf: the asset bundle reader.
#include "bundle/swf/Swf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bundle/swf/SwfBlendMode.h"
#include "bundle/swf/SwfFilter.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/swf/SwfTextfield.h"
#include "bundle/swf/SwfUpdateManager.h"
#include "core/Config.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/TextField.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureSmoothing.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/TextureStore.h"
#include "platform/media/ParticleSystem.h"

// Builds display objects from a compressed JSON description whose sections map links to entries,
// with textures taken from a texture store. init() has to supply the root before create() is
// called. Making is recursive: createSprite passes each placement to makeChild, which calls the
// create methods again, and makeClip fills its caches through those same methods, while the
// making_ chain stops an entry from containing itself. Descriptions can be merged in later, and
// dispose() drops the description and the store, after which lookups by link find nothing.
pf::Value Swf::DicFont = pf::Value::null();
// Shared by all bundles. While it is false, changeColorFil returns before it touches the target,
// so a tint set earlier stays.
bool Swf::canShowColorFilter = true;

namespace {

// Holds a link in the chain of what is being made, for as long as its maker runs.
struct MakingEntry {
    // A key already in the chain is not pushed again and entered stays false, which tells the
    // maker to give up. The outer holder's link is left as it was.
    MakingEntry(std::vector<std::string>& chain, std::string key) : chain(chain) {
        entered = std::find(chain.begin(), chain.end(), key) == chain.end();
        if (entered) chain.push_back(std::move(key));
    }
    ~MakingEntry() {
        // Entries live in nested scopes, so the last key is this entry's own. Popping without the
        // check would remove the outer maker's link when a cycle was refused.
        if (entered) chain.pop_back();
    }
    // A copy would pop the chain a second time.
    MakingEntry(const MakingEntry&) = delete;
    MakingEntry& operator=(const MakingEntry&) = delete;

    // Held by reference, so the chain must outlive the entry.
    std::vector<std::string>& chain;
    bool entered = false;
};

constexpr double kDegToRad = std::numbers::pi / 180.0;
// Luminance weights of red, green and blue in a tint matrix.
constexpr double kLumR = 0.3086;
constexpr double kLumG = 0.6094;
constexpr double kLumB = 0.082;
// A text field made without a record.
constexpr double kEmptyTextSize = 2;

std::shared_ptr<pf::gpu::DisplayObject>& rootSlot() {
    // Built on the first call and kept until the program ends, so the root stays alive as long as
    // this slot holds it.
    static std::shared_ptr<pf::gpu::DisplayObject> root;
    return root;
}

double num(const pf::Value& record, std::string_view key) { return record[key].toNumber(); }

// Position, skews and alpha: what every placement sets.
void placeBasics(pf::gpu::DisplayObject& object, const pf::Value& record) {
    object.setX(num(record, "x"));
    object.setY(num(record, "y"));
    // The description gives skews in degrees and the object takes radians: 90 becomes about 1.571.
    object.setSkewX(num(record, "skewx") * kDegToRad);
    object.setSkewY(num(record, "skewy") * kDegToRad);
    object.setAlpha(num(record, "alpha"));
}

}  // namespace

// For a particle system the record's place moves the emitter and leaves the object's own x and y
// alone. The cast is needed because creatParticle returns the base type; other objects are moved
// as usual.
void Swf::placeParticle(pf::gpu::DisplayObject& object, const pf::Value& record) {
    if (auto* system = dynamic_cast<pf::media::ParticleSystem*>(&object)) {
        system->setEmitterX(num(record, "x"));
        system->setEmitterY(num(record, "y"));
    } else {
        object.setX(num(record, "x"));
        object.setY(num(record, "y"));
    }
    object.setAlpha(num(record, "alpha"));
    object.setSkewX(num(record, "skewx") * kDegToRad);
    object.setSkewY(num(record, "skewy") * kDegToRad);
}

// ----- statics -----

void Swf::init(std::shared_ptr<pf::gpu::DisplayObject> root) {
    // The first non-null root wins; later calls change nothing.
    if (!rootSlot() && root) rootSlot() = std::move(root);
}

const std::shared_ptr<pf::gpu::DisplayObject>& Swf::gpuRoot() { return rootSlot(); }

void Swf::changeColor(pf::gpu::DisplayObject& target, const pf::Value& colour) { changeColorFil(target, colour); }

void Swf::changeColorFil(pf::gpu::DisplayObject& target, const pf::Value& colour) {
    if (!canShowColorFilter) return;
    pf::gpu::ColorMatrixFilter::Matrix20 m{};
    if (colour.isArray()) {
        // Too short a list returns before the old filter is disposed, so the target keeps its
        // look.
        if (colour.length() < 6) return;
        double c[6];
        for (std::size_t i = 0; i < 6; ++i) c[i] = colour.at(i).toNumber();
        m = pf::gpu::ColorMatrixFilter::identityMatrix();
        // Indices 4, 9, 14 and 19 are the constant offsets of the red, green, blue and alpha rows.
        // The list holds a value and a divisor per colour: {64, 0.5, 32, 0.5, 0, 0.5} gives
        // offsets 128, 64 and 0, and an alpha offset of -127.5 from the first divisor.
        m[4] = c[0] / c[1];
        m[9] = c[2] / c[3];
        m[14] = c[4] / c[5];
        m[19] = -c[1] * 255.0;
        // A zero divisor gives no colour, not an infinite offset.
        for (double v : {m[4], m[9], m[14]})
            if (!std::isfinite(v)) return;
    } else if (colour.isNumber()) {
        // 0xFF8000 splits into r = 1, g = 128 / 255, about 0.502, and b = 0.
        const std::uint32_t rgb = colour.toUint32();
        const double r = ((rgb >> 16) & 0xFF) / 255.0;
        const double g = ((rgb >> 8) & 0xFF) / 255.0;
        const double b = (rgb & 0xFF) / 255.0;
        // Each colour row scales its own channel by the tint and adds the other two by their
        // luminance weights, so red becomes r * R + 0.6094 * G + 0.082 * B. The last row passes
        // alpha through unchanged.
        m = {r, kLumG, kLumB, 0, 0, kLumR, g, kLumB, 0, 0, kLumR, kLumG, b, 0, 0, 0, 0, 0, 1, 0};
    } else {
        return;
    }
    // The old filter is disposed, not just dropped, so one filter instance must not be shared
    // between targets.
    if (auto old = target.filter()) old->dispose();
    auto filter = std::make_shared<pf::gpu::ColorMatrixFilter>(m);
    if (dynamic_cast<pf::gpu::Image*>(&target)) filter->cache();
    target.setFilter(filter);
}

// ----- reading -----

Swf::Swf(std::shared_ptr<pf::gpu::TextureStore> store)
    : assets_(std::move(store)), updateManager_(std::make_unique<SwfUpdateManager>(rootSlot())) {}

// Defined here, where SwfUpdateManager is a complete type, which destroying the owned manager
// requires.
Swf::~Swf() = default;

// Every failure returns undefined with the reason in error. A root that is not an object is
// refused as well, so callers need only test isUndefined().
pf::Value Swf::parseDescription(const pf::ByteArray& bytes, std::string& error) {
    // A copy: the store keeps its bytes as they are.
    pf::ByteArray copy(std::span<const std::uint8_t>(bytes.data(), bytes.length()));
    try {
        copy.uncompress();
    } catch (const std::exception& e) {
        error = e.what();
        return pf::Value::undefined();
    }
    std::string parseError;
    auto parsed = pf::Json::parse(copy.toString(), &parseError);
    if (!parsed) {
        error = parseError.empty() ? "JSON" : parseError;
        return pf::Value::undefined();
    }
    if (!parsed->isObject()) {
        error = "the description is not an object";
        return pf::Value::undefined();
    }
    return *parsed;
}

std::shared_ptr<Swf> Swf::create(const pf::ByteArray& bytes, std::shared_ptr<pf::gpu::TextureStore> store,
                                 const Callback& callback) {
    // A missing root is an error of call order and throws, while unreadable bytes only log and
    // give null. The constructor hands the root to the update manager, so it must exist by then.
    if (!rootSlot()) throw pf::ScriptError(std::string(kNotInitialised));
    // Owned by a shared_ptr from the start, because makeClip calls shared_from_this().
    std::shared_ptr<Swf> swf(new Swf(std::move(store)));
    std::string error;
    swf->swfData_ = parseDescription(bytes, error);
    if (swf->swfData_.isUndefined()) {
        Config::Log(std::string(kReadError) + error);
        swf.reset();
    } else {
        Tool_ObjUtils::markShared(swf->swfData_);
    }
    // Runs before create() returns and also after a failed read, so the callback has to accept
    // null.
    if (callback) callback(swf);
    return swf;
}

// Undefined covers a missing section, a missing link and a description already dropped by
// dispose(), so the makers' type checks handle all three alike.
pf::Value Swf::entry(std::string_view section, std::string_view link) const {
    pf::Value s = swfData_.isObject() ? swfData_[section] : pf::Value();
    if (!s.isObject()) return pf::Value::undefined();
    return s[link];
}

// ----- making -----

std::shared_ptr<pf::gpu::DisplayObject> Swf::createDisplayObject(std::string_view link) {
    // The order decides when a link stands in several sections: an image wins over a sprite, and a
    // particle comes last.
    if (entry(dataKey_Image, link).toBoolean()) return createImage(link);
    if (entry(dataKey_Sprite, link).toBoolean()) return createSprite(link);
    if (entry(dataKey_MovieClip, link).toBoolean()) return createMovieClip(link);
    if (entry(dataKey_TextField, link).toBoolean()) return createTextField(link);
    if (entry(dataKey_Scale9, link).toBoolean()) return createS9Image(link);
    if (entry(dataKey_Particle, link).toBoolean()) return creatParticle(link);
    return nullptr;
}

// True does not promise that createImage succeeds: that also needs an array entry, a store and a
// texture under the same link.
bool Swf::hasImage(std::string_view link) const { return !entry(dataKey_Image, link).isUndefined(); }
bool Swf::hasSprite(std::string_view link) const { return !entry(dataKey_Sprite, link).isUndefined(); }
bool Swf::hasMovieClip(std::string_view link) const { return !entry(dataKey_MovieClip, link).isUndefined(); }
bool Swf::hasS9Image(std::string_view link) const { return !entry(dataKey_Scale9, link).isUndefined(); }
bool Swf::hasParticle(std::string_view link) const { return entry(dataKey_Particle, link).toBoolean(); }

std::shared_ptr<SwfImage> Swf::createImage(std::string_view link, const pf::Value& record) {
    pf::Value e = entry(dataKey_Image, link);
    if (!e.isArray() || !assets_) return nullptr;
    auto texture = assets_->getTexture(link);
    if (!texture) return nullptr;
    auto image = std::make_shared<SwfImage>(texture);
    // A smoothing name that does not parse leaves the image's own setting in place.
    if (auto s = pf::gpu::parseTextureSmoothing(textureSmoothing)) image->setTextureSmoothing(*s);
    const std::size_t n = e.length();
    // The pivot is read from the end, because metadata may stand in front. Both [10, 20] and ["m",
    // 10, 20] give the pivot 10, 20, and only the second sets metaData.
    if (n >= 2) {
        image->setPivotX(e.at(n - 2).toNumber());
        image->setPivotY(e.at(n - 1).toNumber());
    }
    // The record is the placement in a parent. It is null when the image is made by link alone or
    // for a clip's cache, and then no filter, blend mode or tint is applied.
    if (!record.isNullish()) onCheckDataForFilterAndColor(*image, record);
    image->classLink = std::string(link);
    image->swfName = SwfName;
    if (n > 0 && !e.at(0).isNumber()) image->metaData = e.at(0);
    return image;
}

std::shared_ptr<SwfImage> Swf::createS9Image(std::string_view link, const pf::Value& record) {
    pf::Value e = entry(dataKey_Scale9, link);
    if (e.isNullish() || !assets_) return nullptr;
    auto texture = assets_->getTexture(link);
    if (!texture) return nullptr;
    pf::gpu::Rectangle grid;
    // The grid comes as [x, y, w, h] or as an object with those keys.
    if (e.isArray()) {
        grid = {e.at(0).toNumber(), e.at(1).toNumber(), e.at(2).toNumber(), e.at(3).toNumber()};
    } else {
        grid = {num(e, "x"), num(e, "y"), num(e, "w"), num(e, "h")};
    }
    auto image = std::make_shared<SwfImage>(texture);
    image->setScale9Grid(grid);
    if (!record.isNullish()) {
        // A placement sizes this type by w and h, which is why makeChild leaves out sx and sy for
        // it.
        image->setWidth(num(record, "w"));
        image->setHeight(num(record, "h"));
        onCheckDataForFilterAndColor(*image, record);
    }
    image->classLink = std::string(link);
    image->swfName = SwfName;
    return image;
}

// An exact entry in DicFont comes first. The "default" entry replaces only the three generic names
// or a missing font. With {"default": "Main"}, "Arial" becomes "Main" and "Title" stays "Title";
// with no font and no default the result is empty.
std::string Swf::fontFor(const pf::Value& record) {
    const bool haveMap = DicFont.isObject();
    if (record.has("font") && !record["font"].isNullish()) {
        const std::string font = record["font"].toString();
        if (haveMap && DicFont.has(std::string_view(font))) return DicFont[font].toString();
        if ((font == "Arial" || font == "_sans" || font == "Verdana") && haveMap && DicFont.has("default"))
            return DicFont["default"].toString();
        return font;
    }
    if (haveMap && DicFont.has("default")) return DicFont["default"].toString();
    return {};
}

std::shared_ptr<SwfTextfield> Swf::createTextField(std::string_view, const pf::Value& record) {
    // makeClip fills its text slots this way, since it has no placement to read a size from.
    if (record.isNullish()) return std::make_shared<SwfTextfield>(kEmptyTextSize, kEmptyTextSize);
    pf::gpu::TextFormat format;
    format.font = fontFor(record);
    // Numbers that are not above zero keep the format's default here and in the checks below; a
    // color of 0 therefore keeps the default colour too.
    if (num(record, "size") > 0) format.size = num(record, "size");
    if (num(record, "color") > 0) format.color = record["color"].toUint32() & 0xFFFFFF;
    const std::string align = record["align"].toString();
    // Left and right are accepted in Chinese or English; anything else is centred.
    format.horizontalAlign = align == "左" || align == "left" ? "left" : align == "右" || align == "right" ? "right" : "center";
    const bool multiline = record["multiline"].toBoolean();
    format.verticalAlign = multiline ? "top" : "center";
    format.italic = record["italic"].toBoolean();
    format.bold = record["bold"].toBoolean();
    if (num(record, "leading") > 0) format.leading = num(record, "leading");
    if (num(record, "letterSpacing") > 0) format.letterSpacing = num(record, "letterSpacing");
    const std::string text = record.has("text") ? record["text"].toString() : std::string();
    // Fractions of the size are cut off, not rounded: 100.7 becomes 100.
    auto field = std::make_shared<SwfTextfield>(std::trunc(num(record, "w")), std::trunc(num(record, "h")), text, format);
    field->setWordWrap(multiline);
    onCheckDataForFilterAndColor(*field, record);
    field->setTouchable(false);
    return field;
}

std::shared_ptr<pf::gpu::DisplayObject> Swf::creatParticle(std::string_view link) {
    pf::Value e = entry(dataKey_Particle, link);
    if (!e.isObject() || !assets_) return nullptr;
    auto system = pf::media::ParticleSystem::fromXml(e["xml"].toString(), assets_->getTexture(e["img"].toString()));
    if (!system) return nullptr;
    system->start();
    // The juggler of the current runtime advances the system. Without a runtime the system is
    // still returned, started but not attached to one.
    if (auto* runtime = pf::gpu::GpuRuntime::current()) system->startOn(runtime->juggler());
    return system;
}

// Null stands for a record that is not an object, an unknown type or a maker that failed;
// createSprite then leaves the child out. Filter, blend mode and tint are set inside the create
// methods that take the record, and the placement follows here.
std::shared_ptr<pf::gpu::DisplayObject> Swf::makeChild(const pf::Value& record) {
    if (!record.isObject()) return nullptr;
    const std::string type = record["type"].toString();
    const std::string url = record["url"].toString();
    std::shared_ptr<pf::gpu::DisplayObject> child;
    if (type == dataKey_Image) {
        child = createImage(url, record);
    } else if (type == dataKey_Sprite) {
        child = createSprite(url, record);
    } else if (type == dataKey_MovieClip) {
        child = createMovieClip(url, record);
    } else if (type == dataKey_TextField) {
        child = createTextField(url, record);
    } else if (type == dataKey_Scale9) {
        child = createS9Image(url, record);
    } else if (type == dataKey_Particle) {
        child = creatParticle(url);
    }
    if (!child) return nullptr;
    child->setName(record.has("name") ? record["name"].toString() : std::string());
    // Particles return early: their place belongs to the emitter, and sx and sy are not read for
    // them.
    if (type == dataKey_Particle) {
        placeParticle(*child, record);
        return child;
    }
    placeBasics(*child, record);
    if (type != dataKey_Scale9) {
        child->setScaleX(num(record, "sx"));
        child->setScaleY(num(record, "sy"));
    }
    return child;
}

std::shared_ptr<SwfSprite> Swf::createSprite(std::string_view link, const pf::Value& record) {
    pf::Value e = entry(dataKey_Sprite, link);
    auto list = e.asArray();
    if (!list) return nullptr;
    // The section is part of the key, so a sprite and a movie clip with the same link do not block
    // each other. If A holds B and B holds A, the inner A is null, B is finished without it, and
    // the outer A completes.
    const MakingEntry making(making_, std::string(dataKey_Sprite) + "/" + std::string(link));
    if (!making.entered) {
        Config::Log("sprite " + std::string(link) + " contains itself");
        return nullptr;
    }
    auto sprite = std::make_shared<SwfSprite>();
    std::size_t first = 0;
    // A leading object without a url is data about the sprite, not a child. It is skipped here but
    // still reaches the sprite through setSpriteData.
    if (list->length() > 0 && list->get(0).isObject() && !list->get(0).has("url")) first = 1;
    // A copy: making children may run code that merges into this bundle.
    const std::vector<pf::Value> items = list->items();
    for (std::size_t i = first; i < items.size(); ++i) {
        if (items[i].isArray()) continue;
        // A child that cannot be made leaves no gap, so the children after it move down one
        // display index.
        if (auto child = makeChild(items[i])) sprite->addChild(child);
    }
    if (!record.isNullish()) onCheckDataForFilterAndColor(*sprite, record);
    sprite->classLink = std::string(link);
    sprite->swfName = SwfName;
    sprite->setSpriteData(e);
    return sprite;
}

// The shared part of both clip makers. Without caches the clip receives nullopt, which differs
// from a cache map that happens to be empty.
std::shared_ptr<SwfMovieClip> Swf::makeClip(std::string_view link, bool withCaches) {
    pf::Value e = entry(dataKey_MovieClip, link);
    if (!e.isObject()) return nullptr;
    const MakingEntry making(making_, std::string(dataKey_MovieClip) + "/" + std::string(link));
    if (!making.entered) {
        Config::Log("movie clip " + std::string(link) + " contains itself");
        return nullptr;
    }
    std::optional<SwfMovieClip::Cache> caches;
    if (withCaches) {
        caches.emplace();
        // objCount maps each child link to [type, number needed].
        if (auto counts = e["objCount"].asObject()) {
            for (const auto& [childLink, need] : *counts) {
                const std::string type = need.at(0).toString();
                // The lower bound keeps a negative number from turning into a huge size in the
                // cast below: -3 becomes 0. The upper bound leaves kMaxSlotIndex as the highest
                // possible slot.
                const int count = std::clamp(need.at(1).toInt32(), 0, SwfMovieClip::kMaxSlotIndex + 1);
                auto& slots = (*caches)[childLink];
                slots.resize(static_cast<std::size_t>(count));
                const bool known = type == dataKey_Image || type == dataKey_Sprite || type == dataKey_MovieClip ||
                                   type == dataKey_TextField || type == dataKey_Scale9 || type == dataKey_Particle;
                if (!known) {
                    // The link stays in the map with no slots.
                    slots.clear();
                    continue;
                }
                const bool always = type == dataKey_Particle || type == dataKey_TextField;
                // Particles and text fields are made in full, other types only up to
                // CacheNumBegin; the slots beyond that stay null. If CacheNumBegin were 3, an
                // image needed 10 times would get 10 slots with the first 3 filled.
                const int made = always ? count : std::min(count, SwfMovieClip::CacheNumBegin);
                for (int i = 0; i < made; ++i) {
                    std::shared_ptr<pf::gpu::DisplayObject> object;
                    // No placement is passed, so these objects carry no record's filter or tint. A
                    // nested clip builds its own caches in turn, so the cost grows with depth, and
                    // the making chain ends a cycle by leaving null in the slot.
                    if (type == dataKey_Image) object = createImage(childLink);
                    else if (type == dataKey_Sprite) object = createSprite(childLink);
                    else if (type == dataKey_MovieClip) object = createMovieClip(childLink);
                    else if (type == dataKey_TextField) object = createTextField(childLink);
                    else if (type == dataKey_Scale9) object = createS9Image(childLink);
                    else object = creatParticle(childLink);
                    slots[static_cast<std::size_t>(i)] = object;
                }
            }
        }
    }
    // shared_from_this() throws unless a shared_ptr owns this bundle, which create() ensures.
    auto clip = std::make_shared<SwfMovieClip>(e["frames"], e["labels"], std::move(caches), shared_from_this(),
                                               e["frameEvents"]);
    return clip;
}

std::shared_ptr<SwfMovieClip> Swf::createMovieClip(std::string_view link, const pf::Value& record) {
    auto clip = makeClip(link, true);
    if (!clip) return nullptr;
    pf::Value e = entry(dataKey_MovieClip, link);
    if (e.has("重复")) clip->on缓存重复帧(e["重复"]);
    clip->loop = e["loop"].toBoolean();
    // Runs after makeClip has released its link in the chain; only the clip itself is changed
    // here, not its cached children.
    if (!record.isNullish()) onCheckDataForFilterAndColor(*clip, record);
    clip->classLink = std::string(link);
    clip->swfName = SwfName;
    if (e.has("meta")) clip->setMetaData(e["meta"]);
    return clip;
}

// Makes the clip without caches, so no child is built in advance, and then sets only loop and
// classLink.
std::shared_ptr<SwfMovieClip> Swf::creat每帧清理MovieClip(std::string_view link) {
    auto clip = makeClip(link, false);
    if (!clip) return nullptr;
    clip->loop = entry(dataKey_MovieClip, link)["loop"].toBoolean();
    clip->classLink = std::string(link);
    return clip;
}

void Swf::onCheckDataForFilterAndColor(pf::gpu::DisplayObject& target, const pf::Value& record) {
    if (record.isNullish()) return;
    // The old filter goes first, so an object given a new record does not keep the look of the
    // last one.
    if (auto old = target.filter()) {
        old->dispose();
        target.setFilter(nullptr);
    }
    target.setFilter(SwfFilter::createFilter(record["filter"]));
    SwfBlendMode::setBlendMode(target, record["blend"].toString());
    // Applied last, so a tint that takes effect replaces and disposes the filter just set from the
    // record. Text fields are left out because createTextField puts the colour into their format.
    if (record.has("color") && !dynamic_cast<pf::gpu::TextField*>(&target)) changeColor(target, record["color"]);
}

// ----- changing and ending -----

void Swf::mergerSwfData(const pf::Value& description) {
    auto sections = description.asObject();
    if (!sections || !swfData_.isObject()) return;
    // The merge goes two levels deep: links are added to a section or replaced whole, never
    // blended. Merging {"a": [3, 4]} over {"a": [1, 2], "b": [5, 6]} leaves a as [3, 4] and b
    // untouched. Sections that are not objects are skipped.
    for (const auto& [name, section] : *sections) {
        auto entries = section.asObject();
        if (!entries) continue;
        pf::Value mine = swfData_[std::string_view(name)];
        if (!mine.isObject()) {
            mine = pf::Value::object();
            swfData_.set(std::string_view(name), mine);
        }
        for (const auto& [link, value] : *entries) mine.set(std::string_view(link), value);
    }
    // The merged entries arrive after create() marked the description, so it has to be marked
    // again.
    Tool_ObjUtils::markShared(swfData_);
}

bool Swf::mergerSwfDataBytes(const pf::ByteArray& bytes) {
    std::string error;
    pf::Value parsed = parseDescription(bytes, error);
    // Parsing is finished before anything is merged, so unreadable bytes leave the description as
    // it was.
    if (parsed.isUndefined()) {
        Config::Log(std::string(kReadError) + error);
        return false;
    }
    mergerSwfData(parsed);
    return true;
}

void Swf::dispose(bool disposeAssets) {
    // The manager is ended first, while the store and the description still exist. Display objects
    // already made are not removed here.
    if (updateManager_) updateManager_->dispose();
    // Purging is the caller's choice, because others may hold the same store; without it only this
    // bundle's reference is released.
    if (disposeAssets && assets_) assets_->purge();
    assets_.reset();
    // With a null description entry() gives undefined, so later calls by link return null. A
    // second dispose() finds both pointers empty and skips them.
    swfData_ = pf::Value::null();
    updateManager_.reset();
}
