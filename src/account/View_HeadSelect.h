#pragma once
// View_HeadSelect: the profile popup. The player picks a built-in avatar,
// changes the nickname and sets the age once; each change is one command
// 107 to the server. The popup never writes the player record: it shows the
// record as the server's player push leaves it. The opener adds the popup to
// its display tree and passes the function called when it closes (on
// "btn_exit" or after a successful avatar change).
#include <functional>
#include <memory>
#include <string>

#include "account/AccountParts.h"
#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

namespace pf {
class ModuleClasses;
}
class BTNControllerGpu;
class MyMouseEventGpu;
class MyViewAllCompsController;

class View_HeadSelect : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kBundle = "SWF_xuanzhetouxiang";
    static constexpr int kCommand = 107;
    static constexpr int kMaxNickLength = 7;
    static constexpr int kMaxAge = 15;
    static constexpr std::size_t kMaxHeadIdLength = 3;

    static std::shared_ptr<View_HeadSelect> create(const pf::Value& f);
    ~View_HeadSelect() override;

    // A tap on the avatar at position n (from 0).
    void onHead(int n);
    void clickBtn(const std::string& name);
    // The age chosen at position n (from 0) of the open age list.
    void onAge(int n);
    void destroyF() override;

    bool busy = false;
    bool canChangeAge = true;
    bool ageListOpen() const { return sprAge != nullptr; }
    bool destroyed() const { return destroyed_; }

    pf::Value Fun;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView;
    std::shared_ptr<MyViewAllCompsController> ac;
    std::shared_ptr<BTNControllerGpu> heads;
    std::shared_ptr<pf::gpu::DisplayObject> mcOn;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprAge;
    std::shared_ptr<MyViewAllCompsController> acAge;
    std::shared_ptr<MyMouseEventGpu> mmeAge;

    std::string_view className() const override { return "View_HeadSelect"; }

    static void registerClass(pf::ModuleClasses& module);

private:
    View_HeadSelect() = default;
    void build();
    void showMarker();
    void openAgeList();
    void closeAgeList();
    void close();
    // One command 107 {操作, key: value}; a refusal is shown, then `then`
    // runs with the result (busy and the indicator already taken back).
    void change(const char* operation, const char* key, const pf::Value& value,
                std::function<void(View_HeadSelect&, bool ok)> then);
    std::weak_ptr<View_HeadSelect> weak();

    account::Busy loading_;
    int headCount_ = 0;
    bool destroyed_ = false;
};
