// Crash-safe small-file writes on POSIX: write, fsync, rename, fsync the folder.
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/Host.h"

namespace zel {
namespace {

// Takes the error number as an argument, so it is read before the string building here can change
// errno.
std::string Describe(const char* what, const std::filesystem::path& p, int err) {
    return std::string(what) + " " + p.string() + ": " + std::strerror(err);
}

// With the counter that Replace appends, process 42 writes "save" through a name like
// "save.tmp.42.0". RemoveStaleTemporaries parses this pattern, so the two must change together.
std::string TempPrefix() {
    return ".tmp." + std::to_string(::getpid()) + ".";
}

}  // namespace

void AtomicFile::RemoveStaleTemporaries(const std::filesystem::path& path) {
    const std::string prefix = path.filename().string() + ".tmp.";
    std::error_code ec;
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    // With ec, a folder that cannot be opened gives no entries instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dot = rest.find('.');
        // The first character that is not a digit must be the dot: "42.0" passes with both at 2,
        // while "4x.0" (1 against 2) and ".0" are left alone.
        if (dot == 0 || dot == std::string::npos || rest.find_first_not_of("0123456789") != dot)
            continue;
        // strtol stops at the dot. The pid must be positive for the test below, since kill takes 0
        // and negative numbers as process groups. Signal 0 delivers nothing and only probes; ESRCH
        // alone proves that the process is gone, so a refusal for lack of permission keeps the
        // file.
        const pid_t pid = static_cast<pid_t>(std::strtol(rest.c_str(), nullptr, 10));
        // A temporary of a live process (this one, or a second instance) may be in flight.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::filesystem::remove(entry.path(), ec);
    }
}

namespace {

// Shared by the string and byte vector forms of Read. On any result but Ok, out is left empty;
// error is set for Denied and Failed but not for Missing, which callers may treat as normal.
template <class Bytes>
AtomicFile::ReadStatus ReadInto(const std::filesystem::path& path, size_t maxBytes, Bytes& out,
                                std::string& error) {
    using ReadStatus = AtomicFile::ReadStatus;
    out.clear();
    // Non-blocking, so a FIFO without a writer does not hold the open; the type is checked on
    // the descriptor itself, so nothing can be swapped in between the check and the read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return ReadStatus::Missing;
        error = Describe("cannot open", path, err);
        return err == EACCES || err == EPERM ? ReadStatus::Denied : ReadStatus::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = Describe("cannot read", path, errno);
        ::close(fd);
        return ReadStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot read " + path.string() + ": " +
                (S_ISDIR(st.st_mode) ? "a folder" : "not a regular file");
        ::close(fd);
        return ReadStatus::Failed;
    }
    auto tooLarge = [&] {
        error =
            "cannot read " + path.string() + ": larger than " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        return ReadStatus::Failed;
    };
    // Refuses by the reported size before a buffer is allocated; the loop below checks again by
    // the bytes actually read.
    if (static_cast<uintmax_t>(st.st_size) > maxBytes) return tooLarge();
    // Read in place, one byte more than the size first seen: a file that grew is still read
    // to its end (within the limit).
    size_t got = 0;
    // A 10-byte file gets an 11-byte buffer: the first read can take all 10, and the next returns
    // 0 at the end without the buffer having to grow.
    out.resize(std::min(static_cast<size_t>(st.st_size), maxBytes) + 1);
    for (;;) {
        // The cap of maxBytes + 1 leaves one byte to prove that the file is too large. Passing the
        // limit returns below, so a buffer at the cap is never full here and read is never asked
        // for 0 bytes.
        if (got == out.size()) out.resize(std::min(out.size() * 2, maxBytes + 1));
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Describe("cannot read", path, errno);
            ::close(fd);
            out.clear();
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        if (got > maxBytes) {
            out.clear();
            return tooLarge();
        }
    }
    // Drops the spare bytes, leaving just what was read.
    out.resize(got);
    ::close(fd);
    return ReadStatus::Ok;
}

}  // namespace

AtomicFile::ReadStatus AtomicFile::Read(const std::filesystem::path& path, size_t maxBytes,
                                        std::string& out, std::string& error) {
    return ReadInto(path, maxBytes, out, error);
}

AtomicFile::ReadStatus AtomicFile::Read(const std::filesystem::path& path, size_t maxBytes,
                                        std::vector<uint8_t>& out, std::string& error) {
    return ReadInto(path, maxBytes, out, error);
}

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view text,
                       std::string& error) {
    return Replace(path, {text}, true, error);
}

bool AtomicFile::WriteUnsynced(const std::filesystem::path& path,
                               std::initializer_list<std::string_view> parts, std::string& error) {
    return Replace(path, parts, false, error);
}

// Writes the parts back to back into a temporary beside the target, then renames it over the
// target. Being in the same folder keeps both on one filesystem, which rename requires. Until the
// rename succeeds the old file is untouched.
bool AtomicFile::Replace(const std::filesystem::path& path,
                         std::initializer_list<std::string_view> parts, bool sync,
                         std::string& error) {
    // Shared by all threads of the process, so calls running at once get different temporary
    // names.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        tmp = path;
        tmp += TempPrefix() + std::to_string(counter.fetch_add(1));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const int err = errno;
        // O_EXCL refuses a name already in use, such as one left by an earlier process with the
        // same pid; the next round takes the next number. Other errors end the loop at once, and
        // EEXIST does after 101 tries.
        if (fd < 0 && (err != EEXIST || attempt == 100)) {
            error = Describe("cannot create", tmp, err);
            return false;
        }
    }
    auto fail = [&](const char* what, int err) {
        error = Describe(what, tmp, err);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    for (std::string_view text : parts) {
        size_t done = 0;
        // write may take fewer bytes than asked: if 60 of 100 go out, the next call starts at byte
        // 60.
        while (done < text.size()) {
            ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail("cannot write", errno);
            done += static_cast<size_t>(n);
        }
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on a file with missing contents.
    if (sync && ::fsync(fd) != 0) return fail("cannot sync", errno);
    // Does not use fail, which would close the descriptor a second time; its number might by then
    // belong to another thread's file.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        error = Describe("cannot close", tmp, err);
        return false;
    }
    // rename swaps the file in one step, so a reader opening the path gets the whole old file or
    // the whole new one.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        error = Describe("cannot replace", path, err);
        return false;
    }
    if (sync) {
        // The rename is durable only once the folder's entry is on disk.
        std::filesystem::path dir = path.parent_path();
        if (dir.empty()) dir = ".";
        // A folder that cannot be opened does not fail the call, since the new file is already in
        // place.
        int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    // Reached only after a successful rename, for synced and unsynced writes alike.
    host::FilesWritten();
    return true;
}

}  // namespace zel
