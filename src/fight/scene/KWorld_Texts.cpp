// KWorld: texts over the fight (damage numbers, hit counts, named texts)
// and pop-up displays.
#include <cmath>

#include "engine/foundation/Util.h"
#include "fight/effect/HitTextEffect.h"
#include "fight/effect/HitTextEffect2.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/KWorldContent.h"

// Keeps effect texts within the camera's view and passes them to HitTextEffect, and whole displays
// to HitTextEffect2. Both helpers are built on kwc at first use, so nothing is drawn without it.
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
    // With a margin of 100 and a right edge of 800, x 750 becomes 700. The right edge is tested
    // first and wins when the view is too narrow for both margins.
    if (x + margin > right)
        x = right - margin;
    else if (x - margin < left)
        x = left + margin;
    // Recorded with the final position, even if nothing can be drawn.
    effectTexts.push_back({str, x, y, color, scale});
    if (effectTexts.size() > kEffectTextsKept) effectTexts.erase(effectTexts.begin());
    if (disposed_ || !kwc) return;
    if (!he) he = std::make_shared<HitTextEffect>(kwc);
    he->showEffectText(str, x, y, color, scale);
}

void KWorld::showEffectTextByDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d, int dir, int moveType) {
    if (disposed_ || !kwc || !d) return;
    if (!he2) he2 = std::make_shared<HitTextEffect2>(kwc);
    he2->show(d, dir, moveType);
}
