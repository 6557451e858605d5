/*
 * Small helpers between the account screens and the managers for bundles, commands, alerts and
 * scenes. A screen typically shows Busy, calls sendCommand, and in the reply asks succeeded and,
 * on failure, reason for the text to put into alert.
 */
#include "account/AccountParts.h"

#include "bundle/source/MySourceManager.h"
#include "core/MySceneManager.h"
#include "net/Net_SocketCMD.h"
#include "net/PlayerMain.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "ui/AlertWindow.h"
#include "ui/LoadingSmall.h"

namespace account {

// Also null when the bundle's object is not a gpu container, so callers need just one check.
std::shared_ptr<pf::gpu::DisplayObjectContainer> sprite(const std::string& bundle, const std::string& link) {
    if (!MySourceManager::instance) return nullptr;
    return std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
        MySourceManager::getInstance().getSprFromSwf(bundle, link));
}

void sendCommand(int number, std::initializer_list<std::pair<std::string_view, pf::Value>> fields,
                 std::function<void(const pf::Value& reply)> onReply) {
    auto cmd = std::make_shared<Net_SocketCMD>(number);
    for (const auto& [key, value] : fields) cmd->writeValue_Dic(key, value);
    // The listener is attached before sendF, so even a reply given during the send finds it. An
    // empty onReply is allowed.
    cmd->funAddListener(pf::Value(pf::Fn::make([onReply = std::move(onReply)](const pf::Value& reply) {
                            if (onReply) onReply(reply);
                        })),
                        true);
    cmd->sendF(true, true);
}

// A reply that is not an object counts as a failure.
bool succeeded(const pf::Value& reply) { return reply.isObject() && reply.get("结果").toBoolean(); }

std::string reason(const pf::Value& reply) {
    const pf::Value why = reply.isObject() ? reply.get("失败原因") : pf::Value();
    return why.isNullish() ? std::string() : why.toString();
}

void Busy::show(const pf::Value& text) {
    // A second show is ignored, its text too, which keeps one showF matched by one removeF(1).
    if (shown_) return;
    shown_ = true;
    LoadingSmall::showF(text);
}

void Busy::remove() {
    if (!shown_) return;
    shown_ = false;
    LoadingSmall::removeF(1);
}

// An owner that dies with its request still open gives its count back here.
Busy::~Busy() { remove(); }

void alert(const std::string& text, std::function<void()> onOk) {
    pf::Value ok = pf::Value::null();
    if (onOk) ok = pf::Value(pf::Fn::make([onOk = std::move(onOk)] { onOk(); }));
    AlertWindow::showF(text, pf::Value::null(), ok);
}

void fadeTo(const pf::Value& scene) {
    if (scene.isNullish()) return;
    // Effect is set around this one scene change and is null afterwards, whatever it held before.
    MySceneManager::Effect = pf::Value(true);
    MySceneManager::setScene(scene);
    MySceneManager::Effect = pf::Value::null();
}

std::string playerNick() { return PlayerMain::getPlayer().Nick.value_or(""); }

std::string playerHead() { return PlayerMain::getPlayer().head.value_or(""); }

}  // namespace account
