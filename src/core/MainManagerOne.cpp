// One owner's registry: the owner pass, the delay pass, the temporary tweens
// and the queue of requests made during the owner pass.
#include "core/MainManagerOne.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MainManager.h"
#include "core/TemporaryTween.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/ScriptError.h"

struct MainManagerOne::State {
    struct Second {
        pf::Fn fun;
        unsigned counter = 0;
        bool live = true;
    };
    struct Delay {
        pf::Value fun;
        std::int64_t left = 0;
        pf::Value val;
        bool done = false;
    };
    struct Request {
        enum class Kind { AddEnterFrame, AddEnterSecond, Remove, Destroy } kind;
        pf::Fn f;
    };

    std::weak_ptr<MainManager> MM;
    bool isListen = false;
    bool isEnterF = false;
    bool destroyQueued = false;
    bool destroyed = false;
    bool walkingDelays = false;
    // A removed slot holds an empty function until the pass squeezes it out.
    std::vector<pf::Fn> Arr_EnterFrame;
    std::vector<Second> Arr_EnterSecond;
    std::vector<Delay> Arr_DelayFun;
    std::vector<Request> Arr_waite;
    std::vector<std::shared_ptr<TemporaryTween>> Arr_tmpTween;
    pf::Fn ownerPass;
    pf::Fn delayPass;
    pf::Fn tweenFrame;

    // Requests wait for the end of the owner pass, unless a destroy already
    // waits there: from then on they apply at once.
    bool queueing() const { return isEnterF && !destroyQueued; }

    void frameLoopAdd(const pf::Fn& f) const {
        if (auto loop = MM.lock()) loop->addEnterFrameFun(f);
    }
    void frameLoopRemove(const pf::Fn& f) const {
        if (auto loop = MM.lock()) loop->removeEnterFrameFun(f);
    }

    void listen() {
        if (isListen) return;
        frameLoopAdd(ownerPass);
        isListen = true;
    }

    void addEnterFrameNow(const pf::Fn& f) {
        listen();
        if (std::find(Arr_EnterFrame.begin(), Arr_EnterFrame.end(), f) == Arr_EnterFrame.end())
            Arr_EnterFrame.push_back(f);
    }

    void addEnterSecondNow(const pf::Fn& f) {
        listen();
        for (const Second& s : Arr_EnterSecond)
            if (s.live && s.fun == f) return;
        Arr_EnterSecond.push_back(Second{f, 0, true});
    }

    void removeNow(const pf::Fn& f) {
        auto slot = std::find(Arr_EnterFrame.begin(), Arr_EnterFrame.end(), f);
        if (slot != Arr_EnterFrame.end()) {
            *slot = pf::Fn();
            return;
        }
        for (Second& s : Arr_EnterSecond)
            if (s.live && s.fun == f) {
                s.live = false;
                return;
            }
    }

    void request(Request::Kind kind, const pf::Fn& f) {
        if (destroyed || !f) return;
        if (queueing()) {
            Arr_waite.push_back(Request{kind, f});
            return;
        }
        if (kind == Request::Kind::AddEnterFrame) addEnterFrameNow(f);
        if (kind == Request::Kind::AddEnterSecond) addEnterSecondNow(f);
        if (kind == Request::Kind::Remove) removeNow(f);
    }

    // ----- owner pass -----
    void enterF() {
        if (destroyed) return;
        isEnterF = true;
        try {
            const std::size_t frameCount = Arr_EnterFrame.size();
            for (std::size_t i = 0; i < frameCount; ++i) {
                const pf::Fn f = Arr_EnterFrame[i];
                if (f) f();
            }
            const std::size_t secondCount = Arr_EnterSecond.size();
            for (std::size_t i = 0; i < secondCount; ++i) {
                if (!Arr_EnterSecond[i].live) continue;
                const unsigned read = Arr_EnterSecond[i].counter++;
                if (read < Config::playSpeedTrue) continue;
                Arr_EnterSecond[i].counter = 0;
                const pf::Fn f = Arr_EnterSecond[i].fun;
                f();
            }
        } catch (...) {
            isEnterF = false;
            try {
                finishPass();
            } catch (...) {
            }
            throw;
        }
        isEnterF = false;
        finishPass();
    }

    void finishPass() {
        std::vector<Request> requests;
        requests.swap(Arr_waite);
        for (const Request& r : requests) {
            switch (r.kind) {
                case Request::Kind::AddEnterFrame: addEnterFrameNow(r.f); break;
                case Request::Kind::AddEnterSecond: addEnterSecondNow(r.f); break;
                case Request::Kind::Remove: removeNow(r.f); break;
                case Request::Kind::Destroy: destroyNow(); return;
            }
        }
        std::erase_if(Arr_EnterFrame, [](const pf::Fn& f) { return !f; });
        std::erase_if(Arr_EnterSecond, [](const Second& s) { return !s.live; });
        if (Arr_EnterFrame.empty() && Arr_EnterSecond.empty()) {
            frameLoopRemove(ownerPass);
            isListen = false;
        }
    }

    // ----- delays -----
    // Entries added by a delayed function wait for the next pass.
    void enterDelayCount() {
        if (destroyed) return;
        if (Arr_DelayFun.empty()) {
            frameLoopRemove(delayPass);
            return;
        }
        walkingDelays = true;
        try {
            const std::size_t count = Arr_DelayFun.size();
            for (std::size_t i = 0; i < count && !destroyed; ++i) {
                Delay& entry = Arr_DelayFun[i];
                if (entry.done) continue;
                const std::int64_t read = entry.left--;
                if (read > 0) continue;
                entry.done = true;
                const pf::Value fun = entry.fun;
                const pf::Value val = entry.val;
                if (val.isNullish()) {
                    Tool_Function::onRunFunction(fun);
                } else {
                    const pf::Value args[] = {val};
                    Tool_Function::onRunFunction(fun, std::span<const pf::Value>(args));
                }
            }
        } catch (...) {
            endDelayWalk();
            throw;
        }
        endDelayWalk();
    }

    void endDelayWalk() noexcept {
        walkingDelays = false;
        std::erase_if(Arr_DelayFun, [](const Delay& d) { return d.done; });
    }

    void addDelay(const pf::Value& fun, unsigned delay, const pf::Value& val) {
        if (destroyed) return;
        // Adding the pass again also cancels a removal it asked for in this frame.
        if (Arr_DelayFun.empty()) frameLoopAdd(delayPass);
        Arr_DelayFun.push_back(Delay{fun, static_cast<std::int64_t>(delay), val, false});
    }

    void removeDelay(const pf::Value& f) {
        for (auto it = Arr_DelayFun.begin(); it != Arr_DelayFun.end(); ++it) {
            if (it->done || !strictEquals(it->fun, f)) continue;
            if (walkingDelays)
                it->done = true;
            else
                Arr_DelayFun.erase(it);
            return;
        }
    }

    // ----- temporary tweens -----
    void tweenFrameF() {
        std::erase_if(Arr_tmpTween, [](const std::shared_ptr<TemporaryTween>& t) { return t->isEnd(); });
        if (Arr_tmpTween.empty()) request(Request::Kind::Remove, tweenFrame);
    }

    // ----- teardown -----
    void destroyF() {
        if (destroyed) return;
        if (isEnterF) {
            if (!destroyQueued) Arr_waite.push_back(Request{Request::Kind::Destroy, pf::Fn()});
            destroyQueued = true;
            return;
        }
        destroyNow();
    }

    void destroyNow() {
        if (destroyed) return;
        destroyed = true;
        frameLoopRemove(ownerPass);
        frameLoopRemove(delayPass);
        isListen = false;
        std::vector<std::shared_ptr<TemporaryTween>> tweens;
        tweens.swap(Arr_tmpTween);
        for (const auto& t : tweens) t->destroyF();
        Arr_EnterFrame.clear();
        Arr_EnterSecond.clear();
        if (walkingDelays)
            for (Delay& d : Arr_DelayFun) d.done = true;
        else
            Arr_DelayFun.clear();
        Arr_waite.clear();
    }
};

MainManagerOne::MainManagerOne() {
    if (!MainManager::_instence) throw pf::ScriptError("无法新建");
    state_ = std::make_shared<State>();
    state_->MM = MainManager::_instence;
    const std::weak_ptr<State> weak = state_;
    state_->ownerPass = pf::Fn::make([weak] {
        if (auto s = weak.lock()) s->enterF();
    });
    state_->delayPass = pf::Fn::make([weak] {
        if (auto s = weak.lock()) s->enterDelayCount();
    });
    state_->tweenFrame = pf::Fn::make([weak] {
        if (auto s = weak.lock()) s->tweenFrameF();
    });
}

MainManagerOne::~MainManagerOne() {
    if (state_) state_->destroyF();
}

void MainManagerOne::addEnterFrameFun(const pf::Fn& f) { state_->request(State::Request::Kind::AddEnterFrame, f); }

void MainManagerOne::removeEnterFrameFun(const pf::Fn& f) { state_->request(State::Request::Kind::Remove, f); }

void MainManagerOne::addEnterSecondFun(const pf::Fn& f) { state_->request(State::Request::Kind::AddEnterSecond, f); }

void MainManagerOne::removeEnterSecondFun(const pf::Fn& f) {
    for (State::Second& s : state_->Arr_EnterSecond)
        if (s.live && s.fun == f) s.live = false;
}

void MainManagerOne::add_delayFunction(const pf::Value& fun, unsigned delay, const pf::Value& val) {
    state_->addDelay(fun, delay, val);
}

void MainManagerOne::remove_delayFunction(const pf::Value& f) { state_->removeDelay(f); }

void MainManagerOne::addTmpTween(const pf::Value& target, double seconds, const pf::Value& properties) {
    if (state_->destroyed || !CoreHooks::makeTmpTween) return;
    std::shared_ptr<TemporaryTween> tween = CoreHooks::makeTmpTween(target, seconds, properties);
    if (!tween) return;
    state_->Arr_tmpTween.push_back(std::move(tween));
    if (state_->Arr_tmpTween.size() == 1) state_->request(State::Request::Kind::AddEnterFrame, state_->tweenFrame);
}

void MainManagerOne::destroyF() { state_->destroyF(); }

bool MainManagerOne::isListen() const { return state_->isListen; }
