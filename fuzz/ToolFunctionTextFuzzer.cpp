// Reads arbitrary text as the two text forms the app receives from its
// servers and stores: the "&"-tagged value text and the base64 bitmap text.
// The first input byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/tools/Tool_Function.h"
#include "platform/gpu/BitmapData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0: (void)Tool_Function::onDecodeStringToAS(pf::Value(std::string(text))); break;
    case 1: (void)Tool_Function::decodeTaggedText(text, true, true); break;
    case 2: (void)Tool_Function::decodeTaggedText(text, false, true); break;
    case 3: (void)Tool_Function::on生成BitmapData_From_Str(text); break;
    }
    return 0;
}
