#pragma once
// Fight scenes on the virtual clock: scene libraries written by the
// movie-library builder and decoded as the asset manager decodes them
// (every picture a texture of its own size, no drawing context needed),
// the design stage of the app (1280 × 640) as the engine's stage metrics,
// an animation clock of the test's own standing in for the renderer's
// (the camera, drifting layers and strips run on it), and the engine's
// timeouts stepped with it. The fight layer's hooks are installed.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MovieClipFixture.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/KWorld.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "support/KmcBuilder.h"

class SceneFixture : public MovieClipFixture {
public:
    static constexpr double kViewW = 1280;
    static constexpr double kViewH = 640;

    // One layer of a scene symbol: its instance name and what it shows.
    struct Layer {
        std::string name;
        std::string libName;
        double x = 0, y = 0;
        // Further keys of the layer record (op, blendMode, al, ...).
        pf::Value more = pf::Value::null();
    };
    // A scene library "scene" whose symbol "root" has the given keys and
    // layers; pictures are w × h, one colour each.
    static pf::test::KmcBuilder sceneLibrary(const pf::Value& keys, const std::vector<Layer>& layers,
                                             const std::map<std::string, std::pair<int, int>>& pictures);

protected:
    void SetUp() override;
    void TearDown() override;

    // The builder's library, decoded, with textures for its pictures.
    pf::Value loadLibrary(pf::test::KmcBuilder& b, const std::map<std::string, std::pair<int, int>>& pictures);
    // A scene of the library, sized to the view.
    std::shared_ptr<KWorld> sceneOf(const pf::Value& lib, bool sized = true);
    // One frame of ms: the runtime, the animation clock and the engine timeouts.
    void frame(double ms = 1000.0 / 30);

    double savedStageW_ = 0, savedStageH_ = 0, savedPowerScale_ = 0;
};
