// Frame times on an absolute grid: late wake-ups do not drift the rate, stalls do not burst.
#include "engine/run/FramePacer.h"

#include <gtest/gtest.h>

using namespace zel;
using std::chrono::microseconds;
using Clock = FramePacer::Clock;

TEST(FramePacer, LateWakeUpsKeepTheGridAndAStallStartsANewOne) {
    FramePacer pacer;
    const double interval = 1.0 / 60.0;
    const Clock::time_point start{};
    Clock::time_point due = pacer.Next(start, interval);
    // Every wake-up comes 300 µs late, the frame takes 2 ms: 600 frames still take 10 s.
    for (int i = 0; i < 599; ++i) due = pacer.Next(due + microseconds(2300), interval);
    EXPECT_NEAR(std::chrono::duration<double>(due - start).count(), 600 * interval, 1e-6);

    // A 100 ms stall: the next frame comes at once, then the grid goes on from there.
    const Clock::time_point late = due + microseconds(100000);
    EXPECT_EQ(pacer.Next(late, interval), late);
    EXPECT_NEAR(std::chrono::duration<double>(pacer.Next(late, interval) - late).count(), interval,
                1e-6);
    // Less than a frame behind, nothing is dropped: the due time lies in the past.
    const Clock::time_point d = pacer.Next(late, interval);
    EXPECT_EQ(pacer.Next(d + microseconds(20000), interval) - d,
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval)));
}

TEST(FramePacer, NoIntervalMeansNowAndANewIntervalStartsFromTheLastFrame) {
    FramePacer pacer;
    const Clock::time_point t{std::chrono::seconds(5)};
    EXPECT_EQ(pacer.Next(t, 0.0), t);
    Clock::time_point due = pacer.Next(t, 0.5);
    EXPECT_EQ(due, t + std::chrono::milliseconds(500));
    EXPECT_EQ(pacer.Next(due, 0.25), due + std::chrono::milliseconds(250));
}
