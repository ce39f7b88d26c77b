// Base of everything the cameras draw: materials (shared, or the renderer's own copy), world
// bounds, and the registration with the render module while enabled.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class Material;
class Mesh;

class Renderer : public Component {
public:
    ~Renderer() override;

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    // The renderer's own copy of its first material, made from the shared one on first use
    // and kept; changing it changes only this renderer.
    Material* material();
    std::shared_ptr<Material> materialInstance();

    // Geometry to draw this frame and the matrix it is drawn with.
    virtual Mesh* drawMesh() { return nullptr; }
    virtual Mat4 drawMatrix() const;
    // Called once per camera render before the renderer is culled and drawn (particles and
    // skinned meshes rebuild their geometry here).
    virtual void PrepareDraw() {}
    // World-space box around what is drawn.
    virtual Bounds bounds() const;
    Bounds localBounds() const;

    bool castShadows = true;
    int sortingOrder = 0;
    // Frame in which the geometry was last prepared, so a renderer seen by several cameras
    // rebuilds only once per frame.
    long preparedFrame = -1;

    void OnEnable() override;
    void OnDisable() override;

protected:
    std::vector<std::shared_ptr<Material>> materials_;
    bool ownsInstance_ = false;
    bool registered_ = false;
};

}  // namespace zel
