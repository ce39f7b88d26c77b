// Adds the component classes of the tower room to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterTowerTypes();

}  // namespace zel
