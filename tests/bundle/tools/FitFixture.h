#pragma once
// Screen-fitting tests: the display start-up of DisplayFixture with the
// visible area of fit type 2 set for a chosen device, and quads laid out in
// design pixels.
#include <algorithm>
#include <memory>

#include "../layers/DisplayFixture.h"
#include "core/Config.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Quad.h"

class FitFixture : public DisplayFixture {
protected:
    // The visible area of fit type 2 for a device of this size.
    static void device(int w, int h) {
        Config::TypeFit = 2;
        Config::deviceWidth = w;
        Config::deviceHeight = h;
        const double scale = std::max(w / 1280.0, h / 640.0);
        const double vw = w / scale, vh = h / scale;
        Config::stageScaleInfo = pf::Value::object({{"屏幕w", pf::Value(vw)}, {"屏幕h", pf::Value(vh)}});
        Config::stageRealW = static_cast<int>(vw);
        Config::stageRealH = static_cast<int>(vh);
    }
    // A named w × h quad at (x, y) in `parent`.
    template <class Parent>
    static std::shared_ptr<pf::gpu::Quad> add(Parent& parent, const char* name, double x, double y, double w,
                                             double h) {
        auto q = std::make_shared<pf::gpu::Quad>(w, h);
        q->setName(name);
        q->setX(x);
        q->setY(y);
        parent.addChild(q);
        return q;
    }
};
