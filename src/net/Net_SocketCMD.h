#pragma once
// Net_SocketCMD: one numbered server command: its request fields, its
// listeners, and the send through the command channel (MgsSocket). The
// channel frames, queues, times out and dispatches; the command object
// builds the body and fans a received body out to its listeners.
//
// The usual request: make one, write its fields, give it a once-listener
// and send it; the channel answers it exactly once (the reply, or the local
// failure result), after which the once-listener is gone, the object has
// left the channel and nothing holds it any more. Long-lived listeners (the
// player service's pushes) live in a CmdListenerOne.
//
// Objects are made with std::make_shared: while registered with the channel
// the object keeps itself alive through that registration, so a caller may
// drop it right after sendF.
//
// Bodies (by the channel's mode):
//   WebSocket, JSON    fields: one UTF string (uint16 count + UTF-8 JSON);
//                      no fields: no body at all (a 6-byte message)
//   WebSocket, tagged  fields: one tagged map; no fields: no body
//   TCP                key/value mode as tagged; value-list mode: each
//                      element as one tagged value
// A JSON text longer than a UTF string can count (65535 bytes) is never
// cut: the command is not sent, and its listeners get the local failure
// result at once.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf {
class ModuleClasses;
}
class MgsSocket;

class Net_SocketCMD : public pf::Host {
public:
    // The longest JSON body a UTF string can carry.
    static constexpr std::size_t kMaxJsonBytes = 65535;

    // Base address for sendHttpF; unset unless a script sets it.
    static std::string URL_Http;

    // A number of 0 is taken from the class name (numberFromClassName).
    explicit Net_SocketCMD(int cmd = 0, std::shared_ptr<MgsSocket> channel = nullptr);
    ~Net_SocketCMD() override;

    // The channel given to the constructor, else the singleton; fixed for life.
    std::shared_ptr<MgsSocket> socket;
    int CMD = 0;
    // Request fields, key to value; null until the first writeValue_Dic.
    pf::Value dic_SendValues;
    // The body being dispatched; null outside a dispatch.
    pf::Value dic_GetValues;
    // True while the receiver is registered with the channel.
    bool haveListener = false;
    // The value-list body, or the decoded list of the last tagged body
    // when _dicGet is false.
    pf::Value Arr_Values;

    // Appends a listener (a function or an object answering runWith) with
    // its once flag; the first one registers the object with the channel.
    // A function added twice is called twice.
    void funAddListener(const pf::Value& f, bool once);
    // Removes the first entry of `f`; the last one leaves the channel.
    void funcRemoveListener(const pf::Value& f);
    // Dispatches one body of this number to the listeners.
    void recivedF(const pf::Value& body);
    // Sets one request field; throws pf::ScriptError("不能使用该方法") in
    // value-list mode.
    void writeValue_Dic(std::string_view key, const pf::Value& value);
    // Keeps a copy of the list as the body; throws in key/value mode.
    void writeValueF_Arr(const pf::Value& list);
    // Builds the body and hands it to the channel. `_带随机头` asks for a
    // sequence value; `needback` marks a command that waits for its reply,
    // and is forced on whenever the object has a listener.
    void sendF(bool _带随机头 = true, bool needback = false);
    // Sends the request fields over HTTP to URL_Http + path instead.
    void sendHttpF(const std::string& path);
    // Leaves the channel and drops the listeners, the fields and the body.
    void destroyF();
    bool destroyed() const { return destroyed_; }
    std::size_t listenerCount() const { return Arr_Fun.size(); }

    // The number in a class's full name after its last "CMD"; 0 when what
    // follows is not a number.
    static int numberFromClassName(std::string_view fullName);

    std::string_view className() const override { return className_; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    static void registerClass(pf::ModuleClasses& module);

protected:
    // For subclasses: `fullName` is the class's full name, package
    // included, from which a number of 0 is read.
    Net_SocketCMD(int cmd, std::shared_ptr<MgsSocket> channel, std::string_view fullName);

    // Body modes, set only by subclasses. _dicSend: key/value fields (true)
    // or a value list. _dicGet: a tagged body gives its first value (true)
    // or the whole list.
    bool _dicSend = true;
    bool _dicGet = true;

private:
    // The body for the channel, or null for none; `refused` tells a body
    // that cannot be sent (a JSON text that does not fit).
    std::shared_ptr<pf::ByteArray> buildBody(bool& refused) const;
    void answerLocally(const pf::Value& result);

    std::string className_;
    std::string fullName_;
    pf::Fn receiver_;
    std::vector<pf::Value> Arr_Fun;
    std::vector<bool> Arr_autoClear;
    bool destroyed_ = false;
};
