#pragma once
// DebugWindow: the engine's log viewer on the classic display list, one
// shared window: the log's text in white over a black cover of the whole
// stage at 80 % opacity. A double click (two clicks less than 300 ms apart)
// copies the text to the clipboard; a press held for 2 s closes the window.
// With the silent log it shows an empty text.
#include <memory>

#include "platform/classic/Sprite.h"
#include "platform/runtime/Runtime.h"

namespace pf::classic {
class Stage;
class TextField;
}  // namespace pf::classic
namespace pf::media {
class Clipboard;
}

class DebugWindow : public pf::classic::Sprite {
public:
    static constexpr double kDoubleClickMs = 300;
    static constexpr double kCloseHoldMs = 2000;

    // The classic stage it shows on; the main module's entry sets it.
    static inline std::weak_ptr<pf::classic::Stage> stage;
    // Where a double click copies to; the runtime's clipboard when unset.
    static inline std::shared_ptr<pf::media::Clipboard> clipboard;

    static DebugWindow& getInstance();
    // Forgets the window (it leaves the stage first).
    static void disposeInstance();

    DebugWindow();
    ~DebugWindow() override;

    // On top of the stage, sized to it, filled with the log's text.
    void show();
    bool isShown() const;
    // Refills the text when shown: after `delay` ms (one refresh pending at
    // a time), or at once for 0.
    void flush(double delay = 100);
    const std::shared_ptr<pf::classic::TextField>& debugTf() const { return debugTf_; }

private:
    void press();
    void release();
    void click();
    void cancelClose();

    std::shared_ptr<pf::classic::TextField> debugTf_;
    pf::TimerId copyID_{};
    pf::TimerId flashDelay_{};
    double clickTime_ = -1;
    bool hasClicked_ = false;
    pf::Runtime* timers_ = nullptr;

    static inline std::shared_ptr<DebugWindow> instance_;
};
