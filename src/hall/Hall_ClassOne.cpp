/*
 * Turns one child of the map sprite into a lesson node whose look follows the class table and the
 * player's progress. The table record decides whether the node is locked, and only an open node
 * has its stars counted and shown. Gain animations are queued on the main manager's delayed
 * functions and may fire after the node is gone, so they hold it weakly. destroyF releases the
 * controller, the star clips and the sprite once.
 */
#include "hall/Hall_ClassOne.h"

#include <cmath>
#include <vector>

#include "bundle/source/MySourceManager.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "bundle/view/TmpMovieClip.h"
#include "core/Config.h"
#include "core/MainManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "hall/View_Map.h"
#include "net/PlayerMain.h"
#include "net/SData.h"
#include "platform/dyn/Array.h"
#include "ui/MyViewAllCompsController.h"

namespace {

// Maps whose nodes show a lock sign and keep their face when opened.
bool lockSignMap(const std::string& subject) { return subject == "数学" || subject == "拼音"; }

}  // namespace

std::shared_ptr<Hall_ClassOne> Hall_ClassOne::create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& child,
                                                     int number) {
    std::shared_ptr<Hall_ClassOne> node(new Hall_ClassOne());
    const auto& data = View_Map::data;
    node->number = number;
    // Table IDs run on from the map's first one: with a begin index of 100, node 3 is lesson 103.
    node->ID = number + (data ? data->classIdBeginIndex() : 0);
    node->mapName = View_Map::subject();
    node->sprBack = child;
    Tool_SpriteUtils::onAddchild_ChangeParent(node, child);
    node->ac = MyViewAllCompsController::create(child, false, data ? std::optional(data->swfName()) : std::nullopt);

    const pf::Value rec = node->record();
    // This map shows the name as a frame of a clip, not as text. Without a record it stands on
    // frame 0; a record without "nameOrder" leaves the frame alone.
    if (node->mapName == "拼音") {
        if (auto name = std::dynamic_pointer_cast<SwfMovieClip>(node->childOf("mcName"))) {
            if (!rec.isObject()) name->gotoAndStop(pf::Value(0));
            else if (const pf::Value order = rec.get("nameOrder"); !order.isNullish())
                name->gotoAndStop(pf::Value(static_cast<int>(order.toNumber())));
        }
    } else {
        node->ac->setText("tx_name", rec.isObject() ? rec.get("name") : pf::Value("开发中"));
    }
    node->ac->setNum("num_yinke", pf::Value(number));
    for (int star = 1; star <= 3; ++star)
        if (auto mc = std::dynamic_pointer_cast<SwfMovieClip>(node->childOf("mc" + std::to_string(star))))
            node->dicMc[star] = mc;
    // The lock state must be settled first, since onshowStep returns early on a locked node.
    node->checkLock();
    node->onshowStep();
    return node;
}

Hall_ClassOne::~Hall_ClassOne() = default;

std::shared_ptr<pf::gpu::DisplayObject> Hall_ClassOne::childOf(const std::string& name) const {
    return sprBack ? sprBack->getChildByName(name) : nullptr;
}

pf::Value Hall_ClassOne::record() const {
    // Looked up anew on each call, by map name and then by the ID as text, so later changes to the
    // table are seen.
    const pf::Value rec = SData_Class::getInstance().Dic.get(std::string_view(mapName)).get(
        std::string_view(std::to_string(ID)));
    return rec.isObject() ? rec : pf::Value();
}

void Hall_ClassOne::checkLock() {
    const pf::Value steps = record().get("步骤");
    // A lesson is locked when it has no steps to play: no record, no step list or an empty one.
    onLock(!steps.isArray() || steps.length() == 0);
}

void Hall_ClassOne::onLock(bool locked) {
    isLocked = locked;
    const pf::Value rec = record();
    auto content = std::dynamic_pointer_cast<SwfMovieClip>(childOf("mc_content"));
    if (locked) {
        if (content) content->gotoAndStop(pf::Value(0));
    } else if (!lockSignMap(mapName) && content) {
        // Frame 0 is the locked face and frame 2 the open one; maps with a lock sign show the
        // opening through the sign instead.
        content->gotoAndStop(pf::Value(2));
    }
    for (auto& [star, mc] : dicMc) mc->setVisible(!locked);
    if (rec.isObject() && mapName != "拼音") ac->setText("tx_name", rec.get("name"));
    if (lockSignMap(mapName))
        if (auto sign = childOf("lock")) sign->setVisible(locked);
}

int Hall_ClassOne::starCount(const pf::Value& steps, int progress, int taskStep) {
    // These two task steps give full stars without looking at the step list.
    if (taskStep == 100 || taskStep == 99) return 3;
    const double length = steps.isArray() ? static_cast<double>(steps.length()) : 0;
    // A leading string entry is not counted as a step. With seven entries, the first a string, six
    // count and each star costs two, so a progress of 5 gives 5 / 2 = 2.5, cut to 2 stars.
    const bool firstIsAnimation = length > 0 && steps.at(0).isString();
    const double counted = firstIsAnimation ? length - 1 : length;
    const double perStar = counted / 3;
    // Nothing to count, as with an empty list or a lone string, would mean dividing by zero.
    if (!(perStar > 0)) return 0;
    return static_cast<int>(std::trunc(progress / perStar));
}

void Hall_ClassOne::onshowStep() {
    if (isLocked) return;
    PlayerMain& player = PlayerMain::getPlayer();
    step = starCount(record().get("步骤"), player.getNowStepOfClass(ID), player.getTaskStep(ID));
    // Frame 1 is a gained star, frame 0 an empty one; with step 2, stars 1 and 2 are lit.
    for (auto& [star, mc] : dicMc) mc->gotoAndStop(pf::Value(star <= step ? 1 : 0));
}

void Hall_ClassOne::onPlayStarAni(int first, int last, const pf::Value& onEnd) {
    // The range is cut down before anything is queued, so that the last star really shown carries
    // onEnd: 2..5 keeps 2 and 3, and star 3 gets it.
    std::vector<int> kept;
    for (int star = first; star <= last; ++star)
        if (star >= 1 && star <= 3) kept.push_back(star);
    if (kept.empty()) {
        Tool_Function::onRunFunction(onEnd);
        return;
    }
    std::weak_ptr<Hall_ClassOne> weak = std::static_pointer_cast<Hall_ClassOne>(sharedFromThis());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const int star = kept[k];
        const pf::Value end = k + 1 == kept.size() ? onEnd : pf::Value::null();
        auto show = pf::Fn::make([weak, star, end] {
            // If the node has gone by then, the end step still runs, so whoever waits for it is
            // not left hanging.
            if (auto node = weak.lock(); node && !node->destroyed_) node->showStar(star, end);
            else Tool_Function::onRunFunction(end);
        });
        // Each delay counts from now, not from the star before. With a playSpeedTrue of 24, three
        // stars wait 0, 2 and 5 frames (2.4 and 4.8 rounded).
        const auto frames = static_cast<unsigned>(std::lround(k * Config::playSpeedTrue * 0.1));
        MainManager::getInstence().add_delayFunction(pf::Value(show), frames);
    }
}

void Hall_ClassOne::showStar(int star, const pf::Value& onEnd) {
    std::shared_ptr<pf::gpu::DisplayObject> clip;
    if (MySourceManager::instance) clip = MySourceManager::getInstance().getMcFromSwf(kStarSwf, kStarClip);
    pf::Fn end = pf::Fn::make([onEnd] { Tool_Function::onRunFunction(onEnd); });
    auto holder = TmpMovieClip::create(clip, end, "手动");
    if (auto it = dicMc.find(star); it != dicMc.end()) {
        // The star clips and the holder share sprBack as parent, so the position can be copied
        // without conversion.
        holder->setX(it->second->x());
        holder->setY(it->second->y());
    }
    ++gainClips;
    if (sprBack) sprBack->addChild(holder);
}

void Hall_ClassOne::destroyF() {
    if (destroyed_) return;
    // Set first, so a repeated call does nothing and star steps still queued only run their end
    // step.
    destroyed_ = true;
    if (ac) ac->destroyF();
    ac = nullptr;
    // The star clips are children of sprBack, so these references go before it is destroyed.
    dicMc.clear();
    Tool_ObjUtils::destroyF_One(sprBack);
    sprBack = nullptr;
}

bool Hall_ClassOne::hasProperty(std::string_view name) const {
    // The names here must match those in getProperty; any other name falls through to Sprite in
    // both.
    return name == "ID" || name == "step" || name == "isLocked" || Sprite::hasProperty(name);
}

pf::Value Hall_ClassOne::getProperty(std::string_view name) const {
    if (name == "ID") return pf::Value(ID);
    if (name == "step") return pf::Value(step);
    if (name == "isLocked") return pf::Value(isLocked);
    return Sprite::getProperty(name);
}
