// The library worker: its thread, the message queues between the threads,
// and the worker side of the requests.
#include "engine/foundation/LibraryWorker.h"

#include <exception>
#include <utility>

#include "engine/foundation/KAssetManager.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Object.h"

namespace {

// A value of the worker's own that the answer carries: encoded and decoded
// on the worker thread, so the copy shares nothing with what the worker
// keeps.
pf::Value copyOf(const pf::Value& v) {
    // Encoding and decoding build new objects at every depth. Bytes that do not decode come back
    // as null, which the requester sees just like a missing symbol.
    std::optional<pf::Value> copy = pf::amf3::decode(pf::amf3::encode(v));
    return copy ? *copy : pf::Value::null();
}

}  // namespace

LibraryWorker::LibraryWorker() = default;

// The thread has to be joined before the members go, because destroying a std::thread that is
// still joinable ends the program.
LibraryWorker::~LibraryWorker() {
    *alive_ = false;
    terminate();
}

void LibraryWorker::install() {
    Util::makeWorker = [](const pf::Value&) -> std::shared_ptr<EngineWorker> {
        return std::make_shared<LibraryWorker>();
    };
}

void LibraryWorker::send(const pf::Value& message) {
    // Encoding runs on the sender's thread before the lock is taken, so a large message does not
    // hold up the worker, and later changes to the message do not reach it.
    std::vector<std::uint8_t> bytes;
    try {
        bytes = pf::amf3::encode(message);
    } catch (const std::exception&) {
        return;  // a message the channel cannot carry
    }
    {
        std::lock_guard lock(mutex_);
        inbox_.push_back(std::move(bytes));
    }
    wake_.notify_one();
}

// Keeps a copy of a byte array's contents under the name; a value of another kind, null included,
// removes the name.
void LibraryWorker::setSharedProperty(const std::string& name, const pf::Value& value) {
    std::lock_guard lock(mutex_);
    if (auto bytes = value.asByteArray())
        shared_[name] = bytes->bytes();
    else
        shared_.erase(name);
}

// Copies the bytes out and leaves the entry in place, until setSharedProperty or terminate removes
// it. An unknown name gives an empty vector.
std::vector<std::uint8_t> LibraryWorker::takeShared(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = shared_.find(name);
    return it == shared_.end() ? std::vector<std::uint8_t>{} : it->second;
}

void LibraryWorker::start() {
    // A second start on a running worker does nothing, which keeps it to one thread and one Poll
    // hook.
    if (thread_.joinable()) return;
    runtime_ = &Util::runtime();
    // A fresh flag for each run: a delivery still under way from an ended run holds the older
    // flag, which stays false.
    alive_ = std::make_shared<bool>(true);
    poll_ = runtime_->addHook(pf::Phase::Poll, [this] { deliver(); });
    // terminate leaves this true, so it is cleared before the thread exists; otherwise run would
    // leave its loop at once.
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void LibraryWorker::terminate() {
    *alive_ = false;
    if (thread_.joinable()) {
        {
            // The flag changes under the mutex, so the worker cannot test it, miss the
            // notification and sleep on. The block ends before the join because the worker needs
            // the mutex to finish.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        // Waits for the message in hand to be finished; those still in the inbox are dropped
        // below.
        thread_.join();
    }
    // A null runtime_ means not started or already ended, so terminate can be called again, as the
    // destructor does after an explicit call.
    if (runtime_) runtime_->removeHook(poll_);
    runtime_ = nullptr;
    std::lock_guard lock(mutex_);
    inbox_.clear();
    outbox_.clear();
    shared_.clear();
}

void LibraryWorker::waitIdle() {
    std::unique_lock lock(mutex_);
    // An empty inbox is not enough: the worker takes a message off the queue before handling it,
    // and busy_ covers that time. A worker that is not running returns at once.
    idle_.wait(lock, [this] { return (inbox_.empty() && !busy_) || !thread_.joinable() || stopping_; });
}

// Handles one message per turn. The mutex is held only to take a message and to add its answers,
// so send and deliver do not wait for a library to decode.
void LibraryWorker::run() {
    for (;;) {
        std::vector<std::uint8_t> bytes;
        {
            std::unique_lock lock(mutex_);
            // Cleared only after the previous turn has put its answers into outbox_, so whoever
            // waitIdle releases finds them there.
            busy_ = false;
            idle_.notify_all();
            wake_.wait(lock, [this] { return stopping_ || !inbox_.empty(); });
            // Stopping comes before messages that are still waiting.
            if (stopping_) break;
            bytes = std::move(inbox_.front());
            inbox_.pop_front();
            busy_ = true;
        }
        std::vector<Answer> answers;
        if (std::optional<pf::Value> message = pf::amf3::decode(bytes)) {
            try {
                handle(*message, answers);
            } catch (const std::exception& e) {
                // Answers given before the exception stay ahead of this report. In a batch, the
                // requests after the failing one are not handled.
                answers.push_back({pf::amf3::encode(pf::Value::object(
                                       {{"type", "debug"}, {"value", std::string("workerErr:") + e.what()}})),
                                   nullptr});
            }
        }
        // The answers to one message go in under a single lock, so deliver takes a batch's answers
        // together.
        std::lock_guard lock(mutex_);
        for (Answer& a : answers) outbox_.push_back(std::move(a));
    }
    // The values the worker kept die on its own thread.
    libraries_.clear();
    std::lock_guard lock(mutex_);
    // Lets go of anyone still in waitIdle when the loop ends.
    busy_ = false;
    idle_.notify_all();
}

void LibraryWorker::handle(const pf::Value& message, std::vector<Answer>& answers) {
    const std::string type = message.get("type").toString();
    if (type == "warr") {
        // A batch holds the newest request first: answer the oldest first.
        if (auto list = message.get("arr").asArray())
            for (std::size_t i = list->length(); i-- > 0;) handle(list->get(i), answers);
        // The batch itself gets no answer of its own, only its members do.
        return;
    }
    if (type == "workerClear") {
        // nextTid_ keeps counting, so a handle from before the clear cannot match a library loaded
        // later.
        libraries_.clear();
        return;
    }
    answers.push_back(answerOf(message));
}

// Each answer repeats the request's id. libObj stays null unless something was found, so a failed
// request is still answered.
LibraryWorker::Answer LibraryWorker::answerOf(const pf::Value& request) {
    const std::string type = request.get("type").toString();
    const pf::Value id = request.get("id");
    pf::Value answer = pf::Value::object({{"id", id}, {"libObj", pf::Value::null()}});
    if (type == "kmc") {
        // A request with id 7 reads the shared property "byteArray_7", which has to be set before
        // the request is sent.
        std::vector<std::uint8_t> bytes = takeShared("byteArray_" + id.toString());
        std::optional<pf::Value> lib = KAssetManager::decodeLibrary(bytes);
        if (!lib || !lib->isObject()) return {pf::amf3::encode(answer), nullptr};
        const int tid = nextTid_++;
        // The handle travels inside the library; later mcObj, frameContent and dispose requests
        // name the library by it.
        lib->set("tid", pf::Value(tid));
        libraries_[tid].bytes = std::move(bytes);
        // The decoded library goes over whole; the worker keeps only bytes.
        return {pf::amf3::encode(answer), std::make_shared<pf::Value>(std::move(*lib))};
    }
    const int tid = request.get("tid").toInt32();
    auto it = libraries_.find(tid);
    if (type == "dispose") {
        if (it != libraries_.end()) libraries_.erase(it);
        return {pf::amf3::encode(answer), nullptr};
    }
    // An unknown handle or request type is answered with a null libObj.
    if (it == libraries_.end() || (type != "mcObj" && type != "frameContent")) return {pf::amf3::encode(answer), nullptr};
    Library& library = it->second;
    // Decoded once, on first need. A failed decode is stored as an empty object, so it is not
    // tried again and symbol lookups in it find nothing.
    if (library.own.isNull()) {
        std::optional<pf::Value> own = KAssetManager::decodeLibrary(library.bytes);
        library.own = own ? *own : pf::Value::object();
    }
    pf::Value symbol = library.own.get("mcObjs").get(std::string_view(request.get("mcName").toString()));
    if (!symbol.isObject()) return {pf::amf3::encode(answer), nullptr};
    if (!symbol.get("isParse").toBoolean()) KAssetManager::unMcObject(symbol);
    if (type == "mcObj") {
        // The symbol without its frames, which come one by one.
        pf::Value entry = pf::Value::object();
        // Builds a new object and leaves the kept symbol as it is, since frameContent requests
        // still read its frames.
        for (const auto& [key, value] : *symbol.asObject())
            if (key != "frameLayer") entry.set(std::string_view(key), value);
        entry.set("frameLayer", pf::Value::object());
        answer.set("libObj", copyOf(entry));
    } else {
        const pf::Value frame = symbol.get("frameLayer").get(pf::Value(request.get("currFrame").toInt32()));
        answer.set("libObj", frame.isNullish() ? pf::Value::null() : copyOf(frame));
    }
    return {pf::amf3::encode(answer), nullptr};
}

// Swapping the queue out keeps the lock short and lets handlers run without it, so a handler may
// call send or terminate, which take the same mutex.
void LibraryWorker::deliver() {
    std::vector<Answer> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(outbox_);
    }
    // A callback may end the worker (and drop its last holder): the rest of
    // the answers then go nowhere.
    const std::shared_ptr<bool> alive = alive_;
    // A copy, so the running function survives a callback that replaces onMessage or destroys the
    // worker. From here on the loop uses only locals.
    const auto handler = onMessage;
    for (Answer& a : ready) {
        if (!*alive || !handler) return;
        std::optional<pf::Value> message = pf::amf3::decode(a.message);
        if (!message) continue;
        // The handed-over library takes the place of the null libObj in the encoded answer,
        // without a pass through AMF.
        if (a.libObj) message->set("libObj", std::move(*a.libObj));
        handler(*message);
    }
}
