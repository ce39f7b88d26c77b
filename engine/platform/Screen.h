// The size of what the game draws into (window or offscreen surface), in pixels. The window
// code sets it; everything else reads it.
#pragma once

namespace zel {

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static void SetSize(int w, int h) {
        width_ = w;
        height_ = h;
    }

private:
    static inline int width_ = 540;
    static inline int height_ = 960;
};

}  // namespace zel
