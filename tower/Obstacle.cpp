// Registration of the obstacle marker.
#include "tower/Obstacle.h"

#include "engine/scene/TypeRegistry.h"

namespace zel {

ZEL_COMPONENT(Obstacle) {
    r.Field("body", &Obstacle::body);
}

}  // namespace zel
