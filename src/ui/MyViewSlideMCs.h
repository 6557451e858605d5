#pragma once
// MyViewSlideMCs: every "slide_" child of a screen sprite becomes a
// scrolling list (MySlideMC). The designer draws the list in the bundle: a
// view rectangle "_layer", sample items "one", "one2", "one3", ..., an
// optional scroll bar "_滑动条" and split line "_分割线", and metadata
// ("方向", "边界", "w", "h", "mid", "每排数量"/"每列数量", "one大小"). Binding
// reads the direction, the pitches and the items per row from the samples,
// removes the samples and keeps their symbol as the item template; the
// screen asks for template copies, fills them and hands them back to
// `addSlideMc`, which lays them out and makes them clickable.
//
// Lists are addressed by the name after "slide_" (the full name works too).
// A list stays hidden until its first placement.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
class DisplayObjectContainer;
class Sprite;
}  // namespace pf::gpu
class MySlideMC;
class MySlideMC_defaultOne;

class MyViewSlideMCs : public pf::Host, public IDestroyable {
public:
    static constexpr std::string_view kPrefix = "slide_";

    static std::shared_ptr<MyViewSlideMCs> create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite);
    ~MyViewSlideMCs() override;

    std::shared_ptr<MySlideMC> getSlide(const std::string& name) const;
    // The second template for an odd count of an alternating list, else the
    // first; none for a list that does not exist.
    std::optional<std::string> getOneClass_ByName(const std::string& name, int count = -1) const;
    // A new copy of the list's first template from the bundle (`swfName`
    // when none is given).
    std::shared_ptr<pf::gpu::DisplayObject> getSlideOne_ByNameFromSwf(const std::optional<std::string>& bundle,
                                                                      const std::string& name) const;
    std::shared_ptr<MySlideMC_defaultOne> getDefaultOne(const std::optional<std::string>& bundle,
                                                        const std::string& name) const;
    // args: [items, onItemClick, clickValue]; false without such a list.
    bool addSlideMc(const std::string& name, const pf::Value& args);
    // A null name: every list.
    void setPauseF(const std::optional<std::string>& name, bool busy);
    void destroyF() override;

    std::string swfName;
    std::map<std::string, std::shared_ptr<MySlideMC>> DicMc;
    std::map<std::string, std::string> DicOneURL;
    // List name to its layout record ("w", "h", "mid", "每排数量", "one大小",
    // "startX", "startY", "间隔排列").
    pf::Value Dic_Meta = pf::Value::object();

    std::string_view className() const override { return "MyViewSlideMCs"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    MyViewSlideMCs() = default;
    void bindOne(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& s);
    static std::string listName(const std::string& name);
};
