// Drawing of the interface through the GPU device: one small program, one streamed mesh, the
// glyph atlas and sprite textures, into the screen's framebuffer.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/GpuDevice.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiModule.h"

namespace zel {

class Button;
class Sprite;

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // A picture not drawn for this many frames (about 5 s) lets go of its texture; a picture
    // from a file is decoded again when it is next shown. A screen seen once (the win screen)
    // then costs nothing while the game is played.
    static constexpr uint64_t kUnusedDraws = 300;
    // `held`: the button drawn with its pressed tint, or null.
    void Draw(const std::vector<UiModule::Item>& items, const Font* font, const Button* held,
              int width, int height);

private:
    enum Kind : int { kSolid = 0, kRgba = 1, kAlpha = 2 };
    struct Batch {
        TextureHandle texture;
        Kind kind;
        int first, count;  // indices
    };
    struct SpriteTexture {
        std::weak_ptr<Sprite> sprite;
        TextureHandle texture;
        uint64_t version = 0;
        uint64_t lastDrawn = 0;  // draws_ when it was last in a frame
    };

    bool Init();
    void Release();
    void Quad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c, TextureHandle tex, Kind kind);
    TextureHandle FontTexture(const Font& font);
    TextureHandle SpriteTex(const std::shared_ptr<Sprite>& s);
    TextureHandle Upload(int w, int h, TextureFormat f, const uint8_t* pixels, TextureHandle old);
    void ReleaseUnusedSprites();

    uint32_t generation_ = 0;  // of the device the handles below belong to
    bool failed_ = false;
    ProgramHandle program_;
    MeshHandle mesh_;
    int uScreen_ = -1, uKind_ = -1, uTex_ = -1;
    TextureHandle fontTex_;
    const Font* fontUploaded_ = nullptr;
    uint32_t fontVersion_ = 0;
    std::unordered_map<const Sprite*, SpriteTexture> sprites_;
    uint64_t draws_ = 0;
    std::vector<float> vertices_;  // in the device's vertex layout
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
    std::vector<GlyphQuad> glyphs_;
};

}  // namespace zel
