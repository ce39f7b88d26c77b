// Base of every texture a shader can sample: size, sampling settings and the GPU handle.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/GpuDevice.h"
#include "engine/render/RenderTypes.h"

namespace zel {

class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::string name;
    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }

    FilterMode filterMode() const { return filter_; }
    WrapMode wrapMode() const { return wrap_; }
    int anisoLevel() const { return aniso_; }
    void SetFilterMode(FilterMode f);
    void SetWrapMode(WrapMode w);
    void SetAnisoLevel(int level);

    // The texture's GPU handle, uploading or creating it first when needed; 0 when it has none
    // (a released render texture).
    virtual TextureHandle Bind() = 0;

protected:
    Texture(int w, int h, TextureFormat f) : width_(w), height_(h), format_(f) {}
    void ApplySampler(TextureHandle handle);
    int width_, height_;
    TextureFormat format_;
    FilterMode filter_ = FilterMode::Bilinear;
    WrapMode wrap_ = WrapMode::Repeat;
    int aniso_ = 1;
    bool samplerDirty_ = true;
};

}  // namespace zel
