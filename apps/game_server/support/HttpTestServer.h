#pragma once
// pf::test::HttpTestServer: a small HTTP/1.1 server on 127.0.0.1 at an
// ephemeral port, on its own thread, serving the routes a test sets and
// recording every request it receives. Every public function is
// thread-safe.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pf {
class Runtime;
}

namespace pf::test {

class HttpTestServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain; charset=utf-8";
        std::vector<std::pair<std::string, std::string>> headers;
        // Real time before the answer starts.
        std::chrono::milliseconds delay{0};
        // Never answers (the connection stays open until the client leaves).
        bool hang = false;
        // Sends the head and this many body bytes, then waits for
        // resumePaused() before the rest: lets a test see a transfer half
        // done. Ignored when not below the body's size.
        std::size_t pauseAfter = static_cast<std::size_t>(-1);
        // Without a Content-Length: the body is sent chunked.
        bool chunked = false;
        // Announces the whole body but sends only this many bytes of it,
        // then closes the connection. Ignored when not below the body's size.
        std::size_t truncateAfter = static_cast<std::size_t>(-1);
    };

    struct Request {
        std::string method;
        std::string target;  // path and query, as sent
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        // The first header of that name (any case), or "".
        std::string header(const std::string& name) const;
        // The target without its query.
        std::string path() const;
    };

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path) const;

    // Serves `path` (the target without its query, any method). Unknown
    // paths get 404.
    void route(const std::string& path, Response response);
    // Answers `path` by calling `handler` with each request (on the server's
    // thread); takes precedence over route().
    void handle(const std::string& path, std::function<Response(const Request&)> handler);
    // Lets every response waiting at its pause point go on.
    void resumePaused();

    // Calls `observer` with each request and the status it is answered with
    // (on the server's thread). With `record` false requests are no longer
    // kept for requests().
    void observe(std::function<void(const Request&, int status)> observer, bool record = true);
    // Lines about the server itself (a failed accept), on the server's
    // thread; standard error until set.
    void setLog(std::function<void(const std::string& line)> log);

    std::vector<Request> requests() const;
    std::size_t requestCount() const;

    // Pumps the client's runtime (frames at its present time) until the
    // server has received `count` requests.
    bool waitForRequests(Runtime& runtime, std::size_t count) const;

private:
    struct Impl;

    std::uint16_t port_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf::test
