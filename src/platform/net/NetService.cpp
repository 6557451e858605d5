// The per-runtime io_context and curl multi handle, polled once per frame.
#include "platform/net/NetService.h"

#include <curl/curl.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>

#include "platform/runtime/Runtime.h"

namespace pf::net {

namespace {

// curl's global state is made once per process, before any handle, and kept
// until exit (curl_global_cleanup is not safe while other threads may still
// use curl, and the process ending frees it anyway).
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Services by runtime. Weak: the runtime's Poll hook is the only owner, so a
// reset runtime's entry simply expires.
struct Registry {
    std::mutex mutex;
    std::map<const Runtime*, std::weak_ptr<NetService>> services;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

struct NetService::State {
    boost::asio::io_context io;
    CURLM* multi = nullptr;
    std::map<CURL*, std::weak_ptr<Member>> transfers;
    std::vector<std::weak_ptr<Member>> members;
};

NetService::NetService(Runtime& runtime) : runtime_(runtime), state_(std::make_unique<State>()) {
    // Before any easy handle exists, and before this runtime's first request.
    initCurlOnce();
}

NetService::~NetService() {
    // Members first, while the io_context and the multi handle still stand,
    // so that their sockets and easy handles are released against live
    // owners; handlers still queued in the io_context are then destroyed
    // with it, uncalled.
    if (state_->multi != nullptr)
        for (auto& [easy, member] : state_->transfers) curl_multi_remove_handle(state_->multi, easy);
    auto transfers = std::move(state_->transfers);
    auto members = std::move(state_->members);
    for (auto& weak : members)
        if (auto m = weak.lock()) m->orphan();
    for (auto& [easy, weak] : transfers)
        if (auto m = weak.lock()) m->orphan();
    if (state_->multi != nullptr) curl_multi_cleanup(state_->multi);
}

std::shared_ptr<NetService> NetService::of(Runtime& runtime) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    std::erase_if(reg.services, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = reg.services.find(&runtime); it != reg.services.end())
        if (auto service = it->second.lock()) return service;

    std::shared_ptr<NetService> service(new NetService(runtime));
    runtime.addHook(Phase::Poll, [service] { service->poll(); });
    reg.services[&runtime] = service;
    return service;
}

boost::asio::io_context& NetService::io() { return state_->io; }

double NetService::now() const { return runtime_.now(); }

void NetService::enroll(std::weak_ptr<Member> member) { state_->members.push_back(std::move(member)); }

bool NetService::startTransfer(void* easy, std::weak_ptr<Member> member) {
    if (state_->multi == nullptr) {
        state_->multi = curl_multi_init();
        if (state_->multi == nullptr) return false;
    }
    auto* handle = static_cast<CURL*>(easy);
    if (curl_multi_add_handle(state_->multi, handle) != CURLM_OK) return false;
    state_->transfers[handle] = std::move(member);
    return true;
}

void NetService::stopTransfer(void* easy) {
    auto* handle = static_cast<CURL*>(easy);
    if (state_->transfers.erase(handle) == 0) return;
    curl_multi_remove_handle(state_->multi, handle);
}

void NetService::poll() {
    // poll() leaves the io_context stopped once it runs out of work; restart
    // makes it accept the next poll.
    state_->io.restart();
    const auto start = std::chrono::steady_clock::now();
    const auto budget = std::chrono::duration<double, std::milli>(kPollBudgetMs);
    for (std::size_t handled = 0; handled < kMaxHandlersPerFrame; ++handled) {
        if (state_->io.poll_one() == 0) break;
        if (std::chrono::steady_clock::now() - start >= budget) break;
    }
    pollTransfers();

    // Deadlines last, so that a reply that arrived in this frame wins over a
    // timeout that ran out in it. Members enrolled during the ticks wait for
    // the next frame.
    std::erase_if(state_->members, [](const auto& weak) { return weak.expired(); });
    const auto members = state_->members;
    const double nowMs = now();
    for (const auto& weak : members)
        if (auto m = weak.lock()) m->tick(nowMs);
}

void NetService::pollTransfers() {
    if (state_->multi == nullptr || state_->transfers.empty()) return;
    int running = 0;
    curl_multi_perform(state_->multi, &running);

    // Collect first, tell afterwards: a member's events may start or stop
    // other transfers, which must not happen while curl's message queue is
    // being read.
    std::vector<std::pair<std::weak_ptr<Member>, CURLcode>> done;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(state_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = state_->transfers.find(msg->easy_handle);
        if (it == state_->transfers.end()) continue;
        done.emplace_back(it->second, msg->data.result);
        state_->transfers.erase(it);
        curl_multi_remove_handle(state_->multi, msg->easy_handle);
    }
    for (auto& [weak, code] : done)
        if (auto m = weak.lock()) m->transferDone(static_cast<int>(code));
}

}  // namespace pf::net
