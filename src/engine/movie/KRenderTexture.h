#pragma once
// KRenderTexture: the engine's render texture. Its content cannot survive a
// lost GPU context, so a context restore disposes it instead of bringing it
// back empty; owners test `isDispose` and make a new one. A stage turn
// disposes it too.
#include <string_view>

#include "platform/gpu/RenderTexture.h"

class KRenderTexture : public pf::gpu::RenderTexture {
public:
    // scale -1: the GPU runtime's content scale.
    KRenderTexture(int width, int height, bool persistent = true, double scale = -1, std::string_view format = "bgra");
    ~KRenderTexture() override;

    bool isDispose = false;

    void dispose() override;
};
