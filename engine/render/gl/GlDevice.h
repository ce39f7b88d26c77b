// The OpenGL ES 3 backend (entry points from GlApi). Needs a current context.
#pragma once

#include <unordered_map>
#include <unordered_set>

#include "engine/render/GpuDevice.h"

namespace zel {

class GlDevice final : public GpuDevice {
public:
    GlDevice();
    ~GlDevice() override;

    bool isNull() const override { return false; }
    std::string Describe() const override;

    uint32_t CreateMesh() override;
    void UploadMesh(uint32_t mesh, const float* vertices, size_t vertexCount, const void* indices,
                    size_t indexCount, bool index32) override;
    void DestroyMesh(uint32_t mesh) override;
    uint32_t CreateTexture(int w, int h, TextureFormat f, const void* pixels) override;
    void SetSampler(uint32_t tex, FilterMode filter, WrapMode wrap, int aniso) override;
    void DestroyTexture(uint32_t tex) override;
    uint32_t CreateDepthTexture(int w, int h, int depthBits) override;
    uint32_t CreateRenderTarget(uint32_t colorTex, int w, int h, int depthBits, uint32_t depthTex,
                                std::string& error) override;
    void DestroyRenderTarget(uint32_t fbo) override;
    void CopyDepth(uint32_t srcFbo, uint32_t dstFbo, int w, int h) override;
    void BindRenderTarget(uint32_t fbo, int w, int h) override;
    void Clear(bool color, bool depth, const Color& c) override;
    uint32_t CreateProgram(const std::string& vs, const std::string& fs,
                           std::vector<UniformInfo>& uniforms, std::string& error) override;
    void DestroyProgram(uint32_t program) override;
    void UseProgram(uint32_t program) override;
    void SetUniform(int location, UniformType type, const float* v, int count) override;
    void SetTexture(int unit, int location, uint32_t tex) override;
    void SetRenderState(const RenderState& s, bool invertCulling) override;
    void Draw(uint32_t mesh, size_t firstIndex, size_t indexCount, bool index32,
              MeshTopology topology) override;
    bool ReadPixels(int x, int y, int w, int h, bool asFloat, void* out) override;
    void Flush() override;
    bool CopyRenderTarget(uint32_t srcFbo, uint32_t dstFbo, int w, int h) override;

private:
    // The state every draw assumes, set once: everything else goes through the device.
    void SetBaseline();
    struct MeshBuffers {
        uint32_t vao = 0, vbo = 0, ibo = 0;
        size_t vboBytes = 0, iboBytes = 0;
    };
    std::unordered_map<uint32_t, MeshBuffers> meshes_;
    std::unordered_map<uint32_t, uint32_t> depthBuffers_;  // fbo -> renderbuffer
    std::unordered_set<uint32_t> depthTextures_;           // sampled with nearest filtering only
    uint32_t nextMesh_ = 0;
    uint32_t program_ = 0;
    uint32_t boundFbo_ = ~0u;
    bool haveState_ = false;
    RenderState state_;
    bool inverted_ = false;
    float maxAniso_ = 1.0f;
    bool anisoExt_ = false;
};

}  // namespace zel
