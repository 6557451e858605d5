// KmcBuilder: real engine movie-library files for tests and content.
#include "support/KmcBuilder.h"

#include <fstream>
#include <stdexcept>

#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"

namespace pf::test {

namespace {

// Pictures of one atlas sit in a row, one transparent pixel apart.
constexpr int kGap = 1;

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    // write() puts pictures in a folder named after the library, which may not exist yet, so the
    // parent folder is made for each file.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// ----- keyframes -----

KmcBuilder::Key KmcBuilder::key(std::string libName) {
    // Starts at 0,0, so at() is needed only for another place. The setters return the key itself,
    // so calls can be chained.
    return Key(pf::Value::object({{"libName", pf::Value(std::move(libName))}, {"x", 0}, {"y", 0}}));
}

// The record has no libName and no position at all, unlike the one from key().
KmcBuilder::Key KmcBuilder::empty() { return Key(pf::Value::object()); }

KmcBuilder::Key KmcBuilder::text(std::string val, double w, double h) {
    // The format is fixed at size 20 and colour 0; another one takes a set() of the whole "text"
    // value.
    pf::Value tf = pf::Value::object({{"size", 20}, {"color", 0}});
    return Key(pf::Value::object(
        {{"text", pf::Value::object({{"val", pf::Value(std::move(val))}, {"tf", tf}, {"w", w}, {"h", h}})},
         {"x", 0},
         {"y", 0}}));
}

KmcBuilder::Key& KmcBuilder::Key::at(double x, double y) {
    record_.set("x", x);
    record_.set("y", y);
    return *this;
}

KmcBuilder::Key& KmcBuilder::Key::span(int frameNum) { return set("frameNum", frameNum); }

KmcBuilder::Key& KmcBuilder::Key::move(double mx, double my) {
    record_.set("mx", mx);
    record_.set("my", my);
    return *this;
}

KmcBuilder::Key& KmcBuilder::Key::alpha(double al, double mal) {
    record_.set("al", al);
    // A change of zero is left out of the record. A second call with zero therefore does not clear
    // a "mal" set before.
    if (mal != 0) record_.set("mal", mal);
    return *this;
}

KmcBuilder::Key& KmcBuilder::Key::pivot(double cx, double cy) {
    record_.set("cx", cx);
    record_.set("cy", cy);
    return *this;
}

KmcBuilder::Key& KmcBuilder::Key::name(std::string mcName) { return set("mcName", pf::Value(std::move(mcName))); }

KmcBuilder::Key& KmcBuilder::Key::set(std::string_view key, pf::Value value) {
    // Writes straight into the record, so it serves for fields without a setter of their own, and
    // a later call for the same key wins.
    record_.set(key, std::move(value));
    return *this;
}

// ----- symbols -----

KmcBuilder::Symbol& KmcBuilder::Symbol::frames(int totalFrame) { return set("totalFrame", totalFrame); }

// Replaces the 33 that symbol() puts into a new symbol.
KmcBuilder::Symbol& KmcBuilder::Symbol::frameTime(double ms) { return set("frameTime", ms); }

KmcBuilder::Symbol& KmcBuilder::Symbol::label(std::string_view name, int begin, int end) {
    pf::Value labels = symbol_.get("frameLabels");
    if (!labels.isObject()) {
        labels = pf::Value::object();
        // The new table is stored before it is filled; the later set() on `labels` reaches the
        // symbol because both refer to the same object. The other methods that create tables on
        // first use rely on this too.
        symbol_.set("frameLabels", labels);
    }
    pf::Value record = pf::Value::object({{"begin", begin}});
    // A negative end means none was given, and the record then holds just the beginning. A label
    // added twice under one name keeps the last record.
    if (end >= 0) record.set("end", end);
    labels.set(name, record);
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::layer(const std::vector<Key>& keyframes) {
    pf::Value layers = symbol_.get("layers");
    if (!layers.isArray()) {
        layers = pf::Value::array();
        symbol_.set("layers", layers);
    }
    // Each call adds one layer holding its own list of keyframes, so the order of the calls is the
    // order of the layers in the file.
    pf::Value list = pf::Value::array();
    for (const Key& k : keyframes) list.asArray()->push(k.record());
    layers.asArray()->push(list);
    return *this;
}

// Finds holder[table][frame], creating the table and the list where they are missing or of another
// type. The list returned is the stored one, so what a caller pushes onto it ends up in the
// library.
pf::Value KmcBuilder::Symbol::listIn(pf::Value& holder, std::string_view table, int frame) {
    pf::Value t = holder.get(table);
    if (!t.isObject()) {
        t = pf::Value::object();
        holder.set(table, t);
    }
    // The frame is passed as a number value, and each reader and writer of these tables here does
    // the same, so that they meet on the same key.
    pf::Value list = t.get(pf::Value(frame));
    if (!list.isArray()) {
        list = pf::Value::array();
        t.set(pf::Value(frame), list);
    }
    return list;
}

pf::Value KmcBuilder::Symbol::listAt(std::string_view table, int frame) { return listIn(symbol_, table, frame); }

KmcBuilder::Symbol& KmcBuilder::Symbol::area(int frame, std::string_view id, double x, double y, double w, double h,
                                             int fNum) {
    pf::Value record = pf::Value::object({{"id", pf::Value(id)}, {"x", x}, {"y", y}, {"w", w}, {"h", h}});
    // A count of zero or less is left out of the record.
    if (fNum > 0) record.set("fNum", fNum);
    listAt("areaObject", frame).asArray()->push(record);
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::frameScript(int frame, std::string_view text) {
    if (!symbol_.get("scriptObj2").isObject()) symbol_.set("scriptObj2", pf::Value::object());
    // There is one text per frame: a second call for the same frame replaces the first, where
    // area() and effect() append.
    symbol_.get("scriptObj2").set(pf::Value(frame), pf::Value(text));
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::script(int frame, std::string_view text, int frameNum) {
    pf::Value table = symbol_.get("scriptObj");
    if (!table.isObject()) {
        table = pf::Value::object();
        symbol_.set("scriptObj", table);
    }
    // Kept in a table apart from the one frameScript() fills, and as a record instead of bare
    // text. Here too the last call for a frame wins.
    pf::Value record = pf::Value::object({{"o_info", pf::Value(text)}});
    if (frameNum > 0) record.set("frameNum", frameNum);
    table.set(pf::Value(frame), record);
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::effect(int frame, std::string_view libName, std::string_view mcName,
                                               pf::Value p) {
    pf::Value record = pf::Value::object({{"mcName", pf::Value(mcName)}, {"p", std::move(p)}});
    // Without a library name the key is absent, not an empty string. Several effects on one frame
    // stay in the order of the calls.
    if (!libName.empty()) record.set("libName", pf::Value(libName));
    listAt("effects", frame).asArray()->push(record);
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::bindPoint(int frame, std::string_view name, double x, double y, double r) {
    pf::Value table = symbol_.get("effectMoveInfo");
    if (!table.isObject()) {
        table = pf::Value::object();
        symbol_.set("effectMoveInfo", table);
    }
    // Points are nested by frame and then by name, so one frame can hold many points, but the same
    // name on the same frame is overwritten.
    pf::Value points = table.get(pf::Value(frame));
    if (!points.isObject()) {
        points = pf::Value::object();
        table.set(pf::Value(frame), points);
    }
    points.set(name, pf::Value::object({{"x", x}, {"y", y}, {"r", r}}));
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::path(int frame, std::string_view id, pf::Value record) {
    // The id is written into the object passed in. A record reused for two paths would be one
    // shared object in both lists, with the last id in both, so pass a fresh one each time.
    record.set("id", pf::Value(id));
    listAt("pathObject", frame).asArray()->push(record);
    return *this;
}

// Gives the object at frameInfo[frame], made if missing, for the caller to fill in place.
// frameInfoEntry() uses the same "frameInfo" object but puts a table name above the frame number.
pf::Value KmcBuilder::Symbol::frameInfo(int frame) {
    pf::Value table = symbol_.get("frameInfo");
    if (!table.isObject()) {
        table = pf::Value::object();
        symbol_.set("frameInfo", table);
    }
    pf::Value info = table.get(pf::Value(frame));
    if (!info.isObject()) {
        info = pf::Value::object();
        table.set(pf::Value(frame), info);
    }
    return info;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::frameInfoEntry(std::string_view table, int frame, pf::Value entry) {
    pf::Value info = symbol_.get("frameInfo");
    if (!info.isObject()) {
        info = pf::Value::object();
        symbol_.set("frameInfo", info);
    }
    // Ends up at frameInfo[table][frame] as one more list item, the order of levels that listIn()
    // builds.
    listIn(info, table, frame).asArray()->push(std::move(entry));
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::sound(int frame, std::string_view soundName, pf::Value entry) {
    pf::Value record = pf::Value::object({{"libName", pf::Value(soundName)}, {"v", 1}});
    // The caller's keys are copied over the defaults, so an entry with "v" or "libName" overrides
    // them. An entry that is not an object leaves the defaults as they are.
    if (auto keys = entry.asObject())
        for (const auto& [key, value] : *keys) record.set(std::string_view(key), value);
    listAt("soundObj", frame).asArray()->push(record);
    return *this;
}

KmcBuilder::Symbol& KmcBuilder::Symbol::set(std::string_view key, pf::Value value) {
    symbol_.set(key, std::move(value));
    return *this;
}

// ----- skeleton entries -----

pf::Value KmcBuilder::Skeleton::table(const pf::Value& in, std::string_view key, bool isList) const {
    // Get or create, as in Symbol but for one level; calls are nested to go deeper. `in` may be
    // const because the change is made to the object it refers to. A table that is already an
    // object or an array is returned as it is, whichever kind was asked for.
    pf::Value t = in.get(key);
    if (!t.isObject() && !t.isArray()) {
        t = isList ? pf::Value::array() : pf::Value::object();
        in.set(key, t);
    }
    return t;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::bone(std::string_view name, std::string_view parent, double x, double y,
                                                 double rot, double sx, double sy) {
    pf::Value b = pf::Value::object({{"name", pf::Value(name)}, {"x", x}, {"y", y}, {"rot", rot}, {"sx", sx}, {"sy", sy}});
    // A root bone has no "parent" key at all. Bones are written in the order of the calls.
    if (!parent.empty()) b.set("parent", pf::Value(parent));
    table(desc(), "bones", true).asArray()->push(b);
    return *this;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::slot(std::string_view name, std::string_view bone,
                                                 std::string_view attachment) {
    pf::Value s = pf::Value::object({{"name", pf::Value(name)}, {"bone", pf::Value(bone)}});
    // Without an attachment the slot has no "show" key, so nothing is named to show at the start.
    if (!attachment.empty()) s.set("show", pf::Value(attachment));
    table(desc(), "slots", true).asArray()->push(s);
    return *this;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::region(std::string_view name, int width, int height, std::uint32_t argb) {
    // Goes into the builder's list for this skeleton, not into the description; library() and
    // write() turn that list into the page text and the page picture. The null bitmap marks a
    // picture of one colour.
    regions_->push_back(Picture{std::string(name), width, height, argb, nullptr});
    return *this;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::part(std::string_view slot, std::string_view attachment,
                                                 std::string_view region, double x, double y, double w, double h,
                                                 double rot) {
    // All parts go into the one skin "default", at slot and then attachment. The region is stored
    // by name and not checked here against those added with region().
    pf::Value skin = table(table(desc(), "skins"), "default");
    table(skin, slot).set(attachment, pf::Value::object({{"region", pf::Value(region)},
                                                         {"x", x},
                                                         {"y", y},
                                                         {"w", w},
                                                         {"h", h},
                                                         {"rot", rot}}));
    return *this;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::key(std::string_view move, std::string_view bone, std::string_view channel,
                                                double t, double v) {
    // Builds the path moves, move, "bones", bone, channel, and appends a pair of time and value.
    // Nothing is sorted, so keys should be added in the order of time that the file is to have.
    pf::Value bones = table(table(table(desc(), "moves"), move), "bones");
    pf::Value channels = table(bones, bone);
    pf::Value list = channels.get(channel);
    if (!list.isArray()) {
        list = pf::Value::array();
        channels.set(channel, list);
    }
    list.asArray()->push(pf::Value::array({t, v}));
    return *this;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::show(std::string_view move, std::string_view slot, double t,
                                                 std::string_view attachment) {
    pf::Value slots = table(table(table(desc(), "moves"), move), "slots");
    pf::Value list = slots.get(slot);
    if (!list.isArray()) {
        list = pf::Value::array();
        slots.set(slot, list);
    }
    // An empty attachment is written as null, not as an empty name. The list belongs to the slot
    // within this move, beside the "bones" table that key() fills.
    list.asArray()->push(pf::Value::array({t, attachment.empty() ? pf::Value::null() : pf::Value(attachment)}));
    return *this;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::event(std::string_view move, double t, std::string_view name,
                                                  int intValue, std::string_view stringValue) {
    // Events hang on the move itself, in one list for the whole move, and not under a bone or a
    // slot.
    pf::Value m = table(table(desc(), "moves"), move);
    pf::Value list = m.get("events");
    if (!list.isArray()) {
        list = pf::Value::array();
        m.set("events", list);
    }
    list.asArray()->push(pf::Value::object(
        {{"t", t}, {"name", pf::Value(name)}, {"int", intValue}, {"str", pf::Value(stringValue)}}));
    return *this;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::mix(std::string_view from, std::string_view to, double seconds) {
    // The two names are joined into one key, so mixing "walk" to "run" is stored as "walk>run";
    // the way back is a key of its own and needs a second call.
    const std::string pair = std::string(from) + ">" + std::string(to);
    table(desc(), "mix").set(std::string_view(pair), pf::Value(seconds));
    return *this;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::label(std::string_view name, int begin, int end) {
    table(entry_, "labels", true).asArray()->push(pf::Value::object({{"label", pf::Value(name)}, {"begin", begin}, {"end", end}}));
    // The length grows to the furthest end of the labels so far: ends of 10, 25 and 20 leave it at
    // 25.
    int total = std::max(entry_.get("totalFrame").toInt32(), end);
    entry_.set("totalFrame", total);
    // The label's animation exists even when nothing is keyed in it.
    table(table(desc(), "moves"), name);
    return *this;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::labelSet(std::string_view name, std::string_view key, pf::Value value) {
    // Label records are list items, so they are searched by name, and all with that name are
    // changed. label() must have been called before; an unknown name changes nothing.
    for (const pf::Value& rec : table(entry_, "labels", true).asArray()->items())
        if (rec.get("label").toString() == name) rec.set(key, value);
    return *this;
}

pf::Value KmcBuilder::Skeleton::perFrame(std::string_view tableName, std::string_view label, int frame) {
    // Skeleton tables have the label above the frame number, where the tables of a Symbol go
    // straight to the frame. The returned list is the stored one, ready for pushing.
    pf::Value byLabel = table(table(entry_, tableName), label);
    pf::Value list = byLabel.get(pf::Value(frame));
    if (!list.isArray()) {
        list = pf::Value::array();
        byLabel.set(pf::Value(frame), list);
    }
    return list;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::area(std::string_view label, int frame, std::string_view id, double x,
                                                 double y, double w, double h) {
    perFrame("areaObject", label, frame)
        .asArray()
        ->push(pf::Value::object({{"id", pf::Value(id)}, {"x", x}, {"y", y}, {"w", w}, {"h", h}}));
    return *this;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::effect(std::string_view label, int frame, std::string_view libName,
                                                   std::string_view mcName, pf::Value p) {
    pf::Value record = pf::Value::object({{"mcName", pf::Value(mcName)}, {"p", std::move(p)}});
    // As with a symbol's effect, an empty library name leaves the key out.
    if (!libName.empty()) record.set("libName", pf::Value(libName));
    perFrame("effects", label, frame).asArray()->push(record);
    return *this;
}

KmcBuilder::Skeleton& KmcBuilder::Skeleton::set(std::string_view key, pf::Value value) {
    // Sets a key of the library entry, next to "j", and not one inside the skeleton's description.
    entry_.set(key, std::move(value));
    return *this;
}

// Just leaves a mark in the entry. The description stays an object that further calls can extend;
// library() takes the mark away and turns the description into text in its copy.
KmcBuilder::Skeleton& KmcBuilder::Skeleton::descriptionAsText() { return set("asText", true); }

KmcBuilder::Skeleton KmcBuilder::skeleton(std::string_view name) {
    pf::Value all = library_.get("aliasObj");
    if (!all.isObject()) {
        all = pf::Value::object();
        library_.set("aliasObj", all);
    }
    pf::Value entry = all.get(name);
    // Asking for the same name again gives a handle on the same entry, so a skeleton can be built
    // in several steps.
    if (!entry.isObject()) {
        entry = pf::Value::object({{"j", pf::Value::object()}});
        all.set(name, entry);
    }
    // The handle points into this builder's region table, so it must not outlive the builder.
    // Looking the name up also creates an empty region list, and write() therefore makes a page
    // picture for a skeleton without regions too.
    return Skeleton(entry, &skeletonRegions_[std::string(name)]);
}

// ----- the library -----

KmcBuilder::KmcBuilder(std::string fileName)
    : fileName_(std::move(fileName)),
      library_(pf::Value::object({{"fileName", pf::Value(fileName_)},
                                  {"mcObjs", pf::Value::object()},
                                  {"imgArr", pf::Value::array()},
                                  {"scale", 1}})) {}

KmcBuilder KmcBuilder::fromDescription(const pf::Value& description) {
    KmcBuilder b(description.get("fileName").toString());
    if (std::shared_ptr<pf::Object> all = description.asObject()) {
        for (const auto& [key, value] : *all) {
            // The constructor has already stored the name, and write() takes its paths from
            // fileName_, so it is not handled a second time.
            if (key == "fileName") continue;
            if (key == "symbols") {
                // Symbols are stored as they are described, without the defaults for totalFrame
                // and frameTime that symbol() gives a new one.
                if (std::shared_ptr<pf::Object> symbols = value.asObject())
                    for (const auto& [name, symbol] : *symbols) b.library_.get("mcObjs").set(std::string_view(name), symbol);
            } else if (key == "pictures") {
                // Each item becomes a picture of one colour. The list is not copied into the
                // library, since library() builds "imgArr" from the atlases.
                if (std::shared_ptr<pf::Array> pictures = value.asArray())
                    for (const pf::Value& p : pictures->items())
                        b.picture(p.get("atlas").toString(), p.get("name").toString(), p.get("w").toInt32(),
                                  p.get("h").toInt32(), p.get("argb").toUint32());
            } else {
                // Any other key goes into the library unchanged, replacing a default such as
                // "scale".
                b.library_.set(std::string_view(key), value);
            }
        }
    }
    return b;
}

KmcBuilder::Symbol KmcBuilder::symbol(std::string_view name) {
    pf::Value symbols = library_.get("mcObjs");
    pf::Value s = symbols.get(name);
    if (!s.isObject()) {
        // A new symbol has one frame of 33 ms until frames() and frameTime() say otherwise. One
        // that exists is returned with all it holds, so calls can add to it later.
        s = pf::Value::object({{"totalFrame", 1}, {"frameTime", 33}});
        symbols.set(name, s);
    }
    return Symbol(s);
}

KmcBuilder& KmcBuilder::rely(std::string_view dependency) {
    pf::Value now = library_.get("rely");
    // Dependencies share one string with ";" between them: "a" and then "b" gives "a;b". A missing
    // or empty value adds no leading separator.
    std::string text = now.isString() && !now.toString().empty() ? now.toString() + ";" : std::string();
    library_.set("rely", pf::Value(text + std::string(dependency)));
    return *this;
}

KmcBuilder& KmcBuilder::moveData(std::string_view path) { return set("moveData", pf::Value(path)); }

KmcBuilder& KmcBuilder::sound(std::string_view name, std::vector<std::uint8_t> bytes) {
    pf::Value sounds = library_.get("sObj");
    if (!sounds.isObject()) {
        sounds = pf::Value::object();
        library_.set("sObj", sounds);
    }
    // The bytes are carried inside the library itself, where pictures are written as files; the
    // same name again replaces the sound.
    sounds.set(name, pf::Value(std::make_shared<pf::ByteArray>(std::move(bytes))));
    return *this;
}

KmcBuilder& KmcBuilder::set(std::string_view key, pf::Value value) {
    library_.set(key, std::move(value));
    return *this;
}

KmcBuilder& KmcBuilder::picture(std::string_view atlas, std::string_view name, int width, int height,
                                std::uint32_t argb) {
    // The null bitmap tells packedRow() to fill the rectangle with `argb`.
    atlases_[std::string(atlas)].push_back(Picture{std::string(name), width, height, argb, nullptr});
    return *this;
}

KmcBuilder& KmcBuilder::picture(std::string_view atlas, std::string_view name,
                                std::shared_ptr<pf::gpu::BitmapData> bitmap) {
    // Refused here, where the name is still known, since the size is read from the bitmap on the
    // next line.
    if (!bitmap) throw std::runtime_error("no picture for " + std::string(name));
    atlases_[std::string(atlas)].push_back(Picture{std::string(name), bitmap->width(), bitmap->height(), 0, bitmap});
    return *this;
}

KmcBuilder& KmcBuilder::atlasXmlAsFiles() {
    // Read in two places that must agree: library() then leaves "xmlStr" out, and write() puts the
    // same text in an .xml file beside the atlas.
    xmlAsFiles_ = true;
    return *this;
}

KmcBuilder& KmcBuilder::file(std::string_view name, int width, int height, std::uint32_t argb) {
    // These are single pictures that write() saves on their own. The name is used as the whole
    // file name, so it has to include the extension, and library() does not list them.
    files_.push_back(Picture{std::string(name), width, height, argb, nullptr});
    return *this;
}

namespace {

std::string atlasXml(const std::string& atlas, const std::vector<KmcBuilder::Picture>& pictures) {
    std::string xml = "<TextureAtlas imagePath=\"" + atlas + ".png\">";
    // The steps must match those in packedRow(), or the names would point at the wrong pixels:
    // widths of 8 and 5 give x = 0 and x = 9 in both.
    int x = 0;
    for (const KmcBuilder::Picture& p : pictures) {
        xml += "<SubTexture name=\"" + p.name + "\" x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" +
               std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) + "\"/>";
        x += p.width + kGap;
    }
    return xml + "</TextureAtlas>";
}

}  // namespace

pf::Value KmcBuilder::library() const {
    // Encoding and decoding gives a deep copy. The image list and page texts below are added to
    // that copy alone, so library_ stays as built and this can be called again after more has been
    // added.
    std::vector<std::uint8_t> copy = pf::amf3::encode(library_);
    pf::Value lib = *pf::amf3::decode(copy);
    pf::Value images = pf::Value::array();
    for (const auto& [atlas, pictures] : atlases_) {
        pf::Value entry = pf::Value::object({{"name", pf::Value(atlas)}});
        if (!xmlAsFiles_) entry.set("xmlStr", pf::Value(atlasXml(atlas, pictures)));
        images.asArray()->push(entry);
    }
    // An image list set by hand stands when the builder packs no atlas.
    if (!atlases_.empty()) lib.set("imgArr", images);
    for (const auto& [name, regions] : skeletonRegions_) {
        pf::Value entry = lib.get("aliasObj").get(std::string_view(name));
        // The entry may be gone if set() has replaced "aliasObj"; its regions are then left out of
        // the description.
        if (!entry.isObject()) continue;
        std::string text;
        int x = 0;
        for (const Picture& p : regions) {
            // One line per region: name, page, x, y, width, height. A first region "arm" of 8 by 6
            // gives "region arm page 0 0 8 6". The x steps follow packedRow(), which draws the
            // page.
            text += "region " + p.name + " page " + std::to_string(x) + " 0 " + std::to_string(p.width) + " " +
                    std::to_string(p.height) + "\n";
            x += p.width + kGap;
        }
        entry.set("a", pf::Value(text));
        entry.set("p", pf::Value::object({{"page", pf::Value(name + "_page.png")}}));
        if (entry.get("asText").toBoolean()) {
            // The mark is an instruction to this builder and must not reach the file. It is
            // removed from the copy only, so the next call finds it in library_ and converts
            // again.
            entry.remove(pf::Value("asText"));
            entry.set("j", pf::Value(*pf::Json::stringify(entry.get("j"))));
        }
    }
    return lib;
}

std::vector<std::uint8_t> KmcBuilder::bytes(bool asJsonText) const {
    pf::Value lib = library();
    if (!asJsonText) return pf::amf3::encode(lib);
    std::optional<std::string> text = pf::Json::stringify(lib);
    if (!text) throw std::runtime_error("library has no JSON form");
    // The file is still AMF3 in this form, but holds a single string with the JSON text instead of
    // an object.
    return pf::amf3::encode(pf::Value(*text));
}

namespace {

// The pictures in a row, one transparent pixel apart, as PNG bytes.
std::vector<std::uint8_t> packedRow(const std::vector<KmcBuilder::Picture>& pictures) {
    int width = 0;
    int height = 1;
    for (const KmcBuilder::Picture& p : pictures) {
        // The gap is counted after the last picture too: widths of 8 and 5 make a sheet 15 wide.
        width += p.width + kGap;
        height = std::max(height, p.height);
    }
    // With no pictures the sheet is still 1 by 1, so there is something to encode.
    pf::gpu::BitmapData sheet(std::max(width, 1), height);
    int x = 0;
    for (const KmcBuilder::Picture& p : pictures) {
        // Each picture is drawn from the top of the row, which is why the atlas texts give y as 0;
        // below a lower picture the sheet keeps its background.
        for (int py = 0; py < p.height; ++py)
            for (int px = 0; px < p.width; ++px)
                sheet.setPixel32(x + px, py, p.bitmap ? p.bitmap->getPixel32(px, py) : p.argb);
        x += p.width + kGap;
    }
    return sheet.encodePng();
}

}  // namespace

std::filesystem::path KmcBuilder::write(const std::filesystem::path& folder, bool asJsonText) const {
    // The library is <folder>/<fileName>.kmc, and its pictures go into the folder <fileName>
    // beside it.
    std::filesystem::path file = folder / (fileName_ + ".kmc");
    writeFile(file, bytes(asJsonText));
    for (const auto& [atlas, pictures] : atlases_) {
        // Takes the pictures in the same order as atlasXml(), so the sheet fits the text whether
        // that is inside the library or in its own file.
        writeFile(folder / fileName_ / (atlas + ".png"), packedRow(pictures));
        if (xmlAsFiles_) {
            std::string xml = atlasXml(atlas, pictures);
            writeFile(folder / fileName_ / (atlas + ".xml"), std::vector<std::uint8_t>(xml.begin(), xml.end()));
        }
    }
    for (const auto& [name, regions] : skeletonRegions_)
        writeFile(folder / fileName_ / (name + "_page.png"), packedRow(regions));
    for (const Picture& p : files_) {
        pf::gpu::BitmapData picture(p.width, p.height, p.argb);
        // The name is taken as given, with no ".png" added, though the content is PNG. A name
        // equal to that of an atlas or page file would overwrite it, as these are written last.
        writeFile(folder / fileName_ / p.name, picture.encodePng());
    }
    return file;
}

}  // namespace pf::test
