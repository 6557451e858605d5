// Util: the worker bridge. Movie-library decoding can be handed to a
// background worker (LibraryWorker, which the main module installs as
// `Util::makeWorker`); requests go out in batches and answers come back by
// id. It starts only once `workByteArray` is set, which nothing in this app
// does, so libraries decode on the frame thread.
#include <exception>
#include <string>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

constexpr double kStartDelayMs = 100;
constexpr double kBatchDelayMs = 50;

std::string sharedBytesName(const Value& id) { return "byteArray_" + id.toString(); }

}  // namespace

std::size_t Util::workerPendingCount() {
    auto pending = workerCatch_.asObject();
    return pending ? pending->size() : 0;
}

void Util::setWorkerByteArray(const Value& ba) {
    workByteArray = ba;
    workerCatch_ = Value::object();
}

bool Util::startWorker() {
    if (!makeWorker || workByteArray.isNullish()) return false;
    worker_ = makeWorker(workByteArray);
    if (!worker_) return false;
    worker_->onMessage = [](const Value& message) { receiveWorker(message); };
    worker_->start();
    return true;
}

void Util::sendToWorker(const Value& message) {
    if (!worker_) {
        if (startWorker())
            delayWorkerSend_ = KSetTimeout::getInstance().setTimeout([message] { sendToWorker(message); }, kStartDelayMs);
        return;
    }
    worker_->send(message);
}

void Util::workerExec(const Value& ba, const std::string& type, const Value& workerRet, const Value& cs,
                      int isSyncLoad) {
    if (!worker_) {
        if (startWorker())
            delayWorkerSend_ = KSetTimeout::getInstance().setTimeout(
                [ba, type, workerRet, cs, isSyncLoad] { workerExec(ba, type, workerRet, cs, isSyncLoad); },
                kStartDelayMs);
        return;
    }
    const Value id(++workerID_);
    if (!workerCatch_.isObject()) workerCatch_ = Value::object();
    workerCatch_.set(std::string_view(id.toString()),
                     Value::object({{"id", id}, {"workerRet", workerRet}, {"cs", cs}}));
    worker_->setSharedProperty(sharedBytesName(id), ba);
    worker_->send(Value::object({{"type", Value(type)}, {"id", id}, {"isSyncLoad", Value(isSyncLoad)}}));
}

void Util::getWorkerObject(Value sendObj, const Value& retFun, const Value& retArga, bool isDelaySend) {
    const Value id(++workerID_);
    if (retFun.isFunction()) {
        if (!workerCatch_.isObject()) workerCatch_ = Value::object();
        workerCatch_.set(std::string_view(id.toString()),
                         Value::object({{"id", id}, {"workerRet", retFun}, {"retArga", retArga}}));
    }
    if (sendObj.isObject()) sendObj.set("id", id);
    if (!sendWorkCatch_.isArray()) {
        sendWorkCatch_ = Value::array();
        sendCatchTimeout_ = KSetTimeout::getInstance().setTimeout([] { sendWorkerBatch(); }, kBatchDelayMs);
    }
    // The newest request first.
    auto& batch = sendWorkCatch_.asArray()->items();
    batch.insert(batch.begin(), sendObj);
    if (!isDelaySend) sendWorkerBatch();
}

void Util::sendWorkerBatch() {
    if (KSetTimeout* timeouts = KSetTimeout::instance()) timeouts->clearTimeout(sendCatchTimeout_);
    sendCatchTimeout_ = 0;
    if (!sendWorkCatch_.isArray()) return;
    const Value batch = sendWorkCatch_;
    sendWorkCatch_ = Value::null();
    sendToWorker(Value::object({{"type", Value("warr")}, {"arr", batch}}));
}

void Util::receiveWorker(const Value& message) {
    if (message.get("type").toString() == "warr") {
        auto answers = message.get("arr").asArray();
        if (!answers) return;
        for (std::size_t i = answers->length(); i-- > 0;) receiveWorkerAnswer(answers->get(i));
        return;
    }
    receiveWorkerAnswer(message);
}

void Util::receiveWorkerAnswer(const Value& answer) {
    if (answer.get("type").toString() == "debug") {
        Log::debug(answer.get("value").toString());
        return;
    }
    if (!workerCatch_.isObject()) return;
    const Value id = answer.get("id");
    if (worker_) worker_->setSharedProperty(sharedBytesName(id), Value::null());
    const std::string key = id.toString();
    const Value pending = workerCatch_.get(std::string_view(key));
    if (!pending.isObject()) return;
    workerCatch_.asObject()->remove(key);
    const Value callback = pending.get("workerRet");
    const Value libObj = answer.get("libObj");
    try {
        if (auto rest = pending.get("retArga").asArray()) {
            std::vector<Value> args{libObj};
            for (std::size_t i = 0; i < rest->length(); ++i) args.push_back(rest->get(i));
            callback.call(args);
        } else {
            const Value args[] = {libObj, pending.get("cs")};
            callback.call(args);
        }
    } catch (const std::exception&) {
    }
}

void Util::workerClear() {
    if (!worker_) return;
    if (auto pending = workerCatch_.asObject())
        for (const auto& [key, record] : *pending) worker_->setSharedProperty("byteArray_" + std::string(key), Value::null());
    workerCatch_ = Value::object();
    sendWorkCatch_ = Value::null();
    worker_->send(Value::object({{"type", Value("workerClear")}}));
    if (KSetTimeout* timeouts = KSetTimeout::instance()) {
        timeouts->clearTimeout(delayWorkerSend_);
        timeouts->clearTimeout(sendCatchTimeout_);
    }
    delayWorkerSend_ = sendCatchTimeout_ = 0;
    worker_->terminate();
    worker_.reset();
}
