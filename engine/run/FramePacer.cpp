#include "engine/run/FramePacer.h"

namespace zel {

FramePacer::Clock::time_point FramePacer::Next(Clock::time_point now, double interval) {
    if (interval <= 0.0) {
        started_ = false;
        return now;
    }
    const auto step =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    if (!started_ || interval != interval_) {
        // The first frame of a grid is due one interval after the one just run.
        due_ = (started_ ? due_ : now) + step;
        if (due_ < now) due_ = now;
        started_ = true;
        interval_ = interval;
        return due_;
    }
    due_ += step;
    if (due_ + step < now) due_ = now;  // more than a frame behind: drop the missed ones
    return due_;
}

}  // namespace zel
