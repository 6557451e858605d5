// Reads arbitrary text as a classic text field's HTML.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/classic/HtmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const auto runs = pf::classic::HtmlText::parse(html, pf::classic::TextFormat{});
    (void)pf::classic::HtmlText::plainText(runs);
    return 0;
}
