#pragma once
// CmdDataDefault: a typed record of one server reply, filled from the reply's
// body by initF. "结果" goes to `effect`, "失败原因" to `errorMeesage`, and
// every other key to the subclass's field of that name, converted to the
// field's type. A key without a field is skipped with a debug line; the rest
// of the body is still read. The command number comes from the class name
// ("CMD", the number, "_" and a suffix: CMD101_Data is 101).
#include <optional>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

class CmdDataDefault {
public:
    virtual ~CmdDataDefault();

    int cmd = 0;
    bool effect = false;
    std::optional<std::string> errorMeesage;

    void initF(const pf::Value& obj);
    // Stores one field; false when the record has no field of that name.
    virtual bool setDefaultValue(std::string_view key, const pf::Value& value);

    // The number in "CMD<number>_<suffix>" (package ignored); 0 otherwise.
    static int numberFromClassName(std::string_view name);

protected:
    explicit CmdDataDefault(std::string_view className);
};
