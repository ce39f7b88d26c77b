// Adds the component classes of the player room to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterPlayerTypes();

}  // namespace zel
