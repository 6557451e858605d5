// Anchors FrameTween's virtual table in the core library.
#include "core/FrameTween.h"

FrameTween::~FrameTween() = default;
