#pragma once
// AlertWindow: the app's modal message box: an HTML message, an optional
// title, an OK button and an optional Cancel button, each answer running the
// caller's callback with the caller's value. Regular alerts show one at a
// time; a request waits in the queue while another alert shows, while the
// app is in the background and while the GPU layer restores a lost context,
// and comes up when the app is active again or when the alert before it is
// answered. `showSimpleF` shows an alert at once, outside the queue.
//
// The GPU version is the symbol "spr_AlertWin" of "SWF_Default" on the GPU
// top layer, opened with the pop-in; the classic version, a `classOrg` clip
// on the classic top layer, stands in before the GPU layer runs, when a
// caller forces it and when the symbol is missing.
//
// A build that throws is tried again five frames later, at most
// kMaxRebuilds times; then the request is reported and dropped and the queue
// moves on, so one broken alert never holds up the ones behind it.
#include <deque>
#include <memory>
#include <string>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class BTN_Gpu;
class BTN_Original;
class MyEffect_WindowAppear_Scale;
namespace pf::gpu {
class DisplayObject;
class Sprite;
}
namespace pf::classic {
class DisplayObject;
class DisplayObjectContainer;
class Sprite;
}

class AlertWindow : public pf::Host {
public:
    // Frames between a failed build and the next try, and how many tries
    // follow the first before the request is given up.
    static constexpr unsigned kRebuildDelayFrames = 5;
    static constexpr int kMaxRebuilds = 3;
    // Key codes that answer an alert.
    static constexpr int kKeyEnter = 13;
    static constexpr int kKeyEscape = 27;
    static constexpr int kKeyBackspace = 8;
    static constexpr int kKeyBack = 16777238;

    // The seven values of a request, in `showF`'s order.
    struct Request {
        std::string str;
        pf::Value viewText;
        pf::Value fok;
        pf::Value okVal;
        bool haveno = false;
        pf::Value fno;
        pf::Value noVal;
        // Builds that failed so far.
        int failures = 0;
    };

    static void showF(const std::string& str, const pf::Value& viewText = pf::Value::null(),
                      const pf::Value& fok = pf::Value::null(), const pf::Value& okVal = pf::Value::null(),
                      bool haveno = false, const pf::Value& fno = pf::Value::null(),
                      const pf::Value& noVal = pf::Value::null());
    static void showF(const Request& request);
    static std::shared_ptr<AlertWindow> showSimpleF(const Request& request, bool 强制org = false, bool 不弹出 = false);
    static void onRecoverF();
    static void clearF();

    // Builds and opens the window at once (the constructor of the system).
    static std::shared_ptr<AlertWindow> create(const Request& request, bool 强制org = false, bool 不弹出 = false,
                                               bool simple = false);

    void onKeyDownF(int keycode);
    void clickF(int n);

    static inline pf::Value classOrg;
    static inline std::string STR_DefaultSWF = "SWF_Default";
    static inline std::string STR_UrlWindow = "spr_AlertWin";
    static inline std::string STR_Default_OK = "确定";
    static inline std::string STR_Default_NO = "取消";
    static inline bool 强制org = false;
    static inline std::shared_ptr<AlertWindow> Instance;
    static inline pf::Value FunInitWin;
    static inline std::deque<Request> Arr_Waite;

    bool Busy = false;
    bool simple = false;
    pf::Value autoClear;
    std::shared_ptr<pf::gpu::DisplayObject> Spr;
    std::shared_ptr<pf::classic::DisplayObjectContainer> mcOrg;
    const Request& nowArr() const { return request_; }
    bool isClosed() const { return closed_; }
    bool isGpu() const { return Spr != nullptr; }

    std::string_view className() const override { return "AlertWindow"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

    // Forgets the queue, the current alert and the class-wide settings (tests, restart).
    static void restoreDefaults();

private:
    explicit AlertWindow(const Request& request, bool simple);
    void build(bool forceOrg, bool noPop);
    void buildGpu(bool noPop);
    void buildOrg();
    void release();
    void failed(const std::string& where, const std::string& error);
    void giveUp();
    static const pf::Fn& flushFn();
    static void flushWaiting();

    Request request_;
    bool closed_ = false;
    bool hidInputs_ = false;
    std::shared_ptr<pf::gpu::Sprite> layerGpu_;
    std::shared_ptr<pf::classic::Sprite> layerOrg_;
    std::shared_ptr<BTN_Gpu> btnOk_;
    std::shared_ptr<BTN_Gpu> btnNo_;
    std::shared_ptr<BTN_Original> orgOk_;
    std::shared_ptr<BTN_Original> orgNo_;
    std::shared_ptr<MyEffect_WindowAppear_Scale> effect_;
};
