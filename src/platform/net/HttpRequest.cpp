// Building HTTP request descriptions.
#include "platform/net/HttpRequest.h"

#include "platform/dyn/Json.h"

namespace pf::net {

// Fills in request descriptions: get() and post() set the method and URL and leave the rest at its
// defaults, and the body setters replace bytes and content type together.
HttpRequest HttpRequest::get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

HttpRequest HttpRequest::post(std::string url) {
    HttpRequest r;
    r.method = Method::Post;
    r.url = std::move(url);
    return r;
}

void HttpRequest::setText(std::string_view text, std::string type) {
    body.assign(text.begin(), text.end());
    contentType = std::move(type);
}

void HttpRequest::setBinary(std::span<const std::uint8_t> bytes, std::string type) {
    body.assign(bytes.begin(), bytes.end());
    contentType = std::move(type);
}

bool HttpRequest::setJson(const Value& value, std::string type) {
    auto text = Json::stringify(value);
    if (!text) {
        // Clears an earlier body so it cannot go out in place of this value; contentType stays as
        // it was.
        body.clear();
        return false;
    }
    setText(*text, std::move(type));
    return true;
}

}  // namespace pf::net
