// KWorld: texts over the fight (damage numbers, hit counts, named texts).
#include <cmath>

#include "engine/foundation/Util.h"
#include "fight/scene/KWorld.h"

void KWorld::showEffectText(const std::string& str, double x, double y, double color, double scale, bool isRandP) {
    if (isNotShowHitTip) return;
    if (isRandP) {
        x += Util::getRandom() * randMathNum;
        y -= Util::getRandom() * randMathNum;
    }
    if (std::isnan(paddingX)) paddingX = 100 * Util::powerScale;
    if (scale > 1) y -= 50 * Util::powerScale * scale;
    // The text stays inside the camera's view.
    const double margin = paddingX * scale;
    const double right = getCameraRight(), left = getCameraLeft();
    if (x + margin > right)
        x = right - margin;
    else if (x - margin < left)
        x = left + margin;
    effectTexts.push_back({str, x, y, color, scale});
    if (effectTexts.size() > kEffectTextsKept) effectTexts.erase(effectTexts.begin());
}
