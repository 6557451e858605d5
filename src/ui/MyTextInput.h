#pragma once
// MyTextInput: a typed-text input of a screen. The GPU layer cannot edit
// text, so each input is the platform's own text-entry field
// (pf::media::TextInputField) kept over a placeholder child of the screen: the
// control is an empty sprite in the placeholder's place, and every frame the
// field follows the control's global position and hides when the control or
// one of its ancestors is hidden. Alerts, toasts and the busy indicator hide
// every input while they show (`onHideF`), because the fields draw above
// every display layer; hides nest, each needs its own show.
//
// The placeholder text (`默认文字`) is shown in the field itself, in its own
// colour, whenever the input loses the focus empty; `text` reads "" then.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Sprite.h"
#include "platform/media/TextInputField.h"

class MainManagerOne;
class MyEventManagerOne;
namespace pf::gpu {
class BitmapData;
class DisplayObjectContainer;
}

class MyTextInput : public pf::gpu::Sprite {
public:
    // A size of 0 or less becomes this.
    static constexpr int kDefaultSize = 25;
    // The factory's font size leaves this much of the placeholder's height free.
    static constexpr int kSizeMargin = 5;

    MyTextInput(int width, int height, int size = -1, bool multiline = false);
    ~MyTextInput() override;

    // An input over the placeholder child `name` of `sprite`, added to the
    // sprite and placed; null when the sprite has no such child.
    static std::shared_ptr<MyTextInput> getNewOne(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                                  const std::string& name, double size = 0,
                                                  const pf::Value& colour = pf::Value("白"), bool multiline = false,
                                                  const pf::Value& stage = pf::Value::null());

    void initF(const pf::Value& stage = pf::Value::null());
    // "" while the field shows the placeholder.
    std::string text() const;
    void setText(const pf::Value& value);
    // Keys: 颜色, 对齐, 隐藏, 密码, 仅数字, 仅英文, 仅数字英文, 最大长度, 输入事件,
    // 字号, 默认文字, 可编辑. Ignored once destroyed.
    void setValue(std::string_view key, const pf::Value& value = pf::Value(true));
    void setFocus();
    std::shared_ptr<pf::gpu::BitmapData> getBitmapData();
    void destroyF();

    static void onHideF(bool hide);
    static void DestroyALL();
    // Every live input by id, in creation order.
    static std::map<int, std::weak_ptr<MyTextInput>>& registry();

    std::string Name;
    int id = 0;
    int W = 0;
    int H = 0;
    std::unique_ptr<pf::media::TextInputField> ST;
    std::optional<std::string> strDefault;

    std::uint32_t textColor() const { return textColor_; }
    std::int64_t placeholderColor() const { return placeholderColor_; }
    int hideCount() const { return hideCount_; }
    bool isDestroyed() const { return destroyed_; }
    // The placeholder colour derived from a text colour: darker for light
    // colours, lighter for dark ones, each channel kept within 0-255.
    static std::uint32_t derivedPlaceholderColor(std::uint32_t textColor);

    std::string_view className() const override { return "MyTextInput"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void onEnterFrame();
    void place();
    void applyFontSize(double size);
    void setColour(const pf::Value& value);
    void setHidden(bool hide);
    bool showsPlaceholder() const;
    void attachFocusHandling();
    void detachFocusHandling();
    void onFocusIn();
    void onFocusOut();
    void onKeyDown(std::uint32_t keyCode, bool& preventDefault);

    static int nextId_;

    std::uint32_t textColor_ = 0xFFFFFF;
    std::int64_t placeholderColor_ = -1;
    pf::Value maxLength_;
    pf::Value changeCallback_;
    int hideCount_ = 1;
    bool password_ = false;
    bool focus_ = false;
    bool focusHandling_ = false;
    bool keyHandler_ = false;
    bool endingInput_ = false;
    bool destroyed_ = false;
    int defaultSize_ = kDefaultSize;
    std::optional<pf::gpu::Point> lastGlobal_;
    std::unique_ptr<MainManagerOne> frames_;
    std::unique_ptr<MyEventManagerOne> events_;
    pf::Fn frameFn_;
    pf::Fn resizeFn_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
