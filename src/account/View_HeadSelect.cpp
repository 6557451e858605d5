/*
 * Fills a popup from a sprite of a bundle the opener must already have loaded, and turns taps into
 * server changes of avatar, nickname or age. build wires the controls once; after that onHead,
 * clickBtn and onAge pass their request to change, which holds busy until the reply and then runs
 * the step its caller gave. Steps that redraw take their values from the player record, not from
 * the tap. The callbacks hold a weak pointer and check destroyed_, so a late reply or tap does
 * nothing.
 */
#include "account/View_HeadSelect.h"

#include "bundle/source/MySourceManager.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "net/PlayerMain.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "ui/BTNControllerGpu.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/MySlideMC.h"
#include "ui/MySlideMC_defaultOne.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewAllCompsController.h"
#include "ui/MyViewTXController.h"

// Two stages are needed because build calls weak(), which works only once a shared pointer owns
// the object; the constructor could not do this.
std::shared_ptr<View_HeadSelect> View_HeadSelect::create(const pf::Value& f) {
    std::shared_ptr<View_HeadSelect> v(new View_HeadSelect());
    v->Fun = f;
    v->build();
    return v;
}

View_HeadSelect::~View_HeadSelect() = default;

std::weak_ptr<View_HeadSelect> View_HeadSelect::weak() {
    return std::static_pointer_cast<View_HeadSelect>(sharedFromThis());
}

void View_HeadSelect::build() {
    sprView = account::sprite(kBundle, "spr_View");
    // With no such sprite in the bundle an empty one stands in, so the lookups by name below find
    // nothing instead of meeting a null pointer.
    if (!sprView) sprView = std::make_shared<pf::gpu::Sprite>();
    addChild(sprView);
    Tool_ViewFit::onWindowFitScreen(sprView, 4);
    ac = MyViewAllCompsController::create(sprView);
    auto self = weak();
    ac->setFun_mbc_click(pf::Value(pf::Fn::make([self](const pf::Value& name) {
        if (auto s = self.lock(); s && !s->destroyed_) s->clickBtn(name.toString());
    })));

    mcOn = sprView->getChildByName("_on");
    if (mcOn) mcOn->setVisible(false);
    BTNControllerGpu::Items items;
    // The avatars must be numbered from 1 without a gap, as the scan ends at the first missing
    // name: head1, head2 and head4 give two items. Item position n therefore stands for avatar id
    // n + 1.
    for (int k = 1;; ++k) {
        auto head = sprView->getChildByName("head" + std::to_string(k));
        if (!head) break;
        items.push_back(head);
    }
    headCount_ = static_cast<int>(items.size());
    heads = BTNControllerGpu::create(sprView, items, pf::Value(pf::Fn::make([self](int n) {
                                         if (auto s = self.lock(); s && !s->destroyed_) s->onHead(n);
                                     })));
    heads->autoClear = true;

    if (auto nick = ac->MT ? ac->MT->getInput("txi_nick") : nullptr) {
        nick->setValue("最大长度", pf::Value(kMaxNickLength));
        nick->setText(pf::Value(account::playerNick()));
    }
    const int age = PlayerMain::getPlayer().age;
    // An age above 0 counts as already chosen, so it is shown and its button goes away; 0 leaves
    // the field blank and the choice open.
    if (age > 0) {
        ac->setText("tx_age", pf::Value(age));
        canChangeAge = false;
        ac->onVisibleBtn("btn_年龄", false);
    } else {
        ac->setText("tx_age", pf::Value(""));
    }
    showMarker();
}

// Puts the marker on the avatar whose number is in the player record: "4" copies the position of
// "head4", which shares the marker's parent and so its coordinates. An empty id, one longer than
// kMaxHeadIdLength or one without a matching child hides the marker.
void View_HeadSelect::showMarker() {
    if (!mcOn || !sprView) return;
    const std::string head = account::playerHead();
    auto child = head.empty() || head.size() > kMaxHeadIdLength ? nullptr : sprView->getChildByName("head" + head);
    if (!child) {
        mcOn->setVisible(false);
        return;
    }
    mcOn->setX(child->x());
    mcOn->setY(child->y());
    mcOn->setVisible(true);
}

void View_HeadSelect::onHead(int n) {
    if (busy || ageListOpen() || destroyed_) return;
    const std::string id = std::to_string(n + 1);
    // Tapping the current avatar sends nothing and leaves the popup open.
    if (id == account::playerHead()) return;
    change("修改头像", "头像", pf::Value(id), [](View_HeadSelect& s, bool ok) {
        if (!ok) return;
        s.showMarker();
        s.close();
    });
}

// The shared path of the three edits. Callers test busy first, so one request is open at a time. A
// reply that comes after destroyF is dropped whole, without its alert.
void View_HeadSelect::change(const char* operation, const char* key, const pf::Value& value,
                             std::function<void(View_HeadSelect&, bool ok)> then) {
    busy = true;
    loading_.show();
    auto self = weak();
    account::sendCommand(kCommand, {{"操作", pf::Value(operation)}, {key, value}},
                         [self, then = std::move(then)](const pf::Value& reply) {
                             auto s = self.lock();
                             if (!s || s->destroyed_) return;
                             // Busy and the indicator are taken back before the step runs, because
                             // the step may destroy the popup; the locked pointer keeps the object
                             // alive until then returns.
                             s->busy = false;
                             s->loading_.remove();
                             const bool ok = account::succeeded(reply);
                             if (!ok) account::alert(account::reason(reply));
                             then(*s, ok);
                         });
}

void View_HeadSelect::clickBtn(const std::string& name) {
    if (busy || ageListOpen() || destroyed_) return;
    if (name == "btn_exit") {
        close();
    } else if (name == "btn_确认") {
        auto input = ac->MT ? ac->MT->getInput("txi_nick") : nullptr;
        const std::string text = input ? input->text() : std::string();
        if (text == account::playerNick()) return;
        change("修改昵称", "昵称", pf::Value(text), [](View_HeadSelect& s, bool ok) {
            // The typed name stays after a success; after a refusal the field goes back to the
            // recorded one.
            if (ok) return;
            if (auto in = s.ac->MT ? s.ac->MT->getInput("txi_nick") : nullptr) in->setText(pf::Value(account::playerNick()));
        });
    } else if (name == "btn_年龄") {
        if (canChangeAge) openAgeList();
    }
}

// Lays the age list over the popup. While sprAge is set, ageListOpen() makes onHead and clickBtn
// return at once, so "btn_exit" does not answer either until the list closes.
void View_HeadSelect::openAgeList() {
    if (ac->MT) ac->MT->onHideInput(true);
    sprAge = account::sprite(kBundle, "spr_选择年龄");
    if (!sprAge) sprAge = std::make_shared<pf::gpu::Sprite>();
    sprView->addChild(sprAge);
    acAge = MyViewAllCompsController::create(sprAge);
    pf::Value entries = pf::Value::array();
    // Entries go in by rising age, which lets onAge turn a position into an age: position 6 is age
    // 7. A missing "年龄" template ends the loop early with fewer entries.
    for (int age = 1; age <= kMaxAge; ++age) {
        auto one = MySlideMC_defaultOne::create();
        auto copy = MySourceManager::instance ? MySourceManager::getInstance().getSprFromSwf(kBundle, "年龄") : nullptr;
        if (!copy) break;
        one->initF(copy);
        one->initAC();
        one->ac->setText("tx_age", pf::Value(age));
        entries.asArray()->push(pf::Value(std::static_pointer_cast<pf::Host>(one)));
    }
    auto self = weak();
    if (auto list = acAge->getSlideOne("年龄")) list->autoClearLayer = true;
    acAge->addSlideMc("年龄", pf::Value::array({entries, pf::Value(pf::Fn::make([self](int n) {
                                                   if (auto s = self.lock(); s && !s->destroyed_) s->onAge(n);
                                               }))}));
    if (sprAge->numChildren() > 0) {
        mmeAge = MyMouseEventGpu::create(sprAge->getChildAt(0));
        mmeAge->addClickHandler(pf::Value(pf::Fn::make([self](const pf::Value&) {
            // A tap on the list sprite's first child closes the list, but not while an age request
            // waits for its reply.
            if (auto s = self.lock(); s && !s->destroyed_ && !s->busy) s->closeAgeList();
        })));
    }
}

void View_HeadSelect::onAge(int n) {
    Config::Log(std::to_string(n));
    if (busy || destroyed_) return;
    change("修改年龄", "年龄", pf::Value(n + 1), [](View_HeadSelect& s, bool ok) {
        // After a refusal the list stays open for another choice.
        if (!ok) return;
        s.ac->setText("tx_age", pf::Value(PlayerMain::getPlayer().age));
        s.canChangeAge = false;
        s.ac->onVisibleBtn("btn_年龄", false);
        s.closeAgeList();
    });
}

// Also called by destroyF when no list may be open, hence the null checks. Clearing sprAge is what
// makes ageListOpen() false again.
void View_HeadSelect::closeAgeList() {
    if (mmeAge) mmeAge->destroyF();
    mmeAge = nullptr;
    if (acAge) acAge->destroyF();
    acAge = nullptr;
    Tool_ObjUtils::destroyF_One(sprAge);
    sprAge = nullptr;
    if (ac && ac->MT) ac->MT->onHideInput(false);
}

void View_HeadSelect::close() {
    // destroyF takes the popup out of its parent, which may drop the last other reference, so this
    // one holds it to the end. The opener's function runs last and finds the popup already gone.
    auto keep = std::static_pointer_cast<View_HeadSelect>(sharedFromThis());
    const pf::Value f = Fun;
    destroyF();
    if (!f.isNullish()) Tool_Function::onRunFunction(f);
}

void View_HeadSelect::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    loading_.remove();
    if (heads) heads->destroyF();
    heads = nullptr;
    mcOn = nullptr;
    // Must come before ac is destroyed, since closing the list shows the text inputs again through
    // ac->MT.
    closeAgeList();
    if (ac) ac->destroyF();
    ac = nullptr;
    Tool_ObjUtils::destroyF_One(sprView);
    sprView = nullptr;
    removeFromParent();
}

// Created without an argument, the popup gets a null function, which close() skips.
void View_HeadSelect::registerClass(pf::ModuleClasses& module) {
    module.add("View_HeadSelect").factory([](std::span<const pf::Value> args) {
        return pf::Value(std::static_pointer_cast<pf::Host>(
            create(args.empty() ? pf::Value::null() : args[0])));
    });
}
