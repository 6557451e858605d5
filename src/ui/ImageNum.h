#pragma once
// ImageNum: a number drawn with pictures of its characters from a bundle
// instead of a font. Each character of the shown text is one glyph cell of a
// fixed advance width per font ("img_" + font + "FrontWidth"), filled with the
// image "img_" + font + "Num_" + key (key "小数点" for ".", "减" for "-", the
// character itself otherwise; a character without an image leaves its cell
// empty). It aligns left, centre or right on a one-cell anchor at its
// origin, pads with leading zeros, tints (all glyphs or only the number
// glyphs), shows large numbers in units of 万, appends, counts up over
// frames, and can take over a placeholder image or sprite of a screen.
//
// Numbers that change every frame can pool their glyph images per font, so a
// count-up makes no images once the pool is warm. The pool and the advance
// widths are program-wide.
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Sprite.h"

class SwfSprite;

class ImageNum : public pf::gpu::Sprite, public IDestroyable {
public:
    // The bundle a placeholder falls back to; the entry sets "SWF_Default".
    static std::string SWFDefault;
    // Advance width of a font whose bundle has no width image.
    static constexpr double kDefaultAdvance = 10;
    // Numbers from the 万 threshold on are shown in units of this.
    static constexpr double kWanUnit = 10000;
    // Images of each digit that _手动缓存 puts into the pool.
    static constexpr int kManualPoolPerDigit = 5;

    ImageNum(std::string font, std::string bundle);
    ~ImageNum() override;

    std::string SwfName;
    std::string FrontName;
    // The text of the last show or append.
    std::string NowStr;

    void showF(const pf::Value& value);
    void appendShowF(const pf::Value& value);
    // "间隔", "对齐", "最少位数", "颜色", "局部颜色", "颜色仅数字", "父对象", "x",
    // "y", "stage监听", "万"; other options are ignored.
    void setValue(std::string_view option, const pf::Value& value);
    // Counts from start to end over `frames` frames of the frame loop, shown
    // as head + whole part + tail; onEnd runs on the frame after the end shows.
    void runF(const pf::Value& onEnd, int start, int end, int frames, const pf::Value& head = pf::Value::null(),
              const pf::Value& tail = pf::Value::null());
    // "右边x": where the shown glyphs end, in the placeholder parent's space;
    // any other name reads the property of that name.
    pf::Value getValue(std::string_view name) const;
    // Appends [bundle, "swf", "FrontSource/" + bundle] to the list (a new one for null).
    static pf::Value addSource(const std::string& bundle, pf::Value list = pf::Value::null());
    pf::Value addSource(pf::Value list = pf::Value::null()) const { return addSource(SwfName, std::move(list)); }
    void destroyF() override;

    static void addNeed缓存(const std::string& font, bool on);
    // No font: pooling off everywhere and the pool cleared.
    static void removeNeed缓存(const std::optional<std::string>& font);
    static void clearF();
    static void _手动缓存(const std::string& font, const std::string& bundle);
    // Free images in the pool for (bundle, font + key).
    static std::size_t pooledCount(const std::string& bundle, const std::string& fontKey);

    // ----- what is shown -----
    struct Cell {
        std::string key;
        std::shared_ptr<pf::gpu::DisplayObject> image;  // null: an empty cell
        bool number = false;
    };
    const std::vector<Cell>& cells() const { return Arr_Save; }
    const std::shared_ptr<SwfSprite>& layer() const { return Layer; }
    const std::string& parentType() const { return 父Type; }
    int colour() const { return Col; }
    const std::string& alignment() const { return vAlin; }

    std::string_view className() const override { return "ImageNum"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    double advance() const;
    void releaseGlyphs();
    void tintShown(bool resetUncovered);
    void align(double w);
    void takeOver(const pf::Value& placeholder);
    void countStep();
    void stopCount();
    void showCount();
    bool tinted(const Cell& cell) const { return Col >= 0 && (!Only数字上色 || cell.number); }

    std::shared_ptr<SwfSprite> Layer;
    int L = 0;
    int MidL = 0;
    std::string vAlin = "左";
    int MinL = -1;
    int Col = -1;
    bool Only数字上色 = false;
    std::string 父Type;
    std::weak_ptr<pf::gpu::DisplayObject> placeholder_;
    double is万代替 = -1;
    std::vector<Cell> Arr_Save;

    pf::Value FunRunover;
    double NowNum = 0;
    int EndNum = 0;
    double SpdNum = 0;
    int RunTime = 0;
    std::string STR_head, STR_tail;
    pf::Fn countFn_;
    bool counting_ = false;

    pf::gpu::EventListenerId stageListener_{};
    bool destroyed_ = false;
};
