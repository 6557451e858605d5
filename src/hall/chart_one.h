#pragma once
// chart_one: one line of the message ticker: the line sprite of the hall
// bundle with the sender's name followed by ":" in "tx_name" and the message
// in "tx_info", which starts where the drawn name ends.
#include <memory>
#include <string>

#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class MyViewTXController;

class chart_one : public pf::gpu::Sprite {
public:
    // `record` is a message record {来源: {nick}, 内容}; the line sprite is
    // `link` of `bundle` (an empty sprite when the bundle has none).
    static std::shared_ptr<chart_one> create(const pf::Value& record, const std::string& bundle,
                                             const std::string& link);
    ~chart_one() override;
    void destroyF();
    std::string_view className() const override { return "chart_one"; }

    // The texts shown (for the log and the tests).
    std::string nameText() const;
    std::string infoText() const;

private:
    chart_one() = default;
    std::shared_ptr<MyViewTXController> mt_;
};
