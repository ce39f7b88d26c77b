// Adds the component classes of the game room to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterGameTypes();

}  // namespace zel
