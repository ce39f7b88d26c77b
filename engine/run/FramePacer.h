// When the next frame of a windowed run is due. Frames sit on a grid of absolute times
// (start + n · interval), so a late wake-up does not push every later frame back and the rate
// holds exactly; after a stall longer than a frame the grid starts again from now instead of
// running frames back to back to catch up.
#pragma once

#include <chrono>

namespace zel {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // The time the next frame is due, asked at `now`, for frames `interval` seconds apart
    // (0 or less: at once). A changed interval starts a new grid from the last frame.
    Clock::time_point Next(Clock::time_point now, double interval);

private:
    Clock::time_point due_{};
    double interval_ = 0.0;
    bool started_ = false;
};

}  // namespace zel
