#pragma once
// MySocket: a stand-alone TCP command socket: the frames of the command
// channel's TCP mode with tagged bodies, a reply timeout with resends, and
// no queue. Nothing in this app makes one; scripts and tools may.
//
// Sends while not connected are dropped without any answer. A command sent
// to wait (needWaite) arms a reply timeout of WaiteTime frames of the frame
// loop; when it runs out while connected, the last frame with a sequence
// value is written again while fewer than Num超时重发 resends were made, else
// the connection is closed. Every resend arms a new timeout of its own, so
// a resent command cannot wait without limit.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "net/CmdHandlerTable.h"
#include "net/NetTimer.h"
#include "net/TcpFrameReader.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

class MainManagerOne;
namespace pf::net {
class TcpSocket;
}

class MySocket {
public:
    using Bytes = std::shared_ptr<pf::ByteArray>;

    static constexpr int CMDLENGTH = 2;
    static constexpr double kConnectTimeoutSeconds = 10;
    // Seconds a reply may take, counted in frames of the frame loop.
    static constexpr unsigned kReplySeconds = 10;

    // Needs the frame loop (its reply timeouts count frames); throws
    // pf::ScriptError("无法新建") without one.
    explicit MySocket(bool 独立 = true);
    ~MySocket();
    MySocket(const MySocket&) = delete;
    MySocket& operator=(const MySocket&) = delete;

    bool connecting = false;
    bool is独立;
    // Connect callback: true on connect, false on failure or connect timeout.
    pf::Fn Fun连接;
    // Called with (number, body bytes) for every received command.
    pf::Fn Fun数据;
    // Called when the connection closes.
    pf::Fn Fun断开;
    int Num超时重发 = 0;
    int Count超时 = 0;
    // Frame of the last command sent with a sequence value.
    Bytes SaveBuf;
    // Number of the waiting command; 0 and -1 both mean none.
    int SaveCMD = 0;
    // Frames a reply may take: ten seconds of the frame loop.
    const unsigned WaiteTime;

    void onConnect(const std::string& ip, int port);
    bool isConnect() const;

    void addCmdListener(int cmd, const pf::Fn& handler) { handlers_.add(cmd, handler); }
    void removeCmdListener(int cmd, const pf::Fn& handler) { handlers_.remove(cmd, handler); }

    void sendMessage(unsigned cmd, Bytes content, bool need随机数 = true, bool needWaite = true);
    // Without a sequence value, still waiting for the reply.
    void sendUnCheckMessage(unsigned cmd, Bytes content) { sendMessage(cmd, std::move(content), false); }
    void sendF(std::span<const std::uint8_t> bytes);
    // Writes SaveBuf again when connected.
    void onSend缓存指令();

    bool pause() const { return _pause; }
    void pause(bool value);

    void destroyF();

private:
    void onTimeout();
    void onClosed();
    void receive(int cmd, const pf::Value& body);
    void processChunks();

    std::unique_ptr<pf::net::TcpSocket> socket_;
    bool _pause = false;
    std::vector<std::pair<int, pf::Value>> Arr_WaiteCMD;
    std::unique_ptr<MainManagerOne> mmo_;
    pf::Fn timeoutFn_;
    NetTimer connectTimeout_;
    CmdHandlerTable handlers_;
    std::deque<std::vector<std::uint8_t>> chunks_;
    TcpFrameReader frames_;
    bool reading_ = false;
    bool destroyed_ = false;
};
