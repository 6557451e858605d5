#pragma once
// V_Licence: the agreement screen of the first run, drawn in code on the
// classic display list: a notice with links to the privacy and use pages,
// accept and refuse; refusing once asks again, refusing twice leaves the app.
#include <functional>
#include <memory>
#include <string>

#include "launcher/MyWebView_App.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Value.h"
#include "platform/runtime/Runtime.h"

namespace pf {

class V_Licence : public classic::Sprite {
public:
    using Funback = std::function<void(const std::string&)>;
    static constexpr double kButtonWidth = 120;
    static constexpr double kButtonHeight = 40;

    // `data` may carry "url1" and "url2"; the defaults are on `mainHost`.
    // The link pages trust `pageHosts` (`mainHost` where a host is empty).
    static std::shared_ptr<V_Licence> create(const Value& data, Funback accepted, const std::string& mainHost,
                                             Runtime& runtime = Runtime::instance(),
                                             MyWebView_App::Hosts pageHosts = {});

    std::string_view className() const override { return "V_Licence"; }

    // What the buttons, the Enter key and the links do.
    void accept();
    void second();
    void showNotice();
    void openLink(const std::string& event);

    int step = 1;
    std::string str1 = "隐私权限";
    std::string str2 = "用户信息";
    std::string url1;
    std::string url2;
    std::shared_ptr<classic::Sprite> layer;

    // The web window the last link opened; null before any.
    const std::shared_ptr<MyWebView_App>& webPage() const { return webPage_; }
    const std::shared_ptr<classic::Sprite>& titleBar() const { return titleBar_; }
    void closePage();

    std::shared_ptr<classic::TextField> title() const { return title_; }
    std::shared_ptr<classic::TextField> message() const { return message_; }
    std::shared_ptr<classic::Sprite> acceptButton() const { return accept_; }
    std::shared_ptr<classic::Sprite> otherButton() const { return other_; }

private:
    V_Licence(Funback accepted, Runtime& runtime);
    void onAdded();
    void showConfirm();
    void showPage(const std::string& title, const std::string& message, const std::string& second);
    std::shared_ptr<classic::Sprite> makeButton(const std::string& text, std::uint32_t fill, std::uint32_t ink);

    Funback funback_;
    Runtime& runtime_;
    std::shared_ptr<classic::TextField> title_;
    std::shared_ptr<classic::TextField> message_;
    std::shared_ptr<classic::Sprite> accept_;
    std::shared_ptr<classic::Sprite> other_;
    std::shared_ptr<classic::Sprite> titleBar_;
    std::shared_ptr<MyWebView_App> webPage_;
    MyWebView_App::Hosts pageHosts_;
    bool keysHooked_ = false;
};

}  // namespace pf
