#pragma once
// The demo's classic stage: a panel of the classic display list (gradient
// rounded box, HTML text with a link, a small timeline animation) drawn over
// the GPU scene, as the agreement screen sits over the app.
#include <memory>
#include "platform/classic/Sprite.h"

namespace pf::classic {
class TextField;
}

class ClassicPanel : public pf::classic::Sprite {
public:
    ClassicPanel(double width, double height);

private:
    std::shared_ptr<pf::classic::TextField> text_;
};
