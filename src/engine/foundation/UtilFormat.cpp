// Util's colours, blend modes, random draws, coin splits and time, size and
// length texts.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "engine/movie/KBlendMode.h"
#include "platform/gpu/BlendMode.h"

namespace {

constexpr double kHourMs = 3600000;
constexpr double kMinuteMs = 60000;

// The casts to unsigned char matter: isspace is undefined for negative char values, which bytes of
// UTF-8 text can be.
std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// ECMAScript ToInt32 of a double.
std::int32_t toInt32(double d) { return pf::Value(d).toInt32(); }

}  // namespace

double Util::toNumber(const pf::Value& v) { return v.toNumber(); }

int Util::toInt(const pf::Value& v) { return v.toInt32(); }

// ----- colours -----

double Util::formatColor(std::string_view colStr) {
    // Accepts "#ff0000", "0xff0000" and "ff0000" alike, each ending as "0xff0000", which is
    // 16711680. Bare digits are therefore read as hex: "10" gives 16.
    std::string text = trimmed(colStr);
    if (text.starts_with("#")) text.erase(0, 1);
    if (!text.starts_with("0x")) text = "0x" + text;
    return pf::Value(text).toNumber();
}

std::optional<Util::RGB> Util::colorToRGB(double col) {
    // NaN means there is no colour, so callers have to test the optional before using it.
    if (std::isnan(col)) return std::nullopt;
    // The top byte is dropped by the masks below: 0xFF102030 gives 16, 32, 48.
    std::uint32_t c = pf::Value(col).toUint32();
    return RGB{static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

// The channels are not clamped, so they must lie in 0 to 255: a green of 256 would carry over and
// add 1 to red.
double Util::RGBToColor(int r, int g, int b) { return r * 65536.0 + g * 256.0 + b; }

// The texts are bare hex digits, a form formatColor accepts. Unlisted qualities get white.
std::string Util::getQualityColor(std::string_view quality) {
    if (quality == "2") return "9AF083";
    if (quality == "3") return "6CD3D3";
    if (quality == "4") return "DA6DD5";
    if (quality == "5") return "E3CD48";
    return "ffffff";
}

std::string Util::getBlendMode(std::string_view key) {
    // Movie data may name the engine's own modes before any clip exists.
    KBlendMode::register_();
    if (key.empty()) return std::string(pf::gpu::BlendMode::kNormal);
    if (pf::gpu::BlendMode::isRegistered(key)) return std::string(key);
    // An unknown key is read as source_destination and registered under its full text. A third
    // part is ignored for the factors: "a_b_c" gives source "a" and destination "b".
    std::size_t sep = key.find('_');
    if (sep == std::string_view::npos) return std::string(pf::gpu::BlendMode::kNormal);
    std::string_view source = key.substr(0, sep);
    std::string_view rest = key.substr(sep + 1);
    std::string_view destination = rest.substr(0, rest.find('_'));
    if (!pf::gpu::BlendMode::registerMode(key, source, destination)) return std::string(pf::gpu::BlendMode::kNormal);
    return std::string(key);
}

void Util::addBlendMode(std::string_view bstr) {
    static std::set<std::string, std::less<>> blendModeCatch;
    // Only successful registrations are remembered, so a text that failed is tried again on the
    // next call.
    if (blendModeCatch.contains(bstr)) return;
    std::size_t sep = bstr.find('_');
    if (sep == std::string_view::npos) return;
    std::string_view rest = bstr.substr(sep + 1);
    if (pf::gpu::BlendMode::registerMode(bstr, bstr.substr(0, sep), rest.substr(0, rest.find('_'))))
        blendModeCatch.emplace(bstr);
}

// ----- randomness -----

std::mt19937_64& Util::random() {
    // The one engine behind the draws in this class, so a call to setRandomSeed makes the sequence
    // after it repeatable.
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

void Util::setRandomSeed(std::uint64_t seed) { random().seed(seed); }

double Util::getRandom() { return std::uniform_real_distribution<double>(0.0, 1.0)(random()); }

// Takes "25%", 0.25 or 25 for the same chance and leaves the draw to randomProbability, which
// works in whole percent.
bool Util::getChance(const pf::Value& chance) {
    std::string text = chance.toString();
    std::size_t percent = text.find('%');
    int num;
    if (percent != std::string::npos && percent > 0) {
        num = pf::Value(text.substr(0, percent)).toInt32();
    } else {
        double c = pf::Value(text).toNumber();
        if (std::isnan(c)) return false;
        // Below 1 the value is a fraction, from 1 on it is already a percentage: 0.25 becomes 25,
        // while 1 stays at one percent.
        if (c < 1) c *= 100;
        num = toInt32(c);
    }
    return randomProbability(num);
}

bool Util::randomProbability(int num) {
    // The two certain cases return without a draw, so they do not advance the random sequence.
    if (num >= 100) return true;
    if (num <= 0) return false;
    // The first of a shuffled list of num trues among 100 is true with num
    // percent chance: one uniform draw of a position gives the same.
    return static_cast<int>(getRandom() * 100) < num;
}

// Shuffles the array in place and returns the same value, so other holders of that array see the
// new order.
pf::Value Util::randomizeArray(const pf::Value& myArray) {
    std::shared_ptr<pf::Array> a = myArray.asArray();
    if (!a) return myArray;
    std::vector<pf::Value>& items = a->items();
    for (std::size_t i = items.size(); i > 1; --i) {
        // Fisher-Yates from the end: j may equal i - 1, which leaves the item where it is.
        // Excluding that case would make the orders unequally likely.
        std::size_t j = std::uniform_int_distribution<std::size_t>(0, i - 1)(random());
        std::swap(items[i - 1], items[j]);
    }
    return myArray;
}

pf::Value Util::getRandomObj(const pf::Value& arr) {
    std::shared_ptr<pf::Array> a = arr.asArray();
    if (!a || a->length() == 0) return pf::Value::null();
    // With four items a draw of 0.6 gives index 2. The min keeps the index in range should the
    // product round up to the length.
    std::size_t at = std::min(a->length() - 1, static_cast<std::size_t>(getRandom() * a->length()));
    return a->items()[at];
}

pf::Value Util::getRandomStr(const pf::Value& arr) {
    // The draw covers the whole list, so a mixed list can give null even though it holds strings;
    // there is no second draw.
    pf::Value v = getRandomObj(arr);
    return v.isString() ? v : pf::Value::null();
}

// Keeps one random entry among those with rand 1 and removes its rivals from the list in place.
// Entries without that mark stay.
void Util::checkTalkRand(const pf::Value& talkArr) {
    std::shared_ptr<pf::Array> a = talkArr.asArray();
    if (!a) return;
    std::vector<pf::Value> group;
    for (const pf::Value& e : a->items())
        if (e.get("rand").toNumber() == 1) group.push_back(e);
    if (group.empty()) return;
    pf::Value chosen = getRandomObj(pf::Value::array(group));
    // The mark is what spares the chosen entry below, so it has to be set before the erase.
    chosen.set("randShow", 1);
    std::erase_if(a->items(), [](const pf::Value& e) {
        return e.get("rand").toNumber() == 1 && e.get("randShow").toNumber() != 1;
    });
}

// ----- amounts -----

std::vector<double> Util::numberToArr(double num, double num2, double num3) {
    std::vector<double> out;
    // Splits an amount into coins. With num3 = 0, num2 is the number of shares: 23 in 5 shares has
    // q = 4 and r = 3. Otherwise num2 is the coin value and num3 says how often the split is
    // repeated.
    std::int32_t q = toInt32(num / num2);
    std::int32_t r = toInt32(std::fmod(num, num2));
    std::vector<double> sub;
    bool hasSub = false;
    auto largestBelow = [](double limit) -> std::optional<double> {
        // Stops at the first value from the back that is below the limit, which is the largest
        // only if checkNumArr is in ascending order.
        for (auto it = checkNumArr.rbegin(); it != checkNumArr.rend(); ++it)
            if (*it < limit) return *it;
        return std::nullopt;
    };
    if (num3 == 0) {
        if (std::optional<double> c = largestBelow(q)) {
            // Each share of q is itself paid in smaller coins, with num2 passed on as the repeat
            // count. If 2 were found for 23 in 5 shares, this would give ten 2s and the remainder
            // 3 would follow.
            sub = numberToArr(q, *c, num2);
            hasSub = true;
        }
    }
    if (hasSub) {
        out.assign(sub.rbegin(), sub.rend());
        if (r != 0) out.push_back(num - static_cast<double>(q) * num2);
        return out;
    }
    // The amount is smaller than num2, so it becomes one share of the whole: 3 in 5 shares gives a
    // single 3.
    if (q == 0) {
        q = toInt32(num);
        num2 = 1;
        r = 0;
    }
    if (num3 == 0) {
        // No smaller coin was found, so the shares stay whole: 23 in 5 gives five 4s and then 3.
        for (double i = 0; i < num2; ++i) out.push_back(q);
        if (r != 0) out.push_back(num - static_cast<double>(q) * num2);
        return out;
    }
    for (double n = 0; n < num3; ++n) {
        for (std::int32_t i = 0; i < q; ++i) out.push_back(num2);
        // What the coins of num2 do not cover: 7 in coins of 2 leaves 1. It is split again if a
        // smaller coin exists, else added as it is.
        std::int32_t rest = toInt32(num - static_cast<double>(q) * num2);
        if (rest != 0) {
            if (std::optional<double> c = largestBelow(rest)) {
                std::vector<double> part = numberToArr(rest, *c, 1);
                out.insert(out.end(), part.rbegin(), part.rend());
            } else {
                out.push_back(rest);
            }
        }
    }
    return out;
}

// ----- times and sizes -----

std::string Util::formatNumToString(int num) {
    return num <= 9 ? "0" + std::to_string(num) : std::to_string(num);
}

std::string Util::getTimeToString(double timestamp, int type) {
    // The negated test also catches NaN, before the conversions to int below.
    if (!(timestamp > 0)) return type == 0 ? "00:00:00" : "00:00";
    int h = static_cast<int>(std::floor(timestamp / kHourMs));
    int m = static_cast<int>(std::floor((timestamp - h * kHourMs) / kMinuteMs));
    int s = static_cast<int>(std::floor((timestamp - h * kHourMs - m * kMinuteMs) / 1000));
    // 3725000 ms gives "01:02:05" for type 0 and "1小时2分5秒" for type 1, which leaves out zero
    // parts. Other types give "02:05", without the hours.
    if (type == 0) return formatNumToString(h) + ":" + formatNumToString(m) + ":" + formatNumToString(s);
    if (type == 1) {
        std::string out;
        if (h != 0) out += std::to_string(h) + "小时";
        if (m != 0) out += std::to_string(m) + "分";
        if (s != 0) out += std::to_string(s) + "秒";
        return out;
    }
    return formatNumToString(m) + ":" + formatNumToString(s);
}

// Finds the next moment, in milliseconds, when the local clock shows `time`. Once today's time has
// passed, the result is the next step of cycleHours, or tomorrow if no positive cycle is given. A
// NaN currTime stands for now.
double Util::getTimeout(std::string_view time, double cycleHours, double currTime) {
    if (std::isnan(currTime)) currTime = timestamp();
    std::string text(time);
    std::size_t colon = text.find(':');
    int hour = pf::Value(text.substr(0, colon)).toInt32();
    int minute = colon == std::string::npos ? 0 : pf::Value(text.substr(colon + 1)).toInt32();

    std::time_t seconds = static_cast<std::time_t>(std::floor(currTime / 1000));
    std::tm local{};
    localtime_r(&seconds, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = 0;
    // With -1 mktime works out itself whether daylight saving applies on that date.
    local.tm_isdst = -1;
    double target = static_cast<double>(std::mktime(&local)) * 1000;
    // Hour and minute together decide whether today's time is still to come.
    if (target > currTime) return target;
    if (std::isnan(cycleHours) || !(cycleHours > 0)) {
        // Stepping the calendar day keeps the clock time across a daylight saving change, which
        // adding 24 hours would not. mktime carries a day past the month's end into the next
        // month.
        local.tm_mday += 1;
        local.tm_isdst = -1;
        return static_cast<double>(std::mktime(&local)) * 1000;
    }
    double cycle = cycleHours * kHourMs;
    // Counts the full cycles already passed; one more gives a time after now. For 8:00 with a
    // cycle of 6 hours, 15:00 gives n = 1 and so 20:00, and 14:00 sharp gives 20:00 too.
    double n = std::floor((currTime - target) / cycle);
    return target + (n + 1) * cycle;
}

std::string Util::formatByteArraySize(double num) {
    static constexpr const char* kUnits[] = {" B", " KB", " MB", " GB", " TB"};
    int unit = 0;
    // The comparison is strict, so 1024 stays "1024.00 B" while 1536 becomes "1.50 KB". The limit
    // on `unit` keeps it inside kUnits.
    while (num > 1024 && unit < 4) {
        num /= 1024;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", num);
    return std::string(text) + kUnits[unit];
}

// An inch is 25.4 mm: 10 mm at 254 dpi gives 100 pixels. The result is unsigned, so neither
// argument may be negative.
unsigned Util::mmToPixels(double mm, double dpi) { return static_cast<unsigned>(std::lround(dpi * mm / 25.4)); }
