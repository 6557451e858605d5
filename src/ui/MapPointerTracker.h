#pragma once
// MapPointerTracker: the GPU pointer tracker behind the pannable map's
// PointerTracker seam, which the map (in the bundle layer, below this one)
// uses for its taps, drags and wheel turns.
#include <memory>
#include <string>

#include "bundle/map/PointerTracker.h"

class MyMouseEventGpu;

class MapPointerTracker : public PointerTracker {
public:
    explicit MapPointerTracker(const std::shared_ptr<pf::gpu::DisplayObject>& target);
    ~MapPointerTracker() override;

    void setValue(const std::string& key, const pf::Value& value) override;
    void destroyF() override;

private:
    std::shared_ptr<MyMouseEventGpu> mme_;
};
