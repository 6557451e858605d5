// The course data tables: built-in defaults, stored data tables and pushes.
#include "net/SData.h"

#include "core/Config.h"
#include "net/MyResourceVersion.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"

// Keeps the course tables, each as one dynamic value. The class, mission and task tables are
// loaded on first access, from the stored data table or else from a built-in default, while the
// chat list starts without loading. SData::onPush later replaces whole tables with the server's,
// and SData::onRestart drops the class, mission and chat instances so that the next access makes
// them anew. The task table has its own slot and its own reset.
std::shared_ptr<SData_Class> SData_Class::instance;
std::shared_ptr<SData_Mission> SData_Mission::instance;
std::shared_ptr<SData_Chat> SData_Chat::instance;

namespace {
using pf::Value;

Value text(const std::string& s) { return Value(s); }

// The stored table of `id`, or the built-in one.
Value load(const char* id, bool useLocal, const Value& builtIn) {
    // With useLocal set the store is not even asked. Otherwise a null answer means there is no
    // stored table, and the built-in one is used.
    if (!useLocal) {
        Value stored = MyResourceVersion::getInstance().getDataTable(id);
        if (!stored.isNullish()) {
            Config::Log(std::string("使用服务器数据：") + id, pf::Json::stringify(stored).value_or(""));
            return stored;
        }
    }
    Config::Log(std::string("使用本地数据：") + id, pf::Json::stringify(builtIn).value_or(""));
    return builtIn;
}

// Missions take these in turn by (m - 1) % 5, so the sixth mission of a lesson starts over with
// the first kind.
const char* const kKinds[] = {"单选", "连线", "拖动", "拖动相同", "找出目标"};
}  // namespace

Value SData_Class::builtIn() {
    Value math = Value::object();
    for (int k = 1; k <= 8; ++k) {
        Value steps = Value::array({text("SWF_lesson" + std::to_string(200 + k))});
        // Only lessons 1 to 6 get missions; 7 and 8 have just their movie. Lesson 2 gets 2011 to
        // 2019, the same ids that SData_Mission::builtIn creates, so the two formulas must change
        // together.
        if (k <= 6)
            for (int m = 1; m <= 9; ++m) steps.asArray()->push(Value(2000 + 10 * (k - 1) + m));
        math.asObject()->set(std::to_string(200 + k),
                             Value::object({{"name", text("第" + std::to_string(k) + "课")}, {"步骤", steps}}));
    }
    Value classics = Value::object();
    for (int k = 1; k <= 3; ++k)
        classics.asObject()->set(std::to_string(400 + k),
                                 Value::object({{"name", text("国学" + std::to_string(k))},
                                                {"步骤", Value::array({text("SWF_lesson" + std::to_string(400 + k))})}}));
    // Every subject is present even when it has no lessons. The beginClasses numbers are the bases
    // of the lesson ids: 200 for 201 to 208, 400 for 401 to 403.
    return Value::object({{"识字", Value::object()},
                          {"英语", Value::object()},
                          {"数学", math},
                          {"拼音", Value::object()},
                          {"国学", classics},
                          {"beginClasses", Value::object({{"识字", Value(0)},
                                                          {"拼音", Value(100)},
                                                          {"数学", Value(200)},
                                                          {"英语", Value(300)},
                                                          {"国学", Value(400)}})}});
}

SData_Class::SData_Class() : Dic(load("class", onTestUseLocal, builtIn())) {}

SData_Class& SData_Class::getInstance() {
    if (!instance) instance = std::shared_ptr<SData_Class>(new SData_Class());
    return *instance;
}

Value SData_Mission::builtIn() {
    Value table = Value::object();
    for (int lesson = 0; lesson < 6; ++lesson)
        for (int m = 1; m <= 9; ++m) {
            // The lesson counts from 0 here: lesson 1 with m = 5 gives 2015. The loops make 54
            // entries, 2001 to 2059, without ids ending in 0.
            const int id = 2000 + 10 * lesson + m;
            Value data = Value::object({{"swf", text("SWF_" + std::to_string(id))}});
            if (id == 2007) data.asObject()->set("answers", Value::array({text("btn_a1")}));
            if (id == 2015 || id == 2031) data.asObject()->set("不交换", Value(1));
            table.asObject()->set(std::to_string(id),
                                  Value::object({{"类型", text(kKinds[(m - 1) % 5])},
                                                 {"音效", text("title_" + std::to_string(id))},
                                                 {"title", text("第" + std::to_string(id) + "题")},
                                                 {"数据", data}}));
        }
    return table;
}

SData_Mission::SData_Mission() : Dic(load("mission", onTestUseLocal, builtIn())) {}

SData_Mission& SData_Mission::getInstance() {
    if (!instance) instance = std::shared_ptr<SData_Mission>(new SData_Mission());
    return *instance;
}

namespace {
// An empty pointer means not loaded yet, which keeps that state apart from a loaded table of
// whatever value.
std::unique_ptr<Value>& taskTable() {
    static std::unique_ptr<Value> table;
    return table;
}
}  // namespace

Value SData_Task::builtIn() {
    Value weekly = Value::object();
    for (int n = 1; n <= 5; ++n) weekly.asObject()->set(std::to_string(n), Value::object({{"name", text("每周任务" + std::to_string(n))}}));
    return Value::object(
        {{"每周", weekly}, {"每周奖励", Value::object({{"道具概率", Value(0.02)}, {"金币", text("50-100")}})}});
}

Value& SData_Task::Dic() {
    // The fixed false means a stored task table is always preferred, independent of
    // onTestUseLocal. The returned reference is valid until reset().
    if (!taskTable()) taskTable() = std::make_unique<Value>(load("task", false, builtIn()));
    return *taskTable();
}

void SData_Task::reset() { taskTable().reset(); }

SData_Chat& SData_Chat::getInstance() {
    if (!instance) instance = std::make_shared<SData_Chat>();
    return *instance;
}

void SData::onPush(const Value& body) {
    auto fields = body.asObject();
    if (!fields) return;
    // Presence of the key decides, not its value, and the table is replaced whole, not merged.
    // getInstance may first load a table that is then overwritten at once.
    if (fields->has("class")) SData_Class::getInstance().Dic = fields->get("class");
    if (fields->has("mission")) SData_Mission::getInstance().Dic = fields->get("mission");
    if (fields->has("chat")) SData_Chat::getInstance().Arr = fields->get("chat");
}

// References obtained earlier from getInstance must not be used after this; fetch them again.
void SData::onRestart() {
    SData_Class::instance = nullptr;
    SData_Mission::instance = nullptr;
    SData_Chat::instance = nullptr;
}
