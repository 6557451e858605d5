#pragma once
// MyNetAlertWindow: shows one popup that the game server pushes. A popup is
// an alert (text, optional title, OK and optional Cancel; queued unless
// "强制ORG" asks for it at once), a toast ("小弹窗"), or script code only
// ("纯代码"); an alert may carry a script class ("fun", "funName", "funVal")
// that hears the answer through its "onRunF".
//
// Popup code runs only when its source is on the approved list
// (NetSettings::isApprovedPopupScript: the SHA-256 of its UTF-8 bytes);
// unapproved code is neither made nor run, and the popup acts as one
// without code. The class name must be an identifier, so it never names a
// file outside the stored sources. A popup whose handling throws is dropped
// with the debug line "弹窗错误:" and the message.
#include <memory>

#include "platform/dyn/Value.h"

class MyAscriptClass;

class MyNetAlertWindow {
public:
    // Handles the popup at once; nothing is kept but the script class held
    // by the alert's answer, which ends at the first answer.
    explicit MyNetAlertWindow(const pf::Value& dic);

    // The script class of a popup, made when its code is approved; null
    // otherwise (no code, not approved, or the class name is no identifier).
    static std::shared_ptr<MyAscriptClass> makeCode(const pf::Value& dic);
};
