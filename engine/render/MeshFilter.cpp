// Mesh holder registration and the per-filter copy.
#include "engine/render/MeshFilter.h"

#include "engine/render/Mesh.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (mesh_ && !ownsCopy_) {
        mesh_ = std::make_shared<Mesh>(*mesh_);
        ownsCopy_ = true;
    }
    return mesh_;
}

ZEL_COMPONENT(MeshFilter) {
    r.Property("mesh", &MeshFilter::SetSharedMesh);
}

}  // namespace zel
