// The drawing core: resolving a pass's uniforms from the per-draw, material and global values,
// render state, Blit and command lists.
#include "engine/render/Graphics.h"

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace zel {
namespace {

// Turns draw requests into GPU device calls, keeping the current target, view-projection matrix,
// culling switch and per-draw uniform values in one process-wide state. SetupCamera and
// SetRenderTarget prepare that state. DrawMesh and Blit then reset the per-draw values and go
// through DrawPass, which uploads the mesh, resolves the pass's uniforms and issues the draw.
// Command lists replay through the same functions, so they change the same target and globals as
// direct calls.
struct Ids {
    int objectToWorld = Shader::PropertyToID("zel_ObjectToWorld");
    int worldToObject = Shader::PropertyToID("zel_WorldToObject");
    int mvp = Shader::PropertyToID("zel_MatrixMVP");
    int v = Shader::PropertyToID("zel_MatrixV");
    int p = Shader::PropertyToID("zel_MatrixP");
    int vp = Shader::PropertyToID("zel_MatrixVP");
    int cameraPos = Shader::PropertyToID("zel_CameraPos");
    int projParams = Shader::PropertyToID("zel_ProjectionParams");
    int screenParams = Shader::PropertyToID("zel_ScreenParams");
    int mainTex = Shader::PropertyToID("_MainTex");
};
// The ids are looked up once, on the first call, so later draws skip the name lookups.
const Ids& I() {
    static Ids ids;
    return ids;
}

// A null target stands for the screen. vp duplicates the global matrix so DrawPass can build an
// MVP without a lookup; copyMaterial and quad stay null until Blit first needs them.
struct State {
    bool invertCulling = false;
    RenderTexture* target = nullptr;
    Mat4 vp{1.0f};
    ShaderProperties perDraw;
    std::shared_ptr<Material> copyMaterial;
    std::shared_ptr<Mesh> quad;
};
State& S() {
    static State s;
    return s;
}

Mesh& FullScreenQuad() {
    State& s = S();
    if (!s.quad) {
        s.quad = std::make_shared<Mesh>();
        s.quad->name = "full-screen quad";
        // Under the identity MVP that Blit sets, positions from -1 to 1 are already clip
        // coordinates covering the whole target.
        s.quad->SetVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
        s.quad->SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // Both triangles run clockwise with y up: bottom left, top left, top right, then bottom
        // left, top right, bottom right.
        s.quad->SetTriangles({0, 3, 2, 0, 2, 1});
    }
    return *s.quad;
}

// The first hit wins and mat may be null. A null result means nobody set the value, and DrawPass
// then substitutes a default.
const PropertyValue* Resolve(int id, const Material* mat) {
    if (const PropertyValue* v = S().perDraw.Find(id)) return v;
    if (mat)
        if (const PropertyValue* v = mat->properties().Find(id)) return v;
    return Shader::globals().Find(id);
}

}  // namespace

void Graphics::SetRenderTarget(RenderTexture* rt) {
    // A render texture that stands for the screen becomes null, so the size choice here and in
    // DrawPass has one case for the screen.
    if (rt && rt->isScreen()) rt = nullptr;
    State& s = S();
    s.target = rt;
    RenderTexture::SetActive(rt);
    if (rt) {
        FramebufferHandle fbo = rt->Framebuffer();
        Gpu().BindRenderTarget(fbo, rt->width(), rt->height());
    } else {
        Gpu().BindRenderTarget({}, Screen::width(), Screen::height());
    }
}

RenderTexture* Graphics::renderTarget() {
    return S().target;
}

void Graphics::ClearRenderTarget(bool clearDepth, bool clearColor, const Color& c) {
    // A target switched by RenderTexture::SetActive since the last bind takes effect here.
    if (RenderTexture::active() != S().target) SetRenderTarget(RenderTexture::active());
    Gpu().Clear(clearColor, clearDepth, c);
}

void Graphics::SetInvertCulling(bool invert) {
    // Takes effect at the next DrawPass, which hands the flag to SetRenderState.
    S().invertCulling = invert;
}
bool Graphics::invertCulling() {
    return S().invertCulling;
}

void Graphics::SetupCamera(const Mat4& view, const Mat4& proj, const Vec3& cameraPos,
                           float nearClip, float farClip) {
    const Ids& ids = I();
    ShaderProperties& g = Shader::globals();
    g.SetMatrix(ids.v, view);
    g.SetMatrix(ids.p, proj);
    // The view applies first, then the projection; DrawPass multiplies the object matrix on the
    // right.
    S().vp = proj * view;
    g.SetMatrix(ids.vp, S().vp);
    g.SetVector(ids.cameraPos, Vec4(cameraPos, 1.0f));
    // Near 0.5 and far 1000 give (1, 0.5, 1000, 0.001). A far plane of 0 stores 0 instead of
    // dividing by it.
    g.SetVector(ids.projParams, Vec4(1.0f, nearClip, farClip, farClip != 0 ? 1.0f / farClip : 0));
}

bool Graphics::DrawPass(Mesh& mesh, int subMesh, const Mat4& matrix, const Material* mat,
                        Shader& shader, int passIndex) {
    // A pass that cannot be prepared ends the draw before the mesh is uploaded or any device state
    // changes.
    ShaderPass* pass = shader.Prepare(passIndex);
    if (!pass) return false;
    if (subMesh < 0 || subMesh >= mesh.subMeshCount()) return false;
    size_t count = mesh.triangles(subMesh).size();
    // An empty sub-mesh counts as success: the pass is usable, there is just nothing to draw.
    if (count == 0) return true;
    GpuDevice& gpu = Gpu();
    MeshHandle handle = mesh.Upload();
    State& s = S();
    const Ids& ids = I();
    // Per-draw values win over material and global ones (Blit sets its own matrices first).
    if (!s.perDraw.Has(ids.mvp)) {
        // Filled in by the first pass of a DrawMesh call and reused by its later passes, since
        // DrawMesh clears these values once, before its loop.
        s.perDraw.SetMatrix(ids.objectToWorld, matrix);
        s.perDraw.SetMatrix(ids.worldToObject, glm::inverse(matrix));
        s.perDraw.SetMatrix(ids.mvp, s.vp * matrix);
    }
    RenderTexture* t = s.target;
    int w = t ? t->width() : Screen::width(), h = t ? t->height() : Screen::height();
    // An 800 by 600 target gives (800, 600, 1.00125, 1.00167).
    s.perDraw.SetVector(ids.screenParams, Vec4(static_cast<float>(w), static_cast<float>(h),
                                               1.0f + 1.0f / static_cast<float>(w),
                                               1.0f + 1.0f / static_cast<float>(h)));
    gpu.UseProgram(pass->program);
    // Counts samplers alone, so textures take units 0, 1, 2 in binding order whatever uniforms lie
    // between them.
    int unit = 0;
    static const float kZero[16] = {};
    for (const ShaderPass::Binding& b : pass->uniforms) {
        const PropertyValue* v = Resolve(b.propertyId, mat);
        // A 256 by 128 texture yields (1/256, 1/128, 256, 128); without a texture all four are 1.
        if (b.texelSize) {
            Texture* tex = v ? v->tex() : nullptr;
            Vec4 ts =
                tex ? Vec4(1.0f / tex->width(), 1.0f / tex->height(),
                           static_cast<float>(tex->width()), static_cast<float>(tex->height()))
                    : Vec4(1.0f);
            gpu.SetUniform(b.location, b.type, &ts.x, 1);
            continue;
        }
        switch (b.type) {
            case UniformType::Float:
            case UniformType::Vec2:
            case UniformType::Vec3:
            case UniformType::Vec4:
            case UniformType::Int:
                // A missing number becomes zero here; below, a missing matrix becomes the
                // identity.
                gpu.SetUniform(b.location, b.type, v ? &v->v.x : kZero, 1);
                break;
            case UniformType::Mat4: {
                Mat4 m = v ? v->m : Mat4(1.0f);
                gpu.SetUniform(b.location, b.type, &m[0][0], 1);
                break;
            }
            case UniformType::Sampler2D: {
                Texture* tex = v ? v->tex() : nullptr;
                TextureHandle handleTex = tex ? tex->Bind() : TextureHandle{};
                // Covers both an unset texture and one whose Bind returns an empty handle, so the
                // sampler reads white.
                if (!handleTex) handleTex = Texture2D::White().Bind();
                gpu.SetTexture(unit, b.location, handleTex);
                ++unit;
                break;
            }
            case UniformType::Other:
                break;
        }
    }
    gpu.SetRenderState(pass->state, s.invertCulling);
    // Sub-meshes share one index buffer, so the draw starts after the indices of the earlier ones.
    gpu.Draw(handle, mesh.subMeshStart(subMesh), count, mesh.indexFormat() == IndexFormat::UInt32,
             mesh.topology(subMesh));
    return true;
}

void Graphics::DrawMesh(Mesh& mesh, int subMesh, const Mat4& matrix, Material& mat, int pass,
                        Shader* shader) {
    Shader* sh = shader ? shader : mat.shader().get();
    if (!sh) return;
    // DrawPass computes matrices when no MVP is present. One left from the previous draw would
    // place this mesh at the other object's position.
    S().perDraw.Clear();
    if (pass >= 0) {
        DrawPass(mesh, subMesh, matrix, &mat, *sh, pass);
        return;
    }
    // The results are ignored, so a pass that fails does not stop the ones after it.
    for (int i = 0; i < sh->passCount(); ++i) DrawPass(mesh, subMesh, matrix, &mat, *sh, i);
}

void Graphics::Blit(Texture* src, RenderTexture* dst, Material* mat, int pass) {
    State& s = S();
    // A plain copy between render textures of one size and format needs no shader pass.
    auto* srcRt = dynamic_cast<RenderTexture*>(src);
    // A size change such as 512 to 256 fails this test and goes through the shader, as do the
    // screen and a texture copied onto itself.
    if (!mat && srcRt && dst && srcRt != dst && !srcRt->isScreen() && !dst->isScreen() &&
        srcRt->width() == dst->width() && srcRt->height() == dst->height() &&
        srcRt->format() == dst->format()) {
        const FramebufferHandle from = srcRt->Framebuffer();
        SetRenderTarget(dst);
        // An empty source handle or a refused copy falls through to the shader path below.
        if (from && Gpu().CopyRenderTarget(from, dst->Framebuffer(), dst->width(), dst->height()))
            return;
    }
    if (!mat) {
        if (!s.copyMaterial) s.copyMaterial = std::make_shared<Material>("Hidden/BlitCopy");
        mat = s.copyMaterial.get();
    }
    Shader* sh = mat->shader().get();
    if (!sh) return;
    SetRenderTarget(dst);
    // The quad has a fixed winding, so a mirrored view's inverted culling must not apply to it;
    // the caller's setting returns at the end.
    bool inverted = s.invertCulling;
    s.invertCulling = false;
    const Ids& ids = I();
    Mesh& quad = FullScreenQuad();
    // Pass 2 runs the loop once, for 2; pass -1 on a three-pass shader runs 0 to 2.
    int first = pass >= 0 ? pass : 0, last = pass >= 0 ? pass : sh->passCount() - 1;
    for (int i = first; i <= last; ++i) {
        s.perDraw.Clear();
        Mat4 id(1.0f);
        // Identity matrices set per draw hide the camera's globals, and the MVP among them keeps
        // DrawPass from computing its own.
        s.perDraw.SetMatrix(ids.objectToWorld, id);
        s.perDraw.SetMatrix(ids.worldToObject, id);
        s.perDraw.SetMatrix(ids.mvp, id);
        s.perDraw.SetMatrix(ids.v, id);
        s.perDraw.SetMatrix(ids.p, id);
        s.perDraw.SetMatrix(ids.vp, id);
        if (src) s.perDraw.SetTextureBorrowed(ids.mainTex, src);
        DrawPass(quad, 0, id, mat, *sh, i);
    }
    // Drops the raw src pointer, so no later lookup can reach a texture that may be gone by then.
    s.perDraw.Clear();
    s.invertCulling = inverted;
}

// Commands run in list order on the shared state. The target and globals set by the last of them
// stay in force afterwards.
void Graphics::ExecuteCommandBuffer(const CommandBuffer& cb, RenderTexture* cameraTarget) {
    using Op = CommandBuffer::Op;
    for (const CommandBuffer::Command& k : cb.commands()) {
        switch (k.op) {
            case Op::ClearTarget:
                ClearRenderTarget(k.clearDepth, k.clearColor, k.color);
                break;
            case Op::SetTarget:
                SetRenderTarget(k.target.get());
                break;
            case Op::SetCameraTarget:
                SetRenderTarget(cameraTarget);
                break;
            case Op::DrawMesh:
                DrawMesh(*k.mesh, k.subMesh, k.matrix, *k.material, k.pass);
                break;
            case Op::DrawRenderer:
                // A renderer that no longer resolves is skipped. PrepareDraw runs before its mesh
                // and matrix are read.
                if (Renderer* r = k.renderer.get()) {
                    r->PrepareDraw();
                    if (Mesh* m = r->drawMesh())
                        DrawMesh(*m, k.subMesh, r->drawMatrix(), *k.material, k.pass);
                }
                break;
            case Op::Blit: {
                RenderTexture* back = S().target;
                Blit(k.source.get(), k.target.get(), k.material.get(), k.pass);
                (void)back;
                break;
            }
            case Op::SetGlobal:
                // For this command subMesh is a type tag: 0 stores a float from value.x, anything
                // else the whole vector.
                if (k.subMesh == 0)
                    Shader::globals().SetFloat(k.propertyId, k.value.x);
                else
                    Shader::globals().SetVector(k.propertyId, k.value);
                break;
        }
    }
}

bool Graphics::ReadPixels(int x, int y, int w, int h, bool asFloat, void* out) {
    // Follows a target switched through RenderTexture::SetActive, as ClearRenderTarget does, so
    // the read comes from the active one.
    if (RenderTexture::active() != S().target) SetRenderTarget(RenderTexture::active());
    return Gpu().ReadPixels(x, y, w, h, asFloat, out);
}

}  // namespace zel
