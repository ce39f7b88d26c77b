// Integer preferences under string keys, kept in one file ("prefs.json") in a data folder.
// Every change is written at once, crash-safe (a value set to what the file already holds is not
// written again); a damaged file is set aside, never lost.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace zel {

class PrefsStore {
public:
    static constexpr const char* kFileName = "prefs.json";
    // Distinct damaged files kept aside at most; beyond that changes are no longer stored.
    static constexpr int kMaxAsideCopies = 100;
    // A larger file is not ours (the stored values take a few hundred bytes): set aside unread.
    static constexpr size_t kMaxFileBytes = size_t(8) << 20;

    // Loads the file in `folder` (created if missing). An empty folder keeps the values in
    // memory only.
    explicit PrefsStore(std::filesystem::path folder);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    bool HasKey(std::string_view key) const;
    // Each of these writes the file at once; false when that write failed (already logged).
    // Keys must be valid UTF-8; others are refused.
    bool SetInt(std::string_view key, int value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Every value at once, written once: a replay's starting state. Keys that are not valid
    // UTF-8 are refused (false, logged) and nothing changes.
    bool ReplaceAll(const std::map<std::string, int, std::less<>>& values);
    // Writes the current values again (after an earlier failed write, for instance).
    bool Save();

    // While one lives, changes are kept and written once when the last one ends (a scene's
    // start-up storing its defaults). A failed write is logged as any other.
    class Batch {
    public:
        explicit Batch(PrefsStore* store);  // null: nothing held
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PrefsStore* store_;
    };

    const std::filesystem::path& path() const { return path_; }
    const std::map<std::string, int, std::less<>>& values() const { return values_; }

    // The text stored for `values`, and its parser (false with a reason for damaged text).
    static std::string Serialize(const std::map<std::string, int, std::less<>>& values);
    static bool Parse(std::string_view text, std::map<std::string, int, std::less<>>& out,
                      std::string& error);

private:
    void Load();
    bool SetAside(const std::string& bytes, bool haveBytes);
    // After a change of values_: written now, or when the last batch ends.
    bool Changed();

    std::filesystem::path path_;
    std::map<std::string, int, std::less<>> values_;
    // Set when the file could not be read or, damaged, kept aside: it is then never overwritten.
    bool writeBlocked_ = false;
    std::string blockReason_;
    // The file holds values_ (no change since the last good write or read).
    bool stored_ = true;
    int held_ = 0;
};

}  // namespace zel
