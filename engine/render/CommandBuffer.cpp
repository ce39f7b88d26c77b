// Recording commands.
#include "engine/render/CommandBuffer.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace zel {

// Records drawing work as a list of plain Command entries, executing nothing itself. Each
// recording method appends one entry through Push and fills in the fields its operation uses,
// leaving the others at their defaults. The order of calls is the order of the list. Push returns
// a reference into the vector, so it must be filled before the next Push, which may move the
// storage.
CommandBuffer::Command& CommandBuffer::Push(Op op) {
    commands_.emplace_back();
    commands_.back().op = op;
    return commands_.back();
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, const Color& c) {
    Command& k = Push(Op::ClearTarget);
    k.clearDepth = clearDepth;
    k.clearColor = clearColor;
    k.color = c;
}

void CommandBuffer::SetRenderTarget(std::shared_ptr<RenderTexture> rt) {
    Push(Op::SetTarget).target = std::move(rt);
}

void CommandBuffer::SetRenderTargetToCamera() {
    Push(Op::SetCameraTarget);
}

void CommandBuffer::DrawMesh(std::shared_ptr<Mesh> mesh, const Mat4& matrix,
                             std::shared_ptr<Material> m, int subMesh, int pass) {
    // An incomplete draw is dropped here without an entry, so size() does not grow.
    if (!mesh || !m) return;
    Command& k = Push(Op::DrawMesh);
    k.mesh = std::move(mesh);
    k.matrix = matrix;
    k.material = std::move(m);
    k.subMesh = subMesh;
    k.pass = pass;
}

void CommandBuffer::DrawRenderer(Renderer& r, std::shared_ptr<Material> m, int subMesh, int pass) {
    if (!m) return;
    Command& k = Push(Op::DrawRenderer);
    k.renderer = Ref<Renderer>(&r);
    k.material = std::move(m);
    k.subMesh = subMesh;
    k.pass = pass;
}

void CommandBuffer::Blit(std::shared_ptr<Texture> src, std::shared_ptr<RenderTexture> dst,
                         std::shared_ptr<Material> m, int pass) {
    // Unlike the draws, a blit is recorded even when its source, destination or material is null.
    Command& k = Push(Op::Blit);
    k.source = std::move(src);
    k.target = std::move(dst);
    k.material = std::move(m);
    k.pass = pass;
}

void CommandBuffer::SetGlobalFloat(const std::string& n, float v) {
    Command& k = Push(Op::SetGlobal);
    k.propertyId = Shader::PropertyToID(n);
    k.value = Vec4(v, 0, 0, 0);
    // subMesh has no mesh meaning for SetGlobal; it tells whoever runs the list how to read value,
    // here as x alone.
    k.subMesh = 0;  // kind: float
}

void CommandBuffer::SetGlobalVector(const std::string& n, const Vec4& v) {
    Command& k = Push(Op::SetGlobal);
    k.propertyId = Shader::PropertyToID(n);
    k.value = v;
    k.subMesh = 1;  // kind: vector
}

}  // namespace zel
