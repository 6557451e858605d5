#pragma once
// View_Practice: the menu of the arithmetic practice. Four tabs ("加减",
// "数感", "巧算", "竖式") each show a panel of the same name where the child
// picks a question kind, a number range and a number of questions; markers
// stand on the chosen buttons, and "btn_开始" opens the quiz
// (CustomerGame_Answer, by its screen name) with that choice. Each group
// keeps its own choice while the menu lives; a new menu starts from the
// defaults on the "加减" tab. "btn_Close" goes back to the arithmetic course
// map. It keeps nothing in storage.
#include <array>
#include <map>
#include <memory>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class MySourceManagerOne;
class MyViewAllCompsController;

namespace pf {
class ModuleClasses;
}

class View_Practice : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kBundle = "SWF_practice";
    static constexpr std::array<const char*, 4> kGroups = {"加减", "数感", "巧算", "竖式"};

    // The choice of one group: button names without "btn_".
    struct Selection {
        std::string SelectType;
        std::string SelectRange = "range1";
        std::string SelectNum = "title5";
    };

    static std::shared_ptr<View_Practice> create();
    ~View_Practice() override;

    // Registers the menu under its screen name.
    static void registerClass(pf::ModuleClasses& module);

    // The default kind of a group and whether it offers range n (1 to 4).
    static std::string defaultKind(const std::string& group);
    static bool offersRange(const std::string& group, int n);
    // A count button's name read as its number: the last character, or the
    // last two when the last is 0 ("title5" 5, "title10" 10).
    static int countOf(const std::string& name);

    void clickF(const std::string& name);
    void clickFrameF(const std::string& name);
    void show();
    void destroyF() override;
    std::string_view className() const override { return "View_Practice"; }

    bool ready() const { return ready_; }
    const std::string& showType() const { return showType_; }
    const Selection& selection(const std::string& group) const { return clickCache_.at(group); }
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprView() const { return sprView_; }
    std::shared_ptr<pf::gpu::DisplayObjectContainer> panel(const std::string& group) const;

private:
    View_Practice() = default;
    std::shared_ptr<View_Practice> self();
    void initF();
    std::shared_ptr<MyViewAllCompsController> controllerOf(const std::string& group) const;

    std::string showType_ = "加减";
    std::map<std::string, Selection> clickCache_;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView_;
    std::shared_ptr<MyViewAllCompsController> ac_;
    std::shared_ptr<MyViewAllCompsController> acAdd_, acNum_, acAcount_, acEnd_;
    std::shared_ptr<MySourceManagerOne> mso_;
    bool ready_ = false;
    bool destroyed_ = false;
};
