#pragma once
// pf::Vibrator: the device's vibration. A phone build installs its own
// (`install`); the desktop has no motor, so the default one records each
// request (its length in ms, newest last) and logs it, which lets a desktop
// run and the tests see that a vibration was asked for.
#include <memory>
#include <vector>

namespace pf {

class Vibrator {
public:
    virtual ~Vibrator() = default;
    virtual void vibrate(double ms);
    const std::vector<double>& requests() const { return requests_; }
    void clear() { requests_.clear(); }

    // The vibration in use: the installed one, else the recording one.
    static Vibrator& desktop();
    static void install(std::shared_ptr<Vibrator> v);

private:
    std::vector<double> requests_;
};

}  // namespace pf
