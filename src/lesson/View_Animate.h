#pragma once
// View_Animate: plays one lesson animation, a movie module opened by name
// from app storage (only with a valid signature) or from "assets/" of the
// packaged folder, on the classic display list with the player bar over it.
//
// As a lesson step (no options) it reports the step when the movie ends,
// shows the end-of-animation clip and goes on to the next step or back to
// the course map. With an options object it is an embedded player: at the
// end it destroys itself and calls its end function; {"无UI": true} plays
// the movie without bar and buttons.
//
// A name that finds no module, a module that does not load (a stored copy
// without a valid signature among them) and a module whose root class makes
// no timeline all end in the alert "找不到动画！" and then the course map.
#include <memory>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/classic/Sprite.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

namespace pf::classic {
class LoadedModule;
class MovieClip;
}  // namespace pf::classic
class AnimateController;
class MySourceManagerOne;

class View_Animate : public pf::classic::Sprite, public IDestroyable {
public:
    static constexpr const char* kNotFound = "找不到动画！";
    static constexpr const char* kEndBundle = "SWF_donghuawan";
    static constexpr const char* kEndClip = "mc_donghuawan";
    static constexpr const char* kEndSounds[2] = {"donghuajieshu", "jiesu"};
    static constexpr double kDesignHeight = 640;
    static constexpr double kWideContent = 2400;

    // Adds itself to the classic view layer and starts loading.
    static std::shared_ptr<View_Animate> create(const std::string& url, const pf::Value& funend = pf::Value::null(),
                                                const pf::Value& options = pf::Value::null());
    View_Animate() = default;
    ~View_Animate() override;

    // The prefetched bundle of a subject ("" for none).
    static std::string subjectBundle(const std::string& subject);

    void onKeyBoardF(int key);
    void onPlayEnd();
    void destroyF() override;

    std::string nowURL;
    pf::Value Fun;
    pf::Value options;
    std::shared_ptr<pf::classic::MovieClip> mc;
    std::shared_ptr<AnimateController> con;
    std::shared_ptr<MySourceManagerOne> mso;
    bool isNet = false;
    bool isSource = false;
    // The design width the movie was taken for (1280 or 1440).
    double designWidth = 0;

    std::string_view className() const override { return "View_Animate"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;

private:
    void initF();
    void onLoaded(const std::shared_ptr<pf::classic::LoadedModule>& movie);
    void onMissing();
    void sitAtDeviceOrigin();
    void prefetch();
    void checkRealCanEnd();
    void playEndClip();
    void onRealEnd();
    void toMap();
    void onActF();
    void onDeact();
    void releaseMovie();
    pf::Value steps() const;
    std::weak_ptr<View_Animate> weakSelf() { return std::static_pointer_cast<View_Animate>(sharedFromThis()); }

    std::shared_ptr<pf::classic::LoadedModule> module_;
    pf::Fn act_, deact_;
    bool endRequested_ = false;
    bool ending_ = false;
    bool destroyed_ = false;
};
