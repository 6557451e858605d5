#pragma once
// MyViewTXController: the text children of one sprite by name. Every direct
// "tx_" text field becomes a label that owners read and write by name, and
// every "txi_" child becomes the placeholder of a typed-text input
// (MyTextInput) laid over it. Owners also listen for finished edits and
// hide, show or lock all of the sprite's inputs at once.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class MyTextInput;
namespace pf::gpu {
class DisplayObjectContainer;
class TextField;
}

class MyViewTXController : public pf::Host {
public:
    explicit MyViewTXController(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite, bool useMyText = false,
                                const pf::Value& stage = pf::Value::null());
    ~MyViewTXController() override;

    std::shared_ptr<pf::gpu::TextField> getTextField(const std::string& name) const;
    std::shared_ptr<MyTextInput> getInput(const std::string& name) const;
    // Exact names first (field, then input), then names beginning with `name`.
    std::optional<std::string> getText(const std::string& name) const;
    void setText(const std::string& name, const pf::Value& text);
    void addChangeEventListener(const std::string& name, const pf::Value& f);
    void onHideInput(bool hide);
    void onStopInput(bool stop);
    void destroyF();

    std::map<std::string, std::shared_ptr<pf::gpu::TextField>> Dic_TX;
    std::map<std::string, std::shared_ptr<MyTextInput>> Dic_TXI;

    std::string_view className() const override { return "MyViewTXController"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void onInputChanged(const std::string& name);

    std::optional<std::map<std::string, std::vector<pf::Value>>> Dic_Listener;
    std::map<std::string, bool> Dic_Hide;
    bool destroyed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
