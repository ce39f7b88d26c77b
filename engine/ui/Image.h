// A filled rectangle: a colour, or a sprite tinted by the colour.
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace zel {

class Image : public Graphic {
public:
    static void Describe(TypeBuilder<Image>& r);
    std::shared_ptr<Sprite> sprite;  // none: a plain colour
};

}  // namespace zel
