// Whole-file reads of outside files (preferences, replays, content) with a size limit, and
// crash-safe writes for small stored files (preferences, device id): the new content goes to a
// temporary file that is synced and renamed over the old one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class AtomicFile {
public:
    // Denied: the file exists but this process may not read it (it is not damaged).
    enum class ReadStatus { Ok, Missing, Denied, Failed };
    // Reads the whole file if it is a regular file of at most `maxBytes`; on Denied or Failed,
    // `error` says why. Anything else (a folder, a FIFO, a device such as /dev/zero) is refused
    // without being read, and a FIFO is opened without waiting for a writer.
    static ReadStatus Read(const std::filesystem::path& path, size_t maxBytes, std::string& out,
                           std::string& error);
    static ReadStatus Read(const std::filesystem::path& path, size_t maxBytes,
                           std::vector<uint8_t>& out, std::string& error);
    // Writes `text` to a temporary "<path>.tmp.<pid>.<n>" of its own (so two processes never
    // share one), fsyncs it, renames it over `path` and fsyncs the folder. On failure the old
    // file is untouched, the temporary is removed and `error` names the step.
    static bool Write(const std::filesystem::path& path, std::string_view text, std::string& error);
    // The same without the syncs, for files that only save work and are made again when lost or
    // damaged (stored bakes): `parts` one after the other. A reader still never sees half a file.
    static bool WriteUnsynced(const std::filesystem::path& path,
                              std::initializer_list<std::string_view> parts, std::string& error);
    // Removes temporaries of `path` left by processes that no longer run (killed mid-write).
    static void RemoveStaleTemporaries(const std::filesystem::path& path);

private:
    static bool Replace(const std::filesystem::path& path,
                        std::initializer_list<std::string_view> parts, bool sync,
                        std::string& error);
};

}  // namespace zel
