// The offscreen GLES context that GPU benchmarks draw on: made on first use, kept for the run.
// A program that cannot have one says why and stops.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/Display.h"

namespace zel::bench {

inline Display& OffscreenDisplay(const char* program) {
    static std::unique_ptr<Display> d = [program] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        DisplayOptions o;
        o.headless = true;
        std::string error;
        auto disp = Display::Create(o, error);
        if (!disp) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            std::exit(1);
        }
        return disp;
    }();
    return *d;
}

}  // namespace zel::bench
