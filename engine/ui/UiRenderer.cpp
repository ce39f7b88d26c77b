// The interface's own GLES 3 pass: quads for images and glyphs, batched by texture.
#include "engine/ui/UiRenderer.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/render/gl/GlApi.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace zel {
namespace {

const char* kVertex = R"(#version 300 es
precision highp float;
uniform vec2 uScreen;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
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

GLuint Compile(GLenum type, const char* src, std::string& log) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

UiRenderer::~UiRenderer() {
    // GL objects can only be deleted in their own context.
    if (context_ && SDL_GL_GetCurrentContext() == context_) Release();
}

void UiRenderer::Release() {
    if (program_) glDeleteProgram(program_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (fontTex_) glDeleteTextures(1, &fontTex_);
    for (auto& [k, s] : sprites_)
        if (s.texture) glDeleteTextures(1, &s.texture);
    sprites_.clear();
    program_ = vbo_ = vao_ = fontTex_ = 0;
    vboBytes_ = 0;
    fontUploaded_ = nullptr;
}

bool UiRenderer::Init(void* context) {
    if (context_ == context && program_) return true;
    if (context_ != context) {
        // The old context's objects are gone with it; forget the names.
        program_ = vbo_ = vao_ = fontTex_ = 0;
        vboBytes_ = 0;
        fontUploaded_ = nullptr;
        sprites_.clear();
        failed_ = false;
        context_ = context;
    }
    if (failed_) return false;
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertex, log);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragment, log) : 0;
    if (!vs || !fs) {
        Log::Error("interface shader does not compile: " + log);
        if (vs) glDeleteShader(vs);
        failed_ = true;
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::Error("interface shader does not link");
        glDeleteProgram(program_);
        program_ = 0;
        failed_ = true;
        return false;
    }
    uScreen_ = glGetUniformLocation(program_, "uScreen");
    uKind_ = glGetUniformLocation(program_, "uKind");
    uTex_ = glGetUniformLocation(program_, "uTex");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    return true;
}

unsigned UiRenderer::FontTexture(const Font& font) {
    if (fontTex_ && fontUploaded_ == &font) return fontTex_;
    if (!fontTex_) glGenTextures(1, &fontTex_);
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth(), font.atlasHeight(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, font.atlas().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    fontUploaded_ = &font;
    return fontTex_;
}

unsigned UiRenderer::SpriteTex(const std::shared_ptr<Sprite>& s) {
    SpriteTexture& e = sprites_[s.get()];
    // The same address may be a new sprite after the old one died.
    if (e.texture && (e.sprite.expired() || e.sprite.lock() != s)) e.version = 0;
    if (e.texture && e.version == s->version) return e.texture;
    if (!e.texture) glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->width, s->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 s->pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.sprite = s;
    e.version = s->version;
    return e.texture;
}

void UiRenderer::Quad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c, unsigned tex,
                      Kind kind) {
    if (batches_.empty() || batches_.back().texture != tex || batches_.back().kind != kind)
        batches_.push_back({tex, kind, static_cast<int>(vertices_.size()), 0});
    Vertex a{p0.x, p0.y, uv0.x, uv0.y, c.r, c.g, c.b, c.a};
    Vertex b{p1.x, p0.y, uv1.x, uv0.y, c.r, c.g, c.b, c.a};
    Vertex d{p1.x, p1.y, uv1.x, uv1.y, c.r, c.g, c.b, c.a};
    Vertex e{p0.x, p1.y, uv0.x, uv1.y, c.r, c.g, c.b, c.a};
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
    batches_.back().count += 6;
}

void UiRenderer::Draw(const std::vector<UiModule::Item>& items, const Font* font,
                      const Button* held, void* context, int width, int height) {
    if (width <= 0 || height <= 0 || !Init(context)) return;
    vertices_.clear();
    batches_.clear();
    for (const auto& it : items) {
        const UiSpace& sp = it.rect.space;
        if (it.kind == UiModule::Item::kImage) {
            auto* img = static_cast<Image*>(it.component);
            Color color = img->color;
            if (held && &held->gameObject() == &img->gameObject()) {
                const Color& t = held->pressedTint;
                color = Color(color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a);
            }
            if (color.a <= 0) continue;
            Vec2 p0 = sp.Map(it.rect.min), p1 = sp.Map(it.rect.Max());
            if (img->sprite && img->sprite->width > 0)
                Quad(p0, p1, {0, 1}, {1, 0}, color, SpriteTex(img->sprite), kRgba);
            else
                Quad(p0, p1, {0, 0}, {0, 0}, color, 0, kSolid);
        } else if (it.kind == UiModule::Item::kLabel && font) {
            auto* label = static_cast<Label*>(it.component);
            if (label->text.empty()) continue;
            glyphs_.clear();
            font->Layout(label->text, label->style(), it.rect.min, it.rect.size, glyphs_);
            unsigned tex = FontTexture(*font);
            for (const GlyphQuad& g : glyphs_)
                Quad(sp.Map(g.p0), sp.Map(g.p1), g.uv0, g.uv1, g.color, tex, kAlpha);
        }
    }
    if (vertices_.empty()) return;

    // Leave the state as the camera passes set it.
    GLint prevProgram = 0, prevVao = 0, prevBuffer = 0, prevTex = 0, prevActive = 0;
    GLint viewport[4];
    GLint srcRgb, dstRgb, srcA, dstA;
    glGetIntegerv(GL_CURRENT_PROGRAM, &prevProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &prevVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &prevBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &prevActive);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prevTex);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcA);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dstA);
    GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE),
              blend = glIsEnabled(GL_BLEND), scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean depthMask;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    glUseProgram(program_);
    glUniform2f(uScreen_, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(uTex_, 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t bytes = vertices_.size() * sizeof(Vertex);
    if (bytes > vboBytes_) {
        vboBytes_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    for (const Batch& b : batches_) {
        glUniform1i(uKind_, b.kind);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }

    glBindVertexArray(static_cast<GLuint>(prevVao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(prevBuffer));
    glUseProgram(static_cast<GLuint>(prevProgram));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(prevTex));
    glActiveTexture(static_cast<GLenum>(prevActive));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBlendFuncSeparate(srcRgb, dstRgb, srcA, dstA);
    glDepthMask(depthMask);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
    if (!blend) glDisable(GL_BLEND);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

}  // namespace zel
