// Turns arbitrary bytes (meant as UTF-8) into pinyin with each option set.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hanzi/PinYinUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)PinYinUtil::toPinyin(text, options & 1, options & 2, options & 4);
    return 0;
}
