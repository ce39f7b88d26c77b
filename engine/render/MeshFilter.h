// Holds the mesh that the MeshRenderer on the same object draws.
#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace zel {

class Mesh;

class MeshFilter : public Component {
public:
    static void Describe(TypeBuilder<MeshFilter>& r);
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }
    // The filter's own copy of its mesh, made on first use (for code that edits vertices).
    std::shared_ptr<Mesh> mesh();

private:
    std::shared_ptr<Mesh> mesh_;
    bool ownsCopy_ = false;
};

}  // namespace zel
