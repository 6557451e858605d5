// Digit-image numbers.
#include "ui/ImageNum.h"

#include <cmath>
#include <cstdio>

#include "bundle/source/MySourceManager.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfSprite.h"
#include "core/MainManager.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Mesh.h"

// Lays a text out as a row of glyph images inside one child sprite and records each cell in
// Arr_Save. showF empties the row and appendShowF fills it; the count-up goes through both at each
// step. Images come from the program-wide pool when the font has pooling on and a free one is
// there, otherwise from the bundle, and pooled fonts get them back when the row is replaced or
// destroyed. After destroyF, showing, setting options and counting return at once.
std::string ImageNum::SWFDefault = "SWF_Default";

namespace {

constexpr std::uint32_t kNoTint = 0xFFFFFF;

using Pool = std::map<std::string, std::map<std::string, std::vector<std::shared_ptr<pf::gpu::DisplayObject>>>>;

// bundle -> (font + key) -> free glyph images
std::optional<Pool>& pool() {
    // Empty until something is first pooled, and again after clearF, so users test it before
    // looking inside.
    static std::optional<Pool> p;
    return p;
}

std::map<std::string, double>& widths() {
    static std::map<std::string, double> w;
    return w;
}

std::map<std::string, bool>& pooling() {
    static std::map<std::string, bool> on;
    return on;
}

bool poolingOn(const std::string& font) {
    auto it = pooling().find(font);
    // Uses find rather than [], so asking about a font adds no entry for it.
    return it != pooling().end() && it->second;
}

std::string keyOf(const std::string& ch) {
    if (ch == ".") return "小数点";
    if (ch == "-") return "减";
    return ch;
}

bool isNumberChar(const std::string& ch) {
    return ch.size() == 1 && ((ch[0] >= '0' && ch[0] <= '9') || ch[0] == '+' || ch[0] == '-' || ch[0] == '.');
}

// The characters of a UTF-8 text; a broken sequence counts byte by byte.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length: 0x41 is below 0x80, so 1 byte; 0xE4 shifted
        // right by 4 is 0xE, so 3 bytes. A continuation byte in lead position counts as 1.
        std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence cut short by the end of the text would run past it, so its lead byte is taken
        // alone.
        if (i + n > text.size()) n = 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

void setTint(pf::gpu::DisplayObject& image, std::uint32_t rgb) {
    if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(&image)) mesh->setColor(rgb);
}

std::shared_ptr<pf::gpu::DisplayObject> newGlyph(const std::string& bundle, const std::string& font,
                                                 const std::string& key) {
    return MySourceManager::getInstance().getImgFromSwf(bundle, "img_" + font + "Num_" + key);
}

}  // namespace

ImageNum::ImageNum(std::string font, std::string bundle) : SwfName(std::move(bundle)), FrontName(std::move(font)) {}

ImageNum::~ImageNum() {
    // Covers an object that dies while counting without destroyF having run.
    if (counting_ && MainManager::_instence) MainManager::_instence->removeEnterFrameFun(countFn_);
}

// ----- showing -----

double ImageNum::advance() const {
    if (auto it = widths().find(FrontName); it != widths().end()) return it->second;
    // Measured only from a loaded bundle: a number shown before its bundle
    // arrives must not fix the font's width at the fallback for good.
    MySourceManager& tm = MySourceManager::getInstance();
    if (!tm.getSwf(SwfName)) return kDefaultAdvance;
    auto image = tm.getImgFromSwf(SwfName, "img_" + FrontName + "FrontWidth");
    const double w = image ? image->width() : kDefaultAdvance;
    // The key is the font alone, so the first loaded bundle to answer sets the width for other
    // bundles using the same font name.
    widths()[FrontName] = w;
    return w;
}

// Callers empty Layer first, so an image enters the pool without a parent. For a font without
// pooling, clearing the cells just drops this object's references.
void ImageNum::releaseGlyphs() {
    const bool pooled = poolingOn(FrontName);
    for (Cell& cell : Arr_Save) {
        if (!cell.image) continue;
        // The next number to take the image from the pool may have no colour set and would then
        // not recolour it.
        if (Col >= 0) setTint(*cell.image, kNoTint);
        if (pooled) {
            if (!pool()) pool().emplace();
            (*pool())[SwfName][FrontName + cell.key].push_back(cell.image);
        }
    }
    Arr_Save.clear();
}

void ImageNum::showF(const pf::Value& value) {
    if (destroyed_) return;
    L = 0;
    if (!Layer) {
        Layer = std::make_shared<SwfSprite>();
        addChild(Layer);
    } else {
        Layer->removeChildren();
        releaseGlyphs();
    }
    if (value.isNullish()) {
        // Passing an empty text on makes NowStr empty as well, so it matches the emptied row.
        appendShowF(pf::Value(""));
        return;
    }
    const double v = value.toNumber();
    // Only real number values are shortened; the text "12345" is shown in full. With a threshold
    // of 10000, the number 12345 becomes 1.2345 and shows as "1.2万". The divisor stays 10000
    // whatever the threshold is.
    if (value.isNumber() && is万代替 > 0 && v >= is万代替) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f", v / kWanUnit);
        appendShowF(pf::Value(std::string(text) + "万"));
        return;
    }
    appendShowF(value);
}

void ImageNum::appendShowF(const pf::Value& value) {
    if (destroyed_) return;
    if (!Layer) {
        // showF creates Layer before it calls back here, so this detour is taken once and does not
        // loop.
        showF(value);
        return;
    }
    const double w = advance();
    NowStr = value.isNullish() ? std::string() : value.toString();
    if (NowStr.empty()) return;
    std::vector<std::string> glyphs = characters(NowStr);
    // With MinL 5, "42" has 2 glyphs and gets 3 zeros in front: "00042". Only the glyphs of this
    // call are counted, not those already in the row.
    if (MinL >= 0 && static_cast<int>(glyphs.size()) < MinL)
        glyphs.insert(glyphs.begin(), static_cast<std::size_t>(MinL) - glyphs.size(), "0");
    const bool pooled = poolingOn(FrontName);
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        // L is the number of cells already shown, so appended glyphs continue the row.
        const int c = L + static_cast<int>(k);
        Cell cell{keyOf(glyphs[k]), nullptr, isNumberChar(glyphs[k])};
        if (pooled && pool()) {
            auto& free = (*pool())[SwfName][FrontName + cell.key];
            if (!free.empty()) {
                cell.image = free.back();
                free.pop_back();
            }
        }
        // May still be null if the bundle has no such image; the cell is stored anyway and keeps
        // its place in the row.
        if (!cell.image) cell.image = newGlyph(SwfName, FrontName, cell.key);
        if (cell.image) {
            // With a width of 10 and a gap of 2, cell 3 sits at x = 36.
            cell.image->setX(c * (w + MidL));
            cell.image->setY(0);
            if (tinted(cell)) setTint(*cell.image, static_cast<std::uint32_t>(Col));
            Layer->addChild(cell.image);
        }
        Arr_Save.push_back(std::move(cell));
    }
    L += static_cast<int>(glyphs.size());
    align(w);
}

// Shifts the whole row, so glyph positions inside Layer never depend on the alignment. Three cells
// of width 10 with gap 2 total 34: centred, Layer goes to -17 + 5 = -12 and the cells land at -12,
// 0 and 12; right-aligned, it goes to -24 and the last cell lands at 0.
void ImageNum::align(double w) {
    const double total = L * w + (L - 1) * MidL;
    if (vAlin == "中") Layer->setX(-total / 2 + w / 2);
    else if (vAlin == "右") Layer->setX(-total + w);
    else Layer->setX(0);
}

// Recolours the glyphs on screen. Those the colour does not cover are whitened only on request or
// when the colour is off (negative); otherwise they keep what they have.
void ImageNum::tintShown(bool resetUncovered) {
    for (const Cell& cell : Arr_Save) {
        if (!cell.image) continue;
        if (tinted(cell)) setTint(*cell.image, static_cast<std::uint32_t>(Col));
        else if (resetUncovered || Col < 0) setTint(*cell.image, kNoTint);
    }
}

// ----- options -----

void ImageNum::setValue(std::string_view option, const pf::Value& value) {
    if (destroyed_) return;
    if (option == "间隔") MidL = value.toInt32();
    else if (option == "对齐") vAlin = value.toString();
    else if (option == "最少位数") MinL = value.toInt32();
    else if (option == "颜色") {
        const int col = value.toInt32();
        if (col == Col) return;
        Col = col;
        tintShown(false);
    } else if (option == "局部颜色") Col = value.toInt32();
    else if (option == "颜色仅数字") {
        Only数字上色 = value.toBoolean();
        // Narrowing to number glyphs must whiten the others, which may carry the tint already.
        if (Col >= 0) tintShown(true);
    } else if (option == "父对象") takeOver(value);
    else if (option == "x" || option == "y") {
        auto holder = placeholder_.lock();
        // Inside a placeholder sprite the number is a child, so the sprite is moved instead. If
        // that sprite is gone, the number moves itself.
        pf::gpu::DisplayObject& target = 父Type == "spr" && holder ? *holder : *this;
        if (option == "x") target.setX(value.toNumber());
        else target.setY(value.toNumber());
    } else if (option == "stage监听") {
        // Setting the option again must not register a second listener.
        if (stageListener_ != pf::gpu::EventListenerId{}) return;
        stageListener_ = addEventListener(pf::gpu::Event::kRemovedFromStage, [this](pf::gpu::Event&) {
            // Teardown can drop the last outside reference, so this one keeps the object alive
            // until the handler ends.
            auto keep = sharedFromThis();
            removeEventListeners();
            destroyF();
        });
    } else if (option == "万") is万代替 = value.toNumber();
}

// A container is kept and its children are replaced by the number; any other display object is
// replaced by the number, which takes over its position.
void ImageNum::takeOver(const pf::Value& placeholder) {
    auto object = placeholder.asHost<pf::gpu::DisplayObject>();
    if (!object) return;
    auto self = sharedFromThis();
    if (auto* sprite = dynamic_cast<pf::gpu::DisplayObjectContainer*>(object.get())) {
        父Type = "spr";
        placeholder_ = object;
        sprite->removeChildren();
        sprite->addChild(self);
        return;
    }
    父Type = "img";
    placeholder_.reset();
    setX(object->x());
    setY(object->y());
    if (auto* parent = object->parent()) {
        // The number goes in at the placeholder's own index while that is still in the parent, so
        // the drawing order is kept; once removed, it would have no index to read.
        parent->addChildAt(self, parent->getChildIndex(object.get()));
        object->removeFromParent();
    }
}

pf::Value ImageNum::getValue(std::string_view name) const {
    if (name != "右边x") return getProperty(name);
    // Reads the stored width without measuring, so the fallback is used until advance has stored
    // one. With x 100, left alignment and three cells of width 10 and gap 2, the result is 134.
    const double w = widths().count(FrontName) ? widths().at(FrontName) : kDefaultAdvance;
    const double total = L * w + (L - 1) * MidL;
    double right = x() + (Layer ? Layer->x() : 0) + total;
    if (父Type == "spr")
        if (auto holder = placeholder_.lock()) right += holder->x();
    return pf::Value(right);
}

pf::Value ImageNum::addSource(const std::string& bundle, pf::Value list) {
    if (!list.isArray()) list = pf::Value::array();
    list.asArray()->push(pf::Value::array({pf::Value(bundle), pf::Value("swf"), pf::Value("FrontSource/" + bundle)}));
    return list;
}

// ----- count-up -----

void ImageNum::runF(const pf::Value& onEnd, int start, int end, int frames, const pf::Value& head,
                    const pf::Value& tail) {
    if (destroyed_) return;
    FunRunover = onEnd;
    NowNum = start;
    EndNum = end;
    RunTime = frames;
    STR_head = head.isNullish() ? std::string() : head.toString();
    STR_tail = tail.isNullish() ? std::string() : tail.toString();
    // No frames: the end shows on the first frame.
    SpdNum = frames > 0 ? static_cast<double>(end - start) / frames : static_cast<double>(end - start);
    showCount();
    if (!countFn_) {
        // The object owns countFn_, so a strong pointer in it would keep the object alive through
        // itself.
        std::weak_ptr<pf::Host> weak = weak_from_this();
        countFn_ = pf::Fn::make([weak] {
            if (auto self = std::static_pointer_cast<ImageNum>(weak.lock())) self->countStep();
        });
    }
    if (MainManager::_instence) {
        // countFn_ is made once and reused, so the function removed later is the one added here.
        MainManager::_instence->addEnterFrameFun(countFn_);
        counting_ = true;
    }
}

void ImageNum::showCount() { showF(pf::Value(STR_head + pf::Value(std::trunc(NowNum)).toString() + STR_tail)); }

void ImageNum::countStep() {
    if (destroyed_ || !counting_) return;
    if (NowNum == EndNum) {
        // Stopping comes before the callback, so a new runF started inside it is not cancelled
        // afterwards.
        stopCount();
        if (!FunRunover.isNullish()) Tool_Function::onRunFunction(FunRunover);
        return;
    }
    NowNum += SpdNum;
    if ((SpdNum > 0 && NowNum > EndNum) || (SpdNum < 0 && NowNum < EndNum)) NowNum = EndNum;
    // Running out of frames sets the exact end, whatever rounding the repeated additions left: 0
    // to 10 in 3 frames ends on 10.
    if (--RunTime <= 0) NowNum = EndNum;
    showCount();
}

void ImageNum::stopCount() {
    if (!counting_) return;
    counting_ = false;
    if (MainManager::_instence) MainManager::_instence->removeEnterFrameFun(countFn_);
}

// ----- teardown and the pool -----

void ImageNum::destroyF() {
    if (destroyed_) return;
    // Leaving the parent may release the last other reference while this method still runs.
    auto keep = sharedFromThis();
    stopCount();
    FunRunover = pf::Value::null();
    if (Layer) {
        Layer->removeChildren();
        releaseGlyphs();
        auto layer = std::move(Layer);
        removeChild(layer.get(), true);
    }
    // Set before leaving the parent, so a removal listener that calls destroyF again finds nothing
    // to do.
    destroyed_ = true;
    removeFromParent(true);
}

void ImageNum::addNeed缓存(const std::string& font, bool on) { pooling()[font] = on; }

void ImageNum::removeNeed缓存(const std::optional<std::string>& font) {
    if (!font) {
        pooling().clear();
        clearF();
        return;
    }
    // Images already pooled for the font stay there, unused, until pooling is switched on again or
    // clearF runs.
    pooling()[*font] = false;
}

void ImageNum::clearF() {
    if (!pool()) return;
    // The pool is moved out first, so code reached while images are disposed sees no pool rather
    // than one being walked.
    Pool dropped = std::move(*pool());
    pool().reset();
    for (auto& [bundle, byKey] : dropped)
        for (auto& [key, images] : byKey)
            for (auto& image : images) image->removeFromParent(true);
}

// Adds up to 10 × 5 = 50 digit images per call, on top of any already there; signs and the decimal
// point are not preloaded.
void ImageNum::_手动缓存(const std::string& font, const std::string& bundle) {
    addNeed缓存(font, true);
    if (!pool()) pool().emplace();
    for (char d = '0'; d <= '9'; ++d) {
        const std::string key(1, d);
        for (int i = 0; i < kManualPoolPerDigit; ++i)
            if (auto image = newGlyph(bundle, font, key)) (*pool())[bundle][font + key].push_back(image);
    }
}

std::size_t ImageNum::pooledCount(const std::string& bundle, const std::string& fontKey) {
    if (!pool()) return 0;
    auto b = pool()->find(bundle);
    if (b == pool()->end()) return 0;
    auto k = b->second.find(fontKey);
    return k == b->second.end() ? 0 : k->second.size();
}

// ----- by name -----

bool ImageNum::hasProperty(std::string_view name) const {
    return name == "NowStr" || name == "SwfName" || name == "FrontName" || pf::gpu::Sprite::hasProperty(name);
}

pf::Value ImageNum::getProperty(std::string_view name) const {
    if (name == "NowStr") return pf::Value(NowStr);
    if (name == "SwfName") return pf::Value(SwfName);
    if (name == "FrontName") return pf::Value(FrontName);
    return pf::gpu::Sprite::getProperty(name);
}

pf::Value ImageNum::callMethod(std::string_view name, std::span<const pf::Value> args) {
    // Missing arguments read as null, so a short call to runF gets an empty head and tail.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value::null(); };
    if (name == "showF") showF(arg(0));
    else if (name == "appendShowF") appendShowF(arg(0));
    else if (name == "setValue") setValue(arg(0).toString(), arg(1));
    else if (name == "runF")
        runF(arg(0), arg(1).toInt32(), arg(2).toInt32(), arg(3).toInt32(), arg(4), arg(5));
    else if (name == "getValue") return getValue(arg(0).toString());
    else if (name == "addSource") return addSource(arg(0));
    else if (name == "destroyF") destroyF();
    else return pf::gpu::Sprite::callMethod(name, args);
    return pf::Value();
}
