#pragma once
// Tool_Textfield: a factory for GPU text fields with alignment words in
// Chinese or English ("上"/"top", "下"/"bottom", "左"/"left", "右"/"right",
// anything else centres), in-place alignment and colour changes (Chinese
// words only), and copies of text fields.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gpu/TextFormat.h"

namespace pf::gpu {
class TextField;
}

class Tool_Textfield {
public:
    // Auto-scaling on: the text shrinks to fit. A size or colour of 0 keeps
    // the format's default.
    static std::shared_ptr<pf::gpu::TextField> newTextfield(double width, double height, const std::string& text,
                                                            const std::string* font, double size,
                                                            std::uint32_t colour, std::string_view vertical = "中",
                                                            std::string_view horizontal = "中", bool italic = false,
                                                            bool bold = false);
    // The same arguments make a glyph text field of the UI controls (through
    // FunNewMyTextfield, which they install); null without it.
    static std::shared_ptr<pf::gpu::TextField> newMyTextfield(double width, double height, const std::string& text,
                                                              const std::string* font, double size,
                                                              std::uint32_t colour, std::string_view vertical = "中",
                                                              std::string_view horizontal = "中", bool italic = false,
                                                              bool bold = false);
    static inline std::function<std::shared_ptr<pf::gpu::TextField>(int width, int height, const std::string& text,
                                                                     const pf::gpu::TextFormat& format)>
        FunNewMyTextfield;
    // The format both factories build.
    static pf::gpu::TextFormat formatOf(const std::string* font, double size, std::uint32_t colour,
                                        std::string_view vertical, std::string_view horizontal, bool italic, bool bold);
    static void onChangeV_UpDown(pf::gpu::TextField& field, std::string_view word = "中");
    static void onChangeA_LeftRight(pf::gpu::TextField& field, std::string_view word = "中");
    static std::shared_ptr<pf::gpu::TextField> copyTextfield(const pf::gpu::TextField& source);
    static void changeTextColor(pf::gpu::TextField* field, std::uint32_t colour);

    static std::string verticalAlign(std::string_view word);
    static std::string horizontalAlign(std::string_view word);
};
