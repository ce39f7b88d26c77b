// Registration of the stun-object marker.
#include "tower/TowerObject.h"

#include "engine/scene/TypeRegistry.h"
#include "tower/Trampoline.h"

namespace zel {

ZEL_COMPONENT(TowerObject) {
    r.Field("body", &TowerObject::body);
    r.Field("trampoline", &TowerObject::trampoline);
}

}  // namespace zel
