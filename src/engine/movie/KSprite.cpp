// The engine sprite: the quad clip mask and flatten.
#include "engine/movie/KSprite.h"

#include <exception>

// Clips a container's children through one quad made on first need and set as the mask, and turns
// flatten into a call of an overridable stop hook.
KSprite::KSprite() = default;
KSprite::~KSprite() = default;

void KSprite::dispose() {
    if (maskQuad_) {
        // The mask is detached before its quad is disposed, so the sprite is not left masked by a
        // disposed quad.
        setMask(nullptr);
        maskQuad_->dispose();
        maskQuad_.reset();
    }
    pf::gpu::Sprite::dispose();
}

void KSprite::clipRect(const std::optional<pf::gpu::Rectangle>& rect) {
    clipRect_ = rect;
    if (!rect) {
        if (maskQuad_) {
            setMask(nullptr);
            maskQuad_->dispose();
            maskQuad_.reset();
        }
        // Runs even when no quad exists, so a null rectangle also clears a mask that was set
        // directly.
        setMask(nullptr);
        return;
    }
    if (!maskQuad_) maskQuad_ = std::make_shared<pf::gpu::Quad>(1, 1, 0xFF0000);
    maskQuad_->setX(rect->x);
    maskQuad_->setY(rect->y);
    maskQuad_->readjustSize(rect->width, rect->height);
    setMask(maskQuad_);
}

void KSprite::flatten() {
    try {
        stopForFlatten();
    } catch (const std::exception&) {
    }
}
