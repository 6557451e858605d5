#pragma once
// LibraryWorker: the engine's background worker, a second thread that
// decodes movie libraries for the worker bridge (Util::workerExec,
// Util::getWorkerObject) and serves their symbols and frames.
//
// The worker's program is part of this program: `install` sets
// Util::makeWorker, whose module bytes only switch the worker on and are
// never run, so nothing downloaded or stored runs as code.
//
// Requests, the worker side:
//   {type "kmc", id}                       the bytes in "byteArray_" + id:
//                                          answers {id, libObj} with the
//                                          decoded library, its handle `tid`
//                                          set, or {id, libObj: null}
//   {type "mcObj", tid, mcName, id}        the symbol, expanded, without its
//                                          frames (null when missing)
//   {type "frameContent", tid, mcName, currFrame, id}   one frame record
//   {type "dispose", tid, id}              forgets the library
//   {type "warr", arr}                     a batch; answered as one batch
//   {type "workerClear"}                   forgets everything
// Messages cross between the threads as AMF 3 bytes, and the decoded
// library is handed over whole, so the two threads never share a value: the
// worker keeps a library's bytes and decodes its own copy for the symbol and
// frame requests. Answers arrive on the frame thread, in the Poll phase of
// the engine's runtime, in the order the worker gave them.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/Util.h"
#include "platform/runtime/Runtime.h"

class LibraryWorker : public EngineWorker {
public:
    LibraryWorker();
    ~LibraryWorker() override;

    // Util::makeWorker makes LibraryWorkers from now on.
    static void install();

    void send(const pf::Value& message) override;
    void setSharedProperty(const std::string& name, const pf::Value& value) override;
    void start() override;
    void terminate() override;

    // Blocks until the worker has handled every message sent so far (its
    // answers then wait for the next Poll phase). For tests and shutdown.
    void waitIdle();
    bool isRunning() const { return thread_.joinable(); }

private:
    struct Answer {
        std::vector<std::uint8_t> message;  // AMF 3
        std::shared_ptr<pf::Value> libObj;  // a library handed over whole
    };
    void run();
    void deliver();
    // The worker side of one message; answers go into `answers`.
    void handle(const pf::Value& message, std::vector<Answer>& answers);
    Answer answerOf(const pf::Value& request);
    std::vector<std::uint8_t> takeShared(const std::string& name);

    // Worker-thread state.
    struct Library {
        std::vector<std::uint8_t> bytes;
        pf::Value own = pf::Value::null();  // decoded on the first symbol request
    };
    std::map<int, Library> libraries_;
    int nextTid_ = 1;

    // Shared between the threads, under `mutex_`.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::vector<std::uint8_t>> inbox_;
    std::map<std::string, std::vector<std::uint8_t>> shared_;
    std::vector<Answer> outbox_;
    bool busy_ = false;
    bool stopping_ = false;

    std::thread thread_;
    pf::Runtime* runtime_ = nullptr;
    pf::HookId poll_{};
    // False once the worker is ended: a delivery under way stops.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(false);
};
