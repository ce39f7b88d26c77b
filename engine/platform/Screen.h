// The size of what the game draws into (window or offscreen surface), in pixels. Each world has
// its own: the display copies its size into the world it is attached to; everything else reads
// the current world's.
#pragma once

#include "engine/run/WorldLocal.h"

namespace zel {

namespace detail {
struct ScreenSize {
    int width = 540;
    int height = 960;
};
}  // namespace detail

class Screen {
public:
    static int width() { return size_->width; }
    static int height() { return size_->height; }
    static void SetSize(int w, int h) { SetSize(World::Current(), w, h); }
    static void SetSize(World& world, int w, int h) { size_.in(world) = {w, h}; }

private:
    static inline WorldLocal<detail::ScreenSize> size_;
};

}  // namespace zel
