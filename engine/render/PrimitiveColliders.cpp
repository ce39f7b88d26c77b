// Matching colliders for primitives, when the physics module is part of the build.
#include "engine/render/PrimitiveColliders.h"

#include "engine/scene/GameObject.h"

namespace zel {

bool AddPrimitiveCollider(GameObject&, PrimitiveType) {
    // The physics colliders land separately; until then primitives have no collider.
    return false;
}

}  // namespace zel
