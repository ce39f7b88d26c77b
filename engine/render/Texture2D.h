// A texture with pixels from the CPU: made in code or loaded from an image file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"

namespace zel {

class Texture2D final : public Texture {
public:
    Texture2D(int w, int h, TextureFormat f = TextureFormat::RGBA8);
    ~Texture2D() override;

    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    void Fill(const Color& c);
    // Sends changed pixels to the GPU at the next bind.
    void Apply() { dirty_ = true; }
    TextureHandle Bind() override;

    // PNG, JPEG, TGA or BMP through stb_image; null with a message naming the file on failure.
    static std::shared_ptr<Texture2D> Load(const std::string& path, std::string& error);
    // A 1×1 texture of one colour (the fallback for unset texture properties).
    static std::shared_ptr<Texture2D> Solid(const Color& c);
    static Texture2D& White();

private:
    std::vector<float> pixels_;  // RGBA, bottom row first
    TextureHandle handle_;
    uint32_t generation_ = 0;
    bool dirty_ = true;
};

// Scene data names an image file under the content folder ("textures/mask.png") or
// "builtin:white", "builtin:black", "builtin:gray".
template <>
struct AssetTraits<Texture2D> {
    static std::shared_ptr<Texture2D> Load(World& w, const std::string& path, std::string& error);
};
// Fields of the general texture type load the same way.
template <>
struct AssetTraits<Texture> {
    static std::shared_ptr<Texture> Load(World& w, const std::string& path, std::string& error);
};

}  // namespace zel
