#pragma once
// The course data: the static tables that drive the learning road, each a
// singleton holding one plain key/value structure as it came from its
// source:
//
//   SData_Class    "class": subjects to lessons {name, nameOrder, 步骤}, and
//                  beginClasses (the base of each subject's lesson ids)
//   SData_Mission  "mission": mission id to {类型, 音效, title, 数据, ...}
//   SData_Task     "task": 每周 (weekly tasks) and 每周奖励 (the reward)
//   SData_Chat     the home screen's message list, null until filled
//
// A table comes from the data table the hot update stored ("class数据.data"
// and so on, used while its id has a version), else from the built-in
// default; a recorded version whose file is missing or unreadable is
// forgotten and the built-in table serves in the same run. The server's
// command-3 push replaces a table in memory only (onPush).
#include <memory>

#include "platform/dyn/Value.h"

class SData_Class {
public:
    static std::shared_ptr<SData_Class> instance;
    static SData_Class& getInstance();
    // Set before creation: the built-in table whatever is stored.
    static inline bool onTestUseLocal = false;
    static pf::Value builtIn();

    pf::Value Dic;

private:
    SData_Class();
};

class SData_Mission {
public:
    static std::shared_ptr<SData_Mission> instance;
    static SData_Mission& getInstance();
    static inline bool onTestUseLocal = false;
    static pf::Value builtIn();

    pf::Value Dic;

private:
    SData_Mission();
};

class SData_Task {
public:
    // The task table, made on first use; it outlives a restart of the module.
    static pf::Value& Dic();
    static pf::Value builtIn();
    // Drops the table (a new module load).
    static void reset();
};

class SData_Chat {
public:
    static std::shared_ptr<SData_Chat> instance;
    static SData_Chat& getInstance();

    pf::Value Arr = pf::Value::null();
};

class SData {
public:
    SData() = delete;
    // Command 3: each of "class", "mission", "chat" present replaces that
    // table unchanged; the replacement is not stored.
    static void onPush(const pf::Value& body);
    // The restart path: class, mission and message list are built again.
    static void onRestart();
};
