// The identity-card check and the interface queries on this machine.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/tools/Tool_Function.h"

namespace {

TEST(ToolFunctionDeviceTest, identityCardNumbersFollowFormProvinceDateAgeAndCheckCharacter) {
    struct Case {
        const char* id;
        bool valid;
    };
    const Case cases[] = {
        {"", false},
        {"11010519491231002X", true},   // check character X
        {"11010519491231002x", false},  // lower-case x
        {"110105194912310021", false},  // wrong check character
        {"91010519491231002X", false},  // check differs once the province changes
        {"990105194912310023", false},  // no such province
        {"110105490230002", false},     // 30 February, 15 digits
        {"110105491231002", true},      // 15 digits, widened with its own check
        {"11010549123100", false},      // 14 digits
        {"110105202401010014", false},  // under three years old in 2025
        {"110105192401010018", false},  // over a hundred
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Tool_Function::validateIdCard(c.id, 2025), c.valid);
    }
}

TEST(ToolFunctionDeviceTest, cableTetheringAndVirtualLinksAreNoNetwork) {
    const std::pair<const char*, bool> names[] = {
        {"rndis0", true}, {"ASIX0", true},    {"ecm0", true},  {"VMware Network Adapter", true}, {"pseudo-if", true},
        {"wlan0", false}, {"rndis1", false},  {"ti0", false},  {"ppp0", false},                  {"eth0", false},
    };
    for (const auto& [name, cable] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Tool_Function::isUSBConnection(name), cable);
    }
}

TEST(ToolFunctionDeviceTest, theHardwareAddressIsSixHexPairsOrNull) {
    const pf::Value mac = Tool_Function::getMAC();
    if (mac.isNull()) GTEST_SKIP() << "no hardware interface here";
    const std::string text = mac.toString();
    ASSERT_EQ(text.size(), 17u);
    for (std::size_t i = 2; i < text.size(); i += 3) EXPECT_EQ(text[i], '-');
    (void)Tool_Function::isNetConnected();  // answers without failing on this machine
}

}  // namespace
