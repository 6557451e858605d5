/*
 * Runs the practice menu, where a kind, a range and a question count are chosen and a quiz is
 * started with them. create loads the bundle, and its callback runs initF, which builds the view
 * and one controller per panel. Taps then change showType_ or that group's entry in clickCache_,
 * and show redraws everything from those two. Each group keeps its own selection, so switching
 * tabs loses nothing and a range picked in one group does not reach another.
 */
#include "practice/View_Practice.h"

#include "bundle/source/MySourceManagerOne.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "core/tools/Tool_ObjUtils.h"
#include "hall/View_Map.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "hall/HallScenes.h"
#include "ui/MyViewAllCompsController.h"

namespace {

pf::Value tuple(const char* name) { return pf::Value::array({pf::Value(name), pf::Value("swf")}); }

constexpr double kTabScale = 1.15;

}  // namespace

std::shared_ptr<View_Practice> View_Practice::create() {
    std::shared_ptr<View_Practice> menu(new View_Practice());
    // Gives every group an entry, which the at(showType_) lookups in clickF, clickFrameF and show
    // rely on.
    for (const char* group : kGroups) menu->clickCache_[group].SelectType = defaultKind(group);
    menu->mso_ = MySourceManagerOne::make();
    // The load may finish after the menu is gone or destroyed, so the callback holds it weakly and
    // checks destroyed_.
    std::weak_ptr<View_Practice> weak = menu;
    menu->mso_->addSource(pf::Value::array({tuple(kBundle)}), pf::Value(pf::Fn::make([weak] {
                              if (auto m = weak.lock(); m && !m->destroyed_) m->initF();
                          })),
                          pf::Value(false));
    return menu;
}

View_Practice::~View_Practice() = default;

std::shared_ptr<View_Practice> View_Practice::self() {
    // Works only once a shared_ptr owns the menu, so not from the constructor.
    return std::static_pointer_cast<View_Practice>(sharedFromThis());
}

void View_Practice::registerClass(pf::ModuleClasses& module) {
    module.add("Hall.View_Practice").factory([](std::span<const pf::Value>) {
        return pf::Value(std::static_pointer_cast<pf::Host>(create()));
    });
}

std::string View_Practice::defaultKind(const std::string& group) {
    if (group == "数感") return "数物对应";
    if (group == "巧算") return "好朋友数";
    if (group == "竖式") return "不进位加法";
    // The group 加减 ends here, as would an unknown name.
    return "加法";
}

bool View_Practice::offersRange(const std::string& group, int n) {
    if (group == "巧算") return false;
    // Only the two lowest ranges, 1 to 9 and 11 to 19, are offered for counting objects.
    if (group == "数感") return n == 1 || n == 2;
    return n >= 1 && n <= 4;
}

int View_Practice::countOf(const std::string& name) {
    if (name.empty()) return 0;
    auto number = [](const std::string& digits) {
        int v = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return 0;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    // The last character decides when it is a digit from 1 to 9: "title5" gives 5. On 0 the last
    // two are read, so "title10" gives 10. A name that does not end in a digit gives 0.
    const int last = number(name.substr(name.size() - 1));
    if (last != 0 || name.size() < 2) return last;
    return number(name.substr(name.size() - 2));
}

std::shared_ptr<pf::gpu::DisplayObjectContainer> View_Practice::panel(const std::string& group) const {
    // Before initF and after destroyF there is no view, and callers must expect null.
    if (!sprView_) return nullptr;
    return std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprView_->getChildByName(group));
}

std::shared_ptr<MyViewAllCompsController> View_Practice::controllerOf(const std::string& group) const {
    if (group == "加减") return acAdd_;
    if (group == "数感") return acNum_;
    if (group == "巧算") return acAcount_;
    if (group == "竖式") return acEnd_;
    return nullptr;
}

// ----- building -----

void View_Practice::initF() {
    sprView_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(mso_->getSprFromSwf(kBundle, "spr_view"));
    if (!sprView_) {
        Config::Log("练习菜单缺少spr_view");
        return;
    }
    addChild(sprView_);
    Tool_ViewFit::onViewFitF(sprView_);
    std::weak_ptr<View_Practice> weak = self();
    ac_ = MyViewAllCompsController::create(sprView_);
    ac_->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto m = weak.lock(); m && !m->destroyed_) m->clickF(name.toString());
    })));
    // One handler serves all the panels, because show leaves just the panel of showType_ visible
    // and clickFrameF writes to that group.
    const pf::Value panelClick(pf::Fn::make([weak](const pf::Value& name) {
        if (auto m = weak.lock(); m && !m->destroyed_) m->clickFrameF(name.toString());
    }));
    for (const char* group : kGroups) {
        auto p = panel(group);
        // A panel absent from the sprite leaves its controller null, and show then stops before
        // placing markers.
        if (!p) continue;
        p->setVisible(false);
        auto controller = MyViewAllCompsController::create(p);
        controller->setFun_mbc_click(panelClick);
        const std::string g = group;
        if (g == "加减") acAdd_ = controller;
        else if (g == "数感") acNum_ = controller;
        else if (g == "巧算") acAcount_ = controller;
        else acEnd_ = controller;
    }
    show();
    // No callback is passed, so ready_ does not wait for these sources.
    mso_->addSource(pf::Value::array({tuple("SWF_shuxue"), tuple(kBundle)}), pf::Value::null(), pf::Value(false));
    ready_ = true;
}

// ----- taps -----

void View_Practice::clickF(const std::string& name) {
    if (destroyed_) return;
    if (name == "btn_Close") {
        HallScenes::fadeTo(pf::Value(std::static_pointer_cast<pf::Host>(View_Map::create("数学"))));
        return;
    }
    if (name == "btn_开始") {
        const Selection& s = clickCache_.at(showType_);
        // SelectRange must not be empty here. Handing over just its last character makes "range3"
        // give 3.
        const int range = countOf(s.SelectRange.substr(s.SelectRange.size() - 1));
        // The order is the one the quiz is registered with: kind, range, count. For 巧算 the range
        // is still passed, though its kinds do not use it.
        const pf::Value args[] = {pf::Value(s.SelectType), pf::Value(range), pf::Value(countOf(s.SelectNum))};
        HallScenes::open("CustomerGame_Answer", args, true);
        return;
    }
    for (const char* group : kGroups) {
        if (name != "btn_" + std::string(group)) continue;
        showType_ = group;
        show();
        return;
    }
}

void View_Practice::clickFrameF(const std::string& name) {
    if (destroyed_) return;
    // Stored without "btn_", since show adds the prefix again to find the button and the quiz
    // needs the bare kind name.
    const std::string chosen = name.starts_with("btn_") ? name.substr(4) : name;
    Selection& s = clickCache_.at(showType_);
    // The name alone decides which choice changes: "btn_range2" sets the range, a name with
    // "title" the count, and any other name becomes the kind. A new panel button therefore needs a
    // name that sorts correctly here.
    if (name.find("range") != std::string::npos) s.SelectRange = chosen;
    else if (name.find("title") != std::string::npos) s.SelectNum = chosen;
    else s.SelectType = chosen;
    show();
}

void View_Practice::show() {
    if (!sprView_) return;
    for (const char* group : kGroups) {
        if (auto p = panel(group)) p->setVisible(showType_ == group);
        if (auto tab = ac_->getChildByName("btn_" + std::string(group)))
            tab->setScale(showType_ == group ? kTabScale : 1);
    }
    auto p = panel(showType_);
    auto controller = controllerOf(showType_);
    if (!p || !controller) return;
    const Selection& s = clickCache_.at(showType_);
    // The pointers refer to the strings in clickCache_, which stay unchanged during the loop.
    const std::pair<const char*, const std::string*> markers[] = {
        {"SelectType", &s.SelectType}, {"SelectRange", &s.SelectRange}, {"SelectNum", &s.SelectNum}};
    for (const auto& [marker, chosen] : markers) {
        auto m = p->getChildByName(marker);
        auto button = p->getChildByName("btn_" + *chosen);
        // Without the marker or the chosen button, the marker stays where it was.
        if (!m || !button) continue;
        // Marker and button are both looked up on the same panel, so the button's position can be
        // copied directly.
        m->setX(button->x());
        m->setY(button->y());
    }
    // 巧算 offers no range buttons, so its marker is hidden as well.
    if (auto m = p->getChildByName("SelectRange")) m->setVisible(showType_ != "巧算");
    for (int n = 1; n <= 4; ++n) controller->onVisibleBtn("btn_range" + std::to_string(n), offersRange(showType_, n));
}

void View_Practice::destroyF() {
    if (destroyed_) return;
    // Set before the teardown, so a late load or tap callback does nothing and a second call
    // returns at once.
    destroyed_ = true;
    if (mso_) mso_->destroyF();
    mso_ = nullptr;
    // Entries are null when initF never ran or a panel was absent. The controllers go before the
    // sprite they were created on.
    for (auto* controller : {ac_.get(), acAdd_.get(), acNum_.get(), acAcount_.get(), acEnd_.get()})
        if (controller) controller->destroyF();
    ac_ = acAdd_ = acNum_ = acAcount_ = acEnd_ = nullptr;
    if (sprView_) Tool_ObjUtils::destroyF_One(pf::Value(std::static_pointer_cast<pf::Host>(sprView_)));
    sprView_ = nullptr;
    removeFromParent();
}
