// Mesh renderer: geometry from the MeshFilter.
#include "engine/render/MeshRenderer.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

// Uses sharedMesh(), since mesh() would give the filter a copy of its own just for drawing. Null,
// for want of a filter or a mesh, makes RenderModule's Cull skip this renderer.
Mesh* MeshRenderer::drawMesh() {
    MeshFilter* f = filter_.get();
    if (!f) {
        f = GetComponent<MeshFilter>();
        filter_ = f;
    }
    return f ? f->sharedMesh().get() : nullptr;
}

ZEL_COMPONENT(MeshRenderer) {
    r.Property("material", &Renderer::SetSharedMaterial);
    r.Property("materials", &Renderer::SetSharedMaterials);
    r.Field("sortingOrder", &Renderer::sortingOrder);
}

}  // namespace zel
