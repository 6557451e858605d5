#pragma once
// Net_UpdataSource: fetches one file of a hot update: a text, bytes, a
// picture decoded to bitmap data, or MP3 bytes. While the frame loop runs it
// watches the transfer by frames: 151 frames in a row without progress make
// the download idle; an idle download is started again once (`autoReload`),
// a second idle ends it without data. Progress goes to the event bus as
// "更新进度" with [speed in KB/s to two decimals, fraction], the fraction
// mapped into [perStart, perEnd] of the caller's step. Frames do not count
// while the app is inactive, so neither does idle time.
//
// The callback hears exactly once: the data, or nothing on a load error (not
// retried), on an error status, or after giving up.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class BitmapData;
}
namespace pf::net {
class HttpClient;
}

class Net_UpdataSource : public std::enable_shared_from_this<Net_UpdataSource> {
public:
    using Bytes = std::vector<std::uint8_t>;
    struct Data {
        Bytes bytes;                                   // text, byte and mp3 kinds, and the picture's file
        std::shared_ptr<pf::gpu::BitmapData> picture;  // the pic kind
    };
    using Callback = std::function<void(std::optional<Data>)>;

    static constexpr const char* kProgressEvent = "更新进度";
    static constexpr const char* kText = "文本";
    static constexpr const char* kBytes = "byte";
    static constexpr const char* kPicture = "pic";
    static constexpr const char* kSound = "mp3";

    // Idle limit in seconds (times Config.playSpeedTrue gives frames).
    static inline int time超时 = 5;
    static inline int autoReload = 1;

    // Starts at once; the download keeps itself alive until it has called back.
    static std::shared_ptr<Net_UpdataSource> start(std::string Type, std::string URL, Callback Fun,
                                                   double perStart = 0, double perEnd = 1);
    // Downloads not yet ended, in the whole process; cancelAll drops them
    // without calling back (teardown).
    static std::size_t runningCount();
    static void cancelAll();

    ~Net_UpdataSource();

    const std::string Type;
    const std::string URL;
    const double perStart;
    const double perEnd;
    int count计时 = 0;
    int countBad = 0;
    std::vector<double> arr记录;
    pf::Value arrProgress;

private:
    Net_UpdataSource(std::string type, std::string url, Callback fun, double perStart, double perEnd);
    void begin();
    void onFrame();
    void onProgress(double fraction, double loaded);
    void finish(std::optional<Data> data);
    void stopWatch();
    int idleStart() const;

    Callback Fun;
    std::unique_ptr<pf::net::HttpClient> loader_;
    pf::Fn frameFn_;
    bool watching_ = false;
    double lastTimer = 0;
    double lastLoaded = 0;
};
