// Tool_Function's device helpers: the runtime device services run on,
// network state and hardware address from the system's interface list, and
// the identity-card number check.
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/AppStage.h"
#include "core/Config.h"
#include "core/tools/Tool_Function.h"

namespace {

constexpr std::array<int, 35> kProvinces = {11, 12, 13, 14, 15, 21, 22, 23, 31, 32, 33, 34, 35, 36, 37, 41, 42, 43,
                                            44, 45, 46, 50, 51, 52, 53, 54, 61, 62, 63, 64, 65, 71, 81, 82, 91};
constexpr std::array<int, 17> kWeights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
constexpr const char* kCheckChars = "10X98765432";
constexpr int kMinAge = 3;
constexpr int kMaxAge = 100;
constexpr int kChinaOffsetHours = 8;

bool allDigits(const std::string& s, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

int number(const std::string& s, std::size_t at, std::size_t len) { return std::stoi(s.substr(at, len)); }

bool realDate(int y, int m, int d) {
    if (m < 1 || m > 12 || d < 1) return false;
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int last = days[static_cast<std::size_t>(m - 1)] + (m == 2 && leap ? 1 : 0);
    return d <= last;
}

char checkChar(const std::string& first17) {
    int sum = 0;
    for (std::size_t i = 0; i < kWeights.size(); ++i) sum += (first17[i] - '0') * kWeights[i];
    return kCheckChars[sum % 11];
}

}  // namespace

pf::Runtime& Tool_Function::deviceRuntime() {
    return Config::mStage ? Config::mStage->runtime() : pf::Runtime::instance();
}

bool Tool_Function::isUSBConnection(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("vmware") != std::string::npos || name.find("pseudo") != std::string::npos ||
           name == "asix0" || name == "rndis0" || name == "ecm0";
}

bool Tool_Function::isNetConnected() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (ifaddrs* a = list; a && !connected; a = a->ifa_next) {
        if (!a->ifa_name || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING) ||
            (a->ifa_flags & IFF_LOOPBACK))
            continue;
        connected = !isUSBConnection(a->ifa_name);
    }
    freeifaddrs(list);
    return connected;
}

pf::Value Tool_Function::getMAC() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return pf::Value(nullptr);
    pf::Value result(nullptr);
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK)) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        if (link->sll_halen != 6) continue;
        char text[18];
        std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", link->sll_addr[0], link->sll_addr[1],
                      link->sll_addr[2], link->sll_addr[3], link->sll_addr[4], link->sll_addr[5]);
        result = pf::Value(std::string(text));
        break;
    }
    freeifaddrs(list);
    return result;
}

bool Tool_Function::validateIdCard(const std::string& id) {
    using namespace std::chrono;
    const auto local = floor<days>(system_clock::now() + hours(kChinaOffsetHours));
    return validateIdCard(id, static_cast<int>(year_month_day(local).year()));
}

bool Tool_Function::validateIdCard(const std::string& id, int currentYear) {
    if (id.empty()) return false;
    const bool old = id.size() == 15 && allDigits(id, 0, 15);
    const bool full = id.size() == 18 && allDigits(id, 0, 17) && ((id[17] >= '0' && id[17] <= '9') || id[17] == 'X');
    if (!old && !full) return false;
    if (std::find(kProvinces.begin(), kProvinces.end(), number(id, 0, 2)) == kProvinces.end()) return false;
    const int year = old ? 1900 + number(id, 6, 2) : number(id, 6, 4);
    const int month = old ? number(id, 8, 2) : number(id, 10, 2);
    const int day = old ? number(id, 10, 2) : number(id, 12, 2);
    if (!realDate(year, month, day)) return false;
    const int age = currentYear - year;
    if (age < kMinAge || age > kMaxAge) return false;
    if (old) return true;  // widened with its own check character, so it passes
    return checkChar(id.substr(0, 17)) == id[17];
}
