#include <chrono>
#include <thread>

#include "engine/platform/Host.h"

namespace zel::host {

void RunFrames(const std::function<double()>& interval, const std::function<bool(float)>& frame,
               const std::function<void()>& done) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (;;) {
        auto due = last + std::chrono::duration<double>(interval());
        std::this_thread::sleep_until(due);
        auto now = Clock::now();
        bool more = frame(std::chrono::duration<float>(now - last).count());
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
