// A sprite's "tx_" labels and "txi_" inputs by name.
#include "ui/MyViewTXController.h"

#include "core/tools/Tool_Function.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/TextField.h"
#include "ui/MyTextInput.h"

// Turns a sprite's named children into text that owners read and write by name: the constructor
// sorts them once into labels and typed inputs, and the other methods work on those two maps. An
// edit travels from an input through the callback set in addChangeEventListener to onInputChanged,
// which calls the listeners kept for that name. destroyF empties both maps and drops the
// listeners, so later reads find nothing and later writes change nothing.
MyViewTXController::MyViewTXController(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite, bool,
                                       const pf::Value& stage) {
    if (!sprite) return;
    for (int i = 0; i < sprite->numChildren(); ++i) {
        const auto child = sprite->getChildAt(i);
        const std::string name = child->name();
        // An input that is already built is no placeholder for another one, so it is passed over
        // like an unnamed child.
        if (name.empty() || dynamic_cast<MyTextInput*>(child.get())) continue;
        auto field = std::dynamic_pointer_cast<pf::gpu::TextField>(child);
        if (name.rfind("tx_", 0) == 0 && field) {
            field->setAutoScale(true);
            Dic_TX[name] = field;
            continue;
        }
        if (name.rfind("txi_", 0) != 0) continue;
        // These three stand for a placeholder that is not a text field; a text field replaces them
        // with its own colour, size and wrapping.
        pf::Value colour("白");
        double size = 0;
        bool wrap = false;
        if (field) {
            colour = pf::Value(static_cast<double>(field->format().color));
            size = field->format().size;
            wrap = field->wordWrap();
        }
        auto input = MyTextInput::getNewOne(sprite, name, size, colour, wrap, stage);
        if (!input) continue;
        Dic_TXI[input->Name] = input;
        if (field) {
            if (!field->format().font.empty()) input->ST->setFontFamily(field->format().font);
            // A default text the input already has wins; otherwise the placeholder's own text and
            // alignment are carried over.
            if (!input->strDefault) {
                input->setValue("默认文字", pf::Value(field->text()));
                const std::string& align = field->format().horizontalAlign;
                input->setValue("对齐", pf::Value(align));
            }
        }
        // With the underscore in front the name no longer begins with "txi_", so another scan of
        // this sprite does not build a second input from the hidden placeholder.
        child->setName("_" + name);
        child->setVisible(false);
    }
}

// The input callbacks hold only a weak pointer to alive_, which expires with the controller, so a
// late edit does not reach a dead object.
MyViewTXController::~MyViewTXController() { *alive_ = false; }

std::shared_ptr<pf::gpu::TextField> MyViewTXController::getTextField(const std::string& name) const {
    const auto it = Dic_TX.find(name);
    return it == Dic_TX.end() ? nullptr : it->second;
}

std::shared_ptr<MyTextInput> MyViewTXController::getInput(const std::string& name) const {
    const auto it = Dic_TXI.find(name);
    return it == Dic_TXI.end() ? nullptr : it->second;
}

std::optional<std::string> MyViewTXController::getText(const std::string& name) const {
    if (destroyed_) return std::nullopt;
    if (auto field = getTextField(name)) return field->text();
    if (auto input = getInput(name)) return input->text();
    // The maps are sorted, so the first match in key order wins: with "tx_goal" and "tx_gold",
    // asking for "tx_go" reads "tx_goal". Labels are tried before inputs.
    for (const auto& [key, field] : Dic_TX)
        if (key.rfind(name, 0) == 0) return field->text();
    for (const auto& [key, input] : Dic_TXI)
        if (key.rfind(name, 0) == 0) return input->text();
    return std::nullopt;
}

void MyViewTXController::setText(const std::string& name, const pf::Value& text) {
    if (destroyed_) return;
    // Labels show null or undefined as empty text, while inputs below receive the value
    // unconverted.
    const std::string t = text.isNullish() ? std::string() : text.toString();
    // The bare prefix addresses all labels, and "txi_" below all inputs. Other names must match
    // exactly; unlike getText, writing has no fallback to name beginnings.
    if (name == "tx_") {
        for (auto& [key, field] : Dic_TX) field->setText(t);
    } else if (auto field = getTextField(name)) {
        field->setText(t);
    }
    if (name == "txi_") {
        for (auto& [key, input] : Dic_TXI) input->setText(text);
    } else if (auto input = getInput(name)) {
        input->setText(text);
    }
}

void MyViewTXController::addChangeEventListener(const std::string& name, const pf::Value& f) {
    if (f.isNullish()) return;
    auto input = getInput(name);
    if (!input) return;
    if (!Dic_Listener) Dic_Listener.emplace();
    auto& list = (*Dic_Listener)[name];
    // The input gets one callback, set with the first listener for its name; later listeners only
    // join the list, so one edit is not reported several times.
    if (list.empty()) {
        const std::weak_ptr<bool> alive = alive_;
        input->setValue("输入事件", pf::Value(pf::Fn::make([this, alive](const pf::Value& n) {
                             if (!alive.expired()) onInputChanged(n.toString());
                         })));
    }
    // Adding the same function object twice keeps one entry, so it runs once per edit.
    for (const auto& known : list)
        if (known.identity() == f.identity())
            return;
    list.push_back(f);
}

void MyViewTXController::onInputChanged(const std::string& name) {
    if (!Dic_Listener) return;
    const auto it = Dic_Listener->find(name);
    auto input = getInput(name);
    if (it == Dic_Listener->end() || !input) return;
    // Runs over a copy, because a listener may add another one or call destroyF, which would
    // change or free the list during the loop.
    const std::vector<pf::Value> listeners = it->second;
    for (const auto& f : listeners) {
        // A listener declared with exactly two parameters gets the name and the current text;
        // others get the name alone.
        const pf::Fn* fn = f.asFunction();
        if (fn && fn->length() == 2) Tool_Function::onRunFunction(f, pf::Value(name), pf::Value(input->text()));
        else Tool_Function::onRunFunction(f, pf::Value(name));
    }
}

void MyViewTXController::onHideInput(bool hide) {
    for (auto& [name, input] : Dic_TXI) {
        // Dic_Hide holds only the names hidden through this method, so repeating the same call
        // sends nothing to the inputs again.
        const bool hidden = Dic_Hide.count(name) && Dic_Hide[name];
        if (hide == hidden) continue;
        input->setValue("隐藏", pf::Value(hide));
        if (hide) Dic_Hide[name] = true;
        else Dic_Hide.erase(name);
    }
}

void MyViewTXController::onStopInput(bool stop) {
    for (auto& [name, input] : Dic_TXI) input->setValue("可编辑", pf::Value(!stop));
}

void MyViewTXController::destroyF() {
    destroyed_ = true;
    Dic_Listener.reset();
    for (auto& [name, field] : Dic_TX) {
        field->removeFromParent();
        field->dispose();
    }
    Dic_TX.clear();
    for (auto& [name, input] : Dic_TXI) input->destroyF();
    Dic_TXI.clear();
}

pf::Value MyViewTXController::callMethod(std::string_view name, std::span<const pf::Value> args) {
    // A missing argument reads as an undefined value instead of running past the end of the span.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    if (name == "getText") {
        const auto t = getText(arg(0).toString());
        return t ? pf::Value(*t) : pf::Value::null();
    }
    if (name == "setText") {
        setText(arg(0).toString(), arg(1));
        return pf::Value();
    }
    if (name == "getInput") {
        auto input = getInput(arg(0).toString());
        return input ? pf::Value(std::static_pointer_cast<pf::Host>(input)) : pf::Value::null();
    }
    if (name == "getTextField") {
        auto field = getTextField(arg(0).toString());
        return field ? pf::Value(std::static_pointer_cast<pf::Host>(field)) : pf::Value::null();
    }
    if (name == "addChangeEventListener") {
        addChangeEventListener(arg(0).toString(), arg(1));
        return pf::Value();
    }
    if (name == "onHideInput") {
        onHideInput(arg(0).toBoolean());
        return pf::Value();
    }
    if (name == "onStopInput") {
        onStopInput(arg(0).toBoolean());
        return pf::Value();
    }
    if (name == "destroyF") {
        destroyF();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}
