// Image registration; drawing is done by the interface renderer.
#include "engine/ui/Image.h"

namespace zel {

ZEL_COMPONENT(Image) {
    DescribeGraphic(r);
    r.Field("sprite", &Image::sprite);
}

}  // namespace zel
