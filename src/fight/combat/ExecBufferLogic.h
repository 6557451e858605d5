#pragma once
// ExecBufferLogic: the lasting effects of one game sprite (its `ebl`), the
// runner the sprite hands its rows and effect strings to. One list of
// entries (`delayIdCatch`, oldest first) serves both halves:
//   - buffer rows: a stun ("眩晕"), armour ("霸体"), hit points ("hp") or
//     a value kept on the sprite under its "var", applied once, "num"
//     times "numTime" ms apart, or held "numTime" ms;
//   - effects of effect strings: a clip shown on the sprite for a time, a
//     number of shows at an interval, or as long as a given clip lives,
//     which meanwhile tints it, sets its speed and walking rate, silences
//     or confuses it, lends it armour, heals or hurts it, plays a hit label
//     and marks it with a property. When one ends the sprite's state is
//     recomputed from the ones left.
// Times are engine-clock ms (KSetTimeout); every timer of the logic ends
// with `dispose`, after which nothing it does has any effect.
#include <limits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fight/sprite/BufferRunner.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Members.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"

class KGameSprite;
class KMovieClip;

class ExecBufferLogic : public BufferRunner, public pf::Host {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr double kNoTint = 16777215;
    static constexpr double kDefaultStunMs = 1000;

    // One entry: the id of its pending timer (0 while none) and its record.
    enum class Kind { Repeat, Kept, Pending };
    struct Entry {
        double id = 0;
        pf::Value o;
        Kind kind = Kind::Repeat;
    };

    explicit ExecBufferLogic(KGameSprite& kg);
    ~ExecBufferLogic() override;

    // The value record of a row's "val" ({num, bl} or {num, fuhao}),
    // parsed once and cached on the row as "valObj".
    static pf::Value checkVal(const pf::Value& row);
    static pf::Value checkValByString(const pf::Value& text);

    void start(const pf::Value& row) override;
    void playEffect(const pf::Value& eid) override { playEffect(eid, pf::Value::null()); }
    void playEffect(const pf::Value& eid, const pf::Value& row);
    bool xuanyun(double time) override;
    pf::Value checkKeep(const std::string& name) override;
    bool immune(const std::string& name) override;
    void cancelProperty(const std::string& names) override;
    void playEffectLogic(const pf::Value& libObj, const std::string& mcName, const pf::Value& property, int keepNum,
                         double keepTime, double speed, double color, const pf::Value& km) override;
    bool getIsBufferIng(const std::string& mcName) override;
    void dispose() override;

    bool isDisposed() const { return disposed_; }

    std::string_view className() const override { return "ExecBufferLogic"; }
    static const pf::Members<ExecBufferLogic>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    const std::vector<Entry>& delayIdCatch() const { return entries_; }
    // {"眩晕": {time, execTime}} once a stun ran; null before.
    pf::Value bufferObj = pf::Value::null();
    // The sprite's own armour setting while effects lend it armour.
    double srcBtNum = NaN;

private:
    void show(const pf::Value& libObj, const std::string& mcName, const pf::Value& property, int keepNum,
              double keepTime, double speed, double color, const pf::Value& delayObj, const pf::Value& skm);
    void applyOptions(const pf::Value& property, const std::shared_ptr<KMovieClip>& km);
    void delayShow(const pf::Value& libObj, const std::string& mcName, const pf::Value& property, int keepNum,
                   double keepTime, double speed, double color, const pf::Value& km);
    void delayShowEffect(const pf::Value& record);
    void effectShowComplete(const pf::Value& record);
    void disposeByKM(const KMovieClip* km);
    void batiCancel();
    void removeKeepEffect(const pf::Value& libObj, const std::string& mcName);
    void removeKeepProperty(const std::string& name);
    void checkKeepProperty(const std::string& name);
    void recovery();
    // Steps 1, 3 and 4 of an effect's end: lent armour, then the clip ends
    // unless another entry still shows it.
    void endClip(const pf::Value& record);
    void returnArmour(const KMovieClip* km);
    double later(double ms, std::function<void()> f);
    void cancel(double id);
    int find(const pf::Value& record) const;
    KGameSprite* kg_;
    bool isPerson_ = false;
    bool disposed_ = false;
    std::vector<Entry> entries_;
    double xuanyunID_ = 0;
    std::vector<std::weak_ptr<KMovieClip>> btCheckCatch_;
    bool batiListening_ = false;
    pf::gpu::EventListenerId batiListener_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
