// The command channel: framing, the request queue, dispatch, timeouts,
// close handling, pause and replay.
#include "net/MgsSocket.h"

#include <algorithm>

#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/tools/ScriptArgs.h"
#include "core/tools/Tool_Function.h"
#include "net/CmdFrame.h"
#include "net/CmdRand.h"
#include "net/MyByteArray.h"
#include "net/NetResult.h"
#include "net/NetRuntime.h"
#include "net/NetTrace.h"
#include "net/UriEncoding.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/TextEncoding.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/WebSocketClient.h"
#include "platform/runtime/Runtime.h"

namespace {

// Runs a command channel over TCP or WebSocket with one awaited request at a time. sendMessage
// writes a frame and notes the number in SaveCMD; further requests queue until receiveCommand sees
// that number, dispatches the body and sends the next one. A lost connection goes through
// closeHandling, which moves the awaited request to closeCMD, where onSendCache can pick it up for
// a replay, and may answer it with a failure body. Socket callbacks carry the generation they were
// made in and are ignored once generation_ has moved on.
std::shared_ptr<MgsSocket>& instanceSlot() {
    static std::shared_ptr<MgsSocket> instance;
    return instance;
}

}  // namespace

bool MgsSocket::useWebSocket = false;
bool MgsSocket::websocket_useJson = true;
bool MgsSocket::debug = false;
int MgsSocket::nowReadingCMD = -1;
int MgsSocket::CMDHeart = 2;
bool MgsSocket::needCloseEvent = false;
bool MgsSocket::needAutoBadResult = true;
pf::Fn MgsSocket::FunSendWhenClose;

// Repeats the initial values above, so a changed default has to be changed in both places.
// Existing channels are not touched.
void MgsSocket::restoreDefaults() {
    useWebSocket = false;
    websocket_useJson = true;
    debug = false;
    nowReadingCMD = -1;
    CMDHeart = 2;
    needCloseEvent = false;
    needAutoBadResult = true;
    FunSendWhenClose = pf::Fn();
}

MgsSocket& MgsSocket::getInstance() { return *sharedInstance(); }

std::shared_ptr<MgsSocket> MgsSocket::sharedInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_shared<MgsSocket>();
    return slot;
}

// Gives null when there is no singleton, where sharedInstance would create one.
MgsSocket* MgsSocket::existingInstance() { return instanceSlot().get(); }

// The transport is chosen at construction: a later change of useWebSocket affects just the
// channels made after it without an explicit choice.
MgsSocket::MgsSocket(std::optional<bool> ws) : Type(pf::Value::null()), useWS(ws.value_or(useWebSocket)) {
    if (!useWS) socket = std::make_unique<pf::net::TcpSocket>(NetRuntime::get());
}

MgsSocket::~MgsSocket() = default;

namespace {

// Holds the channel alive for the length of an entry point: a handler may
// destroy it (a restart from inside a reply) while the entry point still
// walks its state.
std::shared_ptr<pf::Host> hold(MgsSocket& channel) { return channel.weak_from_this().lock(); }

}  // namespace

// ----- connecting -----

void MgsSocket::connectF(const std::string& ip, int port) {
    if (destroyed_ || nowFlag == kConnecting || nowFlag == kConnected) return;
    // An empty address or a port of 0 keeps the current value, so connectF("", 0) connects to the
    // IP and PORT already set.
    if (!ip.empty()) IP = ip;
    if (port != 0) PORT = port;
    const std::uint64_t generation = ++generation_;
    pf::Runtime& runtime = NetRuntime::get();
    if (useWS) {
        const std::string url = UriEncoding::uri("ws://" + IP + ":" + std::to_string(PORT) + std::string(kPath));
        Config::Log("连接：" + url);
        websocket = std::make_unique<pf::net::WebSocketClient>(runtime);
        pf::net::WebSocketClient::Events e;
        e.open = [this, generation] { onOpen(generation); };
        e.message = [this, generation](const std::vector<std::uint8_t>& b) { onWsMessage(generation, b); };
        e.ioError = [this, generation](const std::string& error) { onIoError(generation, error); };
        e.closed = [this, generation] { onClosed(generation); };
        e.connectFailed = [this, generation](const std::string& error) { onConnectFailed(generation, error); };
        websocket->setEvents(std::move(e));
        websocket->setConnectTimeout(kConnectTimeoutSeconds * 1000.0);
        websocket->connect(url, std::string(kOrigin));
    } else {
        socket = std::make_unique<pf::net::TcpSocket>(runtime);
        // A new stream: bytes left from the last one mean nothing in it.
        _cashDataArray.clear();
        _cashBytes.clear();
        pf::net::TcpSocket::Events e;
        e.connected = [this, generation] { onOpen(generation); };
        e.data = [this, generation](const std::vector<std::uint8_t>& b) { onTcpData(generation, b); };
        e.ioError = [this, generation](const std::string& error) { onIoError(generation, error); };
        e.closed = [this, generation] { onClosed(generation); };
        e.connectFailed = [this, generation](const std::string& error) { onConnectFailed(generation, error); };
        socket->setEvents(std::move(e));
        socket->setConnectTimeout(kConnectTimeoutSeconds * 1000.0);
        nowFlag = std::string(kConnecting);
        NetTrace::line("开始尝试连接socket：" + IP + "   :" + std::to_string(PORT));
        socket->connect(IP, static_cast<std::uint16_t>(PORT));
    }
    // On the GPU layer's clock, like the reply timeout: an attempt that hangs
    // ends in failure.
    connectTimeout_.arm(kConnectTimeoutSeconds, [this, generation] {
        if (generation != generation_ || isConnected()) return;
        auto keep = hold(*this);
        // Raises the generation, so a late open or failure event of this attempt is ignored and
        // cannot contradict the failure reported below.
        dropConnection();
        nowFlag.reset();
        tellConnect(false);
    });
}

void MgsSocket::tellConnect(bool ok) {
    // Emptied before the call: the callback hears one result, and a new Fun_connect that it sets
    // from inside is not wiped afterwards.
    const pf::Fn f = std::exchange(Fun_connect, pf::Fn());
    if (f) f(ok);
}

void MgsSocket::dropConnection() {
    // Goes up before the sockets close, so a closed event raised by close() itself no longer
    // matches and cannot start closeHandling a second time.
    ++generation_;
    connectionOpen_ = false;
    if (websocket) websocket->close();
    if (socket) socket->close();
}

void MgsSocket::onOpen(std::uint64_t generation) {
    if (generation != generation_) return;
    auto keep = hold(*this);
    connectTimeout_.disarm();
    nowFlag = std::string(kConnected);
    connectionOpen_ = true;
    Config::Log("socket连接成功！");
    tellConnect(true);
}

void MgsSocket::onConnectFailed(std::uint64_t generation, const std::string& error) {
    if (generation != generation_) return;
    auto keep = hold(*this);
    connectTimeout_.disarm();
    if (!useWS) Config::Log("socket io错误：" + error);
    // Ends the attempt, so a further event from the same socket is not reported again.
    ++generation_;
    nowFlag.reset();
    tellConnect(false);
}

void MgsSocket::onIoError(std::uint64_t generation, const std::string& error) {
    if (generation != generation_) return;
    auto keep = hold(*this);
    if (!useWS) Config::Log("socket io错误：" + error);
    const bool wasOpen = connectionOpen_;
    nowFlag.reset();
    // If the connection had opened, onOpen has already used up Fun_connect, and this does nothing
    // unless it was set again since.
    tellConnect(false);
    // The connection is gone: close it now rather than let the waiting
    // request sit until its timeout.
    if (wasOpen && generation == generation_ && connectionOpen_) closeSocket();
}

void MgsSocket::onClosed(std::uint64_t generation) {
    // A close before the connection opened is passed over here; connectFailed or the connect
    // timeout ends that attempt.
    if (generation != generation_ || !connectionOpen_) return;
    auto keep = hold(*this);
    ++generation_;
    closeHandling();
}

// ----- handlers -----

void MgsSocket::addCmdListener(int cmd, const pf::Fn& handler, std::shared_ptr<void> keepAlive) {
    if (!destroyed_) _cmdDict.add(cmd, handler, std::move(keepAlive));
}

void MgsSocket::removeCmdListener(int cmd, const pf::Fn& handler) { _cmdDict.remove(cmd, handler); }

std::size_t MgsSocket::handlerCount(int cmd) const { return _cmdDict.count(cmd); }

// An owner is pending while its request sits in the queue or in a continuation given to
// FunSendWhenClose. dispatch passes over its handlers during that time, so it does not take the
// reply to another owner's request of the same number for its own.
bool MgsSocket::isPendingOwner(const void* owner) const {
    if (owner == nullptr) return false;
    if (continuationOwners_.contains(owner)) return true;
    return std::any_of(Arr_WaiteSendCMD.begin(), Arr_WaiteSendCMD.end(),
                       [owner](const QueuedSend& q) { return q.owner == owner; });
}

// ----- sending -----

pf::Value MgsSocket::failureBody() const {
    const pf::Value result = NetResult::failure(NetResult::kCannotReachServer);
    // The failure must have the shape of a real body, because handlers receive it the same way: a
    // byte array where bodies are tagged, the plain value otherwise.
    if (!usesTaggedBodies()) return result;
    auto tagged = std::make_shared<MyByteArray>();
    tagged->writeF(result);
    return pf::Value(std::static_pointer_cast<pf::ByteArray>(tagged));
}

// A command takes one of four ways: into the queue, to FunSendWhenClose, straight to a failure
// answer, or onto the wire. The last three can run handlers before this returns, so a caller must
// expect its reply handler to have run already.
void MgsSocket::sendMessage(unsigned cmd, Bytes content, bool needRandom, const pf::Value& type, bool needback,
                            const void* owner) {
    if (destroyed_) return;
    auto keep = hold(*this);
    const bool heartbeat = static_cast<int>(cmd) == CMDHeart;

    // A command that wants no reply skips the queue and is written even while a request waits.
    if (SaveCMD != -1 && needback) {
        if (heartbeat) return;
        Arr_WaiteSendCMD.push_back(QueuedSend{cmd, std::move(content), needRandom, type, needback, owner});
        if (debug) NetTrace::line("缓存指令" + std::to_string(cmd));
        return;
    }

    if (!isConnected()) {
        // Without this return the failure below could reach receiveCommand, which answers a
        // heartbeat by calling sendMessage, and the two would call each other without end.
        if (heartbeat) return;
        if (isSingleton() && FunSendWhenClose) {
            if (owner != nullptr) continuationOwners_.insert(owner);
            std::weak_ptr<pf::Host> weak = weak_from_this();
            // Shared by all copies of the continuation, so a second run of any of them returns at
            // once and the command is not sent twice.
            auto ran = std::make_shared<bool>(false);
            const pf::Fn continuation =
                pf::Fn::make([weak, ran, cmd, content, needRandom, type, needback, owner] {
                    if (*ran) return;
                    *ran = true;
                    // FunSendWhenClose may keep the continuation longer than the channel lives, so
                    // it holds a weak pointer and does nothing once the channel is gone.
                    auto self = std::static_pointer_cast<MgsSocket>(weak.lock());
                    if (!self) return;
                    if (owner != nullptr)
                        if (auto it = self->continuationOwners_.find(owner); it != self->continuationOwners_.end())
                            self->continuationOwners_.erase(it);
                    if (self->destroyed_) return;
                    // Still not connected: the command fails here, since sendMessage would hand it
                    // to FunSendWhenClose again.
                    if (!self->isConnected()) return self->receiveCommand(static_cast<int>(cmd), self->failureBody());
                    self->sendMessage(cmd, content, needRandom, type, needback, owner);
                });
            Tool_Function::onRunFunction(pf::Value(FunSendWhenClose), pf::Value(continuation));
            return;
        }
        receiveCommand(static_cast<int>(cmd), failureBody());
        return;
    }

    // The sequence value is drawn here, after the queue and connection checks, so values follow
    // the order of sending and a command that is queued or turned away uses none up.
    const Bytes frame =
        CmdFrame::toServer(!useWS, needRandom ? CmdRand::getInstance().next() : 0, cmd, content.get());
    const Bytes aside = SaveBuf;
    // sendF writes whatever SaveBuf holds, so a command without a reply has to take that place for
    // its own write.
    SaveBuf = frame;
    if (needback) {
        // Set before the write: if the write fails, closeHandling must already see this command as
        // the awaited one in order to answer it.
        SaveCMD = static_cast<int>(cmd);
        // With a limit of 0 or less no timer runs, and the request waits until a reply or a close.
        if (timeLimite > 0) {
            armTimeout();
            if (debug) NetTrace::line("开始断网监听" + std::to_string(cmd));
        }
    }
    sendF(type);
    // The waiting request keeps its own frame, unless a handler run by a
    // failed write has already put another one in place.
    if (!needback && SaveBuf == frame) SaveBuf = aside;
}

void MgsSocket::sendF(const pf::Value& type) {
    // Only the channel itself sends; this system has no secondary channels.
    if (!type.isNullish() || !SaveBuf) return;
    const bool written = useWS ? (websocket && websocket->send(SaveBuf->span()))
                               : (socket && socket->isOpen() && socket->send(SaveBuf->span()));
    // A failed write counts as a lost connection. closeHandling may run handlers, so SaveCMD and
    // SaveBuf can differ when sendF returns.
    if (!written) closeHandling();
}

void MgsSocket::armTimeout() {
    timeout_.arm(timeLimite, [this] {
        auto keep = hold(*this);
        onTimeOut();
    });
}

void MgsSocket::onTimeOut() {
    Config::Log("超时关闭socket！", SaveCMD, SaveBuf != nullptr);
    if (SaveCMD == -1) return;
    // Ends in closeHandling, which treats the request that ran out of time like one cut off by a
    // lost connection.
    closeSocket();
}

// ----- receiving -----

void MgsSocket::receiveCommand(int cmd, const pf::Value& body) {
    if (destroyed_) return;
    auto keep = hold(*this);
    if (cmd == CMDHeart) {
        // Answered at once, also while paused; it reaches no handler.
        sendMessage(static_cast<unsigned>(CMDHeart), nullptr, false, pf::Value::null(), false);
        return;
    }
    if (_pause) {
        // SaveCMD stays set for a held reply, so further requests keep queueing until pause(false)
        // passes it through here again.
        Arr_WaiteReceiveCMD.emplace_back(cmd, body);
        return;
    }
    // Replies are matched by number: nothing else tells a reply on the wire.
    if (cmd == SaveCMD) {
        // Cleared before the dispatch, so a handler that sends its next request from inside the
        // call writes it at once and does not queue it behind the reply being handled.
        SaveCMD = -1;
        SaveBuf.reset();
        timeout_.disarm();
    }
    nowReadingCMD = cmd;
    if (debug) NetTrace::line("收到指令：" + std::to_string(cmd));
    dispatch(cmd, body);
    // A handler may have sent a request of its own; SaveCMD is then set again, and the queue waits
    // for that reply.
    if (!destroyed_ && SaveCMD == -1) {
        if (!Arr_WaiteSendCMD.empty()) {
            QueuedSend next = std::move(Arr_WaiteSendCMD.front());
            Arr_WaiteSendCMD.pop_front();
            // Without a connection and without FunSendWhenClose this fails the command through
            // receiveCommand, which then takes the next entry, so the queue is worked off in
            // nested calls.
            sendMessage(next.cmd, std::move(next.content), next.needRandom, next.type, next.needback, next.owner);
        } else if (FunGetReconnectCMD) {
            // The callback given to onSendCache waits until the queue is empty. It is taken out
            // before the call, so it runs once.
            const pf::Fn f = std::exchange(FunGetReconnectCMD, pf::Fn());
            f();
        }
    }
    nowReadingCMD = -1;
}

void MgsSocket::dispatch(int cmd, const pf::Value& body) {
    const bool heard = _cmdDict.dispatch(
        cmd, body, [this](const void* owner) { return isPendingOwner(owner); }, [this] { return destroyed_; });
    // A number whose handlers were all passed over still counts as heard, because dispatch answers
    // by the entries standing and not by the calls made.
    if (!heard) noteUnheard(cmd);
}

// The first unheard command after a quiet interval gets a line of its own; those that follow
// within the interval are just counted. If number 7 arrives four times in one interval, it is
// logged once at once and later reported as 3 more.
void MgsSocket::noteUnheard(int cmd) {
    const double now = NetRuntime::get().now();
    if (now - unheardSince_ < kUnheardLogIntervalMs) {
        ++unheardRepeats_[cmd];
        return;
    }
    reportUnheard();
    unheardSince_ = now;
    NetTrace::line("收到没有监听的指令：" + std::to_string(cmd));
}

void MgsSocket::reportUnheard() {
    for (const auto& [cmd, count] : unheardRepeats_)
        NetTrace::line("收到没有监听的指令：" + std::to_string(cmd) + "，又收到" + std::to_string(count) + "次");
    unheardRepeats_.clear();
}

void MgsSocket::onWsMessage(std::uint64_t generation, const std::vector<std::uint8_t>& bytes) {
    if (generation != generation_) return;
    auto keep = hold(*this);
    auto message = CmdFrame::fromServer(bytes);
    // A message too short to hold its number is dropped, and an awaited request stays as it is.
    if (!message) {
        NetTrace::line("收到不完整的指令，长度：" + std::to_string(bytes.size()));
        return;
    }
    pf::Value body;
    if (usesTaggedBodies())
        body = pf::Value(std::make_shared<pf::ByteArray>(std::move(message->body)));
    else if (message->body.empty() || std::find(message->body.begin(), message->body.end(), 0) != message->body.end())
        // JSON text never holds a raw NUL; a message with one (several
        // commands run together, each number's high byte 0) does not parse.
        body = pf::Value::null();
    else
        body = pf::Json::parseOrNull(pf::TextEncoding::utf8FromBytes(message->body));
    receiveCommand(message->cmd, body);
}

void MgsSocket::onTcpData(std::uint64_t generation, const std::vector<std::uint8_t>& bytes) {
    if (generation != generation_) return;
    auto keep = hold(*this);
    _cashDataArray.push_back(bytes);
    // When data arrives while a handler runs inside processChunks, the chunk is just queued and
    // the outer loop takes it in turn. A nested pass would handle later frames before the current
    // one is finished.
    if (!_readDataFlag) processChunks();
}

void MgsSocket::processChunks() {
    _readDataFlag = true;
    const std::uint64_t generation = generation_;
    while (!_cashDataArray.empty() && !destroyed_ && generation == generation_) {
        // Moved out of the queue first, since handlers called below may add chunks or clear the
        // queue.
        const std::vector<std::uint8_t> chunk = std::move(_cashDataArray.front());
        _cashDataArray.pop_front();
        _cashBytes.append(chunk);
        // A chunk may complete several frames or none. A 3-byte body makes a frame of 9 bytes (4
        // for the length, 2 for the number), so a 12-byte chunk gives one frame and leaves 3 bytes
        // waiting for the next chunk.
        while (auto frame = _cashBytes.next()) {
            receiveCommand(frame->cmd, pf::Value(std::make_shared<pf::ByteArray>(std::move(frame->body))));
            // A handler closed the connection: what is left belonged to it.
            if (destroyed_ || generation != generation_) break;
        }
        if (_cashBytes.broken()) break;
    }
    _readDataFlag = false;
    // Nothing after a broken length can be framed again, so no reply can
    // come: the waiting request fails now rather than at its timeout.
    if (_cashBytes.broken() && !destroyed_ && generation == generation_) {
        NetTrace::line("收到错误的指令长度，断开连接");
        closeSocket();
    }
    Config::clearErrorMessage();
}

// ----- closing -----

void MgsSocket::closeSocket() {
    auto keep = hold(*this);
    removeListeners();
    dropConnection();
    // closeHandling empties the queue of chunks but not the partly read frame, so that is dropped
    // here.
    clearCashBytes();
    closeHandling();
}

void MgsSocket::closeHandling() {
    Config::Log("socket已关闭!");
    reportUnheard();
    dropConnection();
    nowFlag.reset();
    timeout_.disarm();
    connectTimeout_.disarm();
    _cashDataArray.clear();

    // Kept in a local, because SaveCMD is cleared next and code run by the close event may set it
    // again.
    const int waited = SaveCMD;
    if (waited != -1) {
        // The request and its finished frame move aside together, so onSendCache can write the
        // same bytes on a new connection.
        closeCMD = SaveCMD;
        closeBuf = SaveBuf;
        SaveCMD = -1;
        SaveBuf.reset();
    }
    if (needCloseEvent && isSingleton() && MainManager::_instence && MainManager::_instence->MEM)
        MainManager::_instence->MEM->dispatchF(std::string(Event_Close));
    // With needAutoBadResult off the request gets no answer here and stays in closeCMD.
    if (destroyed_ || !needAutoBadResult || waited == -1) return;
    // While paused the result is held like a received command and reaches
    // the request on resume, so it is answered after all, and not resent.
    if (_pause) {
        closeCMD = -1;
        closeBuf.reset();
    }
    // SaveCMD is already free, so after the handlers have run this also starts the next queued
    // command.
    receiveCommand(waited, failureBody());
}

void MgsSocket::destroyF() {
    auto keep = hold(*this);
    // Set first: clearing the handler table below may run teardown code, which must find the
    // channel refusing new listeners and sends.
    destroyed_ = true;
    removeListeners();
    dropConnection();
    websocket.reset();
    socket.reset();
    nowFlag.reset();
    timeout_.disarm();
    connectTimeout_.disarm();
    _cmdDict.clear();
    Arr_WaiteSendCMD.clear();
    Arr_WaiteReceiveCMD.clear();
    continuationOwners_.clear();
    clearCashBytes();
    SaveCMD = closeCMD = -1;
    SaveBuf.reset();
    closeBuf.reset();
    FunGetReconnectCMD = pf::Fn();
    Fun_connect = pf::Fn();
    // Just the channel in the slot empties it, and the next sharedInstance call then makes a new
    // one. This may drop the last outside owner; keep holds the object until the method returns.
    if (Type.isNullish() && instanceSlot().get() == this) instanceSlot().reset();
}

// ----- pause and the cache -----

void MgsSocket::pause(bool value) {
    auto keep = hold(*this);
    _pause = value;
    if (value) return;
    // Moved out before the loop, as a handler may pause again. With three commands held and the
    // first one's handler pausing, receiveCommand puts the second and third back in the same
    // order.
    auto held = std::move(Arr_WaiteReceiveCMD);
    Arr_WaiteReceiveCMD.clear();
    for (auto& [cmd, body] : held) {
        if (destroyed_) return;
        receiveCommand(cmd, body);
    }
}

void MgsSocket::onSendCache(const pf::Fn& f) {
    // No request was left over from a close, so there is nothing to resend and the caller goes on
    // at once.
    if (closeCMD == -1) {
        if (f) f();
        return;
    }
    Config::Log("发送缓存指令：", closeCMD, closeBuf != nullptr);
    FunGetReconnectCMD = f;
    // Makes the cut-off request the awaited one again, so its reply is matched, and the queue held
    // back, as on the first send.
    SaveCMD = closeCMD;
    SaveBuf = closeBuf;
    // Cleared before the write: if that fails, closeHandling stores the request here again, and
    // clearing afterwards would lose it.
    closeCMD = -1;
    closeBuf.reset();
    if (timeLimite > 0) armTimeout();
    sendF();
}

// ----- TCP utilities -----

void MgsSocket::removeListeners() {
    // Covers the TCP socket alone; WebSocket events are turned away by the generation check once
    // dropConnection has run.
    if (socket) socket->setEvents({});
}

void MgsSocket::cancelHandler() {
    if (socket) socket->setEvents({});
    _cashDataArray.clear();
}

void MgsSocket::clearCashBytes() { _cashBytes.clear(); }

// ----- by name -----

bool MgsSocket::hasProperty(std::string_view name) const {
    return name == "pause" || name == "nowFlag" || name == "timeLimite" || name == "Type" || name == "IP" ||
           name == "PORT" || name == "useWS" || name == "Fun_connect";
}

pf::Value MgsSocket::getProperty(std::string_view name) const {
    if (name == "pause") return _pause;
    if (name == "nowFlag") return nowFlag ? pf::Value(*nowFlag) : pf::Value::null();
    if (name == "timeLimite") return timeLimite;
    if (name == "Type") return Type;
    if (name == "IP") return IP;
    if (name == "PORT") return PORT;
    if (name == "useWS") return useWS;
    if (name == "Fun_connect") return Fun_connect ? pf::Value(Fun_connect) : pf::Value::null();
    return pf::Value();
}

bool MgsSocket::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "pause") {
        // Goes through the method, so setting the property to false also delivers the commands
        // held so far.
        pause(value.toBoolean());
        return true;
    }
    if (name == "timeLimite") {
        timeLimite = value.toInt32();
        return true;
    }
    if (name == "Fun_connect") {
        // Any value that is not a function clears the callback.
        Fun_connect = value.asFunction() ? *value.asFunction() : pf::Fn();
        return true;
    }
    // Names that can be read but not set here, such as IP and PORT, also end up at this answer.
    return false;
}

pf::Value MgsSocket::callMethod(std::string_view name, std::span<const pf::Value> args) {
    const ScriptArgs a(args);
    if (name == "connectF") {
        // A missing or null address becomes an empty string and a missing port 0, which connectF
        // takes as keeping the current values.
        connectF(a.given(0) && !a.value(0).isNull() ? a.text(0) : std::string(), a.value(1, 0).toInt32());
        return pf::Value();
    }
    if (name == "addCmdListener" || name == "removeCmdListener") {
        const pf::Value f = a.value(1);
        if (!f.isFunction()) return pf::Value();
        if (name == "addCmdListener")
            addCmdListener(a.value(0).toInt32(), *f.asFunction());
        else
            removeCmdListener(a.value(0).toInt32(), *f.asFunction());
        return pf::Value();
    }
    if (name == "sendMessage") {
        sendMessage(a.value(0).toUint32(), a.value(1).asByteArray(), a.flag(2, true), a.value(3), a.flag(4, true));
        return pf::Value();
    }
    if (name == "closeSocket") {
        closeSocket();
        return pf::Value();
    }
    if (name == "destroyF") {
        destroyF();
        return pf::Value();
    }
    if (name == "onSendCache") {
        const pf::Value f = a.value(0);
        onSendCache(f.asFunction() ? *f.asFunction() : pf::Fn());
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}

void MgsSocket::registerClass(pf::ModuleClasses& module) {
    module.add("com.MyClass.NetTools.MgsSocket")
        .staticMethod("getInstance", pf::Fn::make([] { return pf::Value(sharedInstance()); }))
        .staticVar("useWebSocket", useWebSocket)
        .staticVar("websocket_useJson", websocket_useJson)
        .staticVar("debug", debug)
        .staticVar("CMDHeart", CMDHeart)
        .staticVar("needCloseEvent", needCloseEvent)
        .staticVar("needAutoBadResult", needAutoBadResult)
        .staticVar("FunSendWhenClose", FunSendWhenClose)
        .staticMember("nowReadingCMD", pf::StaticMember{[] { return pf::Value(nowReadingCMD); }, nullptr, pf::Fn()})
        .staticMember("Event_Close",
                      pf::StaticMember{[] { return pf::Value(std::string(Event_Close)); }, nullptr, pf::Fn()});
}
