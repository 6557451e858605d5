// BasicPerson: fight data, monster rows, test fight data of a player
// figure, and the skill-action table: a table named after the person's
// library and symbol whose rows, by label, give an action sequence that
// runs in place of the label and effect clips shown at named points of the
// person's frames while it runs.
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/MovieHelpers.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/BasicPerson.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

// A name from content becomes one file name inside the table folder.
bool safeFileName(const std::string& name) {
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "../x". The zero check
    // matters because a std::string can hold a zero byte in its middle, where C path functions
    // would end the name.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find(':') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string libraryFileName(const Value& lib) {
    // Only the last dot and what follows it are cut: "hero.v2.kmc" gives "hero.v2". A library
    // without a fileName gives an empty string, which setFightData takes as having no table.
    std::string file = lib.get("fileName").isNullish() ? std::string() : lib.get("fileName").toString();
    if (const auto dot = file.rfind('.'); dot != std::string::npos) file.erase(dot);
    return file;
}

Value tablePath(const std::string& file) { return Value("/res/" + Util::vmDir + "/" + file); }

}  // namespace

// ----- fight data -----

void BasicPerson::setFightData(const Value& o) {
    // The base class takes the data first, because the checks below read it back through
    // fightData(). Data that brings its own skillAction keeps it, and no table is looked up by
    // name.
    KGameSprite::setFightData(o);
    if (!fightData().isObject() || fightData().has("skillAction")) return;
    const std::string file = libraryFileName(libObj());
    if (file.empty()) return;
    std::string name = file;
    // With the library "hero.kmc" and a symbol whose pinyin is "boss" the table is
    // "hero_boss_Action". For the symbol "root" it is "hero_Action". The ".jobj" ending is added
    // in skillActionName.
    if (mcName() != "root") name += "_" + PinYinUtil::toPinyin(mcName());
    skillActionName(name + "_Action");
}

void BasicPerson::skillActionName(const std::string& nameIn) {
    const std::string name = PinYinUtil::toPinyin(nameIn) + ".jobj";
    // The name comes from content: it must stay one file of the table folder.
    if (!safeFileName(name)) {
        Log::debug("技能动作表名字不合法:" + nameIn, Log::ERROR);
        return;
    }
    // A table that has no Sheet1 object leaves skillActObj_ as it was, so a failed lookup does not
    // clear rows taken earlier.
    const Value table = KAssetManager::getInstance().readJson(tablePath(name).toString());
    const Value sheet = table.get("Sheet1");
    if (!sheet.isObject()) return;
    // Each label holds a list of rows, of which only the first counts. The list is replaced by
    // that row, or by null when empty, because startTableRow accepts a label only if its value is
    // an object. Values that are not lists stay as they are.
    if (auto rows = sheet.asObject())
        for (auto& [key, v] : rows->props())
            if (auto list = v.asArray()) v = list->length() > 0 ? list->get(0) : Value::null();
    skillActObj_ = sheet;
}

void BasicPerson::loadMosterID(const std::string& id) { fightDataId(id); }

void BasicPerson::fightDataId(const std::string& id) {
    // NaN stands for no pending timer: it fails the "> 0" test, so clearTimeout is called only for
    // a real id. The field is reset right after, so that a second call does not clear the same id
    // again.
    if (loadTimeout > 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(loadTimeout);
    loadTimeout = NaN;
    KAssetManager& assets = KAssetManager::getInstance();
    const Value dir(Util::vmDir);
    assets.addLoad("jinengbiao.jobj", dir);
    // The callback holds the person weakly, so a load under way does not keep it alive. If the
    // person is gone or being disposed when the table arrives, nothing is set.
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    assets.addLoad("guaiwuNPCbiao.jobj", dir, pf::Fn::make([weak, id](const Value& table, const Value&) {
                       auto self = std::static_pointer_cast<BasicPerson>(weak.lock());
                       if (!self || self->isDisposing()) return;
                       const Value rows = table.get(RoleInfo::MONSTER_SHEET).get(std::string_view(id));
                       // An id without a row still passes an empty object on. setFightData
                       // therefore runs in either case, and the lookup of the skill-action table
                       // by library name is not lost.
                       self->setFightData(rows.isArray() && rows.length() > 0 ? rows.get(Value(0))
                                                                               : Value::object());
                   }));
    assets.loadStart();
}

// With null info the callback skips the equipment, level and global effect steps, and the fight
// data carries the skill part alone.
void BasicPerson::skillId(const std::string& skill) { setDebugInfo(Value::null(), Value(skill)); }

void BasicPerson::setDebugInfo(const Value& infoText, const Value& skillText) {
    const Value info = infoText.isNullish() ? Value::null() : Util::formatParams(infoText);
    const Value skill = skillText.isNullish() ? Value::null() : Util::formatParams(skillText);
    KAssetManager& assets = KAssetManager::getInstance();
    const Value dir(Util::vmDir);
    if (auto keys = info.asObject()) {
        // Global effects name effect libraries: one file of the effect folder each.
        for (auto& [key, value] : keys->props()) {
            // Property keys begin with "全局特效属性_", which does not match this prefix, so their
            // values stay untouched. For the matching keys the pinyin name is written back into
            // info, and that is the value debugInfoLoaded later gives to setGlobalEffect.
            if (!key.starts_with("全局特效_")) continue;
            const std::string lib = PinYinUtil::toPinyin(value.toString());
            value = Value(lib);
            if (safeFileName(lib)) assets.addLoad(lib + ".kmc", Value("effect"));
        }
        // The equipment table is read from the app-storage copy only.
        assets.addLoad("wuqizhuangbeibiao.jobj", dir, {}, Value::null(), Value::null(), Value("/res"), false, 0, 1);
        for (const char* t : {"wuqizhuangbeishuzhibiao.jobj", "daojubiao.jobj", "renwushujubiao.jobj"})
            assets.addLoad(t, dir);
    }
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    // This table is queued after the equipment and role tables and carries the callback, since
    // debugInfoLoaded reads those tables with readJson. info and skill are captured by value
    // because the call has long returned by then.
    assets.addLoad("jinengbiao.jobj", dir, pf::Fn::make([weak, info, skill](const Value&, const Value&) {
                       auto self = std::static_pointer_cast<BasicPerson>(weak.lock());
                       if (!self || self->isDisposing()) return;
                       self->debugInfoLoaded(info, skill);
                   }));
    assets.loadStart();
}

// Builds one record in steps: "uo", "job" and "eo" from info, then the plugin hook, then "skill".
// Only the finished record goes to setFightData, at the very end.
void BasicPerson::debugInfoLoaded(const Value& info, const Value& skill) {
    KAssetManager& assets = KAssetManager::getInstance();
    Value data = Value::object();
    Value uo = Value::null(), eo = Value::object();
    int job = 1;
    if (info.isObject()) {
        // The equipment values join the equipment table, which the role keeps.
        Value equipment = assets.readJson(tablePath("wuqizhuangbeibiao.jobj").toString());
        if (!equipment.isObject()) equipment = Value::object();
        // Sheets of the value table are put into the equipment table by name, and one with an
        // equal name replaces the sheet there. The "e" keys below look their ids up in this joined
        // table.
        if (auto values = assets.readJson(tablePath("wuqizhuangbeishuzhibiao.jobj").toString()).asObject())
            for (const auto& [sheet, rows] : values->props()) equipment.set(std::string_view(sheet), rows);
        RoleInfo& role = RoleInfo::getInstance();
        role.wuqi = equipment;
        if (info.has("lv")) {
            // Job is 1 when info has no "lv", but 0 when "lv" is there without a job. The row is
            // found by job name, then by level: job 2 with lv 30 reads the first entry under
            // getJobName(2), "30". If there is none, uo stays null.
            job = info.get("job").isNullish() ? 0 : info.get("job").toInt32();
            const Value row = assets.readJson(tablePath("renwushujubiao.jobj").toString())
                                  .get(std::string_view(Util::getJobName(job)))
                                  .get(std::string_view(info.get("lv").toString()));
            if (row.isArray() && row.length() > 0) uo = row.get(Value(0));
        }
        if (info.has("job") || info.has("lv")) {
            // The role gets "level" from "lv" only when info has no level of its own. This has to
            // happen before setDebugInfo hands the record over.
            if (!info.has("level") && info.has("lv")) info.set("level", info.get("lv"));
            role.setDebugInfo(info);
        }
        if (auto keys = info.asObject())
            for (const auto& [key, value] : keys->props()) {
                // What follows the prefix is the effect's name: "全局特效_刀光" calls setGlobalEffect
                // with "刀光".
                if (key.starts_with("全局特效属性_")) {
                    setGlobalEffectProperty(key.substr(std::string_view("全局特效属性_").size()), value);
                } else if (key == "color") {
                    setImageColorByStr(value.toString());
                } else if (key.starts_with("全局特效_")) {
                    setGlobalEffect(key.substr(std::string_view("全局特效_").size()), value);
                } else if (key.size() > 1 && key[0] == 'e' && key.find_first_not_of("0123456789", 1) == std::string::npos) {
                    // A key such as "e3" puts the equipment whose id is the value at position "3";
                    // "e" alone or "e3a" does not get here. The entry is complete before eo.set
                    // stores it, so an exception drops this one piece and the loop goes on.
                    try {
                        const std::string id = value.toString();
                        const std::string position = key.substr(1);
                        eo.set(std::string_view(position),
                               Value::object({{"equipId", value},
                                              {"info", role.getPropInfo(id)},
                                              {"position", Value(position)},
                                              {"data", equipment.get(std::string_view(id))}}));
                    } catch (const std::exception&) {
                    }
                }
            }
        data.set("uo", uo);
        data.set("job", Value(job));
        data.set("eo", eo);
    }
    // The hook also runs without info, and then gets an empty record, a null uo, an empty eo and
    // job 1. It is called before the skills are added, its return value is not used, and an
    // exception is logged without stopping the rest.
    if (const Value hook = Util::pluginObj().get("formatUserInfo"); hook.isFunction()) {
        try {
            const Value args[] = {data, uo, eo, Value(job)};
            hook.call(args);
        } catch (const std::exception& e) {
            Log::debug(std::string("formatUserInfo:") + e.what(), Log::ERROR);
        }
    }
    if (skill.isObject()) {
        Value skills = Value::object();
        if (auto keys = skill.asObject())
            for (const auto& [key, value] : keys->props()) {
                // This key stands for the whole skill set: it replaces what was gathered so far
                // and ends the loop, so keys after it have no effect. Its value is the job to
                // match. The result, and with it data's "skill", is null when no row fits.
                if (key == "所有技能动作") {
                    skills = allSkillActions(value);
                    break;
                }
                skills.set(std::string_view(key), Value::object({{"lv", value}}));
            }
        data.set("skill", skills);
        RoleInfo::getInstance().checkSkillEffectLoad(mcObj(), skills);
    }
    setFightData(data);
}

Value BasicPerson::allSkillActions(const Value& job) {
    const Value table = KAssetManager::getInstance().readJson(tablePath("jinengbiao.jobj").toString());
    Value sheet = table.get(RoleInfo::SKILL_ACTION_SHEET);
    if (!sheet.isObject()) sheet = table.get("技能");
    const Value skills = table.get("技能");
    Value out = Value::object();
    bool any = false;
    if (auto* keys = sheet.objectPtr())
        for (const auto& [key, rows] : *keys) {
            auto list = rows.asArray();
            if (!list) continue;
            for (std::size_t i = list->length(); i-- > 0;) {
                const Value row = list->get(static_cast<int>(i));
                if (!row.isObject()) continue;
                // The default is set before the merge below. A row without a level therefore keeps
                // "1" even if its base skill has a level, since the merge only fills fields the
                // row lacks.
                if (row.get("level").isNullish()) row.set("level", "1");
                if (const Value n = row.get("numberID"); !n.isNullish()) {
                    // numberID names a skill in the "技能" sheet, and the first row there lends its
                    // fields. The row's own fields win. Job may come from the base too, so the job
                    // test has to wait until this loop is done.
                    const Value base = skills.get(std::string_view(n.toString())).get(Value(0));
                    if (auto* fields = base.objectPtr())
                        for (const auto& [f, v] : *fields)
                            if (!row.has(std::string_view(f))) row.set(std::string_view(f), v);
                }
            }
            for (const Value& row : list->items())
                if (row.isObject() && looseEquals(row.get("job"), job)) {
                    // The first row of the job decides the level, and later rows under the same
                    // key are not looked at.
                    out.set(std::string_view(key), Value::object({{"lv", row.get("level")}}));
                    any = true;
                    break;
                }
        }
    return any ? out : Value::null();
}

// ----- the skill-action table -----

bool BasicPerson::startTableRow(const std::string& label) {
    // False tells the caller that the label has no row and nothing was changed. Otherwise the row
    // becomes the current skill, and its id falls back to skillName before currSkillObj receives
    // it.
    const Value row = skillActObj_.get(std::string_view(label));
    if (!row.isObject()) return false;
    skillAct_ = row;
    if (row.get("id").isNullish()) row.set("id", row.get("skillName"));
    currSkillObj(row);
    if (isUser) hiddenGlobalEffect("刀光", false);
    // showRowEffect counts through the row's effects with this number, so it must restart at 0 or
    // the new row would begin in the middle of its list.
    showSkillEI_ = 0;
    rowEffectFrame_ = -1;
    gotoAndPlayAct(row.get("action").isNullish() ? label : row.get("action").toString());
    return true;
}

void BasicPerson::showRowEffect(const Value& position) {
    const Value row = skillAct_;
    // Each call shows the next effect of the running row. The first call turns the row's texts
    // into lists and stores them back in the row, so later calls and later runs find a list and
    // skip the parsing.
    if (!row.isObject() || row.get("effect").isNullish()) return;
    Value list = row.get("effect");
    if (list.isString()) {
        Value props = row.get("property");
        if (props.isString()) {
            const std::string text = props.toString();
            // The objects are separated by ";" in the text and joined into one JSON array:
            // {"s":2};{"d":-1} becomes [{"s":2},{"d":-1}]. Empty parts are left out, so the length
            // of joined, not the loop position, decides whether a comma is due.
            std::string joined = "[";
            for (const std::string& part : movie::splitFields(text, ';')) {
                if (part.empty()) continue;
                if (joined.size() > 1) joined += ",";
                joined += part;
            }
            joined += "]";
            std::optional<Value> parsed = pf::Json::parse(joined);
            if (parsed && parsed->isArray()) {
                props = *parsed;
                row.set("property", props);
            } else {
                Log::debug("JSON错误:" + text + " ", Log::ERROR);
                // Text that does not parse costs only the properties: the effects are still
                // listed, without a pobj to adjust them.
                props = Value::array();
            }
        } else if (props.isNullish()) {
            props = Value::array();
            row.set("property", props);
        }
        Value entries = Value::array();
        int n = 0;
        for (const std::string& item : movie::splitFields(list.toString(), ';')) {
            if (item.empty()) continue;
            std::string lib, mc = item;
            // "fx:slash" names library "fx" and symbol "slash". Without a colon the row's model
            // library is used if it has the symbol, else the person's own library.
            if (const auto colon = item.find(':'); colon != std::string::npos) {
                lib = item.substr(0, colon);
                mc = item.substr(colon + 1);
            } else {
                const Value model = row.get("model");
                const std::string modelName = model.isNullish() ? std::string() : model.toString();
                const Value modelLib = KAssetManager::getInstance().getLibObj(modelName + ".kmc");
                lib = !modelName.empty() && KAssetManager::getInstance().getMCObject(modelLib, mc).isObject()
                          ? modelName
                          : libraryFileName(libObj());
            }
            entries.asArray()->push(
                Value::object({{"libStr", Value(lib)}, {"mcStr", Value(mc)}, {"pobj", props.get(Value(n))}}));
            // Only items that are not empty are counted, as with the properties, so "a;;b" pairs a
            // with property 0 and b with property 1.
            ++n;
        }
        list = entries;
        row.set("effect", list);
    }
    // The count moves on even when nothing can be shown, which keeps effects and calls in step.
    // With two effects, a third call finds no entry and returns.
    const int index = showSkillEI_++;
    const Value entry = list.get(Value(index));
    if (!entry.isObject()) return;
    const Value pobj = entry.get("pobj");
    Value point = Value::null();
    // A point named by "p" must exist in this frame; if it does not, the effect is left out
    // instead of moving to another point. Without "p" the first point of the record is taken.
    if (pobj.isObject() && !pobj.get("p").isNullish()) point = position.get(std::string_view(pobj.get("p").toString()));
    else if (auto* points = position.objectPtr(); points && points->begin() != points->end())
        point = points->begin()->second;
    if (point.isObject()) showEffectClip(entry, point);
}

void BasicPerson::showEffectClip(const Value& entry, const Value& point) {
    const std::string libName = entry.get("libStr").toString();
    Value lib = KAssetManager::getInstance().getLibObj(libName + ".kmc");
    // The person's own library serves when the asset manager has none under that name. The clip
    // becomes a sibling of the person, so without a parent nothing is made.
    if (lib.isNullish() && libName == libraryFileName(libObj())) lib = libObj();
    if (!lib.isObject() || !parent()) return;
    auto clip = KGameSprite::create(lib, entry.get("mcStr").toString());
    if (!clip->mcObj().isObject()) return;
    const Value p = entry.get("pobj");
    // A field that is absent, null or not a number gives the default, so an entry without
    // properties shows at the person's scale, opaque and facing the person's way.
    auto num = [&](std::string_view key, double def) {
        const Value v = p.isObject() ? p.get(key) : Value::null();
        return v.isNullish() || std::isnan(v.toNumber()) ? def : v.toNumber();
    };
    clip->scale(scale() * num("s", 1));
    clip->prop_user = std::static_pointer_cast<KGameSprite>(sharedFromThis());
    clip->group(group());
    clip->setAlpha(num("a", 1));
    if (p.isObject() && !p.get("b").isNullish()) clip->setBlendMode(p.get("b").toString());
    // The point is in the person's own coordinates.
    const pf::gpu::Point at =
        getTransformationMatrix(parent()).transformPoint(point.get("x").toNumber(), point.get("y").toNumber());
    clip->setX(at.x);
    clip->setY(at.y);
    // The two signs multiply: a person facing left (-1) with "d" -1 gives 1, and the clip is not
    // turned.
    if (gameDirection() * num("d", 1) < 0) clip->turnDirection(true);
    parent()->addChild(clip);
    clip->play();
    // The clip itself holds this listener. A shared pointer in it would make a cycle that keeps
    // the clip alive for good.
    std::weak_ptr<pf::gpu::DisplayObject> weak = clip;
    clip->addEventListener(EVENT_FRAME_COMPLETE, [weak](pf::gpu::Event&) {
        if (auto c = std::static_pointer_cast<KGameSprite>(weak.lock()); c && !c->isDisposing()) c->dispose();
    });
}
