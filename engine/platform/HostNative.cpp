/*
 * Runs the desktop frame loop on the calling thread, sleeping until the pacer's next time before
 * each frame; the other two hooks need no work here.
 */
#include <chrono>
#include <thread>

#include "engine/platform/Host.h"
#include "engine/run/FramePacer.h"

namespace zel::host {

void RunFrames(const std::function<double()>& interval, const std::function<bool(float)>& frame,
               const std::function<void()>& done) {
    using Clock = FramePacer::Clock;
    FramePacer pacer;
    auto last = Clock::now();
    for (;;) {
        std::this_thread::sleep_until(pacer.Next(Clock::now(), interval()));
        auto now = Clock::now();
        bool more = frame(std::chrono::duration<float>(now - last).count());
        // The next step counts from before this frame's work, so that work is included.
        last = now;
        if (!more) break;
    }
    done();
}

bool PresentsItself() {
    return false;
}

void FilesWritten() {}

}  // namespace zel::host
