// The collider that matches a built-in mesh, added by Primitives::CreatePrimitive. Kept apart
// so the renderer builds before the physics module exists.
#pragma once

#include "engine/render/Primitives.h"

namespace zel {

// Adds a box, sphere or capsule collider sized like the primitive (a cylinder gets a capsule,
// the plane and quad a thin box, the torus nothing); false when no collider was added.
bool AddPrimitiveCollider(GameObject& go, PrimitiveType t);

}  // namespace zel
