#pragma once
// MyMap: a world of display objects seen through a camera: four stacked
// layers that move and scale together, objects culled against the view and
// given content as they come into it, drag panning, flicks that glide to a
// stop, eased camera moves and zoom between limits.
//
// Every camera move reports its end: a move that is interrupted (by a tap, a
// drag step or a newer move) calls its end callback too, so an owner that
// stays busy until the end of a move can never stay busy for good.
//
// Pointer input comes through the UI layer's tracker (PointerTracker) on the
// map itself: taps arrive in world units, drags pan and releases flick.
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bundle/map/MyMap_camera.h"
#include "bundle/map/MyMap_object.h"
#include "bundle/map/MyMap_opition.h"
#include "bundle/map/PointerTracker.h"
#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class MainManagerOne;
class TmpTween;
class Point;

class MyMap : public pf::gpu::Sprite, public IDestroyable {
public:
    explicit MyMap(const MyMap_opition& option);
    ~MyMap() override;

    // The object holding `display` on that layer, or null (logged) when the
    // layer does not exist. NaN leaves x or y as they are.
    std::shared_ptr<MyMap_object> addChildToLayer(const std::shared_ptr<pf::gpu::DisplayObject>& display, int layer,
                                                  double x = NAN, double y = NAN, bool inAlwaysArea = true);

    // Fills layer 1 from the world origin with tiles of that bundle link,
    // columns and rows while they start inside the world's width and height;
    // writes the tile size to the option. False when no tile can be made.
    bool addGripGround(const std::string& bundle, const std::string& link);

    // Puts `sprite` at that display index as a new layer, placed and scaled
    // as the others, and returns its key (a sprite that already is a layer
    // keeps its key); -1 for no sprite.
    int insertLayer(int index, const std::shared_ptr<pf::gpu::Sprite>& sprite);
    // Destroys the sprite, dropping its layer entry when it is one.
    void removeLayer(const std::shared_ptr<pf::gpu::DisplayObject>& sprite);
    // Destroys the layer under that key and drops its entry.
    void removeLayer(int key);

    // Makes the option's always-present objects, 30 per frame, then calls
    // onInitEnd once; onCameraChange is installed after the first batch.
    void initF(const pf::Value& onInitEnd, const pf::Value& onCameraChange = pf::Value::null());

    // Runs the update now and then on every app frame.
    void addAutoEnterFrame();
    void enterF();

    // Pointer input through the tracker on the map (made on first use):
    // taps call onTap with the point in world units; drags and releases go
    // to onSlide, or to onMoveWithSlideDic without one (a tracker made here
    // counts a press as a drag after 1 unit of travel); wheel turns call
    // onWheel with the delta. False when no tracker can be had.
    bool addMouseClickHandler(const pf::Value& onTap);
    bool addMouseMovieHandler(const pf::Value& onSlide = pf::Value::null());
    bool addMouseRollHandler(const pf::Value& onWheel);

    // A tap at `point` (map coordinates): ends a running move, turns the
    // point into world units (in place) and returns it.
    pf::Value onTapPoint(const pf::Value& point);
    // Drag steps ("类型" "移动") and releases ("类型" "滑动") with x and y.
    void onMoveWithSlideDic(const pf::Value& slide);
    void onMoveToTar(const pf::Value& target, double seconds = 0, const std::string& easing = "",
                     const pf::Value& onEnd = pf::Value::null());
    void changeCameraPositionDirect(double x, double y);
    void changeCameraPosition(double dx = 0, double dy = 0);
    void scaleCamera(double delta);
    void cameraLookAt(const pf::Value& target);
    void onSortLayer(int key);

    // Also what the destroy helper calls when the screen's tree goes.
    void destroyF() override;

    std::shared_ptr<pf::gpu::Sprite> layer(int key) const;
    std::size_t layerCount() const { return layers_.size(); }
    bool moving() const { return tmpT_ != nullptr; }

    std::string_view className() const override { return "MyMap"; }

    bool busy = false;
    bool isMip = false;
    MyMap_opition option;
    MyMap_camera camera;
    double spdMax = NAN;
    double A_Slide = 20;
    int x_layerMin = 0, x_layerMax = 0, y_layerMin = 0, y_layerMax = 0;
    int cx_min = 0, cx_max = 0, cy_min = 0, cy_max = 0;
    int realx = 0, realy = 0;
    int limite_x0 = 0, limite_x1 = 0, limite_y0 = 0, limite_y1 = 0;
    std::map<int, bool> needSortLayers;
    std::map<int, std::vector<std::shared_ptr<MyMap_object>>> DicObjects;
    // Measured content rectangles, keyed by bundle and link together.
    std::map<std::string, MyMap_object::Rec> Recs_building;

private:
    void computeLimits();
    void cull(bool full);
    void createBatch();
    void finishInit();
    // Ends the running timed move, reporting its end to its owner.
    void endMove();
    std::optional<MyMap_object::Rec> measure(const std::string& swf, const std::string& url);
    // Puts the object on the layer (registered for culling when asked);
    // logs and gives false when there is no such layer.
    bool place(const std::shared_ptr<MyMap_object>& obj, int key, bool registered);
    PointerTracker* tracker(bool* made = nullptr);

    std::map<int, std::shared_ptr<pf::gpu::Sprite>> layers_;
    std::unique_ptr<MainManagerOne> mmo_;
    std::shared_ptr<TmpTween> tmpT_;
    std::shared_ptr<Point> proxy_;
    std::unique_ptr<PointerTracker> mme_;
    pf::Value moveEnd_ = pf::Value::null();
    pf::Value funInitEnd_ = pf::Value::null();
    pf::Value changeF_ = pf::Value::null();
    std::size_t initIndex_ = 0;
    bool hasLast_ = false;
    int lastx_ = 0, lasty_ = 0;
    bool autoFrame_ = false;
    bool destroyed_ = false;
};
