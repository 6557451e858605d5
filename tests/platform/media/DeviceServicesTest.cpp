// URL opening, the clipboard and the device texts and switches on a headless
// desktop: nothing is launched, everything is kept.
#include <gtest/gtest.h>

#include "platform/media/DesktopClipboard.h"
#include "platform/media/DesktopDevice.h"
#include "platform/media/DesktopUrlOpener.h"

namespace pf::media {
namespace {

// Checks the desktop URL opener, clipboard and device, each built with true so that it works
// without a real desktop. The opener sorts addresses into an opened and a refused list, the
// clipboard keeps its text itself, and the device gives back the switches it was set to.
TEST(DeviceServicesTest, onlyWebMarketAndDialerAddressesAreOpened) {
    DesktopUrlOpener opener(true);
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme is matched without regard to case, but a good scheme is not enough: a space or
    // line break refuses an https address too.
    const Case cases[] = {
        {"https://host/ziver/agreement/vtne/privacy.html", true},
        {"HTTP://host/", true},
        {"market://details?id=x.y", true},
        {"tel:4001234567", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"steam://run/1", false},
        {"--help", false},
        {"https://host/a b", false},
        {"https://host/\n", false},
        {"", false},
        {":nothing", false},
    };
    std::vector<std::string> opened;
    for (const Case& c : cases) {
        EXPECT_EQ(opener.open(c.url), c.opens) << c.url;
        if (c.opens) opened.emplace_back(c.url);
    }
    EXPECT_EQ(opener.opened(), opened);
    // Every address must land in one of the two lists: 12 cases, 4 opened, so 8 refused.
    EXPECT_EQ(opener.refused().size(), std::size(cases) - opened.size());
}

TEST(DeviceServicesTest, aHeadlessClipboardKeepsTextInsideTheProcess) {
    DesktopClipboard clipboard(true);
    EXPECT_FALSE(clipboard.usesSystemClipboard());
    EXPECT_EQ(clipboard.text(), "");
    EXPECT_TRUE(clipboard.setText("拼音 pinyin"));
    EXPECT_EQ(clipboard.text(), "拼音 pinyin");
}

TEST(DeviceServicesTest, theDesktopIsTheWinDeviceKindWithItsRealSystemText) {
    DesktopDevice device(true);
    const std::string version = device.versionText();
    EXPECT_EQ(version.substr(0, 4), "WIN ");
    // The number starts after the four characters of "WIN " and is read from two: "WIN 32" gives
    // 32.
    EXPECT_GE(std::stoi(version.substr(4, 2)), 24) << "reads as a runtime with asynchronous uploads";
    EXPECT_FALSE(device.osText().empty());

    device.setKeepAwake(true);
    device.setOrientation(Orientation::Landscape);
    EXPECT_TRUE(device.keepAwake());
    EXPECT_EQ(device.orientation(), Orientation::Landscape);
}

}  // namespace
}  // namespace pf::media
