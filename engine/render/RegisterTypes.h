// Adds the component classes of the render module to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterRenderTypes();

}  // namespace zel
