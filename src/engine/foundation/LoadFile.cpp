// LoadFile: one read at a time, answered on timers.
#include "engine/foundation/LoadFile.h"

#include <exception>
#include <vector>

#include "engine/foundation/BytearrayToDisplay.h"
#include "engine/foundation/DebugWindow.h"
#include "engine/foundation/Log.h"
#include "platform/gpu/BitmapData.h"
#include "platform/runtime/Runtime.h"

// Works through file reads with one current request and a queue behind it. A new request starts at
// once or waits; start passes the path to the host's read hook, readDone turns the bytes into a
// result, through the picture decoder for display reads, and finish puts the answer and the next
// start on runtime timers. The serial ties each asynchronous step to the request that began it.
// Callbacks hold this state weakly, so they do nothing once the loader is gone.
struct LoadFile::State : std::enable_shared_from_this<LoadFile::State> {
    struct Request {
        std::string filePath;
        LoadRet loadRet;
        pf::Value cs;
        bool isLoadBinary = true;
    };

    std::deque<Request> loadListCatch;
    std::optional<Request> currLoadingObj;
    bool isLoadTmpPath = false;
    bool delayNextLoad = false;  // the next request's deferred start is pending
    // Bumped by every start and every cancel: a completion that carries an
    // older serial belongs to a request that is gone.
    std::uint64_t serial = 0;
    // Handle of the picture decode in progress, 0 when there is none; cancel needs it to stop the
    // decoder.
    std::uint64_t decode = 0;

    void add(Request request) {
        // Between two requests nothing is current, yet a start is pending. Testing delayNextLoad
        // as well keeps a newcomer from overtaking those already waiting.
        if (currLoadingObj || delayNextLoad) {
            loadListCatch.push_back(std::move(request));
            return;
        }
        start(std::move(request));
    }

    void start(Request request) {
        const std::uint64_t token = ++serial;
        // Path and flag are copied out first, because the request is moved into currLoadingObj
        // before the hook is called.
        std::string path = request.filePath;
        bool binary = request.isLoadBinary;
        currLoadingObj = std::move(request);
        std::weak_ptr<State> weak = weak_from_this();
        bool began = Util::getFileByteArraySync &&
                     Util::getFileByteArraySync(path, [weak, token, binary](std::optional<Util::Bytes> bytes) {
                         if (auto self = weak.lock()) self->readDone(token, binary, std::move(bytes));
                     });
        // This host serves files only through the hook; a path it does not
        // have is a failed read, which opens the log viewer when asked to
        // (not for app-storage reads, which may miss as a rule).
        if (began) return;
        if (Util::isAutoShowDebug && !isLoadTmpPath) DebugWindow::getInstance().show();
        // Even an immediate failure is answered through finish and its timer, so loadRet is not
        // called from inside load.
        finish(token, Result{});
    }

    void readDone(std::uint64_t token, bool binary, std::optional<Util::Bytes> bytes) {
        // Drops a read that ends after its request was cancelled or replaced.
        if (token != serial || !currLoadingObj) return;
        if (!bytes) {
            finish(token, Result{});
            return;
        }
        if (binary) {
            finish(token, Result{READ_SUCCESS, std::make_shared<Util::Bytes>(std::move(*bytes)), nullptr});
            return;
        }
        std::weak_ptr<State> weak = weak_from_this();
        decode = BytearrayToDisplay::loadBinaryData(*bytes, [weak, token](std::shared_ptr<pf::gpu::BitmapData> pic) {
            auto self = weak.lock();
            if (!self) return;
            self->decode = 0;
            self->finish(token, pic ? Result{READ_SUCCESS, nullptr, pic} : Result{});
        });
        // A zero handle means no decode is running, so the request fails here. If the decoder has
        // already answered, finish finds no current request and ignores this call.
        if (decode == 0) finish(token, Result{});
    }

    void finish(std::uint64_t token, Result result) {
        if (token != serial || !currLoadingObj) return;
        // The request is taken out before anything is scheduled, so a second completion with the
        // same token finds nothing and the answer goes out once.
        Request done = std::move(*currLoadingObj);
        currLoadingObj.reset();
        pf::Runtime& runtime = Util::runtime();
        if (done.loadRet) {
            std::weak_ptr<State> weak = weak_from_this();
            // An answer already scheduled arrives even after cancelLoad, but
            // not after the loader is gone.
            runtime.setTimeout(kAnswerDelayMs, [weak, done = std::move(done), result] {
                if (weak.expired()) return;
                // What the callback throws ends in the log and does not reach the runtime's timer
                // code.
                try {
                    done.loadRet(result, done.cs);
                } catch (const std::exception& e) {
                    Log::debug(e.what(), Log::ERROR);
                } catch (...) {
                    Log::debug("LoadFile", Log::ERROR);
                }
            });
        }
        // With a read that ends at 100 ms, the answer comes at 110 and the next start at 120. A
        // load made from that answer therefore joins the end of the queue.
        if (!loadListCatch.empty()) {
            std::weak_ptr<State> weak = weak_from_this();
            delayNextLoad = true;
            // Nothing starts while delayNextLoad is set, so a different serial in the timer can
            // only come from cancel.
            const std::uint64_t at = serial;
            runtime.setTimeout(kNextRequestDelayMs, [weak, at] {
                auto self = weak.lock();
                if (!self || self->serial != at) return;  // cancelled meanwhile
                self->delayNextLoad = false;
                if (self->loadListCatch.empty()) return;
                Request next = std::move(self->loadListCatch.front());
                self->loadListCatch.pop_front();
                self->start(std::move(next));
            });
        }
    }

    void cancel() {
        delayNextLoad = false;
        currLoadingObj.reset();
        loadListCatch.clear();
        // The host's read is not stopped; the new serial makes its result, and a pending deferred
        // start, count as stale.
        ++serial;
        if (decode) BytearrayToDisplay::cancel(decode);
        decode = 0;
    }
};

LoadFile::LoadFile() : s_(std::make_shared<State>()) {}

// Cancelling stops a picture decode in progress. Answers still on their timers then find the state
// gone and are dropped.
LoadFile::~LoadFile() { s_->cancel(); }

// The last parameter, the load type, has no effect.
void LoadFile::load(const std::string& filePath, LoadRet loadRet, pf::Value cs, bool isLoadBinary, int) {
    s_->add({filePath, std::move(loadRet), std::move(cs), isLoadBinary});
}

void LoadFile::loadTmpApplicationPath(const std::string& filePath, LoadRet loadRet, pf::Value cs, bool isLoadBinary,
                                      int loadType) {
    // Set before load, since the request may start inside that call and start reads the flag when
    // the hook refuses the path.
    s_->isLoadTmpPath = true;
    load(Util::tmpDirectoryPath + filePath, std::move(loadRet), std::move(cs), isLoadBinary, loadType);
}

void LoadFile::loadApplicationPath(const std::string& filePath, LoadRet loadRet, pf::Value cs, bool isLoadBinary,
                                   int loadType) {
    s_->isLoadTmpPath = false;
    load(Util::applicationDirectoryPath + filePath, std::move(loadRet), std::move(cs), isLoadBinary, loadType);
}

void LoadFile::cancelLoad() { s_->cancel(); }

bool LoadFile::isLoadTmpPath() const { return s_->isLoadTmpPath; }

bool LoadFile::busy() const { return s_->currLoadingObj.has_value() || s_->delayNextLoad; }

std::size_t LoadFile::waiting() const { return s_->loadListCatch.size(); }
