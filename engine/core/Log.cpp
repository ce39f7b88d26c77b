// Log lines go to stderr above the print level and to every registered sink.
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

#include "engine/core/CallbackList.h"

namespace zel {
namespace {

// Lines may come from a start-up thread while the main thread logs too. Recursive: a sink may
// log.
struct LogState {
    // Atomic because the level is set and read without the mutex.
    std::atomic<LogLevel> printLevel{LogLevel::Info};
    std::recursive_mutex mutex;
    CallbackList<void(const LogEntry&)> sinks;
};

// Built on first use, so logging already works during static initialisation.
LogState& State() {
    static LogState s;
    return s;
}

}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

std::string Excerpt(std::string_view text, size_t max) {
    if (text.size() <= max) return std::string(text);
    // text[cut] is the first byte dropped. If a three-byte character fills bytes 63 to 65, a cut
    // at 64 steps back to 63 and drops it whole. The suffix comes on top of `max`.
    size_t cut = max;
    // Never split a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    // Held through printing and the sinks, so lines from different threads do not interleave. A
    // sink that logs re-enters here, and CallbackList skips the sink already running, which
    // prevents endless recursion.
    std::lock_guard lock(s.mutex);
    if (level >= s.printLevel) {
        // The precision is needed because a string_view need not end in a null.
        std::fprintf(stderr, "zelvora: %s: %.*s\n", ToString(level),
                     static_cast<int>(message.size()), message.data());
    }
    if (s.sinks.empty()) return;
    LogEntry e{level, std::string(message)};
    s.sinks.Invoke(e);
}

void Log::SetPrintLevel(LogLevel level) {
    State().printLevel = level;
}
LogLevel Log::PrintLevel() {
    return State().printLevel;
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    return State().sinks.Add(std::move(sink));
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    State().sinks.Remove(id);
}

// The sink captures `this`, so the object must stay where it is. `entries` is declared before id_
// and therefore exists before the first line can arrive.
LogCapture::LogCapture() : id_(Log::AddSink([this](const LogEntry& e) { entries.push_back(e); })) {}
LogCapture::~LogCapture() {
    Log::RemoveSink(id_);
}

bool LogCapture::Contains(std::string_view text, LogLevel atLeast) const {
    for (const auto& e : entries)
        if (e.level >= atLeast && e.message.find(text) != std::string::npos) return true;
    return false;
}

// Counts this exact level, whereas Contains also accepts higher ones.
int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& e : entries) n += e.level == level;
    return n;
}

}  // namespace zel
