// Adds the component classes of the interface module to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterUiTypes();

}  // namespace zel
