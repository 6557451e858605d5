#pragma once
// pf::net::HttpResponse: a completed HTTP exchange as HttpClient reports it.
#include <cstdint>
#include <string>
#include <vector>

namespace pf::net {

struct HttpResponse {
    int status = 0;
    std::vector<std::uint8_t> body;

    std::string text() const { return std::string(body.begin(), body.end()); }
};

}  // namespace pf::net
