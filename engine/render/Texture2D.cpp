// CPU-side pixels, uploaded on demand.
#include "engine/render/Texture2D.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdint>

#include "engine/render/GpuDevice.h"
#include "engine/run/World.h"

namespace zel {

// Keeps an image as four floats per texel, whatever the format, starting opaque white and at least
// 1×1. SetPixel and Fill change only this array; Apply marks it for upload, and the next Bind
// makes a fresh GPU texture from it. Scene names arrive through the asset traits, which build the
// small built-in colours or decode a file under the content folder.
Texture2D::Texture2D(int w, int h, TextureFormat f)
    : Texture(std::max(1, w), std::max(1, h), f),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 1.0f) {}

Texture2D::~Texture2D() {
    // A handle made under another GPU generation is dropped without a destroy call, as it does not
    // belong to the current device.
    if (handle_ && generation_ == GpuGeneration()) Gpu().DestroyTexture(handle_);
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

Color Texture2D::GetPixel(int x, int y) const {
    // Reads outside the image return the nearest edge texel, while SetPixel ignores such writes:
    // at width 4, x = 7 reads column 3.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const float* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture2D::Fill(const Color& c) {
    for (size_t i = 0; i < pixels_.size(); i += 4)
        pixels_[i] = c.r, pixels_[i + 1] = c.g, pixels_[i + 2] = c.b, pixels_[i + 3] = c.a;
}

TextureHandle Texture2D::Bind() {
    GpuDevice& gpu = Gpu();
    // This has to come before the upload below: clearing the old generation's handle keeps it from
    // being destroyed on the new device, and both flags make pixels and sampler go out again.
    if (generation_ != GpuGeneration()) {
        handle_ = {};
        generation_ = GpuGeneration();
        dirty_ = true;
        samplerDirty_ = true;
    }
    if (dirty_) {
        if (handle_) gpu.DestroyTexture(handle_);
        if (format_ == TextureFormat::RGBA8) {
            // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5, then 128. Values
            // outside 0 to 1 are clamped here only; pixels_ keeps them.
            std::vector<uint8_t> bytes(pixels_.size());
            for (size_t i = 0; i < pixels_.size(); ++i)
                bytes[i] = static_cast<uint8_t>(std::clamp(pixels_[i], 0.0f, 1.0f) * 255.0f + 0.5f);
            handle_ = gpu.CreateTexture(width_, height_, format_, bytes.data());
        } else {
            handle_ = gpu.CreateTexture(width_, height_, format_, pixels_.data());
        }
        dirty_ = false;
        // The new texture has not received the sampling settings yet, even if the old one had.
        samplerDirty_ = true;
    }
    ApplySampler(handle_);
    return handle_;
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path, std::string& error) {
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);  // GPU rows start at the bottom
    // The last argument forces four channels, so data has exactly as many bytes as pixels_ has
    // floats, whatever the file holds.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        error = "cannot read image '" + path + "': " + stbi_failure_reason();
        return nullptr;
    }
    auto t = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA8);
    for (size_t i = 0; i < t->pixels_.size(); ++i) t->pixels_[i] = data[i] / 255.0f;
    stbi_image_free(data);
    t->name = path;
    return t;
}

std::shared_ptr<Texture2D> Texture2D::Solid(const Color& c) {
    auto t = std::make_shared<Texture2D>(1, 1);
    t->Fill(c);
    return t;
}

Texture2D& Texture2D::White() {
    static std::shared_ptr<Texture2D> w = Solid(Color::White());
    return *w;
}

std::shared_ptr<Texture2D> AssetTraits<Texture2D>::Load(World& w, const std::string& path,
                                                        std::string& error) {
    if (path == "builtin:white") return Texture2D::Solid(Color::White());
    if (path == "builtin:black") return Texture2D::Solid(Color::Black());
    if (path == "builtin:gray") return Texture2D::Solid(Color(0.5f, 0.5f, 0.5f, 1.0f));
    if (path.rfind("builtin:", 0) == 0) {
        error = "unknown built-in texture '" + path + "' (builtin:white, black, gray)";
        return nullptr;
    }
    auto t = Texture2D::Load(w.ContentPath(path).string(), error);
    // Replaces the resolved disk path with the name the scene used.
    if (t) t->name = path;
    return t;
}

std::shared_ptr<Texture> AssetTraits<Texture>::Load(World& w, const std::string& path,
                                                    std::string& error) {
    return w.assets().Load<Texture2D>(path, error);
}

}  // namespace zel
