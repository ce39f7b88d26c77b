// Log lines from more than one thread (the start-up scene read runs beside the display).
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace zel;

TEST(Log, LinesFromTwoThreadsAllReachTheSinks) {
    LogLevel was = Log::PrintLevel();
    Log::SetPrintLevel(LogLevel::Error);  // keep stderr quiet
    {
        LogCapture log;
        constexpr int kLines = 20000;
        auto write = [](const char* who) {
            for (int i = 0; i < kLines; ++i) Log::Write(LogLevel::Info, who);
        };
        std::thread other(write, "other");
        write("main");
        other.join();
        ASSERT_EQ(log.entries.size(), size_t(2 * kLines));
        size_t fromOther = 0;
        for (const LogEntry& e : log.entries) fromOther += e.message == "other";
        EXPECT_EQ(fromOther, size_t(kLines));
    }
    Log::SetPrintLevel(was);
}
