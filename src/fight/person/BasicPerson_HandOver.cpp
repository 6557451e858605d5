// BasicPerson: the player's controller passing to the body that takes a
// person over.
#include "fight/hud/KContral.h"
#include "fight/person/BasicPerson.h"

void BasicPerson::turnControllerFrom(KGameSprite& old) {
    auto* before = dynamic_cast<BasicPerson*>(&old);
    if (!before || !before->kc || before == this) return;
    const bool stopped = before->kc->isContralStop();
    contralStart(before->kc->libObj(), before->kc->type());
    if (stopped) contralStop();
}
