// The stand-alone TCP command socket.
#include "net/MySocket.h"

#include "core/Config.h"
#include "core/MainManagerOne.h"
#include "net/CmdFrame.h"
#include "net/CmdRand.h"
#include "net/NetRuntime.h"
#include "net/NetTrace.h"
#include "platform/net/TcpSocket.h"

// Runs one TCP connection that sends framed commands and hands received ones to Fun数据 and then to
// the listeners. Incoming chunks are queued, joined into frames and passed to receive, which may
// hold them during a pause. The flag connecting means that the connection is up; sends, resends
// and the close report all depend on it. Callbacks may destroy the socket at any point, so
// destroyed_ is tested after each of them before work goes on.
MySocket::MySocket(bool 独立)
    : is独立(独立),
      SaveBuf(nullptr),
      WaiteTime(Config::playSpeedTrue * kReplySeconds),
      socket_(std::make_unique<pf::net::TcpSocket>(NetRuntime::get())),
      mmo_(std::make_unique<MainManagerOne>()),
      timeoutFn_(pf::Fn::make([this] { onTimeout(); })) {
    pf::net::TcpSocket::Events e;
    e.connected = [this] {
        connectTimeout_.disarm();
        // Without a connect callback the socket does not count as connected.
        if (!Fun连接) return;
        // Set before the callback runs, so that the callback can already send.
        connecting = true;
        Fun连接(true);
    };
    e.data = [this](const std::vector<std::uint8_t>& bytes) {
        chunks_.push_back(bytes);
        // Data arriving while a handler runs is only queued; the outer loop takes it up, which
        // keeps commands in order.
        if (!reading_) processChunks();
    };
    e.ioError = [this](const std::string&) {
        if (Fun连接) Fun连接(false);
    };
    e.closed = [this] { onClosed(); };
    e.connectFailed = [this](const std::string&) {
        connectTimeout_.disarm();
        if (Fun连接) Fun连接(false);
    };
    socket_->setEvents(std::move(e));
}

MySocket::~MySocket() {
    if (!destroyed_) destroyF();
}

void MySocket::onConnect(const std::string& ip, int port) {
    if (!socket_) return;
    connectTimeout_.arm(kConnectTimeoutSeconds, [this] {
        if (connecting) return;
        NetTrace::line("连接超时");
        socket_->close();
        if (Fun连接) Fun连接(false);
    });
    // Half a frame left from an earlier connection would shift the framing of the new one.
    frames_.clear();
    socket_->connect(ip, static_cast<std::uint16_t>(port));
}

bool MySocket::isConnect() const { return socket_ != nullptr && connecting; }

void MySocket::sendMessage(unsigned cmd, Bytes content, bool need随机数, bool needWaite) {
    if (!isConnect()) return;
    const auto frame = CmdFrame::toServer(true, need随机数 ? CmdRand::getInstance().next() : 0, cmd, content.get());
    // Only frames with a sequence value are kept for resending; others leave the earlier frame in
    // place.
    if (need随机数) SaveBuf = frame;
    if (Num超时重发 > 0) Count超时 = 0;
    if (needWaite) {
        SaveCMD = static_cast<int>(cmd);
        mmo_->add_delayFunction(pf::Value(timeoutFn_), WaiteTime);
    }
    sendF(frame->span());
}

void MySocket::sendF(std::span<const std::uint8_t> bytes) {
    if (socket_ && socket_->isOpen()) socket_->send(bytes);
}

void MySocket::onSend缓存指令() {
    if (isConnect() && SaveBuf) sendF(SaveBuf->span());
}

void MySocket::onTimeout() {
    if (!isConnect()) return;
    NetTrace::line("超时！", SaveCMD);
    // With Num超时重发 at 2 the count goes 0, 1, 2: two timeouts resend and the third closes. At 0 the
    // first timeout closes.
    if (Count超时++ < Num超时重发) {
        if (SaveBuf) sendF(SaveBuf->span());
        mmo_->add_delayFunction(pf::Value(timeoutFn_), WaiteTime);
        return;
    }
    socket_->close();
    onClosed();
}

void MySocket::onClosed() {
    if (!connecting) return;
    // Cleared before closing, so a close event raised by that call returns at the test above and
    // Fun断开 runs once per connection.
    connecting = false;
    socket_->close();
    if (Fun断开) Fun断开();
}

void MySocket::processChunks() {
    reading_ = true;
    while (!chunks_.empty() && !destroyed_) {
        const std::vector<std::uint8_t> chunk = std::move(chunks_.front());
        chunks_.pop_front();
        frames_.append(chunk);
        // TCP keeps no frame borders: one chunk may hold several frames or only part of one, which
        // waits in frames_ for the next chunk.
        while (auto frame = frames_.next()) {
            receive(frame->cmd, pf::Value(std::make_shared<pf::ByteArray>(std::move(frame->body))));
            if (destroyed_) break;
        }
        if (frames_.broken()) break;
    }
    reading_ = false;
    // A broken length: nothing after it can be framed, so the connection ends now.
    if (frames_.broken() && !destroyed_ && socket_) {
        chunks_.clear();
        NetTrace::line("收到错误的指令长度，断开连接");
        socket_->close();
        onClosed();
    }
}

void MySocket::receive(int cmd, const pf::Value& body) {
    // A held command has not yet stopped its reply timeout; that happens when it is passed on
    // after the pause.
    if (_pause) {
        Arr_WaiteCMD.emplace_back(cmd, body);
        return;
    }
    if (SaveCMD > 0 && cmd == SaveCMD) {
        SaveCMD = -1;
        mmo_->remove_delayFunction(pf::Value(timeoutFn_));
    }
    if (Fun数据) Fun数据(cmd, body);
    if (destroyed_) return;
    handlers_.dispatch(cmd, body, {}, [this] { return destroyed_; });
}

void MySocket::pause(bool value) {
    _pause = value;
    if (value) return;
    // The list is moved out because a handler may pause again. If A of A, B, C does so, receive
    // puts B and C back in order.
    auto held = std::move(Arr_WaiteCMD);
    Arr_WaiteCMD.clear();
    for (auto& [cmd, body] : held) {
        if (destroyed_) return;
        receive(cmd, body);
    }
}

void MySocket::destroyF() {
    destroyed_ = true;
    connectTimeout_.disarm();
    if (socket_) {
        // Events are taken off before closing, so a destroyed socket reports no disconnect.
        // Setting destroyed_ first lets loops further up the stack stop.
        socket_->setEvents({});
        socket_->close();
        socket_.reset();
    }
    connecting = false;
    Fun连接 = Fun数据 = Fun断开 = pf::Fn();
    if (mmo_) mmo_->destroyF();
    handlers_.clear();
    chunks_.clear();
    frames_.clear();
    Arr_WaiteCMD.clear();
}
