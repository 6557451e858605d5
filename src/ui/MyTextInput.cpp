// A screen's typed-text input over the platform's text-entry field.
#include "ui/MyTextInput.h"

#include <algorithm>
#include <cmath>

#include "bundle/layers/LayerGpuManager.h"
#include "core/AppStage.h"
#include "core/Config.h"
#include "core/MainManagerOne.h"
#include "core/MyEventManagerOne.h"
#include "core/tools/Rectangle.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_StringBuild.h"
#include "platform/classic/Keyboard.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/runtime/Runtime.h"

namespace {

// Light text colours get a darker placeholder, dark ones a lighter one.
constexpr std::uint32_t kLightThreshold = 0x888888;
// Factor per channel, with the fraction dropped: white's 255 becomes 178, giving 0xB2B2B2.
constexpr double kDarken = 0.7;
// Added to each channel, so black becomes 0x333333.
constexpr int kLighten = 51;

pf::Runtime& appRuntime() { return Config::mStage ? Config::mStage->runtime() : pf::Runtime::instance(); }

// Empty parts are kept, so "a__b" gives "a", "" and "b", and an empty text gives one empty part.
// The result therefore has at least one element.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(by, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Device pixels per stage unit along x and y, and the font's factor.
struct StageScale {
    double x = 1;
    double y = 1;
    double font = 1;
};

StageScale stageScale() {
    StageScale s;
    // A pair counts only when TypeFit is 1; a pair under another fit isn't a number either and
    // leaves all factors at 1.
    if (const auto pair = Config::stageScale.asArray(); pair && Config::TypeFit == 1) {
        s.x = pair->get(0).toNumber();
        s.y = pair->get(1).toNumber();
        // The smaller factor keeps the letters within the box on both axes: a pair of 2 and 1.5
        // gives a font factor of 1.5.
        s.font = std::min(s.x, s.y);
    } else if (Config::stageScale.isNumber()) {
        s.x = s.y = s.font = Config::stageScale.toNumber();
    }
    // Written as a negated comparison so that NaN, as well as zero and negative factors, falls
    // back to 1.
    if (!(s.x > 0)) s.x = 1;
    if (!(s.y > 0)) s.y = 1;
    if (!(s.font > 0)) s.font = 1;
    return s;
}

}  // namespace

int MyTextInput::nextId_ = 0;

// Holds weak pointers, so being listed doesn't keep an input alive; users of the map must lock
// each entry and skip those that fail.
std::map<int, std::weak_ptr<MyTextInput>>& MyTextInput::registry() {
    static std::map<int, std::weak_ptr<MyTextInput>> inputs;
    return inputs;
}

// Registration is left to getNewOne and initF, because a shared pointer to the object can't be had
// while its constructor runs.
MyTextInput::MyTextInput(int width, int height, int size, bool multiline) {
    defaultSize_ = size <= 0 ? kDefaultSize : size;
    ST = pf::media::TextInputField::create(appRuntime(), multiline);
    W = width;
    H = height;
    id = nextId_++;
    applyFontSize(defaultSize_);
    setTouchable(false);
}

MyTextInput::~MyTextInput() {
    *alive_ = false;
    // Covers an input that is released without destroyF; erasing an id that is already gone does
    // nothing.
    registry().erase(id);
}

// Builds an input over the named child, which serves as a template for position and size and stays
// in the container. Options are read from the name, split at underscores: the second part becomes
// the input's name, later parts may set the hint colour or password mode. Returns null when the
// container or the child isn't found.
std::shared_ptr<MyTextInput> MyTextInput::getNewOne(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                                    const std::string& name, double size, const pf::Value& colour,
                                                    bool multiline, const pf::Value& stage) {
    if (!sprite) return nullptr;
    const auto child = sprite->getChildByName(name);
    if (!child) return nullptr;
    // A zero scale is replaced by 1 because the size is divided by it below.
    const double sx = child->scaleX() != 0 ? child->scaleX() : 1;
    const double sy = child->scaleY() != 0 ? child->scaleY() : 1;
    const pf::gpu::Point a = sprite->localToGlobal({child->x(), child->y()});
    // The child's own scale is divided out before the corner is converted: a width of 200 at
    // scaleX 2 enters as 100, and the container's transform then applies to that.
    const pf::gpu::Point b =
        sprite->localToGlobal({child->x() + child->width() / sx, child->y() + child->height() / sy});
    const int width = static_cast<int>(b.x - a.x);
    const int height = static_cast<int>(b.y - a.y);
    // The box height less the margin is both the upper limit and the value for an unset size. If
    // the box is no higher than the margin, the result is 0 or less and the constructor takes
    // kDefaultSize.
    if (size <= 0 || size > height - kSizeMargin) size = height - kSizeMargin;

    auto input = std::make_shared<MyTextInput>(width, height, static_cast<int>(size), multiline);
    registry()[input->id] = input;
    const std::vector<std::string> parts = split(name, '_');
    // For example "a_name_密码" gives "txi_name"; a name without an underscore gives just "txi_".
    input->Name = "txi_" + (parts.size() > 1 ? parts[1] : std::string());
    input->setName(input->Name);
    // Must come before the loop: setColour derives a hint colour, which an explicit colour part
    // then replaces.
    input->setValue("颜色", colour);
    for (std::size_t i = 2; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.rfind("颜色", 0) == 0) {
            // The view's size counts encoded bytes, as substr does, so exactly the prefix is
            // dropped.
            const std::string hex = part.substr(std::string_view("颜色").size());
            try {
                // Parsed as hexadecimal and cut to 24 bits: "颜色FF8800" gives 0xFF8800.
                input->placeholderColor_ = static_cast<std::int64_t>(std::stoul(hex, nullptr, 16) & 0xFFFFFF);
            } catch (...) {
                // A colour part without hex digits leaves the derived colour.
            }
        } else if (part.rfind("密码", 0) == 0) {
            input->password_ = true;
        }
    }
    input->setX(child->x());
    input->setY(child->y());
    // Added before initF, whose place() needs the parent to convert the position to stage
    // coordinates.
    sprite->addChild(input);
    input->initF(stage);
    return input;
}

// May run again: the subscriptions are made only while frames_ is empty, whereas attaching and
// placing happen on each call.
void MyTextInput::initF(const pf::Value&) {
    if (destroyed_) return;
    registry()[id] = std::static_pointer_cast<MyTextInput>(sharedFromThis());
    if (!frames_) {
        try {
            frames_ = std::make_unique<MainManagerOne>();
            events_ = std::make_unique<MyEventManagerOne>();
        } catch (...) {
            // Without the frame loop the field is placed once and not followed.
        }
        // The callbacks hold a raw this. The weak token expires with the object, so testing it
        // first keeps them from touching a freed input.
        const std::weak_ptr<bool> alive = alive_;
        frameFn_ = pf::Fn::make([this, alive] {
            if (!alive.expired()) onEnterFrame();
        });
        // A new stage size changes the factors from stageScale(), while the input's stage position
        // may stay the same, so onEnterFrame alone wouldn't notice it.
        resizeFn_ = pf::Fn::make([this, alive] {
            if (alive.expired() || destroyed_) return;
            applyFontSize(defaultSize_);
            place();
        });
        if (frames_) frames_->addEnterFrameFun(frameFn_);
        if (events_) events_->addListenerF(std::string(Config::Event_StageSizeChange), pf::Value(resizeFn_));
    }
    ST->attach();
    place();
}

// ----- text -----

bool MyTextInput::showsPlaceholder() const { return strDefault && ST->text() == *strDefault; }

std::string MyTextInput::text() const {
    // The hint is real content of the field, so it has to be reported as empty here. The null test
    // serves calls after destroyF, which releases the field.
    if (!ST || showsPlaceholder()) return "";
    return ST->text();
}

void MyTextInput::setText(const pf::Value& value) {
    if (destroyed_) return;
    // Null is taken as empty text. Emptying the field this way doesn't bring the hint back;
    // onFocusOut does that.
    const std::string t = value.isNullish() ? std::string() : value.toString();
    if (strDefault && t == *strDefault) {
        setValue("默认文字", pf::Value::null());
        ST->setColor(static_cast<std::uint32_t>(placeholderColor_ < 0 ? textColor_ : placeholderColor_));
    } else {
        ST->setColor(textColor_);
    }
    ST->setText(t);
    ST->setDisplayAsPassword(password_);
    // A hidden input takes the new text but stays hidden.
    if (hideCount_ == 1) ST->setVisible(true);
}

// ----- settings -----

std::uint32_t MyTextInput::derivedPlaceholderColor(std::uint32_t c) {
    int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
    // Compares the packed number, so red weighs most: 0xFF0000 is above the threshold and becomes
    // 0xB20000, while 0x0000FF is below it and is lightened to 0x3333FF.
    if (c > kLightThreshold) {
        r = static_cast<int>(r * kDarken);
        g = static_cast<int>(g * kDarken);
        b = static_cast<int>(b * kDarken);
    } else {
        r += kLighten;
        g += kLighten;
        b += kLighten;
    }
    // Lightening can pass 255, as 255 + 51 = 306 does; unclamped, the extra bit would spill into
    // the neighbouring channel when the parts are joined.
    auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// Takes a number, cut to 24 bits, or one of four colour words; another word leaves the text colour
// as it was.
void MyTextInput::setColour(const pf::Value& value) {
    if (value.isNumber()) {
        textColor_ = static_cast<std::uint32_t>(value.toNumber()) & 0xFFFFFF;
    } else {
        const std::string word = value.toString();
        if (word == "红") textColor_ = 0xFF0000;
        else if (word == "白") textColor_ = 0xFFFFFF;
        else if (word == "黑") textColor_ = 0x000000;
        else if (word == "黄") textColor_ = 0xFFFF00;
    }
    ST->setColor(textColor_);
    // -1 marks a hint colour not chosen yet and can't clash with a 24-bit colour. Once derived or
    // given in the name, it stays when the text colour changes.
    if (placeholderColor_ == -1) placeholderColor_ = derivedPlaceholderColor(textColor_);
}

// The size is in stage units: 20 at a font factor of 1.5 sets 30 on the field.
void MyTextInput::applyFontSize(double size) { ST->setFontSize(size * stageScale().font); }

// Settings by key; unknown keys are ignored, and after destroyF the call returns before touching
// the released field.
void MyTextInput::setValue(std::string_view key, const pf::Value& value) {
    if (destroyed_) return;
    if (key == "颜色") {
        setColour(value);
    } else if (key == "对齐") {
        const std::string word = value.toString();
        // Other words go to the field unchanged, so "left" or "center" can be passed directly.
        ST->setTextAlign(word == "左" ? "left" : word == "中" ? "center" : word == "右" ? "right" : word);
    } else if (key == "隐藏") {
        setHidden(value.toBoolean());
    } else if (key == "密码") {
        password_ = true;
        // While the hint shows, masking waits for onFocusIn, so that the hint stays readable.
        if (!showsPlaceholder()) ST->setDisplayAsPassword(true);
    } else if (key == "仅数字") {
        ST->setAllowedCharacters("0-9");
        ST->setSoftKeyboardType("number");
    } else if (key == "仅英文") {
        ST->setAllowedCharacters("A-Z a-z");
    } else if (key == "仅数字英文") {
        ST->setAllowedCharacters("A-Z a-z 0-9");
    } else if (key == "最大长度") {
        maxLength_ = value;
        // A plain number also limits typing in the field. The other form, an object with "长度" and
        // "中文", is applied only when onFocusOut cuts the text, which is why the handlers are
        // attached below.
        if (value.isNumber()) ST->setMaxChars(value.toInt32());
        attachFocusHandling();
    } else if (key == "输入事件") {
        changeCallback_ = value.isNullish() ? pf::Value::null() : value;
        if (value.isNullish()) detachFocusHandling();
        else attachFocusHandling();
    } else if (key == "字号") {
        applyFontSize(value.toNumber());
    } else if (key == "默认文字") {
        const std::string t = value.isNullish() ? std::string() : value.toString();
        if (t.empty()) {
            strDefault.reset();
            detachFocusHandling();
        } else {
            // Only stored here; onFocusOut puts it into the field when the text is empty.
            strDefault = t;
            attachFocusHandling();
        }
    } else if (key == "可编辑") {
        ST->setEditable(value.toBoolean());
    }
}

// Counts rather than toggles: the field may show only at 1, and the count stops there. Two hides
// take it 1, 0, -1, and then two shows are needed to return to 1.
void MyTextInput::setHidden(bool hide) {
    if (hide) {
        --hideCount_;
    } else {
        if (hideCount_ >= 1) return;
        ++hideCount_;
    }
    if (hideCount_ == 1) {
        ST->setVisible(true);
        ST->detach();
        ST->attach();
        // The field has just been attached anew, so its view port is set again without waiting for
        // the input to move.
        place();
    } else if (hideCount_ == 0) {
        ST->setVisible(false);
    }
}

// ----- focus -----

void MyTextInput::attachFocusHandling() {
    // The length limit, the change callback and the hint share one set of handlers, so a second
    // request finds them in place.
    if (focusHandling_) return;
    focusHandling_ = true;
    keyHandler_ = true;
    const std::weak_ptr<bool> alive = alive_;
    pf::media::TextInputField::Events events;
    events.focusIn = [this, alive] {
        if (!alive.expired()) onFocusIn();
    };
    events.focusOut = [this, alive] {
        if (!alive.expired() && !endingInput_) onFocusOut();
    };
    events.keyDown = [this, alive](std::uint32_t code, bool& prevent) {
        if (!alive.expired()) onKeyDown(code, prevent);
    };
    ST->setEvents(std::move(events));
}

void MyTextInput::detachFocusHandling() {
    focusHandling_ = false;
    keyHandler_ = false;
    // An empty set replaces the handlers, so later field events no longer reach this input.
    if (ST) ST->setEvents({});
}

void MyTextInput::onFocusIn() {
    if (showsPlaceholder()) {
        // The hint is taken out before masking and text colour are applied, so these affect only
        // what the user types.
        ST->setText("");
        ST->setDisplayAsPassword(password_);
        ST->setColor(textColor_);
    }
    focus_ = true;
}

void MyTextInput::onKeyDown(std::uint32_t code, bool& prevent) {
    if (!keyHandler_) return;
    if (!focus_) {
        keyHandler_ = false;
        return;
    }
    // Only these two keys end the input; for others the handler leaves the field alone.
    if (code != pf::classic::Keyboard::ENTER && code != pf::classic::Keyboard::BACK) return;
    if (code == pf::classic::Keyboard::BACK) prevent = true;
    // onFocusOut runs the owner's callback, which may destroy this input. The token is tested
    // first, since destroyed_ may not be read once the object is freed; destroyed_ covers an input
    // that is ended but still held, whose field is gone.
    const std::weak_ptr<bool> alive = alive_;
    onFocusOut();
    if (alive.expired() || destroyed_) return;
    // The input has just been ended; the field's own focus-out that clearing
    // the focus raises must not run the steps again (it would cut the hint).
    endingInput_ = true;
    ST->clearFocus();
    endingInput_ = false;
}

// Runs in a fixed order: cut the text, tell the owner, then restore the hint. The owner thus reads
// the shortened text, and a text it sets in the callback is taken into account when the hint is
// decided on.
void MyTextInput::onFocusOut() {
    if (!maxLength_.isNullish()) {
        std::string cut = ST->text();
        if (maxLength_.isNumber()) {
            cut = Tool_StringBuild::rebuild_by_length(cut, maxLength_.toNumber(), false);
        } else {
            cut = Tool_StringBuild::rebuild_by_length(cut, maxLength_.get("长度").toNumber(),
                                                      maxLength_.get("中文").toBoolean());
        }
        if (cut != ST->text()) ST->setText(cut);
    }
    // focus_ is set by onFocusIn and cleared at the end here, so one stay in the field reports at
    // most once.
    if (!changeCallback_.isNullish() && focus_) {
        const std::weak_ptr<bool> alive = alive_;
        Tool_Function::onRunFunction(changeCallback_, pf::Value(Name));
        if (alive.expired() || destroyed_) return;
    }
    if (strDefault && !strDefault->empty() && ST->text().empty()) {
        // The mask comes off before the hint goes in, or a password field would show it as masked
        // characters.
        ST->setDisplayAsPassword(false);
        ST->setColor(static_cast<std::uint32_t>(placeholderColor_ < 0 ? textColor_ : placeholderColor_));
        ST->setText(*strDefault);
    } else {
        ST->setColor(textColor_);
    }
    focus_ = false;
}

void MyTextInput::setFocus() {
    if (!destroyed_) ST->assignFocus();
}

// ----- following the placeholder -----

void MyTextInput::onEnterFrame() {
    if (destroyed_) return;
    const pf::gpu::DisplayObject* root = LayerGpuManager::instance.get();
    // The field has its own visibility, so the input's chain of parents is checked each frame. It
    // counts as shown only if the input and every ancestor up to and including the root layer are
    // visible; a chain that ends before the root counts as hidden.
    bool shown = visible();
    const pf::gpu::DisplayObject* at = this;
    while (shown && at != root) {
        at = at->parent();
        if (!at || !at->visible()) shown = false;
    }
    if (!shown || !root) {
        ST->setVisible(false);
        return;
    }
    // The hide count has the last word: an input hidden through setHidden stays so even though its
    // parents are visible.
    if (!ST->visible() && hideCount_ >= 1) ST->setVisible(true);
    if (!parent()) return;
    const pf::gpu::Point global = localToGlobal({0, 0});
    // The view port is set again only when the input's stage position has changed or none was
    // recorded yet.
    if (!lastGlobal_ || lastGlobal_->x != global.x || lastGlobal_->y != global.y) {
        lastGlobal_ = global;
        place();
    }
}

// Converts the input's stage position and size to the field's view port in device pixels.
void MyTextInput::place() {
    if (destroyed_) return;
    const pf::gpu::Point g = parent() ? localToGlobal({0, 0}) : pf::gpu::Point{x(), y()};
    const StageScale s = stageScale();
    double ox = 0, oy = 0;
    // Without a stage rectangle the offset stays 0.
    if (const auto rec = Config::stageRec.asHost<Rectangle>()) {
        ox = rec->x;
        oy = rec->y;
    }
    pf::media::TextInputViewPort port;
    // For example x = 100 at a factor of 1.5 with a stage offset of 20 gives 170.
    port.x = static_cast<int>(g.x * s.x + ox);
    port.y = static_cast<int>(g.y * s.y + oy);
    // The added 1 keeps a zero width from giving an empty view port; W = 200 at 1.5 gives 301.
    port.width = static_cast<int>(1 + W * s.x);
    port.height = static_cast<int>(1 + H * s.y);
    ST->setViewPort(port);
}

std::shared_ptr<pf::gpu::BitmapData> MyTextInput::getBitmapData() {
    if (destroyed_) return nullptr;
    const pf::media::TextInputViewPort port = ST->viewPort();
    auto picture = ST->drawViewPortToBitmap();
    // If the field yields no picture, a new one of the view port's size stands in, at least 1 by
    // 1, so a live input doesn't return null.
    if (!picture) picture = std::make_shared<pf::gpu::BitmapData>(std::max(1, port.width), std::max(1, port.height));
    return picture;
}

// ----- lifecycle -----

void MyTextInput::destroyF() {
    if (destroyed_) return;
    if (events_) events_->destroyF();
    registry().erase(id);
    // Must precede clearFocus, or the loss of focus would run onFocusOut and the owner's callback
    // in the middle of the teardown.
    detachFocusHandling();
    ST->clearFocus();
    ST->detach();
    ST.reset();
    if (frames_) frames_->destroyF();
    changeCallback_ = pf::Value::null();
    destroyed_ = true;
    *alive_ = false;
    // Leaving the parent may drop the last other reference; this one keeps the object alive until
    // dispose() has returned.
    const auto keep = sharedFromThis();
    removeFromParent();
    dispose();
}

// Moves each live input's own hide count, so it adds to a hide made on the input itself: at 0 it
// goes to -1, and the matching show brings it back to 0, still hidden.
void MyTextInput::onHideF(bool hide) {
    std::vector<std::shared_ptr<MyTextInput>> inputs;
    for (auto& [id, weak] : registry())
        if (auto input = weak.lock()) inputs.push_back(input);
    for (auto& input : inputs) input->setValue("隐藏", pf::Value(hide));
}

void MyTextInput::DestroyALL() {
    // destroyF erases the input's registry entry, which would break a loop over the map itself, so
    // strong pointers are collected first.
    std::vector<std::shared_ptr<MyTextInput>> inputs;
    for (auto& [id, weak] : registry())
        if (auto input = weak.lock()) inputs.push_back(input);
    // Focus is cleared on all inputs while their handlers are still attached, so an unfinished
    // entry can still be reported before anything is destroyed. Such a callback may destroy
    // another input in the list, hence the test of ST.
    for (auto& input : inputs)
        if (input->ST) input->ST->clearFocus();
    for (auto& input : inputs) input->destroyF();
    registry().clear();
}

// ----- scripts -----

bool MyTextInput::hasProperty(std::string_view name) const {
    return name == "text" || name == "Name" || name == "ST" || pf::gpu::Sprite::hasProperty(name);
}

pf::Value MyTextInput::getProperty(std::string_view name) const {
    if (name == "text") return pf::Value(text());
    if (name == "Name") return pf::Value(Name);
    return pf::gpu::Sprite::getProperty(name);
}

bool MyTextInput::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "text") {
        setText(value);
        return true;
    }
    return pf::gpu::Sprite::setProperty(name, value);
}

pf::Value MyTextInput::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    if (name == "setValue") {
        // With only a key given the value is true, so setValue("隐藏") hides; an explicit null is
        // passed on as null.
        setValue(arg(0).toString(), args.size() > 1 ? arg(1) : pf::Value(true));
        return pf::Value();
    }
    if (name == "setFocus") {
        setFocus();
        return pf::Value();
    }
    if (name == "destroyF") {
        destroyF();
        return pf::Value();
    }
    return pf::gpu::Sprite::callMethod(name, args);
}
