// The map's pointer tracker.
#include "ui/MapPointerTracker.h"

#include "ui/MyMouseEventGpu.h"

// Forwards its calls to one MyMouseEventGpu made for the target; the destructor destroys that too,
// even after an explicit destroyF.
MapPointerTracker::MapPointerTracker(const std::shared_ptr<pf::gpu::DisplayObject>& target)
    : mme_(MyMouseEventGpu::create(target)) {}

MapPointerTracker::~MapPointerTracker() { mme_->destroyF(); }

void MapPointerTracker::setValue(const std::string& key, const pf::Value& value) { mme_->setValue(key, value); }

void MapPointerTracker::destroyF() { mme_->destroyF(); }
