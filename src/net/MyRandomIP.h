#pragma once
// MyRandomIP: finds the game server's host when the server table holds a
// template instead of a host: the "?" in the template stands for a number,
// and hosts made from a fixed sequence of 32-bit numbers are probed over
// HTTP in waves of 5, 10, 15 and 20 parallel requests until one answers
// with a text containing the keyword. Every wave starts the sequence again.
// The success callback hears the found host once; the failure callback
// runs once after the fourth wave failed.
//
// The answer is plain HTTP and proves nothing about the peer: a deployment
// that turns discovery on must put the probes on TLS or sign the answer.
// The hosts configured in this system hold no "?", so discovery does not run.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class MyRandomIP : public std::enable_shared_from_this<MyRandomIP> {
public:
    // Start value and shift amounts of the sequence: deployment settings.
    static inline std::int32_t SEED = 7;
    static inline int shiftLeft1 = 13;
    static inline int shiftRight = 17;
    static inline int shiftLeft2 = 5;
    // Text an answer must contain (case matters); none accepts any answer.
    static inline std::optional<std::string> 关键词 = std::string("ok");
    // A discovery succeeded in this run.
    static inline bool getNewIP = false;

    using Success = std::function<void(const std::string& ip)>;
    using Failure = std::function<void()>;

    // Starts the first wave at once; the object lives until it has answered.
    static std::shared_ptr<MyRandomIP> start(const std::string& address, std::string 参数, Success FunSuc,
                                             Failure FunWrong);
    // The value after `value` in the sequence.
    static std::int32_t next(std::int32_t value);

    // 前缀 + seed + 后缀, and that without its scheme, port and path.
    std::string url() const;
    std::string ip() const;

    std::string 前缀, 后缀;
    std::int32_t 起始 = 0;
    std::int32_t seed = 0;
    int count = 0;
    int count2 = 5;
    int 连接数 = 0;
    std::string data;
    std::string 回调;

private:
    MyRandomIP() = default;
    void wave();
    void onProbe(int waveId, std::int32_t value, bool ok, const std::string& answer);
    std::string urlOf(std::int32_t value) const;

    Success FunSuc;
    Failure FunWrong;
    int waveId_ = 0;
    std::shared_ptr<MyRandomIP> self_;
};
