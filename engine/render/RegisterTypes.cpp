/*
 * Enters the render module's component classes in the type registry, each under a fixed string
 * name, by a single function that fetches the registry and adds them one after another.
 */
#include "engine/render/RegisterTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/CylinderOccluder.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void RegisterRenderTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    // The names are plain strings, so renaming a class does not change its registered name.
    r.Add<Camera>("Camera");
    r.Add<CylinderOccluder>("CylinderOccluder");
    r.Add<Light>("Light");
    r.Add<MeshFilter>("MeshFilter");
    r.Add<MeshRenderer>("MeshRenderer");
    r.Add<ParticleSystem>("ParticleSystem");
    r.Add<RenderSettings>("RenderSettings");
    r.Add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    r.Add<TrailRenderer>("TrailRenderer");
}

}  // namespace zel
