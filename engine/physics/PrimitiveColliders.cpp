// Matching colliders for primitives: box, sphere and capsule shapes where they fit exactly (a
// cylinder gets a capsule, as is usual), the exact triangles for the plane, quad and torus.
#include "engine/physics/PrimitiveColliders.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"

namespace zel {

bool AddPrimitiveCollider(GameObject& go, PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Cube:
            go.AddComponent<BoxCollider>();  // unit size by default
            return true;
        case PrimitiveType::Sphere:
            go.AddComponent<SphereCollider>();  // radius 0.5 by default
            return true;
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder:
            go.AddComponent<CapsuleCollider>();  // radius 0.5, height 2, along y by default
            return true;
        case PrimitiveType::Plane:
        case PrimitiveType::Quad:
        case PrimitiveType::Torus: {
            auto mesh = Primitives::Get(t);
            go.AddComponent<MeshCollider>()->SetMesh(mesh->vertices(), mesh->triangles());
            return true;
        }
    }
    return false;
}

GameObject* CreatePrimitive(Scene& scene, PrimitiveType t, const std::string& name) {
    GameObject* go = Primitives::CreateVisual(scene, t, name);
    AddPrimitiveCollider(*go, t);
    return go;
}

}  // namespace zel
