#pragma once
// SoundWave: a ripple picture of a display. Copies of the display's picture
// are drawn around a centre at rising scale and falling alpha (1, 0.9, ...,
// 0.1) into one render texture, which this image shows; the first copy is
// the display shrunk by 1/scale. `out` fades it away and disposes it.
#include <cstdint>
#include <memory>

#include "platform/gpu/Animatable.h"
#include "platform/gpu/Image.h"

class KRenderTexture;

class SoundWave : public pf::gpu::Image, public pf::gpu::Animatable {
public:
    // (tx, ty): the ripple's centre in d's own coordinates. Draws at once.
    static std::shared_ptr<SoundWave> create(const std::shared_ptr<pf::gpu::DisplayObject>& d, double tx, double ty,
                                             double scale = 1.2, double option = 0.03);
    ~SoundWave() override;

    // Draws the ripple again from the display's current look.
    void advanceTime(double time) override;
    // Fades out over 0.5 s and disposes itself (once).
    void out();
    void dispose() override;

    // How many copies the last drawing stamped.
    int copies() const { return copies_; }
    const std::shared_ptr<KRenderTexture>& picture() const { return rt2_; }

private:
    SoundWave(std::shared_ptr<pf::gpu::DisplayObject> d, double scale, double option);
    void drawCopies();

    std::shared_ptr<pf::gpu::DisplayObject> d_;
    std::shared_ptr<KRenderTexture> rt_;
    std::shared_ptr<pf::gpu::Image> tmpImg_;
    std::shared_ptr<KRenderTexture> rt2_;
    double srcW_ = 0;
    double srcH_ = 0;
    double scale_;
    double option_;
    std::uint32_t fade_ = 0;
    int copies_ = 0;
    bool disposed_ = false;
};
