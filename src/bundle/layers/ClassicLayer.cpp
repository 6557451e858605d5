// The classic display list's layer seam.
#include "bundle/layers/ClassicLayer.h"

ClassicLayer::~ClassicLayer() = default;
