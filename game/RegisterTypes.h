// Adds the component classes of the game room to the type registry and gives the rooms under
// the game (tower, player, camera rig) their look-ups of the running level; called once at
// start-up.
#pragma once

namespace zel {

void RegisterGameTypes();

}  // namespace zel
