// KGameSprite: lasting effects. Which rows of a skill apply at its start
// and at a landed hit (for the hitter and for the sprite hit), the hit
// store of rows that hits and time use up, the cooldown of a skill's rows,
// the running named values, the end of an action, and the hand-over of
// running values to a new model. One row at a time goes to the runner
// (BufferRunner).
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/MovieHelpers.h"
#include "fight/hud/RoleInfo.h"
#include "fight/sprite/BufferRunner.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

// Moves skill rows from the sheets to where they take effect, on a clock that falls back to the
// movie clip's time when no timer service exists. addBuffer gates a skill, execBufferById clones
// its rows, and flushBufferAction runs them at once, stores them on either sprite or leaves them
// with the skill. Stored rows live in bufferCatch under the skill id, with a suffix for rows won
// by hits, until checkBufferTimeout, bufferHitFin, clearBufferAction or removeBuffer takes them
// out. cdCatch_ holds the last start per skill id, and bufferCatchObj_ holds running values by var
// name, which can be saved and restored by row id.
double now() {
    KSetTimeout* t = KSetTimeout::instance();
    return t ? t->getNow() : KMovieClip::nowMs();
}

Value skillSheet(std::string_view sheet) {
    return KAssetManager::getInstance().getLibObj("jinengbiao.jobj").get(sheet);
}

// A member that is present but null counts as missing, so an empty cell behaves like no cell at
// all.
bool has(const Value& row, const char* key) { return row.isObject() && !row.get(key).isNullish(); }

// A row kept for the skill's action: no time, bound to an action, no count.
bool actionRow(const Value& row) { return !has(row, "numTime") && has(row, "action") && !has(row, "num"); }

// A missing num means one, so numTime 500 alone gives a span of 500, and with num 3 a span of
// 1500.
double countOf(const Value& row) { return has(row, "num") ? row.get("num").toNumber() : 1; }

// Runs f over every key of the store, drops the keys left empty.
template <class F>
void eachKey(Value& store, F&& f) {
    // The callback gets the stored list itself and may erase rows in place. Values that are not
    // arrays are skipped and keep their key.
    auto* o = store.objectPtr();
    if (!o) return;
    std::vector<std::string> empty;
    for (const auto& [key, list] : *o) {
        if (auto a = list.asArray()) {
            f(key, a->items());
            if (a->length() == 0) empty.push_back(key);
        }
    }
    // Emptied keys are removed after the walk, since removing them inside the loop would change
    // the map being iterated.
    for (const std::string& key : empty) store.remove(Value(key));
}

}  // namespace

// Answers whether the skill may go ahead; false means it is cooling down or a cost check failed.
// With isAddBuffer false it makes the same checks but stamps no cooldown and runs no rows.
bool KGameSprite::addBuffer(const Value& o, KGameSprite* u_g, bool isAddBuffer) {
    if (!o.isObject()) return false;
    if (!bufferCatch.isObject()) bufferCatch = Value::object();
    const std::string id = o.get("id").toString();
    // A skill that still holds rows under its id is accepted before cooldown and cost are looked
    // at, and its rows are not started again.
    if (bufferCatch.has(std::string_view(id))) return true;
    const double t = now();
    const double cd = o.get("cd").toNumber();
    // With cd 3000 and a start noted at 10000, a call at 12000 is refused (2000 < 3000) and one at
    // 13000 passes.
    if (has(o, "cd") && cdCatch_.isObject() && cdCatch_.has(std::string_view(id)) &&
        t - cdCatch_.get(std::string_view(id)).toNumber() < cd)
        return false;
    if (has(o, "expendId")) {
        const Value costs = skillSheet("技能消耗");
        const std::vector<std::string> ids = movie::splitFields(o.get("expendId").toString(), ';');
        // Cost ids without an array of rows in the sheet are ignored; the first failing check
        // refuses the skill.
        for (std::size_t i = ids.size(); i-- > 0;) {
            const Value rows = costs.isObject() ? costs.get(std::string_view(ids[i])) : Value::null();
            if (rows.isArray() && !checkExpend(rows)) return false;
        }
    }
    if (isAddBuffer) {
        if (has(o, "cd")) {
            if (!cdCatch_.isObject()) cdCatch_ = Value::object();
            cdCatch_.set(std::string_view(id), Value(t));
        }
        // An entry with a time member gets its cooldown stamped above, but its rows are left for a
        // separate execBufferByObj call.
        if (!has(o, "time")) execBufferByObj(o, u_g);
    }
    return true;
}

void KGameSprite::execBufferByObj(const Value& o, KGameSprite* u_g, bool restartCD, const Value& u_data) {
    if (!o.isObject()) return;
    if (restartCD && has(o, "cd")) {
        if (!cdCatch_.isObject()) cdCatch_ = Value::object();
        cdCatch_.set(std::string_view(o.get("id").toString()), Value(now()));
    }
    execBufferById(o.get("buffer"), o.get("id").toString(), u_g, o.get("action"), u_data);
}

// Both a skill's start and a landed hit come through here. No u_g and no u_data marks the start,
// and that case alone writes the leftover rows to the store.
void KGameSprite::execBufferById(const Value& bufferID, const std::string& id, KGameSprite* u_g, const Value& action,
                                 const Value& u_data) {
    if (bufferID.isNullish()) return;
    const Value sheet = skillSheet("技能功能");
    if (!sheet.isObject()) return;
    std::vector<Value> kept;
    const std::vector<std::string> ids = movie::splitFields(bufferID.toString(), ';');
    for (std::size_t i = ids.size(); i-- > 0;) {
        const Value rows = sheet.get(std::string_view(ids[i]));
        if (!rows.isArray()) continue;
        // The rows are cloned because the steps below write execTime, action and later num into
        // them, which must not reach the shared sheet.
        const Value copy = Util::clone(rows);
        flushBufferAction(copy, id, u_g, action, u_data);
        for (const Value& r : copy.asArray()->items()) kept.push_back(r);
    }
    // At the skill's start the rows that stay are its action rows.
    if (!u_g && u_data.isNullish()) {
        if (!bufferCatch.isObject()) bufferCatch = Value::object();
        // An empty list must not stay under the id, because addBuffer takes the mere presence of
        // the key as a skill already held.
        if (kept.empty())
            bufferCatch.remove(Value(id));
        else
            bufferCatch.set(std::string_view(id), Value::array(std::move(kept)));
    }
}

// Splits the list in place: rows that are run, stored elsewhere or refused are erased, and what
// remains is for the caller. Walking from the end keeps the unvisited indexes valid across
// erasures.
void KGameSprite::flushBufferAction(const Value& arr, const std::string& id, KGameSprite* u_g, const Value& action,
                                    const Value& u_data) {
    auto list = arr.asArray();
    if (!list) return;
    auto& rows = list->items();
    const double t = now();
    for (std::size_t i = rows.size(); i-- > 0;) {
        // Held as its own value, not a reference into the list, because the branches below still
        // use the row after erasing its slot.
        const Value row = rows[i];
        if (has(row, "con") && !checkCon(row, u_g)) {
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Stamped before the row is routed, since rows stored on either sprite are later timed
        // from it.
        row.set("execTime", Value(t));
        const bool forOther = row.get("target").toString() == "2";
        // These rows run immediately and are not stored. One aimed at the other sprite needs u_g;
        // one for this sprite runs only without u_g, so a hit does not run it a second time.
        if (row.get("countType").toString() == "3") {
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            if (forOther) {
                if (u_g) u_g->execBuffer(row);
            } else if (!u_g) {
                execBuffer(row);
            }
        } else if (has(row, "range")) {
            // A ranged row is stored only if the id of the box in u_data equals its range;
            // otherwise it is dropped for this call.
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            if (!u_data.isNullish() && u_data.get("u_o").get("id").toString() == row.get("range").toString())
                addBufferCatch(id + "_underattack", row);
        } else if (forOther) {
            // With no other sprite present, as at the skill's start, the row is simply dropped
            // from this clone; a later hit clones the sheet afresh.
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            if (u_g) u_g->addBufferCatch(id + "_attack", row);
        } else {
            row.set("action", action);
        }
    }
}

// Keeps at most one row per row id under a key, so repeated hits neither stack a row nor restart
// its time.
void KGameSprite::addBufferCatch(const std::string& id, const Value& o) {
    if (!bufferCatch.isObject()) bufferCatch = Value::object();
    Value list = bufferCatch.get(std::string_view(id));
    if (!list.isArray()) {
        list = Value::array();
        bufferCatch.set(std::string_view(id), list);
    }
    auto& rows = list.asArray()->items();
    const std::string rowId = o.get("id").toString();
    for (Value& old : rows) {
        if (old.get("id").toString() != rowId) continue;
        // A timed row whose time ran out makes room for the new one.
        if (has(old, "numTime") &&
            now() - old.get("execTime").toNumber() > countOf(old) * old.get("numTime").toNumber())
            old = o;
        return;
    }
    rows.push_back(o);
}

void KGameSprite::execBuffer(const Value& o, bool isClone) {
    // The runner is made on first use through the factory; without a factory the row is silently
    // not run.
    if (!ebl_ && bufferRunnerFactory) ebl_ = bufferRunnerFactory(*this);
    if (!ebl_) return;
    ebl_->start(isClone ? Util::clone(o) : o);
}

void KGameSprite::checkBufferTimeout() {
    // Time and conditions end rows here; hits are counted once, by
    // bufferHitFin, so a row of num n serves n hits.
    const double t = now();
    // The comparison is strict: a row started at 1000 with numTime 500 and num 2 is still held at
    // 2000 and goes at the first check after that.
    eachKey(bufferCatch, [&](const std::string&, std::vector<Value>& rows) {
        for (std::size_t i = rows.size(); i-- > 0;) {
            const Value& row = rows[i];
            bool drop = false;
            if (has(row, "con") && !checkCon(row, nullptr))
                drop = true;
            else if (has(row, "numTime"))
                drop = countOf(row) * row.get("numTime").toNumber() < t - row.get("execTime").toNumber();
            if (drop) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        }
    });
}

// Call once per hit. A row with num 3 goes to 2, then 1, and is erased on the third hit; an
// untimed row without num goes on the first, unless it is bound to an action.
void KGameSprite::bufferHitFin() {
    eachKey(bufferCatch, [](const std::string&, std::vector<Value>& rows) {
        for (std::size_t i = rows.size(); i-- > 0;) {
            const Value& row = rows[i];
            if (has(row, "numTime") || actionRow(row)) continue;
            if (!has(row, "num") || row.get("num").toNumber() <= 1)
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            else
                row.set("num", Value(row.get("num").toNumber() - 1));
        }
    });
}

// Ends the action rows of one skill, or of every key when id is null. Timed and counted rows
// survive, so an effect can outlast the action that began it.
void KGameSprite::clearBufferAction(const Value& id) {
    if (isModifyF_label) f_label(std::nullopt);
    const std::optional<std::string> only = id.isNullish() ? std::nullopt : std::optional(id.toString());
    eachKey(bufferCatch, [&](const std::string& key, std::vector<Value>& rows) {
        if (only && key != *only) return;
        std::erase_if(rows, [](const Value& r) { return actionRow(r); });
    });
    // When a named skill is not the current one, the defaults are left alone so that the running
    // skill keeps its state and looks.
    if (!only || currSkillObj_.get("id").toString() == *only) recoverDefault();
}

// Matches the exact key only; rows stored under the same id with the _attack or _underattack
// suffix remain.
void KGameSprite::removeBuffer(const std::string& bufferID) {
    if (bufferCatch.isObject()) bufferCatch.remove(Value(bufferID));
}

void KGameSprite::recoverDefault() {
    currSkillObj(Value::null());
    gotoSkillObj = Value::null();
    // Without pl the power reads as 0, which differs from 1, so a user sprite has the effect
    // hidden in that case too.
    const double power = pl.isNullish() ? 0 : pl.get("powerBL").toNumber();
    if (isUser && power != 1) hiddenGlobalEffect("刀光", true);
    removeHiddenImg("_guang");
    if (auto* effects = srcGlobalEffect.objectPtr())
        for (const auto& [name, lib] : *effects) setGlobalEffect(name, lib);
    if (auto* colours = srcColorObj.objectPtr())
        for (const auto& [link, c] : *colours)
            setImageColor(link, c.get("col").toNumber(),
                          c.get("bm").isNullish() ? std::nullopt : std::optional(c.get("bm").toString()));
    // Cleared once put back, so the saved effects and colours are not applied again by the next
    // call.
    srcGlobalEffect = Value::null();
    srcColorObj = Value::null();
}

void KGameSprite::execEffect(const Value& effectStr) {
    if (effectStr.isNullish()) return;
    const Value pairs = Util::formatParams(effectStr);
    auto* o = pairs.objectPtr();
    if (!o) return;
    for (const auto& [rawKey, value] : *o) {
        std::string key = rawKey;
        // The cast to unsigned char is required: tolower is undefined for negative values, and the
        // bytes of Chinese keys can be negative as plain char.
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string text = value.isNullish() ? std::string() : value.toString();
        bool percent = false;
        // The percent sign counts only after at least one character, and everything from it
        // onwards is cut before the number is read.
        if (const auto at = text.find('%'); at != std::string::npos && at > 0) {
            percent = true;
            text.erase(at);
        }
        // Empty text becomes NaN and is skipped, rather than being applied as zero.
        double n = text.empty() ? NaN : Value(text).toNumber();
        if (std::isnan(n)) continue;
        if (key == "霸体") {
            if (btl.isNullish()) continue;
            if (percent) n = maxBatiNum * n / 100;
            batiTake(n);
        } else if (key == "hp") {
            // With maxHP 300, "-10%" becomes -30; without the sign, "-10" is passed on as it
            // stands.
            if (percent) n = maxHP * n / 100;
            modifyHP(n);
        }
    }
}

// One running value per var: an earlier holder is disposed first, which ends its timer and clip
// before the new row takes the name.
void KGameSprite::addBufferObj(const Value& o) {
    if (!o.isObject()) return;
    if (!bufferCatchObj_.isObject()) bufferCatchObj_ = Value::object();
    const std::string var = o.get("var").toString();
    if (bufferCatchObj_.has(std::string_view(var))) bufferDispose(bufferCatchObj_.get(std::string_view(var)));
    bufferCatchObj_.set(std::string_view(var), o);
}

// Accepts either the row itself or the var name it is held under; an unknown name does nothing.
void KGameSprite::bufferDispose(const Value& o) {
    try {
        Value row = o;
        if (!o.isObject()) row = bufferCatchObj_.isObject() ? bufferCatchObj_.get(std::string_view(o.toString())) : Value();
        if (!row.isObject()) return;
        const std::string var = row.get("var").toString();
        // Comparing identity lets an old row be disposed after another has taken its var without
        // removing the newer one. Freeing the name comes before the timer and clip work, so an
        // exception there does not leave it occupied.
        if (bufferCatchObj_.isObject() && bufferCatchObj_.get(std::string_view(var)).identity() == row.identity())
            bufferCatchObj_.remove(Value(var));
        if (KSetTimeout* t = KSetTimeout::instance(); t && has(row, "timeoutID"))
            t->clearTimeout(row.get("timeoutID").toNumber());
        if (auto km = row.get("km").asHost<KMovieClip>()) {
            // A clip with a closing label plays it, 结束 before 销毁, with completeDispose set
            // beforehand; a clip with neither is disposed at once.
            const char* label = km->getIsExistLabel("结束") ? "结束" : km->getIsExistLabel("销毁") ? "销毁" : nullptr;
            if (label) {
                km->completeDispose = true;
                km->gotoAndPlayLabel(label);
            } else {
                km->dispose();
            }
        }
    } catch (const std::exception&) {
    }
}

Value KGameSprite::getSaveBufferCatchObj() const {
    auto* kept = bufferCatchObj_.objectPtr();
    if (!kept || kept->size() == 0) return Value::null();
    Value out = Value::object();
    // Saved under the row's id rather than its var, because restoring looks the skill content up
    // by id.
    for (const auto& [var, row] : *kept)
        out.set(std::string_view(row.get("id").toString()), Value::object({{"st", row.get("startTime")}}));
    return out;
}

// Restarts saved effects from the first row of each id's current skill content. Ids that no longer
// yield rows are skipped, and an exception ends the whole restore quietly.
void KGameSprite::setSaveBufferCatchObj(const Value& buffer) {
    auto* map = buffer.objectPtr();
    if (!map) return;
    try {
        const double t = now();
        for (const auto& [id, saved] : *map) {
            const Value rows = RoleInfo::getInstance().getSkillContent(id);
            if (!rows.isArray() || rows.length() == 0) continue;
            const Value first = rows.at(0);
            const Value st = saved.get("st");
            const bool known = !st.isNullish() && !std::isnan(st.toNumber());
            // A start time ahead of the clock counts as no time elapsed, so the remaining span
            // cannot exceed the full one.
            const double elapsed = known ? std::max(0.0, t - st.toNumber()) : 0;
            const bool timed = !has(first, "num") && has(first, "numTime");
            // With numTime 5000 and st 1000, a restore at 4000 leaves 2000 to run, and one at 7000
            // is skipped. Rows with a num, or without numTime, start in full.
            if (known && timed && first.get("numTime").toNumber() - elapsed < 0) continue;
            const Value copy = Util::clone(first);
            if (known && timed) {
                copy.set("srcNumTime", first.get("numTime"));
                copy.set("srcStartTime", st);
                copy.set("numTime", Value(first.get("numTime").toNumber() - elapsed));
            }
            // The copy is already private to this call, so the runner is told not to clone it
            // again.
            execBuffer(copy, false);
        }
    } catch (const std::exception&) {
    }
}

// May return null, either without a factory or when disposal began before a runner existed. The
// sprite keeps ownership, so callers must not delete the pointer.
BufferRunner* KGameSprite::ensureBufferRunner() {
    if (!ebl_ && bufferRunnerFactory && !isDisposing()) ebl_ = bufferRunnerFactory(*this);
    return ebl_.get();
}
