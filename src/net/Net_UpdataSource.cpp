// Net_UpdataSource: one file of a hot update, under an idle watch by frames.
#include "net/Net_UpdataSource.h"

#include <cmath>
#include <numeric>
#include <unordered_set>

#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "net/NetRuntime.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/BitmapData.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Runtime.h"

namespace {
// Downloads one file and watches it for standstill. start() puts the object into the running set,
// which owns it, and begin() wires the client's events and, where a frame loop exists, a countdown
// by frames. Progress refills the countdown; when it runs out, onFrame starts the transfer again
// or gives up. Completion, failure and giving up meet in finish(), which takes Fun out, so an
// empty Fun marks a download that has ended.
constexpr std::size_t kSpeedSamples = 10;
// The idle watch decides when a transfer is given up; the client's own limit
// only catches downloads that run without the frame loop.
constexpr double kWatchedTimeoutMs = 6.0 * 3600 * 1000;

std::unordered_set<std::shared_ptr<Net_UpdataSource>>& running() {
    static std::unordered_set<std::shared_ptr<Net_UpdataSource>> all;
    return all;
}

MainManager* frameLoop() { return MainManager::_instence ? MainManager::_instence.get() : nullptr; }
}  // namespace

Net_UpdataSource::Net_UpdataSource(std::string type, std::string url, Callback fun, double perStartIn,
                                   double perEndIn)
    : Type(std::move(type)),
      URL(url.rfind("http", 0) == 0 ? std::move(url) : "http://" + url),
      perStart(perStartIn),
      perEnd(perEndIn),
      arrProgress(pf::Value::array({pf::Value(0), pf::Value(0)})),
      Fun(std::move(fun)) {}

Net_UpdataSource::~Net_UpdataSource() = default;

std::shared_ptr<Net_UpdataSource> Net_UpdataSource::start(std::string Type, std::string URL, Callback Fun,
                                                          double perStart, double perEnd) {
    // Plain `new`, because std::make_shared cannot reach the private constructor.
    std::shared_ptr<Net_UpdataSource> self(
        new Net_UpdataSource(std::move(Type), std::move(URL), std::move(Fun), perStart, perEnd));
    Config::Log("下载：" + self->URL);
    // Inserted before begin(): finish() erases the entry, and one added after an immediate end
    // would stay for good.
    running().insert(self);
    self->begin();
    return self;
}

std::size_t Net_UpdataSource::runningCount() { return running().size(); }

void Net_UpdataSource::cancelAll() {
    auto all = std::move(running());
    running().clear();
    for (const auto& one : all) {
        one->stopWatch();
        // Dropped before cancel(), so an event caused by cancelling has nobody to call.
        one->Fun = nullptr;
        if (one->loader_) one->loader_->cancel();
    }
}

// Five seconds at a rate of 30 give 150 frames; a fractional rate is cut to a whole number first.
int Net_UpdataSource::idleStart() const { return time超时 * static_cast<int>(Config::playSpeedTrue); }

void Net_UpdataSource::begin() {
    loader_ = std::make_unique<pf::net::HttpClient>(NetRuntime::get());
    // Weak, because the client belongs to this object: a shared pointer in its handlers would
    // close a ring and keep both alive.
    std::weak_ptr<Net_UpdataSource> weak = weak_from_this();
    pf::net::HttpClient::Events events;
    events.progress = [weak](double fraction) {
        if (auto self = weak.lock())
            self->onProgress(fraction, static_cast<double>(self->loader_ ? self->loader_->receivedBytes() : 0));
    };
    events.complete = [weak](const pf::net::HttpResponse& response) {
        auto self = weak.lock();
        if (!self) return;
        Data data;
        data.bytes = response.body;
        if (self->Type == kPicture) {
            data.picture = pf::gpu::BitmapData::decode(data.bytes);
            // A picture that cannot be decoded ends like a failed load, although its bytes
            // arrived.
            if (!data.picture) return self->finish(std::nullopt);
        }
        self->finish(std::move(data));
    };
    events.failed = [weak](const std::string&, int) {
        if (auto self = weak.lock()) self->finish(std::nullopt);
    };
    loader_->setEvents(std::move(events));
    pf::net::HttpRequest request = pf::net::HttpRequest::get(URL);
    lastTimer = NetRuntime::get().now();
    // A restarted transfer counts its bytes from zero again, so the old total would make the first
    // speed negative.
    lastLoaded = 0;
    // Without a frame loop or a positive limit there is no idle watch, and the request keeps the
    // client's default timeout.
    if (time超时 > 0 && frameLoop()) {
        request.timeoutMs = kWatchedTimeoutMs;
        count计时 = idleStart();
        // Still true on a restart, which keeps the frame function from being added twice.
        if (!watching_) {
            frameFn_ = pf::Fn::make([weak]() {
                if (auto self = weak.lock()) self->onFrame();
            });
            frameLoop()->addEnterFrameFun(frameFn_);
            watching_ = true;
        }
    }
    loader_->send(std::move(request));
}

void Net_UpdataSource::onFrame() {
    if (!Fun) return;
    // Tested before counting down: from 150, the 150th frame reaches 0 and the 151st acts.
    if (count计时 <= 0) {
        Config::Log("下载超时");
        loader_->cancel();
        ++countBad;
        // With autoReload at 1, the first idle makes countBad 1 and restarts; the second makes it
        // 2 and finishes without data.
        if (countBad <= autoReload) {
            begin();
        } else {
            finish(std::nullopt);
        }
        return;
    }
    --count计时;
}

void Net_UpdataSource::onProgress(double fraction, double loaded) {
    if (!frameLoop() || !Fun) return;
    const double now = NetRuntime::get().now();
    double interval = now - lastTimer;
    // Two events within the same clock reading would otherwise divide by zero.
    if (interval <= 0) interval = 1;
    // Bytes per millisecond turned into KB/s: 51200 bytes in 500 ms give 100. The mean below
    // covers the last ten such samples.
    arr记录.push_back((loaded - lastLoaded) * 1000.0 / (interval * 1024.0));
    if (arr记录.size() > kSpeedSamples) arr记录.erase(arr记录.begin());
    lastTimer = now;
    lastLoaded = loaded;
    const double capped = fraction > 1 ? 1 : fraction;
    const double mean = std::accumulate(arr记录.begin(), arr记录.end(), 0.0) / static_cast<double>(arr记录.size());
    auto items = arrProgress.asArray();
    items->set(0, pf::Value(std::round(mean * 100.0) / 100.0));
    // With a step from 0.2 to 0.6, a fraction of 0.5 is reported as 0.4.
    items->set(1, pf::Value(perStart + (perEnd - perStart) * capped));
    count计时 = idleStart();
    if (frameLoop()->MEM) frameLoop()->MEM->dispatchF(kProgressEvent, arrProgress);
}

void Net_UpdataSource::stopWatch() {
    if (watching_ && frameLoop()) frameLoop()->removeEnterFrameFun(frameFn_);
    watching_ = false;
}

void Net_UpdataSource::finish(std::optional<Data> data) {
    stopWatch();
    Callback done = std::move(Fun);
    // A moved-from std::function has no guaranteed state, so it is emptied explicitly; the other
    // methods test it.
    Fun = nullptr;
    // Keeps this object alive through the callback, then lets it go.
    std::shared_ptr<Net_UpdataSource> keep = shared_from_this();
    running().erase(keep);
    // Called last, when the watch is off and runningCount() no longer includes this download, so
    // it may start the next one.
    if (done) done(std::move(data));
}
