// GLES 3 drawing of the interface: one small shader, one streamed vertex buffer, the glyph
// atlas and sprite textures. Draws into whatever framebuffer is bound.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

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

    // `context` identifies the GL context; GL objects are rebuilt when it changes.
    // `held`: the button drawn with its pressed tint, or null.
    void Draw(const std::vector<UiModule::Item>& items, const Font* font, const Button* held,
              void* context, int width, int height);

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
    };
    enum Kind : int { kSolid = 0, kRgba = 1, kAlpha = 2 };
    struct Batch {
        unsigned texture;
        Kind kind;
        int first, count;
    };
    struct SpriteTexture {
        std::weak_ptr<Sprite> sprite;
        unsigned texture = 0;
        uint64_t version = 0;
    };

    bool Init(void* context);
    void Release();
    void Quad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c, unsigned tex, Kind kind);
    unsigned FontTexture(const Font& font);
    unsigned SpriteTex(const std::shared_ptr<Sprite>& s);

    void* context_ = nullptr;
    bool failed_ = false;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0;
    int uScreen_ = -1, uKind_ = -1, uTex_ = -1;
    size_t vboBytes_ = 0;
    unsigned fontTex_ = 0;
    const Font* fontUploaded_ = nullptr;
    std::unordered_map<const Sprite*, SpriteTexture> sprites_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<GlyphQuad> glyphs_;
};

}  // namespace zel
