// Adds the component classes of the camera room to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterCameraTypes();

}  // namespace zel
