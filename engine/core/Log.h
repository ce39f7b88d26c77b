// The engine's single log: levels, stderr output, and sinks that tests use to capture lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogEntry {
    LogLevel level;
    std::string message;
};

class Log {
public:
    static void Write(LogLevel level, std::string_view message);
    static void Debug(std::string_view m) { Write(LogLevel::Debug, m); }
    static void Info(std::string_view m) { Write(LogLevel::Info, m); }
    static void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
    static void Error(std::string_view m) { Write(LogLevel::Error, m); }

    // Lines below this level are not printed to stderr (sinks still see every line).
    static void SetPrintLevel(LogLevel level);
    static LogLevel PrintLevel();

    using Sink = std::function<void(const LogEntry&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects every log line while it lives; tests read `entries`.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries;
    bool Contains(std::string_view text, LogLevel atLeast = LogLevel::Debug) const;
    int Count(LogLevel level) const;

private:
    int id_;
};

const char* ToString(LogLevel level);

// `text` for a message, cut to about `max` bytes with the full length named, so a
// hostile value of megabytes never lands whole in a log line.
std::string Excerpt(std::string_view text, size_t max = 64);

}  // namespace zel
