// Util: the engine toolbox's text entries.
#include "engine/foundation/Util.h"

#include "hanzi/ZHCharTrans.h"

std::string Util::twToCN(std::string_view str) { return ZHCharTrans::TWToCN(str); }
