// BatchHttpConnect: the batched game client; see the header.
#include "fight/hud/BatchHttpConnect.h"

#include <cmath>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/net/HttpClient.h"

namespace {

using pf::Value;

// Shaped like a reply element, so a callback can read failures and replies the same way.
Value failure(double id, const std::string& reason) {
    return Value::object({{"type", Value("error")}, {"id", Value(id)}, {"data", Value(reason)}});
}

}  // namespace

// Reuses the registered client only if it is of this class; one of another kind is replaced in
// both places.
std::shared_ptr<BatchHttpConnect> BatchHttpConnect::getClient() {
    if (auto made = std::dynamic_pointer_cast<BatchHttpConnect>(HttpConnect::client)) return made;
    auto made = std::make_shared<BatchHttpConnect>();
    made->setConnects(Util::clientURLArr);
    HttpConnect::client = made;
    Util::httpConnect = made;
    return made;
}

BatchHttpConnect::BatchHttpConnect() = default;

BatchHttpConnect::~BatchHttpConnect() {
    // Only a pending batch timer needs clearing; a value of 0 means none is set.
    if (timer_ != 0)
        if (KSetTimeout* timeouts = KSetTimeout::instance()) timeouts->clearTimeout(timer_);
}

// An empty list or a value that is no array leaves the earlier list and current server in place.
void BatchHttpConnect::setConnects(const Value& urlList) {
    const auto list = urlList.asArray();
    if (!list || list->length() == 0) {
        Log::debug("HttpConnect: 没有服务器地址", Log::ERROR);
        return;
    }
    urls_ = urlList;
    // With 3 URLs, a draw of 0.5 gives 1.5 and so index 1. The cap on the next line covers a draw
    // of exactly 1, which would index past the end.
    const auto at = static_cast<std::size_t>(Util::getRandom() * static_cast<double>(list->length()));
    current_ = list->get(std::min(at, list->length() - 1)).toString();
    Log::debug("当前连接服务器:" + current_);
}

std::size_t BatchHttpConnect::waiting() const {
    std::size_t n = queue_.size();
    for (const auto& [id, batch] : batches_) n += batch->open.size();
    return n;
}

void BatchHttpConnect::send(const Value& json, Receive receFun) {
    // Ids rise from 1 and the queue is a map ordered by id, so a batch lists its requests in the
    // order they were sent.
    const double id = ++nextId_;
    // A payload that is not an object is replaced by an empty one, since the id needs an object to
    // sit in.
    Value request = json.isObject() ? json : Value::object();
    request.set("id", Value(id));
    queue_.emplace(id, Waiting{request, std::move(receFun)});
    // A timer already running will take this request along; it is not restarted, so steady sending
    // cannot put a batch off.
    if (timer_ != 0) return;
    std::weak_ptr<BatchHttpConnect> self = weak_from_this();
    timer_ = KSetTimeout::getInstance().setTimeout(
        [self] {
            if (auto me = self.lock()) me->flush();
        },
        kBatchDelayMs);
}

void BatchHttpConnect::flush() {
    // Cleared before anything else, even for an empty queue, so that the next send sets a new
    // timer.
    timer_ = 0;
    if (queue_.empty()) return;
    const int batchId = ++nextBatch_;
    auto batch = std::make_unique<Batch>();
    batch->open = std::move(queue_);
    queue_.clear();
    Value list = Value::array();
    for (const auto& [id, w] : batch->open) list.asArray()->push(w.json);
    batch->http = std::make_unique<pf::net::HttpClient>(Util::runtime());
    // The reference stays valid after the batch is moved into the map, because only the owning
    // pointer moves and the client itself stays where it is.
    pf::net::HttpClient& http = *batch->http;
    // Registered before anything can fail or answer, as both look the batch up by its id.
    batches_.emplace(batchId, std::move(batch));
    if (current_.empty()) {
        fail(batchId, "no server");
        return;
    }
    std::weak_ptr<BatchHttpConnect> self = weak_from_this();
    http.setEvents({.progress = {},
                    .complete =
                        [self, batchId](const pf::net::HttpResponse& r) {
                            if (auto me = self.lock()) me->answer(batchId, r.text());
                        },
                    .failed =
                        [self, batchId](const std::string& error, int status) {
                            // A status of 0 or less is left out; an error "lost" with status 503
                            // reads "lost 503".
                            if (auto me = self.lock())
                                me->fail(batchId, error + (status > 0 ? " " + std::to_string(status) : ""));
                        }});
    pf::net::HttpRequest request = pf::net::HttpRequest::post(current_);
    request.setJson(list);
    request.timeoutMs = kBatchTimeoutMs;
    http.send(std::move(request));
}

void BatchHttpConnect::deliver(Waiting& w, const Value& reply) {
    if (!w.receFun) return;
    // Catches everything, so one failing callback cannot keep the remaining requests of the batch
    // from being answered.
    try {
        w.receFun(reply);
    } catch (const std::exception& e) {
        Log::debug(std::string("HttpConnect: ") + e.what(), Log::ERROR);
    } catch (...) {
        Log::debug("HttpConnect: 回调错误", Log::ERROR);
    }
}

void BatchHttpConnect::answer(int batchId, const std::string& body) {
    // A callback may drop the last owner of the client.
    const std::shared_ptr<BatchHttpConnect> keep = shared_from_this();
    auto found = batches_.find(batchId);
    // A batch that has already been closed is no longer listed, so a late answer to it is ignored.
    if (found == batches_.end()) return;
    const std::optional<Value> parsed = pf::Json::parse(body);
    const auto list = parsed ? parsed->asArray() : nullptr;
    if (!list) {
        fail(batchId, "reply is not a JSON array");
        return;
    }
    // Replies are taken out of the batch before their callback runs, so a
    // callback that sends again, or a repeated id, never answers twice.
    for (const Value& element : list->items()) {
        // Looked up again for each element, in case the callback before it led to the batch being
        // closed.
        auto it = batches_.find(batchId);
        if (it == batches_.end()) return;
        const double id = element.get("id").toNumber();
        // NaN must not reach find: it is neither less nor greater than any key, so the map would
        // take it as equal to the first open request.
        auto open = std::isnan(id) ? it->second->open.end() : it->second->open.find(id);
        if (open == it->second->open.end()) {
            Log::debug("HttpConnect: 没有对应的请求:" + pf::Json::stringify(element).value_or(""), Log::ERROR);
            continue;
        }
        Waiting w = std::move(open->second);
        it->second->open.erase(open);
        deliver(w, element);
    }
    // Also the normal way to close a batch. If 1, 2 and 3 were sent and only 1 and 3 came back, 2
    // gets this failure; with nothing left open, no callback runs and nothing is logged.
    fail(batchId, "no reply for the request");
}

void BatchHttpConnect::fail(int batchId, const std::string& reason) {
    const std::shared_ptr<BatchHttpConnect> keep = shared_from_this();
    auto found = batches_.find(batchId);
    if (found == batches_.end()) return;
    // The open requests are moved out and the batch is closed before any callback runs, so a
    // callback that sends again or calls waiting finds this batch gone.
    std::map<double, Waiting> open = std::move(found->second->open);
    found->second->open.clear();
    finish(batchId);
    if (!open.empty()) Log::debug("HttpConnect: " + reason, Log::ERROR);
    for (auto& [id, w] : open) deliver(w, failure(id, reason));
}

void BatchHttpConnect::finish(int batchId) {
    auto found = batches_.find(batchId);
    if (found == batches_.end()) return;
    // The client may be inside its own event: it is freed on the next batch.
    spent_.clear();
    // Only the HTTP client is kept back; the rest of the batch is destroyed by the erase.
    spent_.push_back(std::move(found->second->http));
    batches_.erase(found);
}
