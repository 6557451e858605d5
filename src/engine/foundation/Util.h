#pragma once
// Util: the engine's static toolbox. So far it holds the engine's entry to
// the traditional-to-simplified conversion.
#include <string>
#include <string_view>

class Util {
public:
    Util() = delete;

    // str with its traditional characters turned simplified, as
    // ZHCharTrans::TWToCN gives it.
    static std::string twToCN(std::string_view str);
};
