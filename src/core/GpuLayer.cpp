// Anchors GpuLayer's virtual table in the core library.
#include "core/GpuLayer.h"

GpuLayer::~GpuLayer() = default;
