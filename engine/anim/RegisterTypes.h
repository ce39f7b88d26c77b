// Adds the component classes of the animation module to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterAnimTypes();

}  // namespace zel
