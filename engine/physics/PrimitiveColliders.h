// The collider that matches a built-in mesh, and the primitive objects that carry one. Physics
// builds on the renderer's meshes, never the other way round.
#pragma once

#include <string>

#include "engine/render/Primitives.h"

namespace zel {

// Adds a box, sphere or capsule collider sized like the primitive (a cylinder gets a capsule,
// the plane and quad a thin box, the torus nothing); false when no collider was added.
bool AddPrimitiveCollider(GameObject& go, PrimitiveType t);

// A new object with a MeshFilter, a MeshRenderer drawing the default lit material and the
// matching collider.
GameObject* CreatePrimitive(Scene& scene, PrimitiveType t, const std::string& name = "");

}  // namespace zel
