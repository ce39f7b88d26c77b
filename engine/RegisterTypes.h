// Adds every engine module's component classes to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterEngineTypes();

}  // namespace zel
