#pragma once
// View_Map: the course map of one subject. A wide landscape from the
// subject's bundle that the child pans, one node per lesson on it, and the
// hall overlay above it with its buttons and, on the pinyin map, the row of
// section buttons. A tap on an open node brings the lesson's resources up to
// date and starts the lesson. On opening the map moves the camera to where
// the child last was and plays the star gain of one node whose stars rose
// since the map last saw it.
//
// `data` (the subject opened last) and `lastClassStep` (the star count the
// map last saw per lesson) outlive the screen; every opening is a new screen.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "hall/MapData.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class Hall_ClassOne;
class MyMap;
class MySourceManagerOne;
class CmdListenerOne;
class MyViewAllCompsController;
class CloseProgram;
class ReportWindow;

class View_Map : public pf::gpu::Sprite, public IDestroyable {
public:
    static inline std::shared_ptr<MapData> data;
    // The subject of the current lesson; empty before any map opened.
    static std::string subject() { return data ? data->mapName() : std::string(); }
    // Lesson id to the star count the map last saw on its node.
    static inline std::map<int, int> lastClassStep;

    static constexpr const char* kLastClassKey = "上次课程";
    static constexpr const char* kOldClickKey = "OldClickClass";
    static constexpr const char* kClickSound = "dianjianniu";
    static constexpr const char* kNotReady = "正在开发中!";
    // Sections of the pinyin course: small button and the node it begins at.
    static constexpr std::pair<const char*, int> kSections[] = {
        {"btn_step1_s", 1}, {"btn_step2_s", 7}, {"btn_step3_s", 27}, {"btn_step4_s", 36}, {"btn_step5_s", 46}};

    static std::shared_ptr<View_Map> create(const std::string& mapName, const pf::Value& initF = pf::Value::null());
    ~View_Map() override;

    // A tap on the node of lesson `id`.
    void clickOneF(int id);
    // A tap at a map point (map coordinates).
    void onMapClick(double x, double y);
    // The overlay's button taps.
    void clickBtn(const std::string& name);
    // Shows the section row for section button `b`.
    void showStepBtn(const std::string& b, bool first = false);
    // The section button for the camera's position.
    std::string getMinKey() const;
    // Frees the map after a popup.
    void onWindowEnd();
    // Nothing stands over the map: it takes taps (no popup of its own, no
    // move, no switch under way) and no report window is open.
    bool standsBare() const;
    void destroyF() override;

    std::string_view className() const override { return "View_Map"; }
    // The subject and the busy flag, read by name.
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;

    bool ready() const { return ready_; }
    bool isFirst = true;
    bool busy = false;
    std::string mapName;
    std::vector<std::shared_ptr<Hall_ClassOne>> Arr_one;  // by node number, nothing at 0
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> Arr_mapBtns;
    std::shared_ptr<MyMap> map;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> mapBg;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView;
    std::shared_ptr<MyViewAllCompsController> ac;
    std::shared_ptr<MySourceManagerOne> mso;
    // The course tables' push: one that comes after the map is built
    // unlocks its lessons then.
    std::shared_ptr<CmdListenerOne> courseData_;
    std::shared_ptr<CloseProgram> closeWindow;
    std::shared_ptr<ReportWindow> reportWindow;
    pf::Value oldClickClass;
    pf::Value initFun;

private:
    View_Map() = default;
    std::shared_ptr<View_Map> self();
    void onLoaded();
    void onReady();
    void onCameraChange();
    void moveToLastClass();
    void checkLocks();
    void checkStarAni();
    void loginOnMap(const pf::Value& end);
    void goHome();
    void fadeTo(const pf::Value& scene);
    std::shared_ptr<Hall_ClassOne> node(int number) const;
    bool ready_ = false;
    bool destroyed_ = false;
    pf::Value funLoginEnd_;
};
