/*
 * Registers AudioSource in the shared type registry under the string "AudioSource".
 */
#include "engine/audio/RegisterTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void RegisterAudioTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Add<AudioSource>("AudioSource");
}

}  // namespace zel
