#pragma once
// LauncherSettings: what the launcher is told from outside: where its files
// and store live, the trusted module key, the agreement pages' host, and how
// to show the agreement screen and leave the app.
#include <functional>
#include <memory>
#include <string>

#include "platform/classic/DisplayObject.h"
#include "platform/classic/ModuleSignature.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"

namespace pf {

struct LauncherSettings {
    Runtime* runtime = &Runtime::instance();
    io::Files* files = &io::Files::instance();
    classic::ModuleSignature trustedKey = classic::ModuleSignature::buildKey();
    // The launcher store's name: the application id, "LSOM" when unknown.
    std::string applicationId;
    // Scheme and host of the agreement pages. Only pages on this host may
    // call back into the app from the agreement's web view.
    std::string agreementHost = "https://www.ziver.cn";
    // Scheme and host of the product's website, whose page "/ysz.html" the
    // agreement's web view blocks, going back to the first page.
    std::string websiteHost = "https://www.ziver.cn";
    // Makes the agreement screen for the two page addresses; it calls
    // `accepted` on acceptance. Empty: the launcher's own V_Licence.
    std::function<std::shared_ptr<classic::DisplayObject>(const std::string& privacyUrl, const std::string& useUrl,
                                                          std::function<void()> accepted)>
        makeAgreement;
};

}  // namespace pf
