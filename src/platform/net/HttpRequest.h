#pragma once
// pf::net::HttpRequest: what HttpClient sends: method, URL, headers, body
// with its content type, and the limits of the exchange.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf {
class Value;
}

namespace pf::net {

struct HttpRequest {
    enum class Method : std::uint8_t { Get, Post };

    // A server that has not answered in this time is not going to.
    static constexpr double kDefaultTimeoutMs = 30000.0;

    Method method = Method::Get;
    // http:// or https:// only; any other scheme fails the request.
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent with POST only.
    std::vector<std::uint8_t> body;
    // Sent as Content-Type when not empty; a POST without one goes as a
    // form (application/x-www-form-urlencoded), as loaders have always sent.
    std::string contentType;
    // Counted on the runtime's clock from send(); the request fails when it
    // has not completed by then, whatever stage it is in.
    double timeoutMs = kDefaultTimeoutMs;
    // When true, an answer with a status of 400 or above is a failure (with
    // that status), not a completion.
    bool errorStatusFails = true;

    static HttpRequest get(std::string url);
    static HttpRequest post(std::string url);

    void setText(std::string_view text, std::string type = "text/plain; charset=utf-8");
    void setBinary(std::span<const std::uint8_t> bytes, std::string type = "application/octet-stream");
    // The value's JSON text; false (body left empty) when it has none, as
    // for undefined or a function.
    bool setJson(const Value& value, std::string type = "application/json; charset=utf-8");
};

}  // namespace pf::net
