// The side walls, their renderer and the bounds handed to the volume-light material.
#include "water/WaterVolumeLightRenderer.h"

#include "engine/render/Gizmos.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "water/Utils.h"

namespace zel {

// Existing renderer and filter components are reused and missing ones added. The mesh is built
// once from the field values at this moment.
void WaterVolumeLightRenderer::Start() {
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!renderer) renderer = gameObject().AddComponent<MeshRenderer>();
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter) filter = gameObject().AddComponent<MeshFilter>();
    m_MeshRenderer = renderer;
    m_MeshFilter = filter;
    m_waterBodyMesh = Utils::GenerateLiquidBodyMesh(width, length, depth, geometryCellSize);
    filter->SetSharedMesh(m_waterBodyMesh);
    renderer->SetSharedMaterial(material);
    // The material is dereferenced below, so a failed check has to leave here; the mesh is already
    // assigned by then.
    if (!Require(*this, material, "material")) return;
    // On the asset itself: every renderer sharing the material sees the same box.
    Vec3 p = transform().position();
    // The object's position is the centre of the surface, not of the box. At (10, 2, 5) with width
    // 4, length 6 and depth 3, the bounds run from (8, −1, 2) to (12, 2, 8).
    material->SetVector("_BoundsMin",
                        Vec4(p.x - width * 0.5f, p.y - depth, p.z - length * 0.5f, 0));
    material->SetVector("_BoundsMax", Vec4(p.x + width * 0.5f, p.y, p.z + length * 0.5f, 0));
    // xyz is the upward normal and w the surface's world height.
    material->SetVector("_WaterPlane", Vec4(0, 1, 0, p.y));
}

// Reads the fields on every call, so the outline follows later edits that the mesh does not.
void WaterVolumeLightRenderer::LateUpdate() {
    if (!Gizmos::enabled()) return;
    Utils::DrawWireCube(transform().position(), transform().eulerAngles().y, width, length, -depth,
                        0, Color(1, 0.92f, 0.016f, 1));
}

// The m_ members are left out because Start fills them.
ZEL_COMPONENT(WaterVolumeLightRenderer) {
    r.Field("geometryCellSize", &WaterVolumeLightRenderer::geometryCellSize);
    r.Field("width", &WaterVolumeLightRenderer::width);
    r.Field("length", &WaterVolumeLightRenderer::length);
    r.Field("depth", &WaterVolumeLightRenderer::depth);
    r.Field("material", &WaterVolumeLightRenderer::material);
}

}  // namespace zel
