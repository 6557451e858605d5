// The runtime texts of this build, made from the compile target and uname.
#include "core/RuntimeDescription.h"

#if __has_include(<sys/utsname.h>)
#include <sys/utsname.h>
#define CORE_HAS_UTSNAME 1
#endif

namespace {

// The version numbers after the device kind. The major version 32 stands for
// a runtime that uploads textures asynchronously (24 and later do).
constexpr const char* kRuntimeVersionNumbers = "32,0,0,0";

// Until the settings source names it, the id the stores of this build use.
constexpr const char* kDefaultApplicationId = "com.ziver.pinyin";

const char* deviceKind() {
#if defined(__ANDROID__)
    return "AND";
#elif defined(__APPLE__) && defined(__ENVIRONMENT_IPHONE_OS_VERSION_MIN_REQUIRED__)
    return "IOS";
#else
    return "WIN";
#endif
}

std::string operatingSystemText() {
#if defined(_WIN32)
    return "Windows";
#elif defined(CORE_HAS_UTSNAME)
    struct utsname info {};
    if (uname(&info) != 0) return "Unknown";
    return std::string(info.sysname) + " " + info.release;
#else
    return "Unknown";
#endif
}

}  // namespace

RuntimeDescription RuntimeDescription::ofThisDevice() {
    return RuntimeDescription{std::string(deviceKind()) + " " + kRuntimeVersionNumbers, operatingSystemText(),
                              kDefaultApplicationId};
}
