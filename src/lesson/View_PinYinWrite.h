#pragma once
// View_PinYinWrite: the writing list, where a child picks one of the 29
// pinyin letters to trace. A scrolling list of letter cards, each with the
// letter's picture, how the letter is written, and zero to three stars for
// the tracing passes already completed ("PinYinWriteProgress", read once
// when the screen is made). A tap on a card opens the tracing game for that
// letter; the exit button goes back to the pinyin course map. Built from the
// bundle "SWF_PinYinWrite"; ü is named "v" throughout.
//
// The hall reaches it by name: `registerPinYinWriteClasses` registers
// "View_PinYinWrite" for the main module's entry.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

namespace pf {
class ModuleClasses;
}
class MyMouseEventGpu;
class MySourceManagerOne;
class MyViewAllCompsController;
class MyViewTXController;

class View_PinYinWrite : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kSwf = "SWF_PinYinWrite";
    static constexpr const char* kList = "课程";

    struct Letter {
        std::string swf, view, letter, des;
    };
    // The letter table by letter number (1 to 29).
    static const std::map<int, Letter>& writeData();
    // The bundles prefetched once the list is up.
    static const std::vector<std::string>& CacheSWF();

    static std::shared_ptr<View_PinYinWrite> create();
    ~View_PinYinWrite() override;

    void initF();
    void oneClick(int number);
    void clickUIF(const std::string& name);
    void destroyF() override;
    std::string_view className() const override { return "View_PinYinWrite"; }

    bool ready() const { return static_cast<bool>(sprView); }
    bool busy = true;
    pf::Value progress;
    std::vector<std::shared_ptr<pf::gpu::DisplayObjectContainer>> Arr_one;  // by letter number, nothing at 0
    std::vector<std::shared_ptr<MyMouseEventGpu>> Arr_MME;
    std::vector<std::shared_ptr<MyViewTXController>> Arr_MT;
    std::shared_ptr<MySourceManagerOne> mso;
    std::shared_ptr<MyViewAllCompsController> ac;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView;

private:
    View_PinYinWrite() = default;
    void initOne(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& card, int number);
    void refreshLock(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& card);
    void refreshStar(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& card, int number);
    void fadeTo(const pf::Value& scene);
    bool destroyed_ = false;
};

void registerPinYinWriteClasses(pf::ModuleClasses& classes);
