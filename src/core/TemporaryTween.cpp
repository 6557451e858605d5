// Anchors TemporaryTween's virtual table in the core library.
#include "core/TemporaryTween.h"

TemporaryTween::~TemporaryTween() = default;
