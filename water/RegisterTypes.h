// Adds the component classes of the water room to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterWaterTypes();

}  // namespace zel
