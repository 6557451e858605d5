#pragma once
// BatchHttpConnect: the engine's batched HTTP game client. Each request
// object gets a send id (`id`) and waits in a queue; 300 ms after the first
// of them the whole queue goes as one POST of a JSON array to the current
// server, and each element of the JSON array that comes back is handed to
// the request of the same id.
//
// Every request is answered exactly once: by its reply element, or by a
// failure element {type "error", id, data: reason} when the batch fails
// (the connection is refused or lost, the server times out, the reply is
// not a JSON array) or the reply has no element for it. Elements whose id
// no request waits for, and a second element for an answered id, are
// logged and dropped. An error thrown by a callback is logged at the error
// level and ends nothing else.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/HttpConnect.h"

namespace pf::net {
class HttpClient;
}

class BatchHttpConnect : public HttpConnect, public std::enable_shared_from_this<BatchHttpConnect> {
public:
    static constexpr double kBatchDelayMs = 300;
    // A batch without an answer in this time fails.
    static constexpr double kBatchTimeoutMs = 10000;

    // The shared client, made on first use from `Util::clientURLArr`; it
    // becomes `HttpConnect::client` and the engine's game link `Util::httpConnect`.
    static std::shared_ptr<BatchHttpConnect> getClient();

    BatchHttpConnect();
    ~BatchHttpConnect() override;

    void send(const pf::Value& json, Receive receFun) override;
    // Keeps the list and picks one of its URLs at random as the current server.
    void setConnects(const pf::Value& urlList) override;
    const std::string& currentURL() const { return current_; }
    // Requests queued or sent and not answered yet.
    std::size_t waiting() const;

private:
    struct Waiting {
        pf::Value json;
        Receive receFun;
    };
    struct Batch {
        std::map<double, Waiting> open;
        std::unique_ptr<pf::net::HttpClient> http;
    };

    void flush();
    void answer(int batchId, const std::string& body);
    void fail(int batchId, const std::string& reason);
    static void deliver(Waiting& w, const pf::Value& reply);
    void finish(int batchId);

    pf::Value urls_;
    std::string current_;
    double nextId_ = 0;
    int nextBatch_ = 0;
    double timer_ = 0;
    std::map<double, Waiting> queue_;
    std::map<int, std::unique_ptr<Batch>> batches_;
    std::vector<std::unique_ptr<pf::net::HttpClient>> spent_;
};
