#pragma once
// Util: the engine's static toolbox. So far it holds the engine's entry to
// the traditional-to-simplified conversion.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Util {
public:
    Util() = delete;

    // str with its traditional characters turned simplified, as
    // ZHCharTrans::TWToCN gives it.
    static std::string twToCN(std::string_view str);

    // ----- host hooks, set by the resource manager when it is made -----
    // Native paths of app storage and of the application directory; the
    // engine looks for its files in the first, then in the second.
    static inline std::string tmpDirectoryPath;
    static inline std::string applicationDirectoryPath;
    using ReadDone = std::function<void(const std::vector<std::uint8_t>& bytes)>;
    static inline std::function<std::optional<std::vector<std::uint8_t>>(const std::string& path)> getFileByteArray;
    static inline std::function<bool(const std::string& path, ReadDone getRet)> getFileByteArraySync;
    static inline std::function<void()> cancelSyncLoad;
};
