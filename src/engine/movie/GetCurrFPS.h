#pragma once
// GetCurrFPS: a frame-rate estimator on the animation clock. Every half
// second it measures the tick rate (at least 45); a change of more than 3
// is accepted and turns into the motion factor `fpsScale` = 60 / rate (a
// rate within 5 of 60 counts as 60, else one within 5 of 45 as 45). Nothing
// puts one on the clock in this app, so the factor stays 1.
#include "platform/gpu/Animatable.h"

class GetCurrFPS : public pf::gpu::Animatable {
public:
    void advanceTime(double time) override {
        mTotalTime += time;
        ++mFrameCount;
        if (mTotalTime <= 0.5) return;
        mFps = mFrameCount / mTotalTime;
        if (mFps < 45) mFps = 45;
        if (mFps - _pfps > 3 || _pfps - mFps > 3) {
            _pfps = static_cast<int>(mFps);
            double rate = _pfps;
            if (rate >= 55 && rate <= 65)
                rate = 60;
            else if (rate >= 40 && rate <= 50)
                rate = 45;
            fpsScale = 60 / rate;
        }
        mTotalTime = 0;
        mFrameCount = 0;
    }

    double fpsScale = 1;
    double mFps = 0;
    int pfps() const { return _pfps; }

private:
    double mTotalTime = 0;
    int mFrameCount = 0;
    int _pfps = 60;
};
