#pragma once
// MyGame_Draw: the letter-tracing game, a screen of its own. The child
// traces one pinyin letter stroke by stroke on a large copy of the letter,
// three passes over; each pass ends with the copy flying onto the small
// letter and a star. The writing list opens it for one letter; it goes back
// to a new list through its exit button, or by itself after the third star,
// storing the passes completed under "PinYinWriteProgress" (the letter's
// index as text → the most passes ever completed, 0 to 3).
//
// The view sprite holds "Draw" (place and size of the tracing copy), "char"
// (the small letter's place), the star clip "star" (three segments: frames
// 0–30, 30–65, 65–last) and "btn_exit". The letter sprite "spr_<letter>"
// holds the canvas image "draw", the demonstration clip "动画", one sprite
// "Step1", "Step2", … per stroke (each with "Line", "Bottom", "Start" and
// "End", see StrokeTrace) and the touch pieces "show".
//
// Pass 0 plays the demonstration first; passes 1 and 2 fade the new copy in.
// Input is open only while a stroke is being traced.
#include <memory>
#include <string>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "lesson/StrokeTrace.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class MyMouseEventGpu;
class MySourceManagerOne;
class MyViewAllCompsController;
class SwfMovieClip;
class TmpTween;
namespace pf::gpu {
class Image;
class Texture;
}  // namespace pf::gpu

class MyGame_Draw : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kProgressKey = "PinYinWriteProgress";
    static constexpr const char* kListBundle = "SWF_PinYinWrite";
    static constexpr int kPasses = 3;
    // The star clip's frame that ends each pass's star (the last pass: its last frame).
    static constexpr int kStarStart[kPasses] = {0, 30, 65};

    // `callback` is kept and never called.
    static std::shared_ptr<MyGame_Draw> create(const std::string& swf, const std::string& view,
                                               const std::string& letter, int index,
                                               const pf::Value& callback = pf::Value::null());
    ~MyGame_Draw() override;

    // The exit: stores the passes (never lowering what is stored) and opens a new writing list.
    void exit();
    void destroyF() override;
    std::string_view className() const override { return "MyGame_Draw"; }

    // The stored passes of a letter index (0 when none).
    static int storedPasses(int index);

    bool ready() const { return static_cast<bool>(sprView_); }
    const std::string& letter() const { return letter_; }
    int index() const { return index_; }
    int passes() const { return passes_; }
    int strokeNumber() const { return stroke_; }
    bool inputOpen() const { return input_; }
    bool starArmed() const { return armed_; }
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& copy() const { return copy_; }
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& smallLetter() const { return small_; }
    const std::shared_ptr<SwfMovieClip>& star() const { return star_; }
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprView() const { return sprView_; }
    StrokeTrace& trace() { return trace_; }

    // Input for the stroke check, in the copy's coordinates.
    void onDown(const pf::gpu::Point& p);
    void onMove(const pf::gpu::Point& p);
    void onUp();

private:
    MyGame_Draw() = default;
    std::shared_ptr<MyGame_Draw> self();
    void initF();
    std::shared_ptr<pf::gpu::DisplayObjectContainer> letterSprite() const;
    void startPass();
    void startStroke(int k);
    void passComplete();
    void onStarFrame();
    void renderCanvas();
    void showCanvas();
    void setupPieces();
    void track(const std::shared_ptr<TmpTween>& tween);
    double stageScale() const;

    std::string swf_, view_, letter_;
    int index_ = 0;
    pf::Value callback_;
    int passes_ = 0;
    int stroke_ = 0;
    bool input_ = false;
    bool armed_ = false;
    bool exiting_ = false;
    bool destroyed_ = false;
    double drawX_ = 0, drawY_ = 0, drawSX_ = 1, drawSY_ = 1;
    StrokeTrace trace_;
    std::shared_ptr<pf::gpu::Texture> canvasTexture_;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView_;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> copy_;
    std::shared_ptr<pf::gpu::DisplayObject> drawPlace_;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> small_;
    std::shared_ptr<SwfMovieClip> star_;
    std::shared_ptr<MyViewAllCompsController> ac_;
    std::shared_ptr<MySourceManagerOne> mso_;
    std::shared_ptr<MyMouseEventGpu> mme_;
    std::vector<std::shared_ptr<MyMouseEventGpu>> pieceTrackers_;
    std::vector<std::shared_ptr<TmpTween>> tweens_;
};
