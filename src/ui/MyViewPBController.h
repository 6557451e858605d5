#pragma once
// MyViewPBController: every "pb_" child of a sprite becomes a progress bar,
// stored under the name after "pb_": a radial bar when the child's "进度条"
// is square (sides within 1 pixel), else a scaling bar. A sprite with a
// "进度条" child also shows the progress as text on its "tx_num" field and as
// digits on its "num_num" number. Progress is a fraction, a count "a/b" or a
// percentage "n%".
#include <map>
#include <memory>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
class DisplayObjectContainer;
class TextField;
}  // namespace pf::gpu
class MyViewNumsController;
class ProgressBar;

class MyViewPBController : public pf::Host, public IDestroyable {
public:
    static constexpr std::string_view kPrefix = "pb_";

    explicit MyViewPBController(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr);
    ~MyViewPBController() override;

    // -1 without such a bar.
    double getRatio(const std::string& name) const;
    void setRatio(const std::string& name, const pf::Value& ratio);
    std::shared_ptr<ProgressBar> getBar(const std::string& name) const;
    void destroyF() override;

    // The ratio and the readout text a progress value gives.
    static std::pair<double, std::string> readProgress(const pf::Value& v);

    struct Record {
        std::shared_ptr<pf::gpu::DisplayObjectContainer> spr;  // its texts' sprite, or none
        std::shared_ptr<ProgressBar> bar;
        std::shared_ptr<pf::gpu::TextField> text;
        std::shared_ptr<MyViewNumsController> nums;
    };
    std::map<std::string, Record> DicBP;

    std::string_view className() const override { return "MyViewPBController"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
};
