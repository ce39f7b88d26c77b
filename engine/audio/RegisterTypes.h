// Adds the component classes of the audio module to the type registry; called once at start-up.
#pragma once

namespace zel {

void RegisterAudioTypes();

}  // namespace zel
