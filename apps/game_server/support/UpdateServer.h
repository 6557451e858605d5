#pragma once
// pf::test::UpdateServer: the HTTP side of the test game server on
// 127.0.0.1. It answers the first-connect ping "/OpenApp", the resource
// requests of "/toGlobalResource" (the version list of a group and the
// details of ids) and serves downloads from a fixture folder under
// "/files/", each code-carrying file with its detached signature
// "NAME.sig" made with the test key. Each file can be given a fault: a
// truncated body, one wrong byte, a transfer that stalls, a 404 or 500, or a
// signature that does not match.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/HttpTestServer.h"

namespace pf::test {

class UpdateServer {
public:
    enum class Fault : std::uint8_t { None, Truncated, WrongByte, Stalled, NotFound, ServerError, BadSignature };

    struct Resource {
        std::string id;
        std::string type;  // "AS_Swf", "kmc", "txt", "mp3", "数据", ...
        double version = 1;
        int group = 0;
        // The file below the fixture folder (for "数据" an empty name sends
        // `path` itself as the path).
        std::string file;
        std::string path;
        // Details carry the size and SHA-256 of the served file when set.
        bool withSize = false;
        Fault fault = Fault::None;
        Fault signatureFault = Fault::None;
    };

    explicit UpdateServer(std::filesystem::path fixtures);

    HttpTestServer& http() { return http_; }
    // host:port, the form of the server table.
    std::string host() const { return "127.0.0.1"; }
    std::uint16_t port() const { return http_.port(); }

    // Adds or replaces the resource of that id (serving its file).
    void put(const Resource& resource);
    void remove(const std::string& id);
    // A version list reply given as it is, for every group.
    void setVersionReply(std::optional<std::string> raw);

    // Requests of that operation ("获取版本号", "获取详情") seen so far, as
    // decoded JSON texts.
    std::vector<std::string> resourceRequests(const std::string& operation) const;
    std::size_t pings() const;

    static std::string percentDecode(std::string_view text);
    static bool isCodeType(const std::string& type);

private:
    void serveFile(const Resource& resource);
    HttpTestServer::Response answerResources(const HttpTestServer::Request& request);

    std::filesystem::path fixtures_;
    HttpTestServer http_;
    mutable std::mutex mutex_;
    std::map<std::string, Resource> resources_;
    std::vector<std::string> order_;
    std::optional<std::string> rawVersions_;
    std::vector<std::pair<std::string, std::string>> seen_;
};

}  // namespace pf::test
