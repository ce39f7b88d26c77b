// Sampling settings shared by all textures.
#include "engine/render/Texture.h"

#include "engine/render/GpuDevice.h"

namespace zel {

// Setters only record a setting and raise samplerDirty_; ApplySampler later sends all three
// together and lowers it, so a null handle leaves them waiting for a real one.
void Texture::SetFilterMode(FilterMode f) {
    filter_ = f;
    samplerDirty_ = true;
}
void Texture::SetWrapMode(WrapMode w) {
    wrap_ = w;
    samplerDirty_ = true;
}
void Texture::SetAnisoLevel(int level) {
    aniso_ = level < 1 ? 1 : level;
    samplerDirty_ = true;
}

void Texture::ApplySampler(TextureHandle handle) {
    if (!samplerDirty_ || !handle) return;
    Gpu().SetSampler(handle, filter_, wrap_, aniso_);
    samplerDirty_ = false;
}

}  // namespace zel
