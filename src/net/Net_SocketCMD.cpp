// Command objects: fields, listeners, bodies and dispatch.
#include "net/Net_SocketCMD.h"

#include <cmath>

#include "core/Config.h"
#include "core/tools/ScriptArgs.h"
#include "core/tools/Tool_Function.h"
#include "net/MgsSocket.h"
#include "net/MyByteArray.h"
#include "net/NetResult.h"
#include "net/Net_HttpRequest.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/ScriptError.h"

namespace {

// Holds one numbered command: it gathers fields and listeners, builds a body and sends it by the
// socket channel or by HTTP. Replies from both ways, and the local failure result, go through
// recivedF, which decodes tagged bytes and calls the listeners in order. Arr_Fun and Arr_autoClear
// are parallel lists and must change together. haveListener mirrors the registration with the
// channel, which the first listener makes and the last one ends. That registration can be the
// object's last owner, so methods that may end it first take a local `keep`.
constexpr std::string_view kFullName = "com.MyClass.NetTools::Net_SocketCMD";

// "a.b::C" and "a.b.C" both give "C"; a name with neither mark is returned whole. "::" is tried
// first, since cutting "a.b::C" at its last dot would leave "b::C".
std::string_view shortName(std::string_view fullName) {
    const auto colon = fullName.rfind("::");
    if (colon != std::string_view::npos) return fullName.substr(colon + 2);
    const auto dot = fullName.rfind('.');
    return dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
}

}  // namespace

std::string Net_SocketCMD::URL_Http;

// Reads what follows the last "CMD": "x.CMD102" gives 102, and "x.CMDfoo" gives 0 because it is
// not a number. A name without "CMD" is tried as a whole.
int Net_SocketCMD::numberFromClassName(std::string_view fullName) {
    const auto at = fullName.rfind("CMD");
    const std::string_view last = at == std::string_view::npos ? fullName : fullName.substr(at + 3);
    const double n = pf::stringToNumber(last);
    return std::isnan(n) ? 0 : pf::toInt32(n);
}

Net_SocketCMD::Net_SocketCMD(int cmd, std::shared_ptr<MgsSocket> channel)
    : Net_SocketCMD(cmd, std::move(channel), kFullName) {}

// The receiver is bound to the bare `this` and does not keep the object alive; the owner passed
// along in funAddListener does that. A `cmd` of 0 means "read it from the name", so 0 cannot be
// asked for explicitly when the name carries a number.
Net_SocketCMD::Net_SocketCMD(int cmd, std::shared_ptr<MgsSocket> channel, std::string_view fullName)
    : socket(channel ? std::move(channel) : MgsSocket::sharedInstance()),
      CMD(cmd != 0 ? cmd : numberFromClassName(fullName)),
      dic_SendValues(pf::Value::null()),
      dic_GetValues(pf::Value::null()),
      Arr_Values(pf::Value::null()),
      className_(shortName(fullName)),
      fullName_(fullName),
      receiver_(pf::Fn::bind(this, &Net_SocketCMD::recivedF)) {}

Net_SocketCMD::~Net_SocketCMD() {
    // Takes back a receiver that points at this object. This matters for an object registered
    // without a shared owner, where weak_from_this() has nothing to hold it by.
    if (haveListener) socket->removeCmdListener(CMD, receiver_);
}

// ----- listeners -----

void Net_SocketCMD::funAddListener(const pf::Value& f, bool once) {
    if (destroyed_ || f.isNullish()) return;
    Arr_Fun.push_back(f);
    Arr_autoClear.push_back(once);
    // One registration serves all listeners of the object; recivedF does the fan-out.
    if (haveListener) return;
    // The registration holds the object: a request lives until its answer.
    socket->addCmdListener(CMD, receiver_, weak_from_this().lock());
    haveListener = true;
}

void Net_SocketCMD::funcRemoveListener(const pf::Value& f) {
    for (std::size_t i = 0; i < Arr_Fun.size(); ++i) {
        if (!strictEquals(Arr_Fun[i], f)) continue;
        Arr_Fun.erase(Arr_Fun.begin() + static_cast<std::ptrdiff_t>(i));
        // The same index goes from both lists, or the once flags would shift onto the wrong
        // listeners.
        Arr_autoClear.erase(Arr_autoClear.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    if (!Arr_Fun.empty() || !haveListener) return;
    haveListener = false;
    // The channel may hold the last reference; without this one the object could be destroyed in
    // the middle of the call.
    auto keep = weak_from_this().lock();
    socket->removeCmdListener(CMD, receiver_);
}

void Net_SocketCMD::recivedF(const pf::Value& body) {
    if (destroyed_) return;
    auto keep = weak_from_this().lock();
    pf::Value value = body;
    bool resetAfter = true;
    // Only byte arrays are decoded. Parsed JSON, the local failure result and HTTP answers reach
    // the listeners as they are.
    if (auto bytes = body.asByteArray()) {
        MyByteArray decoded(CMD);
        decoded.readF(*bytes);
        if (_dicGet) {
            // A tagged body without values hands on the current dic_GetValues, which is normally
            // null between dispatches in this mode.
            value = decoded.Arr_val.empty() ? dic_GetValues : decoded.Arr_val.front();
        } else {
            value = pf::Value::array(std::move(decoded.Arr_val));
            Arr_Values = value;
            // In list mode dic_GetValues goes on holding the list after the dispatch, as
            // Arr_Values does.
            resetAfter = false;
        }
    }
    dic_GetValues = value;
    // The length is read again before each visit, so a listener added during
    // the dispatch hears it too.
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(Arr_Fun.size()); ++i) {
        // A copy, because removing a once-listener erases its entry before the call.
        const pf::Value f = Arr_Fun[static_cast<std::size_t>(i)];
        // A once-listener leaves before it is called, so it may add itself again from inside.
        // Stepping back keeps the next one from being skipped: with [A once, B], removing A at 0
        // leaves [B], i goes to -1 and then 0, and B is heard.
        if (Arr_autoClear[static_cast<std::size_t>(i)]) {
            funcRemoveListener(f);
            --i;
        }
        Tool_Function::onRunFunction(f, value);
        // A listener may call destroyF, which has already emptied the lists and reset
        // dic_GetValues.
        if (destroyed_) return;
    }
    if (resetAfter) dic_GetValues = pf::Value::null();
}

// ----- fields -----

void Net_SocketCMD::writeValue_Dic(std::string_view key, const pf::Value& value) {
    if (!_dicSend) throw pf::ScriptError("不能使用该方法");
    // Made with the first field, so a command without fields stays null and buildBody gives it no
    // body.
    if (dic_SendValues.isNullish()) dic_SendValues = pf::Value::object();
    dic_SendValues.set(key, value);
}

void Net_SocketCMD::writeValueF_Arr(const pf::Value& list) {
    if (_dicSend) throw pf::ScriptError("不能使用该方法");
    auto array = list.asArray();
    // Copies the items, so adding to or removing from the caller's list later does not change the
    // body. Anything that is not an array counts as no body.
    Arr_Values = array ? pf::Value::array(array->items()) : pf::Value::null();
}

// ----- sending -----

std::shared_ptr<pf::ByteArray> Net_SocketCMD::buildBody(bool& refused) const {
    // A null result has two meanings: with `refused` false the command goes out without a body,
    // with true it must not be sent.
    refused = false;
    const bool tcp = !socket->useWS;
    const bool json = !tcp && MgsSocket::websocket_useJson;
    // Over WebSocket the key/value fields are used even in value-list mode; Arr_Values is a body
    // for TCP alone.
    if (!tcp || _dicSend) {
        if (dic_SendValues.isNullish()) return nullptr;
        if (json) {
            const auto text = pf::Json::stringify(dic_SendValues);
            // size() counts UTF-8 bytes, not characters: 65535 bytes still pass, 65536 are
            // refused.
            if (!text || text->size() > kMaxJsonBytes) {
                Config::Log("指令内容无法发送：", CMD, text ? "JSON长度" + std::to_string(text->size()) : "无JSON");
                refused = true;
                return nullptr;
            }
            auto body = std::make_shared<pf::ByteArray>();
            body->writeUTF(*text);
            return body;
        }
    } else if (Arr_Values.isNullish()) {
        return nullptr;
    }
    try {
        auto tagged = std::make_shared<MyByteArray>(CMD);
        tagged->writeF(_dicSend || !tcp ? dic_SendValues : Arr_Values);
        return tagged;
    } catch (const pf::ScriptError& e) {
        // A value that cannot be written in tagged form turns into a refusal here, so sendF does
        // not throw for it.
        Config::Log("指令内容无法发送：", CMD, e.what());
        refused = true;
        return nullptr;
    }
}

void Net_SocketCMD::answerLocally(const pf::Value& result) { recivedF(result); }

void Net_SocketCMD::sendF(bool _带随机头, bool needback) {
    if (destroyed_) return;
    // Needed for the refused case: answering locally can remove the last once-listener and with it
    // the registration.
    auto keep = weak_from_this().lock();
    if (!Arr_Fun.empty()) needback = true;
    bool refused = false;
    auto body = buildBody(refused);
    if (refused) {
        // Never cut a body to fit: the command stays unsent and its listeners
        // hear the local failure result instead.
        if (!Arr_Fun.empty()) answerLocally(NetResult::failure(NetResult::kCannotReachServer));
        return;
    }
    socket->sendMessage(static_cast<unsigned>(CMD), std::move(body), _带随机头, pf::Value::null(), needback, this);
}

void Net_SocketCMD::sendHttpF(const std::string& path) {
    if (URL_Http.empty()) {
        Config::onThrowError("没有设置httpcmd地址");
        return;
    }
    // Changes the shared base itself, so later calls find the slash in place: "h" becomes "h/",
    // and path "x" gives "h/x".
    if (!URL_Http.ends_with("/")) URL_Http += "/";
    // The answer function keeps the object alive until the reply. `raw` is used for the call
    // because `self` is null for an object without a shared owner.
    auto self = std::static_pointer_cast<Net_SocketCMD>(weak_from_this().lock());
    Net_SocketCMD* raw = this;
    const pf::Fn answer = pf::Fn::make([self, raw](const pf::Value& text) {
        // A failed request and a text that does not parse as JSON both reach the listeners as
        // null.
        raw->recivedF(text.isString() ? pf::Json::parseOrNull(*text.asText()) : pf::Value::null());
    });
    // Sent as a GET with the fields as its query, by the default arguments. The temporary object
    // may end here, as the request lives on by itself.
    Net_HttpRequest(URL_Http + path, dic_SendValues, pf::Value(answer));
}

void Net_SocketCMD::destroyF() {
    auto keep = weak_from_this().lock();
    // Set first, so that sendF, recivedF and funAddListener do nothing from here on.
    destroyed_ = true;
    if (haveListener) {
        haveListener = false;
        socket->removeCmdListener(CMD, receiver_);
    }
    Arr_Fun.clear();
    Arr_autoClear.clear();
    dic_SendValues = pf::Value::null();
    dic_GetValues = pf::Value::null();
}

// ----- by name -----

bool Net_SocketCMD::hasProperty(std::string_view name) const {
    return name == "CMD" || name == "dic_SendValues" || name == "dic_GetValues" || name == "haveListener" ||
           name == "Arr_Values" || name == "socket";
}

pf::Value Net_SocketCMD::getProperty(std::string_view name) const {
    if (name == "CMD") return CMD;
    if (name == "dic_SendValues") return dic_SendValues;
    if (name == "dic_GetValues") return dic_GetValues;
    if (name == "haveListener") return haveListener;
    if (name == "Arr_Values") return Arr_Values;
    if (name == "socket") return pf::Value(socket);
    return pf::Value();
}

bool Net_SocketCMD::setProperty(std::string_view name, const pf::Value& value) {
    // The number can change only while unregistered: the channel knows the receiver under CMD, and
    // removal uses the current value.
    if (name == "CMD" && !haveListener) {
        CMD = value.toInt32();
        return true;
    }
    return false;
}

pf::Value Net_SocketCMD::callMethod(std::string_view name, std::span<const pf::Value> args) {
    const ScriptArgs a(args);
    if (name == "funAddListener") {
        funAddListener(a.value(0), a.flag(1));
    } else if (name == "funcRemoveListener") {
        funcRemoveListener(a.value(0));
    } else if (name == "recivedF") {
        recivedF(a.value(0));
    } else if (name == "writeValue_Dic") {
        writeValue_Dic(a.text(0), a.value(1));
    } else if (name == "writeValueF_Arr") {
        writeValueF_Arr(a.value(0));
    } else if (name == "sendF") {
        sendF(a.flag(0, true), a.flag(1, false));
    } else if (name == "sendHttpF") {
        sendHttpF(a.text(0));
    } else if (name == "destroyF") {
        destroyF();
    } else {
        // Names not handled here go to the base class; the methods above all return an undefined
        // value to the script.
        return pf::Host::callMethod(name, args);
    }
    return pf::Value();
}

void Net_SocketCMD::registerClass(pf::ModuleClasses& module) {
    module.add("com.MyClass.NetTools.Net_SocketCMD")
        .factory([](std::span<const pf::Value> args) {
            const ScriptArgs a(args);
            // A script that gives no number passes 0, which sends the constructor to the class
            // name.
            return pf::Value(
                std::make_shared<Net_SocketCMD>(a.value(0, 0).toInt32(), a.value(1).asHost<MgsSocket>()));
        })
        .staticVar("URL_Http", URL_Http);
}
