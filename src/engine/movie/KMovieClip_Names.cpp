// KMovieClip: the global display-name functions and the names announced up
// the clip tree, bind displays, the snapshot into a texture, and lookups
// of children by link name, texture group and name.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KRenderTexture.h"
#include "engine/movie/LayerElements.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/Event.h"

namespace {

// The id is the handle by which a listener is removed again, so functions never have to be
// compared.
struct NameListener {
    int id;
    KMovieClip::DisplayNameFunction fun;
};

// One list serves all clips. As a static inside the function it is built on first use, so
// registering during static initialization works too.
std::vector<NameListener>& displayNameListener() {
    static std::vector<NameListener> list;
    return list;
}

}  // namespace

// ----- names -----

int KMovieClip::addDisplayNameListener(DisplayNameFunction fun) {
    // Ids start at 1 and count up, so removing a listener does not hand its id to the next one.
    static int nextId = 0;
    const int id = ++nextId;
    displayNameListener().push_back({id, std::move(fun)});
    return id;
}

void KMovieClip::removeDisplayNameListener(int id) {
    // An id that is not in the list removes nothing.
    std::erase_if(displayNameListener(), [id](const NameListener& l) { return l.id == id; });
}

std::size_t KMovieClip::displayNameListenerCount() { return displayNameListener().size(); }

void KMovieClip::nameListener(const std::shared_ptr<pf::gpu::DisplayObject>& d, double delay) {
    // A copy: a function may remove itself (or another) while called.
    const std::vector<NameListener> list = displayNameListener();
    // The newest listener is called first. Since the loop walks the copy, a listener removed
    // during the round still gets its turn, and one added waits for the next name.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // One failing function is logged and does not keep the others from being called.
        try {
            it->fun(d, delay);
        } catch (const std::exception& e) {
            Log::debug(std::string("displayNameErr:") + e.what(), Log::ERROR);
        }
    }
}

void KMovieClip::mcNameHandle(const pf::Value& d) { dispatchEventWith(EVENT_MC_NAME, false, d); }

// Announces names already in the tree, topmost child first and each child before its own
// descendants. A nested clip dispatches for its children itself, and an unnamed clip is still
// descended into.
void KMovieClip::flushMCNameListener() {
    // The copied list holds its own references, so a listener may add or remove children without
    // upsetting the loop or freeing a display still to be visited.
    const std::vector<std::shared_ptr<pf::gpu::DisplayObject>> kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (!(*it)->name().empty()) dispatchEventWith(EVENT_MC_NAME, false, pf::Value(*it));
        if (auto* mc = dynamic_cast<KMovieClip*>(it->get())) mc->flushMCNameListener();
    }
}

// ----- bind displays -----

void KMovieClip::bindDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d, std::optional<pf::gpu::Point> p,
                             bool isBehind, bool isBindIndex) {
    if (!d) return;
    const pf::gpu::Point offset = p.value_or(pf::gpu::Point{0, 0});
    // A display has one entry at most: binding it again updates the offset and side in place, and
    // the flush at the end moves it at once.
    auto it = std::find_if(bindDisplayV_.begin(), bindDisplayV_.end(), [&](const BindEntry& e) { return e.d == d; });
    if (it != bindDisplayV_.end()) {
        it->p = offset;
        it->isBehind = isBehind;
    } else {
        bindDisplayV_.push_back({d, offset, isBehind, isBindIndex});
    }
    flushBindDisplay();
}

// Only the binding ends here; the display stays in its parent and is no longer moved along.
void KMovieClip::removeBindDisplay(const pf::gpu::DisplayObject* d) {
    for (auto it = bindDisplayV_.rbegin(); it != bindDisplayV_.rend(); ++it) {
        if (it->d.get() == d) {
            // A reverse iterator's base points one element further on, so next(it).base() is the
            // element just found. The erase invalidates the iterators, hence the immediate return.
            bindDisplayV_.erase(std::next(it).base());
            return;
        }
    }
}

// If several bound displays share a name, the one bound last is returned.
std::shared_ptr<pf::gpu::DisplayObject> KMovieClip::getBindDisplay(std::string_view name) const {
    for (auto it = bindDisplayV_.rbegin(); it != bindDisplayV_.rend(); ++it)
        if (it->d->name() == name) return it->d;
    return nullptr;
}

// Places the bound displays beside this clip in its parent. Without a parent nothing happens, and
// the bindings wait for a later flush.
void KMovieClip::flushBindDisplay() {
    DisplayObjectContainer* holder = parent();
    if (!holder || bindDisplayV_.empty()) return;
    // Counting down lets the current entry be erased without shifting those still to come. The
    // test below covers a list that got shorter while a display was being added.
    for (std::size_t k = bindDisplayV_.size(); k-- > 0;) {
        if (k >= bindDisplayV_.size()) continue;
        // The copy keeps the display alive and the entry readable even if the list changes during
        // the calls below.
        const BindEntry entry = bindDisplayV_[k];
        if (auto* mc = dynamic_cast<KMovieClip*>(entry.d.get()); mc && mc->isDispose()) {
            bindDisplayV_.erase(bindDisplayV_.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        // The offset is relative to the clip: with the clip at (100, 50), an offset of (10, -5)
        // puts the display at (110, 45). An index-only binding keeps its own position and follows
        // just in depth.
        if (!entry.isBindIndex) {
            entry.d->setX(entry.p.x + DisplayObject::x());
            entry.d->setY(entry.p.y + DisplayObject::y());
        }
        // The clip's index is read anew for each entry, because the insertion before may have
        // shifted it.
        const int own = holder->getChildIndex(this);
        // With the clip at index 4, behind gives 3 and in front gives 5. At index 0, behind is
        // held at 0. An index at or past the end becomes a plain append.
        const int index = entry.isBehind ? std::max(own - 1, 0) : own + 1;
        if (index >= holder->numChildren()) holder->addChild(entry.d);
        else holder->addChildAt(entry.d, index);
    }
}

// ----- snapshot -----

pf::Value KMovieClip::getCurrTexture(double s, bool isGetEffect) {
    // A clip holding just one image returns that image's own texture without drawing. The result
    // has no isNew, and its s is the image's scaleX rather than the scale asked for.
    if (numChildren() == 1) {
        if (auto img = std::dynamic_pointer_cast<KImage>(getChildAt(0))) {
            return pf::Value::object({{"t", TextureValue::wrap(img->texture())},
                                      {"x", img->x()},
                                      {"y", img->y()},
                                      {"img", pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(img))},
                                      {"s", img->scaleX()}});
        }
    }
    std::vector<std::pair<std::shared_ptr<pf::gpu::DisplayObject>, double>> hidden;
    // Every exit after children have been hidden must run this, or they would stay invisible on
    // screen.
    auto restore = [&hidden] {
        for (auto& [d, alpha] : hidden) d->setAlpha(alpha);
        hidden.clear();
    };
    try {
        const pf::gpu::Rectangle bounds = getBounds(this);
        // Written as a negated test so that NaN sizes are refused along with empty ones. No child
        // is hidden yet, so nothing needs restoring.
        if (!(bounds.width > 0) || !(bounds.height > 0)) return pf::Value::null();
        if (!isGetEffect) {
            for (const auto& child : children()) {
                const std::string& n = child->name();
                if (n == "kgame_effect" || n.find("_刀光") != std::string::npos) {
                    hidden.emplace_back(child, child->alpha());
                    child->setAlpha(0);
                }
            }
        }
        // Sizes are cut to whole pixels: a width of 3 at scale 0.25 gives 0.75, thus 0, and the
        // result is null.
        const int w = static_cast<int>(bounds.width * s), h = static_cast<int>(bounds.height * s);
        if (w <= 0 || h <= 0) {
            restore();
            return pf::Value::null();
        }
        auto texture = std::make_shared<KRenderTexture>(w, h, true, 1);
        // The move to the origin comes before the scaling. With bounds.x -20 and scale 2, the left
        // edge goes to 0 and stays there; after scaling it would lie at -40, and a shift of 20
        // would fall short.
        pf::gpu::Matrix m = pf::gpu::Matrix::translation(-bounds.x, -bounds.y);
        m.scale(s, s);
        texture->draw(*this, m);
        restore();
        // The position is reported in unscaled clip units, and isNew tells the caller that this
        // texture was drawn for the call.
        return pf::Value::object({{"t", TextureValue::wrap(texture)},
                                  {"x", bounds.x},
                                  {"y", bounds.y},
                                  {"s", s},
                                  {"isNew", true}});
    } catch (const std::exception&) {
        restore();
        return pf::Value::null();
    }
}

// ----- lookups -----

std::shared_ptr<pf::gpu::DisplayObject> KMovieClip::getLibNameDisplay(std::string_view libName) const {
    // The search runs from the topmost child down, so the upper one wins if two share a library
    // name.
    const auto& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* element = dynamic_cast<IDisplay*>(it->get());
        if (element && element->displayLibName() == libName) return *it;
    }
    return nullptr;
}

pf::gpu::DisplayObject* KMovieClip::findDisplayByName(std::string_view str) {
    return Util::findDisplayByName(this, str);
}

pf::Value KMovieClip::getTextureGroupName(std::string_view libName) const {
    pf::Value groups = libObj_.get("otherGroup");
    if (!groups.isObject()) return pf::Value::null();
    pf::Value group = groups.get(libName);
    // A missing group and a missing table both give null, so callers have one case to test.
    return group.isNullish() ? pf::Value::null() : group;
}

std::shared_ptr<pf::gpu::DisplayObject> KMovieClip::getChildByTextureGroupName(std::string_view name) const {
    // Without a group table no child can match, so the walk over the children is skipped.
    if (!libObj_.get("otherGroup").isObject()) return nullptr;
    const auto& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* img = dynamic_cast<KImage*>(it->get());
        if (!img || !img->displayLibName()) continue;
        pf::Value group = getTextureGroupName(*img->displayLibName());
        // A group that is not a string never matches, even if its text form would equal the name.
        if (group.isString() && group.toString() == name) return *it;
    }
    return nullptr;
}

bool KMovieClip::isSameMatrix(const std::optional<pf::gpu::Matrix>& m1, const std::optional<pf::gpu::Matrix>& m2) {
    // An absent matrix equals nothing, not even another absent one. The comparison below is exact,
    // without tolerance, so the smallest difference counts as a change.
    if (!m1 || !m2) return false;
    return m1->tx == m2->tx && m1->ty == m2->ty && m1->a == m2->a && m1->b == m2->b && m1->c == m2->c &&
           m1->d == m2->d;
}
