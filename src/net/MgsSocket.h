#pragma once
// MgsSocket: the one connection between the app and the game server (a
// singleton, getInstance()). It frames numbered commands, keeps at most one
// reply-expecting request on the wire and queues the others, matches
// replies by command number, fans every received command out to the
// handlers of its number, answers the server's heartbeat, closes the
// connection when a reply is late, turns a lost connection into failure
// results, holds received commands back while paused, and lets the
// application core reconnect and log in again (FunSendWhenClose) when a
// command is sent while disconnected. Every request ends in exactly one
// answer: its reply, or the local result {"结果": false, "失败原因":
// "无法连接到服务器"}.
//
// Three transports, chosen by two statics when the channel is made:
//   WebSocket, JSON    one binary message per command, JSON bodies (this app)
//   WebSocket, tagged  the same messages, tagged-value bodies (MyByteArray)
//   TCP                length-prefixed frames on a stream, tagged bodies
// Frames to the server: int32 sequence value (CmdRand), uint16 number, body
// (TCP: an int32 length of the rest in front). From the server: uint16
// number and the body to the end (TCP: an int32 length in front). The JSON
// body to the server is one UTF string (uint16 count + UTF-8); a command
// without fields has no body at all.
//
// Timing: the reply timeout (timeLimite seconds) and the connect timeout run
// on NetClock, the GPU layer's animation clock, which stands still in the
// background, so no request times out there.
//
// Where this channel goes beyond the bare rules, and why:
// - A command object whose request waits in the queue (or for a reconnect)
//   does not hear dispatches of its number meant for another request, so a
//   second request of a number never takes the first one's reply as its own.
// - A connection that closes while the channel is paused still answers the
//   waiting request: its failure result is held like a received command and
//   delivered on resume.
// - The WebSocket connect has a timeout like TCP's, so an attempt that hangs
//   ends in failure and never leaves the login service waiting for good.
// - An I/O error on an open connection runs the close handling at once, so
//   the waiting request gets its failure result now, not at its timeout.
// - TCP frames longer than TcpFrameReader::kMaxFrameBytes empty the buffer
//   like a broken length, so a hostile length cannot make it hoard memory;
//   a new TCP connection starts with an empty buffer.
// - A TCP frame with a broken length closes the connection at once, so the
//   waiting request fails now: nothing after it can be framed again.
// - A command nobody listens to is traced once per kUnheardLogIntervalMs;
//   repeats within it are counted and traced as one line after it (and at a
//   close), so a server flooding one number cannot flood the console.
// - A JSON body holding a raw NUL (several commands run together in one
//   message) is a body that does not parse: null, never the first part.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/CmdHandlerTable.h"
#include "net/NetTimer.h"
#include "net/TcpFrameReader.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf {
class ModuleClasses;
namespace net {
class TcpSocket;
class WebSocketClient;
}  // namespace net
}  // namespace pf

class MgsSocket : public pf::Host {
public:
    using Bytes = std::shared_ptr<pf::ByteArray>;

    static constexpr std::string_view Event_Close = "网络断开";
    static constexpr int CMDLENGTH = 2;
    static constexpr int SEEDLength = 4;
    static constexpr std::string_view kConnecting = "正在连接";
    static constexpr std::string_view kConnected = "连接";
    static constexpr std::string_view kPath = "/websocket";
    static constexpr std::string_view kOrigin = "*";
    // Default reply timeout, in seconds of NetClock.
    static constexpr int kDefaultTimeLimit = 8;
    // A connection attempt that has not opened by then has failed.
    static constexpr double kConnectTimeoutSeconds = 10;
    // Runtime milliseconds between two traces of the commands nobody hears.
    static constexpr double kUnheardLogIntervalMs = 1000;

    // ----- statics (set by the application core before anything connects) -----
    static bool useWebSocket;        // false; read when the channel is made
    static bool websocket_useJson;   // true
    static bool debug;               // debug lines for queued, armed and received commands
    static int nowReadingCMD;        // number being dispatched, -1 outside a dispatch
    static int CMDHeart;             // heartbeat number, 2
    static bool needCloseEvent;      // false: send "网络断开" on the bus at a close
    static bool needAutoBadResult;   // true: answer the waiting request at a close
    // The reconnect hook: called with one continuation (a function of no
    // arguments) for a command sent while disconnected.
    static pf::Fn FunSendWhenClose;
    // Every static back to its default (a freshly loaded module).
    static void restoreDefaults();

    // ----- the singleton -----
    static MgsSocket& getInstance();
    static std::shared_ptr<MgsSocket> sharedInstance();
    // The singleton, or null before it is made and after destroyF.
    static MgsSocket* existingInstance();

    // `ws` chooses the transport of this channel; unset takes useWebSocket.
    explicit MgsSocket(std::optional<bool> ws = std::nullopt);
    ~MgsSocket() override;
    MgsSocket(const MgsSocket&) = delete;
    MgsSocket& operator=(const MgsSocket&) = delete;

    // Name of a secondary channel; null for the singleton, the only channel
    // of this system.
    pf::Value Type;
    // Transport of this channel: WebSocket when true.
    bool useWS;
    // One-shot connect callback: true on open, false on failure; cleared
    // before its call.
    pf::Fn Fun_connect;
    std::string IP;
    int PORT = 0;
    // Reply timeout in seconds; 0 or less disables it.
    int timeLimite = kDefaultTimeLimit;
    // Connection state: none (closed), "正在连接" (TCP connect under way), "连接".
    std::optional<std::string> nowFlag;

    // Does nothing while connecting (TCP) or connected. A null host or port 0
    // keeps the previous one.
    void connectF(const std::string& ip, int port);
    bool isConnected() const { return nowFlag == kConnected; }

    // Appends a handler (a handler may stand twice). `keepAlive` is held
    // while the entry stands: a command object keeps itself alive through
    // its registration while it waits for its reply.
    void addCmdListener(int cmd, const pf::Fn& handler, std::shared_ptr<void> keepAlive = nullptr);
    // Blanks every entry of the handler for the number; blanked entries are
    // skipped and compacted away after the number's next dispatch.
    void removeCmdListener(int cmd, const pf::Fn& handler);
    // Entries standing for the number, blanked ones not counted.
    std::size_t handlerCount(int cmd) const;

    // The send path. `content` is the body or null. `owner` identifies the
    // command object that sends, for the queue's dispatch rule above.
    void sendMessage(unsigned cmd, Bytes content, bool needRandom = true, const pf::Value& type = pf::Value::null(),
                     bool needback = true, const void* owner = nullptr);
    // Writes SaveBuf to the connection.
    void sendF(const pf::Value& type = pf::Value::null());
    // The receive path, for messages from the server and for locally made
    // failure results.
    void receiveCommand(int cmd, const pf::Value& body);

    // Closes the connection and runs the close handling at once.
    void closeSocket();
    // Closes without the close handling, forgets every handler and (for the
    // singleton) clears it, so the next getInstance() makes a new channel.
    void destroyF();

    // While true, received commands are held; setting false replays them in
    // order of arrival.
    bool pause() const { return _pause; }
    void pause(bool value);

    // Resends the request that was waiting when the connection last closed
    // (see the close handling); runs `f` at once when there is none, else
    // after that request's reply leaves the queue empty.
    void onSendCache(const pf::Fn& f);

    // ----- what tests and the core read -----
    // Number of the reply-expecting request on the wire; -1 when none waits.
    int waitingCMD() const { return SaveCMD; }
    std::size_t queuedCount() const { return Arr_WaiteSendCMD.size(); }
    std::size_t heldCount() const { return Arr_WaiteReceiveCMD.size(); }
    // The failure result as this channel's mode carries it through the
    // receive path: a plain object (JSON) or a tagged map.
    pf::Value failureBody() const;
    // True in the two tagged modes.
    bool usesTaggedBodies() const { return !useWS || !websocket_useJson; }

    // TCP utilities.
    void removeListeners();
    void cancelHandler();
    void clearCashBytes();

    std::string_view className() const override { return "MgsSocket"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    static void registerClass(pf::ModuleClasses& module);

private:
    struct QueuedSend {
        unsigned cmd;
        Bytes content;
        bool needRandom;
        pf::Value type;
        bool needback;
        const void* owner;
    };

    bool isSingleton() const { return Type.isNullish() && existingInstance() == this; }
    void armTimeout();
    void onTimeOut();
    void tellConnect(bool ok);
    void closeHandling();
    void dispatch(int cmd, const pf::Value& body);
    void noteUnheard(int cmd);
    void reportUnheard();
    bool isPendingOwner(const void* owner) const;
    void dropConnection();

    // WebSocket and TCP events.
    void onOpen(std::uint64_t generation);
    void onWsMessage(std::uint64_t generation, const std::vector<std::uint8_t>& bytes);
    void onIoError(std::uint64_t generation, const std::string& error);
    void onClosed(std::uint64_t generation);
    void onConnectFailed(std::uint64_t generation, const std::string& error);
    void onTcpData(std::uint64_t generation, const std::vector<std::uint8_t>& bytes);
    void processChunks();

    std::unique_ptr<pf::net::WebSocketClient> websocket;
    std::unique_ptr<pf::net::TcpSocket> socket;
    // Counts connections, so that a notice of an earlier one changes nothing.
    std::uint64_t generation_ = 0;
    // The current connection opened and its close handling has not run.
    bool connectionOpen_ = false;
    bool destroyed_ = false;

    CmdHandlerTable _cmdDict;
    int SaveCMD = -1;
    Bytes SaveBuf;
    std::deque<QueuedSend> Arr_WaiteSendCMD;
    std::vector<std::pair<int, pf::Value>> Arr_WaiteReceiveCMD;
    int closeCMD = -1;
    Bytes closeBuf;
    pf::Fn FunGetReconnectCMD;
    bool _pause = false;
    // Owners whose command waits for the reconnect hook's continuation.
    std::multiset<const void*> continuationOwners_;

    NetTimer timeout_;
    NetTimer connectTimeout_;

    std::deque<std::vector<std::uint8_t>> _cashDataArray;
    TcpFrameReader _cashBytes;
    bool _readDataFlag = false;

    // Start of the present interval of unheard-command traces, and the
    // repeats within it by number.
    double unheardSince_ = -std::numeric_limits<double>::infinity();
    std::map<int, std::size_t> unheardRepeats_;
};
