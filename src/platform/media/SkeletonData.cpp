// The skeleton runtime's atlas and the reader of skeleton descriptions.
#include "platform/media/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"

namespace pf::media {

// ----- atlas -----

SkeletonAtlas::SkeletonAtlas(std::string_view text, std::map<std::string, std::shared_ptr<pf::gpu::Texture>> pages) {
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name, page;
        double x = 0, y = 0, w = 0, h = 0;
        // Blank lines fail the read, and comment lines start with another word, so both are passed
        // over here.
        if (!(words >> kind) || kind != "region") continue;
        // Fields are split at white space, so region and page names cannot contain any. Words
        // after the height are ignored.
        if (!(words >> name >> page >> x >> y >> w >> h)) continue;
        // Written as a negated test so that a NaN size, which fails every comparison, is refused
        // as well.
        if (!(w >= 0 && h >= 0 && std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h)))
            continue;
        auto it = pages.find(page);
        if (it == pages.end() || !it->second) continue;
        // A later line with the same name replaces the earlier region.
        regions_[name] = Region{name, it->second, pf::gpu::Rectangle{x, y, w, h}};
    }
}

// The pointer stays valid as long as the atlas: entries are added only in the constructor, and
// dispose() does not erase them. Attachments rely on this.
const SkeletonAtlas::Region* SkeletonAtlas::findRegion(std::string_view name) const {
    auto it = regions_.find(name);
    return it == regions_.end() ? nullptr : &it->second;
}

void SkeletonAtlas::dispose() {
    // Only the textures are let go. The entries stay because attachments point at them, so
    // findRegion() still returns a region after this, with a null page.
    for (auto& [name, region] : regions_) region.page.reset();
}

pf::Value SkeletonAtlas::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "dispose") {
        dispose();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}

// ----- data lookups -----

int SkeletonData::findBone(std::string_view name) const {
    // The first match wins. The reader also calls this while bones is still being filled, and then
    // it sees just the bones read so far.
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::findSlot(std::string_view name) const {
    // Slot names are not checked for duplicates when read, so skin parts and slot timelines go to
    // the first slot of a name.
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return static_cast<int>(i);
    return -1;
}

const Animation* SkeletonData::findAnimation(std::string_view name) const {
    // The result points into the animations vector, so adding an animation can invalidate it.
    for (const Animation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

const Attachment* SkeletonData::attachment(int slot, std::string_view name) const {
    // An empty name stands for showing nothing. The range check is against skin, which the reader
    // sizes to one table per slot.
    if (slot < 0 || static_cast<std::size_t>(slot) >= skin.size() || name.empty()) return nullptr;
    auto it = skin[static_cast<std::size_t>(slot)].find(name);
    return it == skin[static_cast<std::size_t>(slot)].end() ? nullptr : &it->second;
}

double SkeletonData::mixDuration(std::string_view from, std::string_view to) const {
    // The pair is ordered: a time set for "walk>run" does not apply from run to walk, which takes
    // defaultMix unless it has its own entry.
    auto it = mixes.find({std::string(from), std::string(to)});
    return it == mixes.end() ? defaultMix : it->second;
}

// ----- reader -----

namespace {

[[noreturn]] void fail(const std::string& text) { throw std::runtime_error("skeleton: " + text); }

// The result is finite unless the fallback is not. Callers pass NAN as the fallback to detect a
// missing or unusable value.
double number(const pf::Value& v, double fallback) {
    if (v.isNullish()) return fallback;
    const double n = v.toNumber();
    return std::isfinite(n) ? n : fallback;
}

std::vector<double> numbers(const pf::Value& v) {
    std::vector<double> out;
    // A bad element becomes 0 instead of being left out, so the numbers after it keep their places
    // in the x, y or u, v pairs. Anything but an array gives an empty list.
    if (std::shared_ptr<pf::Array> a = v.asArray())
        for (const pf::Value& n : a->items()) out.push_back(number(n, 0));
    return out;
}

// Stores the part only on its last line, so each early return drops an unusable attachment
// silently and the rest of the skeleton still loads.
void readPart(const pf::Value& part, const std::string& name, const AtlasAttachmentLoader& loader, int vertexLimit,
              std::map<std::string, Attachment, std::less<>>& into) {
    if (!part.isObject()) return;
    Attachment a;
    a.name = name;
    // Without a "region" key the attachment's own name serves as the region name.
    const std::string regionName = part.has("region") ? part.get("region").toString() : name;
    a.region = loader.findRegion(regionName);
    if (!a.region) return;
    if (part.get("kind").toString() == "mesh") {
        a.kind = Attachment::Kind::Mesh;
        a.vertices = numbers(part.get("vertices"));
        a.uvs = numbers(part.get("uvs"));
        // Cuts an odd trailing number, so 7 values leave 6, which is 3 vertices.
        a.vertices.resize(a.vertices.size() / 2 * 2);
        const std::size_t n = a.vertices.size() / 2;
        // Every vertex needs a u, v pair: 10 vertices take at least 20 uvs. Extra uvs are kept.
        if (n == 0 || n > static_cast<std::size_t>(vertexLimit) || a.uvs.size() < n * 2) return;
        for (double t : numbers(part.get("triangles"))) {
            // Checked before the cast, so a stored index is always below the vertex count. One bad
            // index drops the whole mesh; a fraction such as 2.7 is cut to 2.
            if (!(t >= 0 && t < static_cast<double>(n))) return;
            a.triangles.push_back(static_cast<std::uint16_t>(t));
        }
        // Keeps whole triangles only: 8 indices become 6.
        a.triangles.resize(a.triangles.size() / 3 * 3);
    } else {
        a.x = number(part.get("x"), 0);
        a.y = number(part.get("y"), 0);
        // A part without a size takes that of its atlas region.
        a.width = number(part.get("w"), a.region->rect.width);
        a.height = number(part.get("h"), a.region->rect.height);
        a.rotation = number(part.get("rot"), 0);
    }
    into[name] = std::move(a);
}

std::vector<std::pair<double, double>> readKeys(const pf::Value& list) {
    std::vector<std::pair<double, double>> keys;
    if (std::shared_ptr<pf::Array> a = list.asArray()) {
        for (const pf::Value& k : a->items()) {
            // Keys lacking a usable time or value, and those before time 0, are left out one by
            // one.
            const double t = number(k.get(pf::Value(0)), NAN);
            const double v = number(k.get(pf::Value(1)), NAN);
            if (std::isfinite(t) && std::isfinite(v) && t >= 0) keys.emplace_back(t, v);
        }
    }
    // Stable, so two keys at the same time keep their listed order; the order decides which value
    // comes first at a jump.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    return keys;
}

}  // namespace

// The sections are read in a fixed order because later ones turn names into indices of earlier
// ones: slots look up bones, skins look up slots, and animations look up bones, slots and events.
// A failure throws, so no half-read data is returned.
std::shared_ptr<SkeletonData> SkeletonJson::readSkeletonData(const pf::Value& description) const {
    pf::Value root = description;
    if (root.isString()) {
        std::string error;
        std::optional<pf::Value> parsed = pf::Json::parse(root.toString(), &error);
        if (!parsed) fail("description is not JSON: " + error);
        root = *parsed;
    }
    if (!root.isObject()) fail("no description");
    auto data = std::make_shared<SkeletonData>();
    // Attachments hold plain pointers to the atlas's regions, so the data must share ownership of
    // the atlas.
    data->atlas = loader_.atlas();

    if (std::shared_ptr<pf::Array> bones = root.get("bones").asArray()) {
        for (const pf::Value& b : bones->items()) {
            BoneData bd;
            bd.name = b.get("name").toString();
            if (bd.name.empty() || data->findBone(bd.name) >= 0) fail("bone without a unique name");
            if (!b.get("parent").isNullish()) {
                // The bone itself is not in the list yet, so it cannot be its own parent, and a
                // parent's index is always lower than its child's. Skeleton's constructor and its
                // single world pass depend on that.
                bd.parent = data->findBone(b.get("parent").toString());
                if (bd.parent < 0) fail("parent of bone " + bd.name + " is not defined before it");
            }
            bd.x = number(b.get("x"), 0);
            bd.y = number(b.get("y"), 0);
            bd.rotation = number(b.get("rot"), 0);
            bd.scaleX = number(b.get("sx"), 1);
            bd.scaleY = number(b.get("sy"), 1);
            data->bones.push_back(std::move(bd));
        }
    }
    if (data->bones.empty()) fail("no bones");

    if (std::shared_ptr<pf::Array> slots = root.get("slots").asArray()) {
        for (const pf::Value& s : slots->items()) {
            SlotData sd;
            sd.name = s.get("name").toString();
            sd.bone = data->findBone(s.get("bone").toString());
            if (sd.bone < 0) fail("slot " + sd.name + " has no bone");
            // A missing or null "show" leaves the name empty, so the slot starts with no
            // attachment.
            if (!s.get("show").isNullish()) sd.attachment = s.get("show").toString();
            data->slots.push_back(std::move(sd));
        }
    }
    // One table for each slot, even if it stays empty, so that a slot index is also an index into
    // skin.
    data->skin.resize(data->slots.size());

    // Meshes index vertices with 16 bits.
    constexpr int kVertexLimit = 4096;
    if (std::shared_ptr<pf::Object> skins = root.get("skins").asObject()) {
        // Counts all the skins described, although only the one named "default" is loaded.
        data->skinCount = static_cast<int>(skins->size());
        if (std::shared_ptr<pf::Object> skin = skins->get("default").asObject()) {
            for (const auto& [slotName, parts] : *skin) {
                const int slot = data->findSlot(slotName);
                std::shared_ptr<pf::Object> table = parts.asObject();
                // An unknown slot in a skin is passed over, whereas one keyed by an animation
                // fails the read.
                if (slot < 0 || !table) continue;
                for (const auto& [name, part] : *table)
                    readPart(part, name, loader_, kVertexLimit, data->skin[static_cast<std::size_t>(slot)]);
            }
        }
    }

    if (std::shared_ptr<pf::Object> events = root.get("events").asObject()) {
        // These entries hold the default values that the animations' event keys below start from.
        for (const auto& [name, e] : *events)
            data->events[name] = EventData{name, e.get("int").toInt32(), e.get("str").isNullish() ? "" : e.get("str").toString()};
    }
    data->defaultMix = std::max(0.0, number(root.get("mixDefault"), 0));
    if (std::shared_ptr<pf::Object> mixes = root.get("mix").asObject()) {
        for (const auto& [pair, seconds] : *mixes) {
            const std::size_t at = pair.find('>');
            // The key splits at its first '>': in "walk>run" that is position 4, giving "walk" and
            // "run". A key without one is skipped, and negative times become 0.
            if (at == std::string::npos) continue;
            data->mixes[{pair.substr(0, at), pair.substr(at + 1)}] = std::max(0.0, number(seconds, 0));
        }
    }

    if (std::shared_ptr<pf::Object> moves = root.get("moves").asObject()) {
        static const std::pair<const char*, Animation::Channel> kChannels[] = {
            {"rot", Animation::Channel::Rotate}, {"x", Animation::Channel::X},      {"y", Animation::Channel::Y},
            {"sx", Animation::Channel::ScaleX},  {"sy", Animation::Channel::ScaleY}};
        for (const auto& [name, move] : *moves) {
            Animation anim;
            anim.name = name;
            if (std::shared_ptr<pf::Object> bones = move.get("bones").asObject()) {
                for (const auto& [boneName, channels] : *bones) {
                    const int bone = data->findBone(boneName);
                    if (bone < 0) fail("animation " + name + " keys a missing bone " + boneName);
                    for (const auto& [key, channel] : kChannels) {
                        auto keys = readKeys(channels.get(key));
                        // A channel without usable keys gets no timeline, so a stored bone
                        // timeline always has at least one key.
                        if (keys.empty()) continue;
                        // The keys are sorted, so the last one is the latest; the animation lasts
                        // as long as its longest timeline.
                        anim.duration = std::max(anim.duration, keys.back().first);
                        anim.bones.push_back(Animation::BoneTimeline{bone, channel, std::move(keys)});
                    }
                }
            }
            if (std::shared_ptr<pf::Object> slots = move.get("slots").asObject()) {
                for (const auto& [slotName, list] : *slots) {
                    const int slot = data->findSlot(slotName);
                    if (slot < 0) fail("animation " + name + " keys a missing slot " + slotName);
                    Animation::SlotTimeline tl{slot, {}};
                    if (std::shared_ptr<pf::Array> a = list.asArray()) {
                        for (const pf::Value& k : a->items()) {
                            const double t = number(k.get(pf::Value(0)), NAN);
                            // Refuses negative times and also the NAN that marks a missing one.
                            if (!(t >= 0)) continue;
                            pf::Value att = k.get(pf::Value(1));
                            // A null attachment is kept as a key with an empty name, which hides
                            // the slot's attachment from that time on.
                            tl.keys.emplace_back(t, att.isNullish() ? std::string() : att.toString());
                        }
                    }
                    std::stable_sort(tl.keys.begin(), tl.keys.end(),
                                     [](const auto& l, const auto& r) { return l.first < r.first; });
                    if (tl.keys.empty()) continue;
                    anim.duration = std::max(anim.duration, tl.keys.back().first);
                    anim.slots.push_back(std::move(tl));
                }
            }
            if (std::shared_ptr<pf::Array> events = move.get("events").asArray()) {
                for (const pf::Value& e : events->items()) {
                    const double t = number(e.get("t"), NAN);
                    if (!(t >= 0)) continue;
                    EventData ed{e.get("name").toString(), 0, ""};
                    auto known = data->events.find(ed.name);
                    // Starts from the named event's defaults, then lets the key override each
                    // value separately. If the event defines int 3 and str "a", a key with only
                    // "int": 5 carries 5 and "a". An event not defined above is still kept.
                    if (known != data->events.end()) ed = known->second;
                    if (e.has("int")) ed.intValue = e.get("int").toInt32();
                    if (e.has("str")) ed.stringValue = e.get("str").toString();
                    anim.events.push_back(Animation::Event{t, std::move(ed)});
                    // Events lengthen the animation too: with the last bone key at 1.0 and an
                    // event at 1.2, it lasts 1.2.
                    anim.duration = std::max(anim.duration, t);
                }
                std::stable_sort(anim.events.begin(), anim.events.end(),
                                 [](const auto& l, const auto& r) { return l.time < r.time; });
            }
            // An animation without any keys is stored as well, with duration 0, so findAnimation()
            // still finds it.
            data->animations.push_back(std::move(anim));
        }
    }
    return data;
}

}  // namespace pf::media
