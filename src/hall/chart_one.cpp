/*
 * Builds a ticker line from a message record: it fetches the line sprite, fills its two text
 * fields through a text controller and then places the message behind the name. The controller
 * lives until destroyF, after which the text getters return empty strings.
 */
#include "hall/chart_one.h"

#include "bundle/source/MySourceManager.h"
#include "platform/gpu/TextField.h"
#include "ui/MyViewTXController.h"

std::shared_ptr<chart_one> chart_one::create(const pf::Value& record, const std::string& bundle,
                                             const std::string& link) {
    std::shared_ptr<chart_one> line(new chart_one());
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprite;
    if (MySourceManager::instance)
        sprite = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
            MySourceManager::getInstance().getSprFromSwf(bundle, link));
    if (!sprite) sprite = std::make_shared<pf::gpu::Sprite>();
    line->addChild(sprite);
    line->mt_ = std::make_shared<MyViewTXController>(sprite);
    const pf::Value nick = record.get("来源").get("nick");
    const pf::Value info = record.get("内容");
    line->mt_->setText("tx_name", pf::Value((nick.isNullish() ? std::string() : nick.toString()) + ":"));
    line->mt_->setText("tx_info", pf::Value(info.isNullish() ? std::string() : info.toString()));
    auto name = line->mt_->getTextField("tx_name");
    auto text = line->mt_->getTextField("tx_info");
    // Measured after the name is set, as its drawn width decides the place: a name at x 10 that is
    // 60 wide puts the message at 70.
    if (name && text) text->setX(name->x() + name->textBounds().width);
    return line;
}

chart_one::~chart_one() = default;

std::string chart_one::nameText() const {
    auto field = mt_ ? mt_->getTextField("tx_name") : nullptr;
    return field ? field->text() : std::string();
}

std::string chart_one::infoText() const {
    auto field = mt_ ? mt_->getTextField("tx_info") : nullptr;
    return field ? field->text() : std::string();
}

void chart_one::destroyF() {
    if (mt_) mt_->destroyF();
    mt_ = nullptr;
    removeFromParent(true);
}
