// The interface's pass: quads for images and glyphs, batched by texture, drawn through the GPU
// device like everything else.
#include "engine/ui/UiRenderer.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace zel {
namespace {

// The device's vertex layout: position 3, normal 3, tangent 4, uv 2, colour 4.
const char* kVertex = R"(#version 300 es
precision highp float;
uniform vec2 uScreen;
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.xy / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// kind 0: plain colour; 1: tinted RGBA picture; 2: glyph coverage in the red channel.
const char* kFragment = R"(#version 300 es
precision highp float;
uniform int uKind;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    if (uKind == 1) fragColor = texture(uTex, vUv) * vColor;
    else if (uKind == 2) fragColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r);
    else fragColor = vColor;
}
)";

RenderState OverlayState() {
    RenderState s;
    s.cull = CullMode::Off;
    s.zTest = CompareFunc::Always;
    s.zWrite = false;
    s.blend = true;
    s.srcBlend = BlendFactor::SrcAlpha;
    s.dstBlend = BlendFactor::OneMinusSrcAlpha;
    return s;
}

}  // namespace

UiRenderer::~UiRenderer() {
    // Handles of an earlier device died with it.
    if (generation_ == GpuGeneration()) Release();
}

void UiRenderer::Release() {
    GpuDevice& gpu = Gpu();
    if (program_) gpu.DestroyProgram(program_);
    if (mesh_) gpu.DestroyMesh(mesh_);
    if (fontTex_) gpu.DestroyTexture(fontTex_);
    for (auto& [k, s] : sprites_)
        if (s.texture) gpu.DestroyTexture(s.texture);
    sprites_.clear();
    program_ = {};
    mesh_ = {};
    fontTex_ = {};
    fontUploaded_ = nullptr;
}

bool UiRenderer::Init() {
    if (generation_ != GpuGeneration()) {
        // A new device: the old one's handles are gone with it; forget them.
        program_ = {};
        mesh_ = {};
        fontTex_ = {};
        fontUploaded_ = nullptr;
        sprites_.clear();
        failed_ = false;
        generation_ = GpuGeneration();
    }
    if (program_) return true;
    if (failed_) return false;
    GpuDevice& gpu = Gpu();
    std::vector<UniformInfo> uniforms;
    std::string error;
    program_ = gpu.CreateProgram(kVertex, kFragment, uniforms, error);
    if (!program_) {
        Log::Error("interface shader: " + error);
        failed_ = true;
        return false;
    }
    for (const UniformInfo& u : uniforms) {
        if (u.name == "uScreen") uScreen_ = u.location;
        if (u.name == "uKind") uKind_ = u.location;
        if (u.name == "uTex") uTex_ = u.location;
    }
    mesh_ = gpu.CreateMesh();
    return true;
}

TextureHandle UiRenderer::Upload(int w, int h, TextureFormat f, const uint8_t* pixels,
                                 TextureHandle old) {
    GpuDevice& gpu = Gpu();
    if (old) gpu.DestroyTexture(old);
    TextureHandle t = gpu.CreateTexture(w, h, f, pixels);
    gpu.SetSampler(t, FilterMode::Bilinear, WrapMode::Clamp, 1);
    return t;
}

// The atlas holds coverage: it goes up as it is, one channel, and the font then lets go of its
// pixels (made again should a new device want them).
TextureHandle UiRenderer::FontTexture(const Font& font) {
    if (fontTex_ && fontUploaded_ == &font && fontVersion_ == font.atlasVersion()) return fontTex_;
    const std::vector<uint8_t>& atlas = font.atlas();
    fontTex_ = Upload(font.atlasWidth(), font.atlasHeight(), TextureFormat::R8,
                      atlas.empty() ? nullptr : atlas.data(), fontTex_);
    font.ReleaseAtlas();
    fontUploaded_ = &font;
    fontVersion_ = font.atlasVersion();
    return fontTex_;
}

TextureHandle UiRenderer::SpriteTex(const std::shared_ptr<Sprite>& s) {
    SpriteTexture& e = sprites_[s.get()];
    e.lastDrawn = draws_;
    // The same address may be a new sprite after the old one died.
    if (e.texture && (e.sprite.expired() || e.sprite.lock() != s)) e.version = 0;
    if (e.texture && e.version == s->version) return e.texture;
    if (!s->EnsurePixels()) return {};  // logged; drawn as its colour
    // Sprites keep their top row first; textures start at the bottom, so the quad's v runs
    // from 1 at the bottom (as drawn below).
    e.texture = Upload(s->width, s->height, TextureFormat::RGBA8, s->pixels.data(), e.texture);
    s->ReleasePixels();  // a picture from a file is decoded again if ever needed
    e.sprite = s;
    e.version = s->version;
    return e.texture;
}

void UiRenderer::ReleaseUnusedSprites() {
    GpuDevice& gpu = Gpu();
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        SpriteTexture& e = it->second;
        if (draws_ - e.lastDrawn > kUnusedDraws || (e.texture && e.sprite.expired())) {
            if (e.texture) gpu.DestroyTexture(e.texture);
            it = sprites_.erase(it);
        } else {
            ++it;
        }
    }
}

void UiRenderer::Quad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c, TextureHandle tex,
                      Kind kind) {
    if (batches_.empty() || batches_.back().texture != tex || batches_.back().kind != kind)
        batches_.push_back({tex, kind, static_cast<int>(indices_.size()), 0});
    const uint32_t base = static_cast<uint32_t>(vertices_.size() / kVertexFloats);
    const Vec2 corners[4][2] = {
        {p0, uv0}, {{p1.x, p0.y}, {uv1.x, uv0.y}}, {p1, uv1}, {{p0.x, p1.y}, {uv0.x, uv1.y}}};
    for (const auto& [p, uv] : corners) {
        const float v[kVertexFloats] = {p.x, p.y, 0,    0,    0,   0,   0,   0,
                                        0,   0,   uv.x, uv.y, c.r, c.g, c.b, c.a};
        vertices_.insert(vertices_.end(), v, v + kVertexFloats);
    }
    const uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    indices_.insert(indices_.end(), quad, quad + 6);
    batches_.back().count += 6;
}

void UiRenderer::Draw(const std::vector<UiModule::Item>& items, const Font* font,
                      const Button* held, int width, int height) {
    if (width <= 0 || height <= 0 || Gpu().isNull() || !Init()) return;
    ++draws_;
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    // Every label's glyphs first: a text that grows the atlas mid-frame would leave the quads
    // laid out before it pointing into the old one.
    if (font)
        for (const auto& it : items)
            if (it.kind == UiModule::Item::kLabel)
                font->Cover(static_cast<const Label*>(it.component)->text);
    for (const auto& it : items) {
        const UiSpace& sp = it.rect.space;
        // Collapsed (a pop-in before it grows): nothing to draw, and no picture to upload yet.
        if (sp.scale.x == 0 || sp.scale.y == 0) continue;
        if (it.kind == UiModule::Item::kImage) {
            auto* img = static_cast<Image*>(it.component);
            Color color = img->color;
            if (held && &held->gameObject() == &img->gameObject()) {
                const Color& t = held->pressedTint;
                color = Color(color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a);
            }
            if (color.a <= 0) continue;
            Vec2 p0 = sp.Map(it.rect.min), p1 = sp.Map(it.rect.Max());
            if (p0.x == p1.x || p0.y == p1.y) continue;
            const TextureHandle tex =
                img->sprite && img->sprite->width > 0 ? SpriteTex(img->sprite) : TextureHandle{};
            if (tex)
                Quad(p0, p1, {0, 1}, {1, 0}, color, tex, kRgba);
            else
                Quad(p0, p1, {0, 0}, {0, 0}, color, {}, kSolid);
        } else if (it.kind == UiModule::Item::kLabel && font) {
            auto* label = static_cast<Label*>(it.component);
            if (label->text.empty()) continue;
            glyphs_.clear();
            font->Layout(label->text, label->style(), it.rect.min, it.rect.size, glyphs_);
            TextureHandle tex = FontTexture(*font);
            if (label->outlineWidth > 0 && label->outlineColor.a > 0) {
                // Eight offset copies under the glyphs make an even rim round each one.
                static const Vec2 kRim[8] = {
                    {1, 0},  {0.7071f, 0.7071f},   {0, 1},  {-0.7071f, 0.7071f},
                    {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};
                for (const Vec2& d : kRim) {
                    Vec2 off = d * label->outlineWidth;
                    for (const GlyphQuad& g : glyphs_) {
                        Color c = label->outlineColor;
                        c.a *= g.color.a;
                        Quad(sp.Map(g.p0 + off), sp.Map(g.p1 + off), g.uv0, g.uv1, c, tex, kAlpha);
                    }
                }
            }
            for (const GlyphQuad& g : glyphs_)
                Quad(sp.Map(g.p0), sp.Map(g.p1), g.uv0, g.uv1, g.color, tex, kAlpha);
        }
    }
    ReleaseUnusedSprites();
    if (indices_.empty()) return;

    GpuDevice& gpu = Gpu();
    gpu.BindRenderTarget({}, width, height);
    gpu.SetRenderState(OverlayState(), false);
    gpu.UseProgram(program_);
    const float screen[2] = {static_cast<float>(width), static_cast<float>(height)};
    gpu.SetUniform(uScreen_, UniformType::Vec2, screen, 1);
    gpu.UploadMesh(mesh_, vertices_.data(), vertices_.size() / kVertexFloats, indices_.data(),
                   indices_.size(), true);
    for (const Batch& b : batches_) {
        const float kind = static_cast<float>(b.kind);
        gpu.SetUniform(uKind_, UniformType::Int, &kind, 1);
        gpu.SetTexture(0, uTex_, b.texture);
        gpu.Draw(mesh_, static_cast<size_t>(b.first), static_cast<size_t>(b.count), true,
                 MeshTopology::Triangles);
    }
}

}  // namespace zel
