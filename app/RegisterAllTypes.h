// The program's component classes: the engine's and every room's, added to the type registry.
// Called once by each main (the game, the test and benchmark programs) before any world exists.
#pragma once

namespace zel {

void RegisterAllTypes();

}  // namespace zel
