#pragma once
// pf::net::HttpClient: one HTTP request at a time over libcurl's multi
// interface, polled by the runtime once per frame, like a loader object: the
// owner sets its events, sends a request and hears exactly one of complete or
// failed, unless it cancels first.
//
// Events arrive on the frame thread, during the runtime's Poll phase:
//   progress  the fraction (0..1) of the answer body received so far; only
//             when the size is known (a Content-Length), and only on change
//   complete  the answer: status and body (statuses of 400 and above are
//             failures unless the request says otherwise)
//   failed    no usable answer: refused, unresolvable, timed out, a bad URL
//             or scheme, an answer too large, or an error status (then
//             `status` holds it; else it is -1)
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/runtime/Runtime.h"

namespace pf::net {

class HttpClient {
public:
    // An answer body larger than this fails the request instead of filling
    // memory; the biggest files the app downloads are far below it.
    static constexpr std::size_t kMaxBodyBytes = 256u << 20;

    struct Events {
        std::function<void(double fraction)> progress;
        std::function<void(const HttpResponse& response)> complete;
        std::function<void(const std::string& error, int status)> failed;
    };

    explicit HttpClient(Runtime& runtime = Runtime::instance());
    // Cancels a request still running.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setEvents(Events events);
    // Starts the request, cancelling one still running. Every outcome,
    // including a request that cannot even start, is told from a later poll,
    // never from inside send().
    void send(HttpRequest request);
    // Stops the running request; no event follows.
    void cancel();
    bool isRunning() const;
    // Body bytes of the running answer received so far (0 without one).
    std::size_t receivedBytes() const;

private:
    class Transfer;

    Runtime& runtime_;
    std::shared_ptr<const Events> events_;
    std::shared_ptr<Transfer> transfer_;
};

}  // namespace pf::net
