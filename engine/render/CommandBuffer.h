// A recorded list of drawing commands that a camera runs at its attached point (or that runs
// at once through Graphics::ExecuteCommandBuffer). Clearing keeps the storage, so re-recording
// every frame allocates nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace zel {

class Material;
class Mesh;
class Renderer;
class RenderTexture;
class Texture;

class CommandBuffer {
public:
    enum class Op {
        ClearTarget,
        SetTarget,
        SetCameraTarget,
        DrawMesh,
        DrawRenderer,
        Blit,
        SetGlobal
    };
    struct Command {
        Op op;
        bool clearDepth = false, clearColor = false;
        Color color;
        std::shared_ptr<RenderTexture> target;
        std::shared_ptr<Mesh> mesh;
        Ref<Renderer> renderer;
        Mat4 matrix{1.0f};
        std::shared_ptr<Material> material;
        std::shared_ptr<Texture> source;
        int subMesh = 0;
        int pass = -1;  // -1: every pass
        int propertyId = -1;
        Vec4 value{0.0f};
    };

    explicit CommandBuffer(std::string n = {}) : name(std::move(n)) {}
    std::string name;

    void Clear() { commands_.clear(); }
    // Frees the storage too; the list can be recorded again.
    void Release() { std::vector<Command>().swap(commands_); }
    void ClearRenderTarget(bool clearDepth, bool clearColor, const Color& c);
    void SetRenderTarget(std::shared_ptr<RenderTexture> rt);
    // Back to the camera's own target.
    void SetRenderTargetToCamera();
    void DrawMesh(std::shared_ptr<Mesh> mesh, const Mat4& matrix, std::shared_ptr<Material> m,
                  int subMesh = 0, int pass = -1);
    void DrawRenderer(Renderer& r, std::shared_ptr<Material> m, int subMesh = 0, int pass = -1);
    void Blit(std::shared_ptr<Texture> src, std::shared_ptr<RenderTexture> dst,
              std::shared_ptr<Material> m = nullptr, int pass = -1);
    void SetGlobalFloat(const std::string& n, float v);
    void SetGlobalVector(const std::string& n, const Vec4& v);

    const std::vector<Command>& commands() const { return commands_; }
    size_t size() const { return commands_.size(); }

private:
    Command& Push(Op op);
    std::vector<Command> commands_;
};

}  // namespace zel
