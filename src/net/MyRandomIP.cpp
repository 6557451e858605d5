// MyRandomIP: host discovery by probing generated hosts.
#include "net/MyRandomIP.h"

#include "core/Config.h"
#include "net/Net_HttpRequest.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

namespace {
constexpr int kLastWave = 20;
}

std::shared_ptr<MyRandomIP> MyRandomIP::start(const std::string& address, std::string 参数, Success suc, Failure wrong) {
    std::shared_ptr<MyRandomIP> self(new MyRandomIP());
    const auto mark = address.find('?');
    self->前缀 = address.substr(0, mark);
    if (mark != std::string::npos) {
        const auto second = address.find('?', mark + 1);
        self->后缀 = address.substr(mark + 1, second == std::string::npos ? std::string::npos : second - mark - 1);
    }
    self->起始 = SEED;
    self->data = std::move(参数);
    self->FunSuc = std::move(suc);
    self->FunWrong = std::move(wrong);
    self->self_ = self;
    self->wave();
    return self;
}

std::int32_t MyRandomIP::next(std::int32_t value) {
    std::uint32_t x = static_cast<std::uint32_t>(value);
    x ^= x << shiftLeft1;
    // Arithmetic shift of the signed value.
    x ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(x) >> shiftRight);
    x ^= x << shiftLeft2;
    return static_cast<std::int32_t>(x);
}

std::string MyRandomIP::urlOf(std::int32_t value) const { return 前缀 + std::to_string(value) + 后缀; }

std::string MyRandomIP::url() const { return urlOf(seed); }

std::string MyRandomIP::ip() const {
    std::string u = url();
    if (auto scheme = u.find("//"); scheme != std::string::npos) u = u.substr(scheme + 2);
    if (auto colon = u.rfind(':'); colon != std::string::npos) u = u.substr(0, colon);
    return u;
}

void MyRandomIP::wave() {
    const int id = ++waveId_;
    count = 0;
    std::int32_t value = 0;
    bool started = false;
    std::weak_ptr<MyRandomIP> weak = weak_from_this();
    for (int i = 0; i < count2; ++i) {
        // 0 means not started: the first value, and the one after a 0, is
        // the start value.
        value = (!started || value == 0) ? 起始 : next(value);
        started = true;
        const std::int32_t probe = value;
        Net_HttpRequest(urlOf(probe), pf::Value(data), pf::Value(pf::Fn::make([weak, id, probe](const pf::Value& answer) {
                            if (auto self = weak.lock())
                                self->onProbe(id, probe, answer.isString(), answer.isString() ? answer.toString() : "");
                        })));
    }
}

void MyRandomIP::onProbe(int waveId, std::int32_t value, bool ok, const std::string& answer) {
    if (waveId != waveId_ || 连接数 != 0) return;  // a dropped probe
    const bool found = ok && (!关键词 || answer.find(*关键词) != std::string::npos);
    if (found) {
        连接数 = -1;
        seed = value;
        回调 = answer;
        ++waveId_;
        getNewIP = true;
        auto keep = std::move(self_);
        if (FunSuc) FunSuc(ip());
        return;
    }
    if (++count < count2) return;
    Config::Log("全部失败：" + std::to_string(count));
    ++waveId_;
    seed = 0;
    count = 0;
    if (count2 >= kLastWave) {
        count2 = 5;
        auto keep = std::move(self_);
        if (FunWrong) FunWrong();
        return;
    }
    count2 += 5;
    wave();
}
