// The player push's fields.
#include "net/CMD101_Data.h"

#include "core/LogRedaction.h"
#include "net/NetTrace.h"
#include "platform/dyn/Json.h"

// The name passed to the base class is parsed for the command number, so cmd becomes 101; changing
// the text changes the number.
CMD101_Data::CMD101_Data()
    : CmdDataDefault("CMD101_Data"),
      gameProgress(pf::Value::null()),
      tasks(pf::Value::null()),
      dicOjbect(pf::Value::null()),
      customData(pf::Value::null()),
      dicEveryDay(pf::Value::null()),
      custom_change(pf::Value::null()),
      dicRole(pf::Value::null()),
      gameProgress_change(pf::Value::null()),
      tasks_change(pf::Value::null()),
      gameObject_change(pf::Value::null()),
      roles_change(pf::Value::null()) {}

namespace {

// A null or undefined value leaves the text unset instead of storing the word "null".
std::optional<std::string> textOf(const pf::Value& v) {
    if (v.isNullish()) return std::nullopt;
    return v.toString();
}

}  // namespace

// Called by initF for each key of the body other than the result and the reason. A pushed null
// still counts as a value: it sets gold to 0 and clears nick, while a key missing from the body
// leaves its field as it was.
bool CMD101_Data::setDefaultValue(std::string_view key, const pf::Value& value) {
    // The value goes into the debug line as JSON text, so a key that holds a
    // secret (the bound phone) is masked here: the log masking cannot see
    // that the text after "—>" belongs to it.
    const std::string shown = LogRedaction::isSecretKey(key) ? std::string(LogRedaction::kMask)
                                                             : pf::Json::stringify(value).value_or("undefined");
    // Printed before the key is matched, so an unknown key appears here as well as in the line
    // initF writes for it. "undefined" is shown for a value that has no JSON text.
    NetTrace::line("收到网络修改player属性：" + std::string(key) + "—>" + shown);

    // The names must match the server's keys letter for letter, including "dicOjbect"; a corrected
    // spelling would make that key unknown.
    if (key == "uid") uid = value.toInt32();
    else if (key == "gold") gold = value.toInt32();
    else if (key == "age") age = value.toInt32();
    else if (key == "phone") phone = textOf(value);
    else if (key == "nick") nick = textOf(value);
    else if (key == "head") head = textOf(value);
    else if (key == "gameProgress") gameProgress = value;
    else if (key == "tasks") tasks = value;
    else if (key == "dicOjbect") dicOjbect = value;
    else if (key == "customData") customData = value;
    else if (key == "dicEveryDay") dicEveryDay = value;
    else if (key == "custom_change") custom_change = value;
    else if (key == "dicRole") dicRole = value;
    else if (key == "gameProgress_change") gameProgress_change = value;
    else if (key == "tasks_change") tasks_change = value;
    else if (key == "gameObject_change") gameObject_change = value;
    else if (key == "roles_change") roles_change = value;
    else return false;
    return true;
}
