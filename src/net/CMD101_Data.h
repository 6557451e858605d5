#pragma once
// CMD101_Data: the typed record of the player push (command 101). Every key
// is optional: an unset int reads 0 and anything else null, which is how a
// reader tells an absent key. uid, gold and age are 32-bit integers (a
// fraction cut off, a non-number 0); phone, nick and head are texts (a
// number becomes its decimal text); the rest are objects taken as they come.
#include <cstdint>
#include <optional>
#include <string>

#include "net/CmdDataDefault.h"

class CMD101_Data : public CmdDataDefault {
public:
    CMD101_Data();

    std::int32_t uid = 0;
    std::int32_t gold = 0;
    std::optional<std::string> phone;
    std::optional<std::string> nick;
    std::optional<std::string> head;
    std::int32_t age = 0;
    pf::Value gameProgress;
    pf::Value tasks;
    pf::Value dicOjbect;
    pf::Value customData;
    pf::Value dicEveryDay;
    pf::Value custom_change;
    pf::Value dicRole;
    pf::Value gameProgress_change;
    pf::Value tasks_change;
    pf::Value gameObject_change;
    pf::Value roles_change;

    // Prints the debug line "收到网络修改player属性：" key "—>" JSON text (a
    // secret's value masked), then stores the field.
    bool setDefaultValue(std::string_view key, const pf::Value& value) override;
};
