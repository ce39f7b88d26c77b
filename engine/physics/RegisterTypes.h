// Adds the component classes of the physics module to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterPhysicsTypes();

}  // namespace zel
