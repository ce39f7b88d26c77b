// The template lists of the scene.
#include "game/M_Prefabs.h"

namespace zel {

ZEL_COMPONENT(M_Prefabs) {
    r.Field("PlayerPrefabs", &M_Prefabs::PlayerPrefabs);
    r.Field("TowerPrefabs", &M_Prefabs::TowerPrefabs);
}

}  // namespace zel
