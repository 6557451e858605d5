#pragma once
// LoadingSmall: the small busy indicator, with an optional line of text,
// that covers the screen around server calls, uploads and short loads and
// takes the touches meant for the screen below. It is counted: each showF
// counts one request and the indicator stays until removeF has taken the
// count back to zero. Callers remove what they showed (`removeF(1)`); the
// default count removes it at once, whatever else was counted (restart and
// close use that).
//
// The GPU form is the symbol "spr_LoadSmall" of "SWF_Default" on the GPU top
// layer; the classic form, a `class_org` clip on the classic top layer,
// stands in when asked for or when the symbol is missing.
#include <memory>
#include <string>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class MyViewTXController;
namespace pf::gpu {
class DisplayObject;
}
namespace pf::classic {
class Sprite;
}

class LoadingSmall : public pf::Host {
public:
    // What the default removeF takes off: everything.
    static constexpr int kRemoveAll = 99999;
    static constexpr const char* kBundle = "SWF_Default";
    static constexpr const char* kSymbol = "spr_LoadSmall";
    static constexpr const char* kTextName = "tx_name_对齐中";

    static void showF(const pf::Value& str = pf::Value::null(), bool org = false);
    static void removeF(int num = kRemoveAll);

    static inline pf::Value class_org;
    static inline int countNum = 0;
    static inline std::shared_ptr<LoadingSmall> One;

    explicit LoadingSmall(bool org);
    ~LoadingSmall() override;

    void setText(const pf::Value& str);
    bool visible() const;
    void setVisible(bool on);

    std::shared_ptr<pf::gpu::DisplayObject> sprBack;
    std::shared_ptr<MyViewTXController> mt;
    std::shared_ptr<pf::classic::Sprite> orgOne;

    std::string_view className() const override { return "LoadingSmall"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

private:
    void destroy();
    bool visible_ = true;
};
