// HTTP requests on libcurl's multi interface, driven by the runtime's poll.
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <limits>
#include <utility>

#include "platform/net/NetService.h"

namespace pf::net {

namespace {

// Runs one HTTP request at a time, each wrapped in a Transfer that owns the curl handle, the
// header list and the growing body. send() cancels the previous Transfer, enrolls a new one with
// the NetService and starts it; after that the service's tick() and transferDone() calls drive it.
// The curl callbacks just store bytes and progress, while events go out from tick(),
// transferDone() or a posted failure. pending_ is cleared before an outcome is told, so complete
// and failed cannot both be heard.
constexpr double kNever = std::numeric_limits<double>::infinity();
// Enough for a load balancer and a CDN in front of a file host.
constexpr long kMaxRedirects = 5;
// The schemes a request may use, also after a redirect: a URL that came from
// outside must not read local files or speak other protocols.
constexpr const char* kAllowedSchemes = "http,https";
// Loopback never goes through a proxy, whatever the environment says.
constexpr const char* kNoProxyHosts = "localhost,127.0.0.1,::1";

}  // namespace

class HttpClient::Transfer final : public NetService::Member, public std::enable_shared_from_this<Transfer> {
public:
    Transfer(NetService& service, std::shared_ptr<const Events> events, HttpRequest request)
        : service_(&service), events_(std::move(events)), request_(std::move(request)) {}

    // The handle must leave the multi handle before it is cleaned up, and the header list goes
    // last because curl reads it without copying.
    ~Transfer() override {
        if (running_ && service_ != nullptr) service_->stopTransfer(easy_);
        if (easy_ != nullptr) curl_easy_cleanup(easy_);
        curl_slist_free_all(headers_);
    }

    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void start() {
        // Set first, because finishWithFailure() stays silent unless an outcome is owed, also for
        // a request that cannot start.
        pending_ = true;
        deadline_ = service_->now() + request_.timeoutMs;
        easy_ = curl_easy_init();
        if (easy_ == nullptr) return failLater("cannot create an HTTP request");
        configure();
        if (!service_->startTransfer(easy_, weak_from_this())) return failLater("cannot start the HTTP request");
        running_ = true;
    }

    void cancel() {
        // Dropping the events also makes later setEvents() calls do nothing, and the cleared
        // pending_ silences a failure that failLater() has already posted.
        events_.reset();
        pending_ = false;
        stop();
    }

    bool pending() const { return pending_; }

    void setEvents(std::shared_ptr<const Events> events) {
        if (events_) events_ = std::move(events);
    }

    void tick(double nowMs) override {
        if (!running_) return;
        // The handler may cancel in here; the timeout path below then does nothing, since running_
        // and pending_ are both false.
        reportProgress();
        if (nowMs < deadline_) return;
        stop();
        finishWithFailure("request timed out", -1);
    }

    void orphan() override {
        events_.reset();
        pending_ = false;
        running_ = false;
        // With no service pointer, stop() and the destructor no longer call into the service; the
        // destructor still frees the handle and the headers.
        service_ = nullptr;
    }

    void transferDone(int curlCode) override {
        running_ = false;
        if (!pending_) return;
        reportProgress();
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        // curl reports 0 when no response arrived, which becomes -1 for the owner.
        const int answered = status > 0 ? static_cast<int>(status) : -1;
        // Checked before curlCode, because the abort from onBody() also ends as a curl error and
        // would hide the real reason.
        if (tooLarge_) return finishWithFailure("answer too large", answered);
        if (curlCode != CURLE_OK) {
            const std::string error = errorText_[0] != '\0' ? std::string(errorText_)
                                                            : curl_easy_strerror(static_cast<CURLcode>(curlCode));
            return finishWithFailure(error, answered);
        }
        // With errorStatusFails set, a 404 is told as failed with status 404; without it, the same
        // answer goes to complete with its body.
        if (request_.errorStatusFails && status >= 400)
            return finishWithFailure("HTTP status " + std::to_string(status), answered);
        HttpResponse response;
        response.status = answered;
        response.body = std::move(body_);
        // Cleared before the event, so isRunning() is already false inside the handler and a new
        // send() there has no outcome left to suppress.
        pending_ = false;
        if (auto events = events_; events && events->complete) events->complete(response);
    }

private:
    void configure() {
        curl_easy_setopt(easy_, CURLOPT_URL, request_.url.c_str());
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, kAllowedSchemes);
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedSchemes);
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_NOPROXY, kNoProxyHosts);
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, "pf");
        // curl writes into this buffer during the transfer, so it is a member that lives as long
        // as the handle.
        curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);

        for (const auto& [name, value] : request_.headers)
            headers_ = curl_slist_append(headers_, (name + ": " + value).c_str());
        if (!request_.contentType.empty())
            headers_ = curl_slist_append(headers_, ("Content-Type: " + request_.contentType).c_str());

        if (request_.method == HttpRequest::Method::Post) {
            // Without this curl waits for a "100 Continue" before larger
            // bodies, which many small servers never send.
            headers_ = curl_slist_append(headers_, "Expect:");
            static const char kEmpty[] = "";
            // Never a null pointer: curl would then read the body from stdin.
            const char* data =
                request_.body.empty() ? kEmpty : reinterpret_cast<const char*>(request_.body.data());
            curl_easy_setopt(easy_, CURLOPT_POST, 1L);
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
            // curl keeps this pointer and does not copy the body, so request_ must stay unchanged
            // until the transfer ends.
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, data);
        } else {
            curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        }
        if (headers_ != nullptr) curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    }

    // Runs inside curl_multi_perform: stores only, tells nobody.
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        // Tested before storing, so the body never passes kMaxBodyBytes (268,435,456 bytes); one
        // of exactly that size is still accepted.
        if (self->body_.size() + n > kMaxBodyBytes) {
            self->tooLarge_ = true;
            return 0;  // curl ends the transfer with a write error
        }
        self->body_.insert(self->body_.end(), data, data + n);
        return n;
    }

    static int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
        auto* self = static_cast<Transfer*>(user);
        // An unknown size arrives as 0 and leaves progress_ at -1, which reportProgress() skips.
        // With a known size, 50 of 200 bytes gives 0.25.
        if (dlTotal > 0) self->progress_ = static_cast<double>(dlNow) / static_cast<double>(dlTotal);
        return 0;
    }

    void reportProgress() {
        if (progress_ < 0.0 || progress_ == reported_) return;
        reported_ = progress_;
        const double fraction = progress_ > 1.0 ? 1.0 : progress_;
        if (auto events = events_; events && events->progress) events->progress(fraction);
    }

    void stop() {
        if (running_ && service_ != nullptr) service_->stopTransfer(easy_);
        running_ = false;
    }

    void failLater(std::string error) {
        // Posting keeps the failure out of send(), and the captured shared pointer keeps this
        // Transfer alive until the handler runs, even if the client has let it go.
        boost::asio::post(service_->io(), [self = shared_from_this(), error = std::move(error)] {
            self->finishWithFailure(error, -1);
        });
    }

    void finishWithFailure(const std::string& error, int status) {
        if (!pending_) return;
        pending_ = false;
        if (auto events = events_; events && events->failed) events->failed(error, status);
    }

public:
    std::size_t received() const { return body_.size(); }

private:
    NetService* service_;
    std::shared_ptr<const Events> events_;
    HttpRequest request_;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::vector<std::uint8_t> body_;
    char errorText_[CURL_ERROR_SIZE] = {};
    double deadline_ = kNever;
    double progress_ = -1.0;
    double reported_ = -1.0;
    bool running_ = false;  // in curl's multi handle
    bool pending_ = false;  // an outcome is still owed to the owner
    bool tooLarge_ = false;
};

HttpClient::HttpClient(Runtime& runtime) : runtime_(runtime), events_(std::make_shared<const Events>()) {}

HttpClient::~HttpClient() { cancel(); }

// Hands the new set to the current transfer as well, so handlers can be changed in the middle of a
// request.
void HttpClient::setEvents(Events events) {
    events_ = std::make_shared<const Events>(std::move(events));
    if (transfer_) transfer_->setEvents(events_);
}

void HttpClient::send(HttpRequest request) {
    cancel();
    auto service = NetService::of(runtime_);
    // Must be owned by a shared_ptr before start(), which takes weak and shared pointers to
    // itself.
    transfer_ = std::make_shared<Transfer>(*service, events_, std::move(request));
    service->enroll(transfer_);
    transfer_->start();
}

void HttpClient::cancel() {
    if (transfer_) transfer_->cancel();
    transfer_.reset();
}

bool HttpClient::isRunning() const { return transfer_ && transfer_->pending(); }

}  // namespace pf::net

namespace pf::net {
// Counts what onBody() has stored, so it also grows when the total size is unknown and no progress
// event comes.
std::size_t HttpClient::receivedBytes() const { return transfer_ ? transfer_->received() : 0; }
}  // namespace pf::net
