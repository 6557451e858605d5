#pragma once
// The scene's lighting: the controller `StageLight` (`KWorld::slight`),
// made at the first `lightType` assignment, reads the light keys of the
// scene symbol's property and chooses a renderer by light type:
//
//   1, 2 and other values  the darkness overlay: a 1000 × 1000 render
//                          texture twice the stage in each direction,
//                          with one soft light at its centre, following
//                          the camera's main sprite and pulsing (type 1:
//                          the light erases the darkness; type 2: the
//                          overlay is multiplied into the scene);
//   6, 7                   `StageLight2`, the light map: every registered
//                          light painted into one render texture that is
//                          multiplied into the scene;
//   3, 4, 5                `StageLight3`, one coloured quad darkens the
//                          scene and the lights, moved into a holder above
//                          it, brighten what lies below; persons may carry
//                          lights of their own.
//
// Blends: "destinationColor_sourceColor" gives twice the product of scene
// and layer (a white layer at alpha 0.5 leaves the scene as it is),
// "destinationColor_one" the scene times one plus the layer's colour.
//
// A change of light type to another of these three groups disposes the
// renderer of the group before it, so two darknesses never stack.
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Rectangle.h"

namespace pf::gpu {
class DisplayObject;
class Image;
class Quad;
class Sprite;
class Texture;
class Tween;
}  // namespace pf::gpu
class KGameSprite;
class KRenderTexture;
class KWorld;
class StageLight;

namespace stage_light {
constexpr std::string_view kMultiplyTwice = "destinationColor_sourceColor";
constexpr std::string_view kBrighten = "destinationColor_one";
constexpr int kMapSize = 1000;
// The area the light maps cover: the stage rectangle grown by
// integer(50 × bgScale) on every side, in scene coordinates.
pf::gpu::Rectangle coveredArea(KWorld& world);
}  // namespace stage_light

// What both light-map renderers share: the settings, the holder in the
// light layer and the debounced redraw.
class LightRenderer : public std::enable_shared_from_this<LightRenderer> {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // bgRedrawDelay: the redraw a new darkness alpha or colour asks for.
    LightRenderer(KWorld& world, StageLight& controller, double bgRedrawDelay);
    virtual ~LightRenderer();

    virtual void stageStype(int t) = 0;
    // A redraw after delayNum ms (0: now); a pending one absorbs requests.
    void flush(double delayNum = 10);
    void lightBgAlpha(double v);
    void lightBgColor(double v);
    virtual void lightColor(double v) { l_col = v; }
    virtual void lightAlpha(double v) { la = v; }
    virtual void lightSize(double v) { ls = v; }
    virtual void dispose();
    bool isDisposed() const { return disposed_; }
    bool isDrawn() const { return drawn_; }
    bool isPending() const { return flushID_ != 0; }
    const std::shared_ptr<pf::gpu::Sprite>& holder() const { return holder_; }

    // Darkness colour and alpha (the controller writes them directly),
    // light colour, alpha and size.
    double lbc_col = 16777215, lba = 0.5, l_col = 16777215, la = 1, ls = 1;

protected:
    virtual void draw() = 0;
    // The override of the display's name: alpha `lba`, colour `lbc_col`.
    void applyOverride(pf::gpu::DisplayObject& d);
    void makeHolder();
    KWorld* world_;
    StageLight* controller_;
    std::shared_ptr<pf::gpu::Sprite> holder_;
    bool disposed_ = false, drawn_ = false;
    double flushID_ = 0;
    double bgRedrawDelay_;
};

// The light map (light types 6 and 7).
class StageLight2 : public LightRenderer {
public:
    StageLight2(KWorld& world, StageLight& controller);
    void stageStype(int t) override;
    void dispose() override;
    int type() const { return type_; }
    bool nafl = false;
    const std::shared_ptr<KRenderTexture>& lightMap() const { return map_; }
    const std::shared_ptr<pf::gpu::Image>& mapImage() const { return mapImage_; }

protected:
    void draw() override;

private:
    void makeMap();
    int type_ = 0;
    std::shared_ptr<KRenderTexture> map_;
    std::shared_ptr<pf::gpu::Image> mapImage_;
};

// The darkness quad with the lights above it (light types 3, 4 and 5).
class StageLight3 : public LightRenderer {
public:
    StageLight3(KWorld& world, StageLight& controller);
    ~StageLight3() override;
    void stageStype(int t) override;
    void lightSize(double v) override;
    void lightStrength(int n);
    void dispose() override;
    int lightStrengthNum = 1;
    int personType = 0;
    const std::shared_ptr<pf::gpu::Quad>& darkQuad() const { return quad_; }
    const std::shared_ptr<pf::gpu::Sprite>& lightHolder() const { return lightHolder_; }
    // The light holder of a person, or null.
    std::shared_ptr<pf::gpu::Sprite> personLight(const KGameSprite* person) const;
    // Makes the lights of the persons that have none.
    void addPersonLights();

protected:
    void draw() override;

private:
    struct PersonLight {
        std::weak_ptr<KGameSprite> person;
        std::shared_ptr<pf::gpu::Sprite> holder;
        std::vector<std::pair<std::string, pf::gpu::EventListenerId>> listeners;
    };
    void makeLightHolder();
    void updatePersonLight(PersonLight& pl);
    void dropPersonLight(const KGameSprite* person);
    void fillPersonLight(PersonLight& pl);
    int type_ = 0;
    std::shared_ptr<pf::gpu::Quad> quad_;
    std::shared_ptr<pf::gpu::Sprite> lightHolder_;
    std::map<const KGameSprite*, PersonLight> persons_;
    pf::gpu::EventListenerId cameraId_{}, addPersonId_{};
    bool cameraListening_ = false, addPersonListening_ = false;
};

class StageLight {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    explicit StageLight(KWorld& world);
    ~StageLight();

    void stageStype(int t);
    // A redraw of the light-map renderer after delayNum ms; the overlay is
    // redrawn only by the setters below.
    void flushLight(double delayNum = 1);
    void lightAlphaTo(double num, double time = 1000);
    void init();
    int lightStrength() const { return lstr_; }
    void lightStrength(int v);
    double lba() const { return lba_; }
    void lba(double v);
    double lbc_col() const { return lbc_col_; }
    void lbc_col(double v);
    double lightBgAlpha() const { return lba_; }
    void lightBgAlpha(double v);
    void lightBgColor(double v);
    double lightColor() const { return l_col_; }
    void lightColor(double v);
    double lightAlpha() const { return la_; }
    void lightAlpha(double v);
    double lightSize() const { return ls_; }
    void lightSize(double v);
    // The override entry of a light name (made empty when missing).
    pf::Value getLightObjByName(const std::string& name);
    // The radial light: a 200 × 200 disc of three colours at gradient
    // stops 0, 150 and 255; cached until released.
    static std::shared_ptr<pf::gpu::Texture> getMaskLightT(const std::vector<double>& colours = {0, 0, 0},
                                                            const std::vector<double>& alphas = {1, 1, 0});
    static void releaseMaskLightT();
    void dispose();

    // {name: {lba, lbc_col}}: alpha and colour given to that light at every redraw.
    pf::Value lightProperty = pf::Value::null();
    const std::shared_ptr<StageLight2>& sl2() const { return sl2_; }
    const std::shared_ptr<StageLight3>& sl3() const { return sl3_; }
    int overlayType() const { return overlayType_; }
    const std::shared_ptr<pf::gpu::Sprite>& overlayHolder() const { return holder_; }
    const std::shared_ptr<pf::gpu::Sprite>& overlayMover() const { return mover_; }
    const std::shared_ptr<pf::gpu::Image>& overlayImage() const { return overlay_; }

private:
    enum class Group { None, Overlay, Map, Quad };
    void drawOverlay();
    void disposeOverlay();
    void startPulse();
    void follow(const std::shared_ptr<KGameSprite>& sprite);
    void stopFollow();
    void moveToFollowed();
    LightRenderer* renderer() const;

    KWorld* world_;
    Group group_ = Group::None;
    double lbc_col_ = 0, lba_ = 0.5, l_col_ = 16777215, la_ = 0.5, ls_ = 1;
    int lstr_ = 1;
    bool disposed_ = false;
    int overlayType_ = 0;
    std::shared_ptr<StageLight2> sl2_;
    std::shared_ptr<StageLight3> sl3_;
    std::shared_ptr<pf::gpu::Sprite> holder_, mover_;
    std::shared_ptr<pf::gpu::Image> overlay_;
    std::shared_ptr<KRenderTexture> overlayTexture_;
    std::weak_ptr<KGameSprite> followed_;
    pf::gpu::EventListenerId followId_{};
    std::shared_ptr<pf::gpu::Tween> pulse_, move_, alphaTween_;
    std::shared_ptr<pf::Host> alphaRecord_;
    static inline std::shared_ptr<pf::gpu::Texture> maskLightT_;
};
