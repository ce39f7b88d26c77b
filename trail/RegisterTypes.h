// Adds the component classes of the trail room to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterTrailTypes();

}  // namespace zel
