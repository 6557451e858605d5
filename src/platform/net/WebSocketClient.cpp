// The WebSocket client on Boost.Beast, driven by the runtime's io_context.
#include "platform/net/WebSocketClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

#include "platform/net/ClientConnection.h"
#include "platform/net/NetService.h"

namespace pf::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Tcp = asio::ip::tcp;

namespace {

struct WsUrl {
    std::string host;  // without brackets for IPv6
    std::string port;
    std::string target;  // path and query, at least "/"
    std::string hostHeader;
};

// "ws://host[:port][/path]"; only plain ws, since the game server speaks no TLS.
std::optional<WsUrl> parseUrl(const std::string& url) {
    constexpr std::string_view scheme = "ws://";
    if (url.size() < scheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return std::nullopt;
    const std::string_view rest = std::string_view(url).substr(scheme.size());
    const std::size_t slash = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, slash);
    WsUrl out;
    out.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (out.target.front() == '?') out.target.insert(out.target.begin(), '/');

    std::string_view host = authority;
    std::string_view port = "80";
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (host.empty() || ec != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535)
        return std::nullopt;
    out.host = std::string(host);
    out.port = std::to_string(value);
    out.hostHeader = std::string(authority);
    return out;
}

}  // namespace

class WebSocketClient::Connection final : public ClientConnection<Connection, Events> {
public:
    Connection(NetService& service, std::shared_ptr<const Events> events)
        : ClientConnection(service, std::move(events)) {}

    void start(const std::string& url, const std::string& origin, double timeoutMs, std::size_t maxMessageBytes) {
        startAttempt(timeoutMs);
        auto parsed = parseUrl(url);
        if (!parsed) {
            // Told from the next poll, never from inside connect().
            asio::post(service_->io(), [self = shared_from_this()] { self->failConnect("invalid WebSocket URL"); });
            return;
        }
        url_ = std::move(*parsed);
        ws_.emplace(service_->io());
        ws_->binary(true);
        ws_->read_message_max(maxMessageBytes);
        // Deadlines are ours, on the runtime's clock; Beast's own run on
        // real time, which a test's virtual clock could not drive.
        ws_->set_option(websocket::stream_base::timeout{websocket::stream_base::none(),
                                                        websocket::stream_base::none(), false});
        ws_->set_option(websocket::stream_base::decorator([origin](websocket::request_type& req) {
            req.set(beast::http::field::user_agent, "pf");
            if (!origin.empty()) req.set(beast::http::field::origin, origin);
        }));

        beast::error_code ec;
        const auto address = asio::ip::make_address(url_.host, ec);
        if (!ec) {
            unsigned short port = static_cast<unsigned short>(std::stoi(url_.port));
            beast::get_lowest_layer(*ws_).async_connect(
                Tcp::endpoint(address, port),
                [self = shared_from_this()](const beast::error_code& e) { self->onConnected(e); });
            return;
        }
        resolver_.emplace(service_->io());
        resolver_->async_resolve(
            url_.host, url_.port,
            [self = shared_from_this()](const beast::error_code& e, const Tcp::resolver::results_type& results) {
                self->onResolved(e, results);
            });
    }

private:
    friend class ClientConnection<Connection, Events>;

    // A peer that goes away without the close handshake has closed, not
    // failed: only errors of an otherwise working connection are I/O errors.
    static bool isPlainDisconnect(const beast::error_code& ec) {
        return ec == websocket::error::closed || ec == asio::error::eof || ec == beast::http::error::end_of_stream ||
               ec == asio::error::connection_reset || ec == asio::error::broken_pipe ||
               ec == asio::error::connection_aborted;
    }

    void onResolved(const beast::error_code& ec, const Tcp::resolver::results_type& results) {
        if (!isConnecting()) return;
        if (ec) return failConnect(ec.message());
        beast::get_lowest_layer(*ws_).async_connect(
            results, [self = shared_from_this()](const beast::error_code& e, const Tcp::endpoint&) {
                self->onConnected(e);
            });
    }

    void onConnected(const beast::error_code& ec) {
        if (!isConnecting()) return;
        if (ec) return failConnect(ec.message());
        beast::error_code ignored;
        beast::get_lowest_layer(*ws_).socket().set_option(Tcp::no_delay(true), ignored);
        ws_->async_handshake(url_.hostHeader, url_.target,
                             [self = shared_from_this()](const beast::error_code& e) { self->onHandshake(e); });
    }

    void onHandshake(const beast::error_code& ec) {
        if (!isConnecting()) return;
        if (ec) return failConnect(ec.message());
        opened(&Events::open);
        if (isOpen()) readNext();
    }

    void readNext() {
        ws_->async_read(inbox_, [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
            self->onRead(ec);
        });
    }

    void onRead(const beast::error_code& ec) {
        // While closing, the close handshake's own completion shuts the socket.
        if (!isOpen()) return;
        if (ec) return onBroken(ec);
        const auto data = inbox_.cdata();
        const auto* begin = static_cast<const std::uint8_t*>(data.data());
        std::vector<std::uint8_t> bytes(begin, begin + data.size());
        inbox_.consume(inbox_.size());
        emit(&Events::message, bytes);
        if (isOpen()) readNext();
    }

    void writeFront(const std::vector<std::uint8_t>& bytes) {
        ws_->async_write(asio::buffer(bytes), [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
            self->onWritten(ec);
        });
    }

    // The close handshake; the socket is shut when it ends, or when the
    // grace period runs out first.
    void finishClose() {
        ws_->async_close(websocket::close_code::normal,
                         [self = shared_from_this()](const beast::error_code&) { self->shut(); });
    }

    void dropTransport() {
        beast::error_code ignored;
        if (resolver_) resolver_->cancel();
        if (ws_) beast::get_lowest_layer(*ws_).socket().close(ignored);
    }

    void releaseTransport() {
        resolver_.reset();
        ws_.reset();
    }

    WsUrl url_;
    std::optional<Tcp::resolver> resolver_;
    std::optional<websocket::stream<beast::tcp_stream>> ws_;
    beast::flat_buffer inbox_;
};

WebSocketClient::WebSocketClient(Runtime& runtime)
    : runtime_(runtime), events_(std::make_shared<const Events>()) {}

WebSocketClient::~WebSocketClient() {
    if (connection_) connection_->close();
}

void WebSocketClient::setEvents(Events events) {
    events_ = std::make_shared<const Events>(std::move(events));
    if (connection_) connection_->setEvents(events_);
}

void WebSocketClient::connect(const std::string& url, const std::string& origin) {
    if (connection_) connection_->close();
    auto service = NetService::of(runtime_);
    connection_ = std::make_shared<Connection>(*service, events_);
    service->enroll(connection_);
    connection_->start(url, origin, connectTimeoutMs_, maxMessageBytes_);
}

bool WebSocketClient::send(std::span<const std::uint8_t> bytes) { return connection_ && connection_->send(bytes); }

void WebSocketClient::close() {
    if (connection_) connection_->close();
}

WebSocketClient::State WebSocketClient::state() const {
    if (!connection_) return State::Closed;
    return connection_->state();
}

}  // namespace pf::net
