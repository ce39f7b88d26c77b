// The OpenGL ES 3 backend (entry points from GlApi). Needs a current context.
#pragma once

#include <unordered_map>
#include <unordered_set>

#include "engine/render/GpuDevice.h"

namespace zel {

// Keeps the bookkeeping that GL does not hand back cheaply: which objects belong to a mesh or
// render target, which textures hold depth, and what was last bound or set. The cached values mean
// something only while their flags are true, so a new method that binds a framebuffer or changes
// masks must update or clear them. All of it describes one context, the one current when the
// device was built.
class GlDevice final : public GpuDevice {
public:
    GlDevice();
    ~GlDevice() override;

    bool isNull() const override { return false; }
    std::string Describe() const override;

    MeshHandle CreateMesh() override;
    void UploadMesh(MeshHandle mesh, const float* vertices, size_t vertexCount, const void* indices,
                    size_t indexCount, bool index32) override;
    void DestroyMesh(MeshHandle mesh) override;
    TextureHandle CreateTexture(int w, int h, TextureFormat f, const void* pixels) override;
    void SetSampler(TextureHandle tex, FilterMode filter, WrapMode wrap, int aniso) override;
    void DestroyTexture(TextureHandle tex) override;
    TextureHandle CreateDepthTexture(int w, int h, int depthBits) override;
    FramebufferHandle CreateRenderTarget(TextureHandle colorTex, int w, int h, int depthBits,
                                         TextureHandle depthTex, std::string& error) override;
    void DestroyRenderTarget(FramebufferHandle fbo) override;
    void CopyDepth(FramebufferHandle srcFbo, FramebufferHandle dstFbo, int w, int h) override;
    void BindRenderTarget(FramebufferHandle fbo, int w, int h) override;
    void Clear(bool color, bool depth, const Color& c) override;
    ProgramHandle CreateProgram(const std::string& vs, const std::string& fs,
                                std::vector<UniformInfo>& uniforms, std::string& error) override;
    void DestroyProgram(ProgramHandle program) override;
    void UseProgram(ProgramHandle program) override;
    void SetUniform(int location, UniformType type, const float* v, int count) override;
    void SetTexture(int unit, int location, TextureHandle tex) override;
    void SetRenderState(const RenderState& s, bool invertCulling) override;
    void Draw(MeshHandle mesh, size_t firstIndex, size_t indexCount, bool index32,
              MeshTopology topology) override;
    bool ReadPixels(int x, int y, int w, int h, bool asFloat, void* out) override;
    void Flush() override;
    bool CopyRenderTarget(FramebufferHandle srcFbo, FramebufferHandle dstFbo, int w,
                          int h) override;

private:
    // The state every draw assumes, set once: everything else goes through the device.
    void SetBaseline();
    // The GL names behind one mesh handle. CreateMesh makes them together, and DestroyMesh or the
    // destructor deletes them together.
    struct MeshBuffers {
        uint32_t vao = 0, vbo = 0, ibo = 0;
        // Allocated sizes, which only grow; UploadMesh compares against them to choose between
        // rewriting and reallocating.
        size_t vboBytes = 0, iboBytes = 0;
    };
    std::unordered_map<MeshHandle, MeshBuffers> meshes_;
    // Holds only targets that were given a renderbuffer, not those using a depth texture or no
    // depth.
    std::unordered_map<FramebufferHandle, uint32_t> depthBuffers_;  // -> renderbuffer
    std::unordered_set<TextureHandle> depthTextures_;  // sampled with nearest filtering only
    // The last mesh id given out; ids are not reused after DestroyMesh.
    uint32_t nextMesh_ = 0;
    ProgramHandle program_;
    // What GL has bound, unless `fboKnown_` is false (after calls that bind others).
    FramebufferHandle boundFbo_;
    bool fboKnown_ = false;
    // False until the first SetRenderState and again after each Clear that clears something, which
    // forces the next state to be sent in full.
    bool haveState_ = false;
    RenderState state_;
    // The culling inversion last sent. It is part of the comparison because the same RenderState
    // culls the other side when it flips.
    bool inverted_ = false;
    float maxAniso_ = 1.0f;
    bool anisoExt_ = false;
};

}  // namespace zel
