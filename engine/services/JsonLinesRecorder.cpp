// One write() per line on an O_APPEND descriptor, so a line is never interleaved or split by
// another writer; no fsync: losing the last calls in a crash is acceptable for a local log.
#include "engine/services/JsonLinesRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace zel {

JsonLinesRecorder::JsonLinesRecorder(std::filesystem::path file) : path_(std::move(file)) {}

JsonLinesRecorder::~JsonLinesRecorder() {
    if (fd_ >= 0) ::close(fd_);
}

bool JsonLinesRecorder::Record(const nlohmann::json& call) {
    auto fail = [this](const std::string& what) {
        // Once per failure streak: a full disk should not flood the log every frame.
        if (!reportedFailure_)
            Log::Error("service log: " + what + " " + path_.string() + ": " + std::strerror(errno) +
                       "; calls are not kept until it works again");
        reportedFailure_ = true;
        return false;
    };
    if (fd_ < 0) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd_ < 0) return fail("cannot open");
    }
    std::string line = call.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    ssize_t n;
    do {
        n = ::write(fd_, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(line.size())) {
        if (n >= 0) errno = ENOSPC;
        // A short write leaves part of a line; end it so the next line stays readable.
        if (n > 0) {
            ssize_t ignored = ::write(fd_, "\n", 1);
            (void)ignored;
        }
        return fail("cannot append to");
    }
    reportedFailure_ = false;
    return true;
}

}  // namespace zel
