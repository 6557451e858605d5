// SwfMovieClip: bundle frame clips.
#include "bundle/swf/SwfMovieClip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bundle/swf/Swf.h"
#include "bundle/swf/SwfBlendMode.h"
#include "bundle/swf/SwfTextfield.h"
#include "bundle/swf/SwfUpdateManager.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

// Plays a list of frames, each an array of placement records or null to keep the previous picture.
// Time gathered in update becomes whole steps; nextFrame picks the frame and handles the end and
// the loop, and setCurrentFrame passes the records to placeFrame and placeRecord. Objects made for
// records are cached by link and index, and playing, stopping, tinting and disposing walk the same
// cache. Callbacks may dispose the clip in the middle of a step, so the owner pointer is tested
// again along the way: without an owner, nothing more is placed.
int SwfMovieClip::FPS_default = 60;
// Milliseconds that one update adds. Zero means unset: the constructor then derives it from
// FPS_default, about 16.67 at 60.
double SwfMovieClip::TimeFrame = 0;
int SwfMovieClip::CacheNumBegin = 9999999;

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
// Numbers in filter records that differ by less than this are equal.
constexpr double kFilterNumberTolerance = 0.00001;
// Guards the division of the accumulator against rounding just below a
// whole number of frames (1000/30 over 1000/60 must give 2).
constexpr double kFrameEpsilon = 1e-9;
constexpr std::string_view kComplete = "complete";

bool isClipLink(std::string_view link) { return link.starts_with("mc"); }

}  // namespace

// The presence of `caches`, not their content, decides whether objects are reused between frames.
// The range starts as the whole clip, and the clip is playing when the constructor ends.
SwfMovieClip::SwfMovieClip(const pf::Value& frames, const pf::Value& labels, std::optional<Cache> caches,
                           std::shared_ptr<Swf> owner, const pf::Value& frameEvents)
    : _ownerSwf(std::move(owner)), labels_(labels), frameEvents_(frameEvents), hasCaches_(caches.has_value()) {
    if (caches) _displayObjects = std::move(*caches);
    if (auto list = frames.asArray()) frames_ = list->items();
    if (TimeFrame <= 0) TimeFrame = 1000.0 / FPS_default;
    setTouchable(false);
    start_ = 0;
    end_ = std::max(0, totalFrames() - 1);
    fps_ = FPS_default > 0 ? FPS_default : 1;
    setCurrentFrame(0);
    // Counted after frame 0 is placed, because placing it may add child clips to the cache. The
    // count must be ready before play, which skips the children when it is zero.
    for (const auto& [link, objects] : _displayObjects)
        if (isClipLink(link)) childClipCount_ += static_cast<int>(objects.size());
    play(true);
}

// The manager was given a bare `this`, so the clip has to be taken off it before its memory goes.
SwfMovieClip::~SwfMovieClip() {
    if (auto* m = manager()) m->removeSwfAnimation(this);
}

SwfUpdateManager* SwfMovieClip::manager() const {
    return _ownerSwf ? _ownerSwf->swfUpdateManager() : nullptr;
}

pf::Value SwfMovieClip::self() {
    auto me = sharedFromThis();
    return me ? pf::Value(std::static_pointer_cast<pf::Host>(me)) : pf::Value::null();
}

// The keys are frame indexes and the values are ignored. A marked frame loses its records, so
// stepping onto it leaves the previous children standing and jump looks further back for a
// picture. Keys that are no index or lie past the end are skipped.
void SwfMovieClip::on缓存重复帧(const pf::Value& frames) {
    auto marks = frames.asObject();
    if (!marks) return;
    for (const auto& [key, value] : *marks) {
        (void)value;
        auto index = pf::Array::indexFromKey(key);
        if (index && *index < frames_.size()) frames_[*index] = pf::Value::null();
    }
}

// ----- stepping -----

void SwfMovieClip::update() {
    if (!isPlay_) {
        // Set when the clip itself stands still but its child clips were left playing, whose
        // changes still have to be drawn.
        if (redrawWhileStopped_) setRequiresRedraw();
        return;
    }
    // A completion callback may drop the last owner of this clip; it stays
    // alive until the step is over.
    const auto keepAlive = weak_from_this().lock();
    accumulator_ += TimeFrame;
    const double frameTime = 1000.0 / fps_;
    // With 16.67 ms per update, a 30 fps clip (33.33 ms a frame) steps on every second update, and
    // a 120 fps clip (8.33 ms) takes two steps in each.
    const auto steps = static_cast<long>(std::floor(accumulator_ / frameTime + kFrameEpsilon));
    // The owner is tested before each step because a callback in the previous one may have
    // disposed the clip.
    for (long i = 0; i < steps && _ownerSwf; ++i) {
        nextFrame();
        accumulator_ -= frameTime;
        // A clip that stopped itself takes no further steps in this update.
        if (!isPlay_) break;
    }
}

// completeFunction serves one completion: it is called through a copy and then cleared, so it must
// be set again for the next. Listeners of the event are told after it, each time.
void SwfMovieClip::complete() {
    const auto keepAlive = weak_from_this().lock();
    if (completeFunction) {
        pf::Fn call = completeFunction;
        call(self());
        completeFunction = pf::Fn();
    }
    if (hasEventListener(kComplete)) dispatchEventWith(kComplete);
}

// A looping clip completes when it steps off its end, others when they arrive there. With frames 0
// to 2, a looping clip shows 2 for its full time, then completes and goes to 0; a clip that does
// not loop stops and completes as soon as 2 is placed.
void SwfMovieClip::nextFrame() {
    if (!_ownerSwf) return;
    const auto keepAlive = weak_from_this().lock();
    int next = currentFrame_ + 1;
    if (currentFrame_ >= end_) {
        const bool stays = !loop || start_ == end_;
        // Stopping comes before complete, here and below, so that a callback which starts the clip
        // again is not undone.
        if (stays) stop(false);
        complete();
        // The callback may have disposed the clip, in which case there is no frame to go on to.
        if (stays || !_ownerSwf) return;
        next = start_;
    }
    setCurrentFrame(next);
    if (_ownerSwf && currentFrame_ >= end_ && (!loop || start_ == end_)) {
        stop(false);
        complete();
    }
}

// ----- frames -----

pf::Value SwfMovieClip::recordsOf(int frame) const {
    if (frame < 0 || frame >= totalFrames()) return pf::Value::null();
    return frames_[static_cast<std::size_t>(frame)];
}

// The frame function runs before the records are placed: it sees the new currentFrame_ while the
// previous frame's children still stand. If it disposes the clip, placeFrame finds no owner and
// does nothing.
void SwfMovieClip::setCurrentFrame(int frame) {
    currentFrame_ = frame;
    pf::Value records = recordsOf(frame);
    if (frameFunction) {
        // A copy: the function may clear or replace itself (by disposing the clip).
        pf::Fn call = frameFunction;
        call();
    }
    placeFrame(records);
}

// Grows the list on demand: index 3 in an empty list makes four cells, the others null. The
// pointer leads into that list and must not be kept across another call for the same link, which
// may move the cells. An index below zero or above kMaxSlotIndex gives null, so a bad record
// cannot claim endless memory.
std::shared_ptr<pf::gpu::DisplayObject>* SwfMovieClip::slot(const std::string& link, int index) {
    if (index < 0 || index > kMaxSlotIndex) return nullptr;
    auto& list = _displayObjects[link];
    if (static_cast<std::size_t>(index) >= list.size()) list.resize(static_cast<std::size_t>(index) + 1);
    return &list[static_cast<std::size_t>(index)];
}

void SwfMovieClip::placeFrame(const pf::Value& records) {
    auto list = records.asArray();
    // A frame without records returns before the children are cleared, which is what keeps the
    // previous picture on repeated frames.
    if (!list || !_ownerSwf) return;
    // With caches the children are only taken off, to be placed again later; without caches they
    // are disposed.
    clearChild(!hasCaches_);
    // A copy: callbacks of made objects cannot change the list under us.
    const std::vector<pf::Value> recs = list->items();
    for (const auto& rec : recs) {
        if (!_ownerSwf) return;
        placeRecord(rec);
    }
    setRequiresRedraw();
    // Events are keyed by the frame number as decimal text, "12" for frame 12, and fire once the
    // frame's children are in place.
    const std::string key = std::to_string(currentFrame_);
    if (frameEvents_.isObject() && frameEvents_.has(std::string_view(key)) && eventFunction) {
        pf::Fn call = eventFunction;
        call(frameEvents_[std::string_view(key)]);
    }
}

// Finds or makes the record's object and writes its placement afresh. A cached object still
// carries the values of the frame it was last used on, so a property that records can vary has to
// be set here every time.
void SwfMovieClip::placeRecord(const pf::Value& rec) {
    if (!rec.isObject()) return;
    const std::string url = rec["url"].toString();
    const bool named = rec.has("name");
    const std::string name = named ? rec["name"].toString() : std::string();
    if (removedLinksAndNames_.contains(url) || (named && removedLinksAndNames_.contains(name))) return;
    const std::string type = rec["type"].toString();
    const int index = rec["index"].toInt32();

    std::shared_ptr<pf::gpu::DisplayObject> object;
    // Link and index together identify an object: two copies of one link on a frame need different
    // indexes, and the same pair on a later frame gets the same object back.
    std::shared_ptr<pf::gpu::DisplayObject>* cell = hasCaches_ ? slot(url, index) : nullptr;
    if (hasCaches_ && !cell) return;
    if (cell) object = *cell;

    if (type == Swf::dataKey_Particle) {
        // Particle systems are not made here. One must already be in the cache, or the record is
        // skipped, which is why this branch stands before the creation below.
        if (!object) return;
        Swf::placeParticle(*object, rec);
        object->setName(name);
        addChild(object);
        return;
    }
    if (!object) {
        object = _ownerSwf->createDisplayObject(url);
        if (object && cell) *cell = object;
    }
    if (!object || removedObjects_.contains(object.get())) return;

    // A filter is applied again only when the record's content differs from the last one applied
    // to this cell. An object that still has a filter comes here even when its record names none.
    // A nullish remembered record counts as different.
    if (object->filter() || rec.has("filter")) {
        const std::string memoKey = url + ":" + std::to_string(index);
        const pf::Value filter = rec["filter"];
        auto memo = filterMemo_.find(memoKey);
        if (memo == filterMemo_.end() || memo->second.isNullish() || !isEqualObj(memo->second, filter)) {
            filterMemo_[memoKey] = filter;
            _ownerSwf->onCheckDataForFilterAndColor(*object, rec);
        }
    }
    object->setAlpha(rec["alpha"].toNumber());
    object->setName(name);
    object->setX(rec["x"].toNumber());
    object->setY(rec["y"].toNumber());
    // Records give skews in degrees and the display object takes radians: 90 becomes about 1.571.
    object->setSkewX(rec["skewx"].toNumber() * kDegToRad);
    object->setSkewY(rec["skewy"].toNumber() * kDegToRad);

    const std::string blend = rec["blend"].toString();
    if (type == Swf::dataKey_Scale9) {
        // Nine-slice images are sized by width and height, not by scale, so that the record's box
        // is met directly.
        object->setWidth(rec["w"].toNumber());
        object->setHeight(rec["h"].toNumber());
        SwfBlendMode::setBlendMode(*object, blend);
        if (rec.has("color")) Swf::changeColor(*object, rec["color"]);
    } else if (type == Swf::dataKey_TextField) {
        auto* field = dynamic_cast<SwfTextfield*>(object.get());
        // Returning here skips addQuickChild below, so a cleared field is left off the frame.
        if (field && field->isCleared) return;
        if (field) {
            // Fractions are cut off, 99.8 to 99, before comparing, so an unchanged box is not set
            // again.
            const double w = std::trunc(rec["w"].toNumber());
            const double h = std::trunc(rec["h"].toNumber());
            if (field->boxWidth() != w) field->setWidth(w);
            if (field->boxHeight() != h) field->setHeight(h);
            pf::gpu::TextFormat format = field->format();
            format.font = rec["font"].toString();
            format.color = rec["color"].toUint32() & 0xFFFFFF;
            format.size = rec["size"].toNumber();
            const std::string align = rec["align"].toString();
            // An alignment other than "left" or "right", a missing one included, becomes "center".
            format.horizontalAlign = align == "left" || align == "right" ? align : "center";
            format.italic = rec["italic"].toBoolean();
            format.bold = rec["bold"].toBoolean();
            field->setFormat(format);
            if (rec.has("text")) {
                const std::string text = rec["text"].toString();
                // Empty text and a lone carriage return leave the field as it is, and a field
                // marked as changed keeps its own text when the frame comes round again.
                if (!text.empty() && text != "\r" && !field->changed) field->setText(text);
            }
        }
        SwfBlendMode::setBlendMode(*object, blend);
    } else {
        object->setScaleX(rec["sx"].toNumber());
        object->setScaleY(rec["sy"].toNumber());
        SwfBlendMode::setBlendMode(*object, blend);
        if (rec.has("color")) Swf::changeColor(*object, rec["color"]);
    }
    addQuickChild(object);
}

// ----- playing -----

void SwfMovieClip::forEachChildClip(const std::function<void(SwfMovieClip&)>& action) {
    // Copies: a child's callbacks may change the caches.
    std::vector<std::shared_ptr<SwfMovieClip>> clips;
    for (const auto& [link, objects] : _displayObjects) {
        if (!isClipLink(link)) continue;
        for (const auto& o : objects)
            if (auto clip = std::dynamic_pointer_cast<SwfMovieClip>(o)) clips.push_back(clip);
    }
    for (const auto& clip : clips) action(*clip);
}

// A clip at or past its end goes back to start_. With `rePlayChildMovie` the child clips are first
// put on frame 0, and the flag is handed down the tree; without it they go on from where they are.
void SwfMovieClip::play(bool rePlayChildMovie) {
    isPlay_ = true;
    if (currentFrame_ >= end_) currentFrame_ = start_;
    // With auto update off, play does not register the clip, and something else has to call
    // update.
    if (autoUpdate_)
        if (auto* m = manager()) m->addSwfAnimation(this);
    if (childClipCount_ > 0) {
        forEachChildClip([rePlayChildMovie](SwfMovieClip& clip) {
            if (rePlayChildMovie) clip.setCurrentFrame(0);
            clip.play(rePlayChildMovie);
        });
        redrawWhileStopped_ = rePlayChildMovie;
    }
}

// With `stopChild` false the child clips are not merely left alone: each is told to play, and
// play(true) also puts its own child clips back on frame 0.
void SwfMovieClip::stop(bool stopChild) {
    isPlay_ = false;
    accumulator_ = 0;
    if (auto* m = manager()) m->removeSwfAnimation(this);
    if (childClipCount_ > 0) {
        forEachChildClip([stopChild](SwfMovieClip& clip) {
            if (stopChild) {
                clip.stop(true);
            } else {
                clip.play(true);
            }
        });
        redrawWhileStopped_ = !stopChild;
    }
}

// Registration does not depend on playing: a stopped clip may be added here, and update then takes
// no steps for it.
void SwfMovieClip::setAutoUpdate(bool v) {
    autoUpdate_ = v;
    auto* m = manager();
    if (!m) return;
    if (v) {
        m->addSwfAnimation(this);
    } else {
        m->removeSwfAnimation(this);
    }
}

// Start and end limit each other, so the order of the two setters matters. To move a range of 0 to
// 5 up to 10 to 15, set the end first; otherwise the start is held at 5.
void SwfMovieClip::setStartFrame(int v) { start_ = std::clamp(v, 0, std::max(0, end_)); }

void SwfMovieClip::setEndFrame(int v) { end_ = std::clamp(v, start_, std::max(start_, totalFrames() - 1)); }

// A known label sets the playing range to its own frames, an unknown one gives the whole clip from
// frame 0, and a number plays from that frame to the last.
void SwfMovieClip::jump(const pf::Value& frame) {
    const int last = std::max(0, totalFrames() - 1);
    int target = 0;
    if (frame.isString()) {
        pf::Value label = getLabelData(frame.toString());
        if (label.isArray()) {
            currentLabel_ = label.at(0).toString();
            // A label is an array of name, first and last frame, held inside the clip: 5 to 40 in
            // a clip of 30 frames plays 5 to 29.
            start_ = std::clamp(label.at(1).toInt32(), 0, last);
            end_ = std::clamp(label.at(2).toInt32(), start_, last);
            target = start_;
        } else {
            start_ = 0;
            end_ = last;
        }
    } else {
        target = std::max(0, frame.toInt32());
        start_ = target;
        end_ = last;
    }
    currentFrame_ = target;
    if (frameFunction) {
        pf::Fn call = frameFunction;
        call();
    }
    // Repeated frames have no records, so the nearest earlier frame that has them is drawn. If 4
    // and 5 are empty, a jump to 5 places the records of 3 while currentFrame_ stays 5, and the
    // event looked up is that of 5.
    for (int f = std::min(target, last); f >= 0; --f) {
        pf::Value records = recordsOf(f);
        if (records.isArray()) {
            placeFrame(records);
            break;
        }
    }
}

void SwfMovieClip::gotoAndStop(const pf::Value& frame, bool stopChild) {
    jump(frame);
    stop(stopChild);
}

void SwfMovieClip::gotoAndPlay(const pf::Value& frame, bool rePlayChildMovie) {
    jump(frame);
    play(rePlayChildMovie);
}

// ----- labels -----

pf::Value SwfMovieClip::getLabelData(std::string_view name) const {
    auto list = labels_.asArray();
    if (!list) return pf::Value::null();
    // The first match wins when a name occurs twice; entries with fewer than three parts have no
    // range and are passed over.
    for (const auto& label : list->items())
        if (label.isArray() && label.length() >= 3 && label.at(0).toString() == name) return label;
    return pf::Value::null();
}

const std::vector<std::string>& SwfMovieClip::labels() const {
    // The names are gathered on the first call and kept, so later calls return the same list.
    if (!labelNames_) {
        labelNames_.emplace();
        if (auto list = labels_.asArray())
            for (const auto& label : list->items())
                if (label.isArray() && label.length() > 0) labelNames_->push_back(label.at(0).toString());
    }
    return *labelNames_;
}

bool SwfMovieClip::hasLabel(std::string_view name) const { return getLabelData(name).isArray(); }

// ----- taking objects out -----

void SwfMovieClip::removeChildFromAllFrame(const std::string& linkOrName) { removedLinksAndNames_.insert(linkOrName); }

// The mark is what keeps the child off later frames, since placeRecord tests it; detaching alone
// would last only until the next placement. It is a bare address and does not keep the object
// alive.
void SwfMovieClip::removeChildF(const std::shared_ptr<pf::gpu::DisplayObject>& child, bool dispose) {
    if (!child) return;
    removedObjects_.insert(child.get());
    if (child->parent() == this) removeChild(child.get(), dispose);
}

void SwfMovieClip::removeChildF(std::string_view name, bool dispose) { removeChildF(getChildByName(name), dispose); }

// Looks only in the cache and makes nothing, so an object that has not been made yet gives null.
// The first record with the name decides.
std::shared_ptr<pf::gpu::DisplayObject> SwfMovieClip::getChildByName_onFrame(std::string_view name, int frame) const {
    auto list = recordsOf(frame).asArray();
    if (!list) return nullptr;
    for (const auto& rec : list->items()) {
        if (!rec.isObject() || !rec.has("name") || rec["name"].toString() != name) continue;
        auto it = _displayObjects.find(rec["url"].toString());
        const int index = rec["index"].toInt32();
        if (it == _displayObjects.end() || index < 0 || static_cast<std::size_t>(index) >= it->second.size())
            return nullptr;
        return it->second[static_cast<std::size_t>(index)];
    }
    return nullptr;
}

void SwfMovieClip::setColor(std::uint32_t rgb) {
    SwfSprite::setColor(rgb);
    // Cached objects that are not on the current frame are tinted as well, so they already have
    // the colour when their frame comes.
    for (const auto& [link, objects] : _displayObjects)
        for (const auto& o : objects)
            if (o) tintTree(*o, color());
}

// ----- filter records -----

bool SwfMovieClip::isEqualArr(const pf::Value& a, const pf::Value& b) {
    auto x = a.asArray();
    auto y = b.asArray();
    if (!x || !y || x->length() != y->length()) return false;
    for (std::size_t i = 0; i < x->length(); ++i)
        if (!isEqualObj(x->get(i), y->get(i))) return false;
    return true;
}

bool SwfMovieClip::isEqualObj(const pf::Value& a, const pf::Value& b) {
    if (a.isNullish() && b.isNullish()) return true;
    if (a.isNullish() || b.isNullish()) return false;
    if (a.isArray() && b.isArray()) return isEqualArr(a, b);
    if (a.isString() && b.isString()) return *a.asText() == *b.asText();
    // The tolerance makes 1 and 1.000001 equal, so rounding noise does not cause a filter to be
    // applied again.
    if (a.isNumber() && b.isNumber()) return std::fabs(a.toNumber() - b.toNumber()) < kFilterNumberTolerance;
    if (a.isObject() && b.isObject()) {
        auto x = a.asObject();
        auto y = b.asObject();
        for (const auto& [key, value] : *x)
            if (!y->has(key) || !isEqualObj(value, y->get(key))) return false;
        // The first loop cannot see keys that only `b` has: {x:1} against {x:1, y:2} passes it and
        // is told apart here.
        for (const auto& [key, value] : *y) {
            (void)value;
            if (!x->has(key)) return false;
        }
        return true;
    }
    return a == b;
}

// ----- ending -----

void SwfMovieClip::dispose() {
    removedLinksAndNames_.clear();
    removedObjects_.clear();
    frameFunction = pf::Fn();
    eventFunction = pf::Fn();
    completeFunction = pf::Fn();
    // Moved into a local first, so the loop is not disturbed if disposing an object reaches back
    // into this clip's cache.
    Cache caches = std::move(_displayObjects);
    _displayObjects.clear();
    for (auto& [link, objects] : caches) {
        for (auto& o : objects) {
            if (!o) continue;
            // Detached before being disposed, so that SwfSprite::dispose below no longer meets it
            // as a child. Cached objects off the current frame have no parent here and are reached
            // only through this loop.
            o->removeFromParent(false);
            o->dispose();
        }
    }
    // Must come before the owner is released, because the manager is found through the owner.
    if (auto* m = manager()) m->removeSwfAnimation(this);
    isPlay_ = false;
    _ownerSwf.reset();
    SwfSprite::dispose();
}

bool SwfMovieClip::hasProperty(std::string_view name) const {
    return name == "currentFrame" || name == "totalFrames" || SwfSprite::hasProperty(name);
}

pf::Value SwfMovieClip::getProperty(std::string_view name) const {
    if (name == "currentFrame") return pf::Value(currentFrame_);
    if (name == "totalFrames") return pf::Value(totalFrames());
    return SwfSprite::getProperty(name);
}
