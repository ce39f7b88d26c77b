// The preference file: a JSON object with the values and a CRC-32 of their canonical text, so
// truncation and damage are told apart from a valid file.
#include "engine/platform/PrefsStore.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

namespace zel {
namespace {

using Values = std::map<std::string, int, std::less<>>;
constexpr const char* kFormat = "zelvora-prefs";
constexpr int kVersion = 1;

std::string ValuesText(const Values& v) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, n] : v) j[k] = n;
    // Keys are checked on the way in; should a bad byte slip through, Save's read-back check
    // refuses the text rather than this throwing.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A JSON text as written by JSON parsers: UTF-8 without overlong forms or surrogates.
bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07u;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (int k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// What a rejected value was, without printing it whole (it may be huge or nested deeply).
std::string Describe(const nlohmann::json& v) {
    if (v.is_number()) return v.dump();
    if (v.is_string()) return "a text";
    return std::string("a value of type ") + v.type_name();
}

}  // namespace

std::string PrefsStore::Serialize(const Values& values) {
    std::string body = ValuesText(values);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", hash::Crc32(body));
    // Hand-assembled so the checksum covers exactly the bytes of "values" as written.
    return std::string("{\"format\":\"") + kFormat + "\",\"version\":" + std::to_string(kVersion) +
           ",\"values\":" + body + ",\"crc32\":\"" + crc + "\"}\n";
}

bool PrefsStore::Parse(std::string_view text, Values& out, std::string& error) {
    out.clear();
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = text.empty() ? "the file is empty" : "not valid JSON (truncated or damaged)";
        return false;
    }
    if (!j.is_object()) {
        error = "$: expected an object";
        return false;
    }
    auto fit = j.find("format");
    if (fit == j.end() || !fit->is_string() || fit->get_ref<const std::string&>() != kFormat) {
        error = "$.format: expected \"" + std::string(kFormat) + "\"";
        return false;
    }
    auto verIt = j.find("version");
    if (verIt == j.end() || !verIt->is_number_integer() || *verIt != kVersion) {
        error = "$.version: expected " + std::to_string(kVersion);
        return false;
    }
    auto vit = j.find("values");
    if (vit == j.end() || !vit->is_object()) {
        error = "$.values: expected an object of integers";
        return false;
    }
    auto cit = j.find("crc32");
    if (cit == j.end() || !cit->is_string()) {
        error = "$.crc32: expected a checksum text";
        return false;
    }
    for (auto it = vit->begin(); it != vit->end(); ++it) {
        const auto& v = it.value();
        bool isInt = false;
        if (v.is_number_unsigned())
            isInt = v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
        else if (v.is_number_integer())
            isInt = v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                    v.get<int64_t>() <= std::numeric_limits<int>::max();
        if (!isInt) {
            error =
                "$.values." + Excerpt(it.key()) + ": expected a 32-bit integer, got " + Describe(v);
            return false;
        }
        out[it.key()] = v.get<int>();
    }
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", hash::Crc32(ValuesText(out)));
    if (cit->get_ref<const std::string&>() != crc) {
        error = "$.crc32: checksum mismatch (the values were damaged or edited)";
        out.clear();
        return false;
    }
    return true;
}

PrefsStore::PrefsStore(std::filesystem::path folder) {
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        Log::Error("preferences: cannot create the data folder " + folder.string() + ": " +
                   ec.message());
    path_ = folder / kFileName;
    Load();
}

void PrefsStore::Load() {
    AtomicFile::RemoveStaleTemporaries(path_);
    std::string bytes, error;
    switch (AtomicFile::Read(path_, kMaxFileBytes, bytes, error)) {
        case AtomicFile::ReadStatus::Missing:
            return;
        case AtomicFile::ReadStatus::Denied:
            // Not damaged, only out of reach: kept as it is and never written over.
            writeBlocked_ = true;
            blockReason_ = "it cannot be read";
            Log::Error("preferences: " + error +
                       "; running on defaults and storing no changes this run");
            return;
        case AtomicFile::ReadStatus::Failed:
            Log::Error("preferences: " + error + "; starting with no stored values");
            stored_ = false;
            SetAside(bytes, false);
            return;
        case AtomicFile::ReadStatus::Ok:
            break;
    }
    bool ok;
    try {
        ok = Parse(bytes, values_, error);
    } catch (const std::exception& e) {
        // Parse checks every type it reads; this only keeps an unforeseen case from aborting.
        ok = false;
        error = e.what();
    }
    if (ok) return;
    Log::Error("preferences: " + path_.string() + " is damaged (" + error +
               "); starting with no stored values");
    values_.clear();
    stored_ = false;  // the next change, whatever it is, replaces the damaged file
    SetAside(bytes, true);
}

// Keeps the damaged file as "<name>.corrupt" (or ".corrupt.N" when older copies exist) so the
// next write cannot destroy what it held. A file already kept byte for byte is not copied again:
// a run that stores nothing leaves the damaged file in place for the next start.
bool PrefsStore::SetAside(const std::string& bytes, bool haveBytes) {
    std::filesystem::path aside;
    for (int i = 0; i < kMaxAsideCopies; ++i) {
        std::filesystem::path p = path_;
        p += i == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(i);
        std::error_code ec;
        if (!std::filesystem::exists(p, ec)) {
            if (ec) continue;
            aside = p;
            break;
        }
        std::string old, readError;
        if (haveBytes && std::filesystem::file_size(p, ec) == bytes.size() && !ec &&
            AtomicFile::Read(p, kMaxFileBytes, old, readError) == AtomicFile::ReadStatus::Ok &&
            old == bytes) {
            Log::Warning("preferences: the damaged file is already kept as " + p.string());
            return true;
        }
    }
    std::string error;
    bool ok = false;
    if (aside.empty()) {
        error = "too many earlier copies";
    } else if (haveBytes) {
        ok = AtomicFile::Write(aside, bytes, error);
    } else {
        // Unreadable: a rename needs no read access.
        std::error_code ec;
        std::filesystem::rename(path_, aside, ec);
        ok = !ec;
        if (ec) error = ec.message();
    }
    if (ok) {
        Log::Warning("preferences: the damaged file was kept as " + aside.string());
        return true;
    }
    writeBlocked_ = true;
    blockReason_ = "it could not be kept aside";
    Log::Error("preferences: cannot keep the damaged file " + path_.string() + " aside (" + error +
               "); it is left as it is and changes are not stored");
    return false;
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool PrefsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

bool PrefsStore::SetInt(std::string_view key, int value) {
    if (!ValidUtf8(key)) {
        Log::Error("preferences: key " + Excerpt(key) +
                   " is not valid UTF-8; a key is a name, the value was not stored");
        return false;
    }
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else if (it->second == value && stored_)
        return true;  // the file holds it already
    else
        it->second = value;
    return Changed();
}

bool PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return stored_ || Changed();
    values_.erase(it);
    return Changed();
}

bool PrefsStore::DeleteAll() {
    if (values_.empty() && stored_) return true;
    values_.clear();
    return Changed();
}

bool PrefsStore::ReplaceAll(const std::map<std::string, int, std::less<>>& values) {
    for (const auto& [key, value] : values) {
        if (!ValidUtf8(key)) {
            Log::Error("preferences: key " + Excerpt(key) +
                       " is not valid UTF-8; a key is a name, no value was replaced");
            return false;
        }
    }
    if (values_ == values && stored_) return true;
    values_ = values;
    return Changed();
}

bool PrefsStore::Changed() {
    stored_ = false;
    return held_ > 0 || Save();
}

PrefsStore::Batch::Batch(PrefsStore* store) : store_(store) {
    if (store_) ++store_->held_;
}

PrefsStore::Batch::~Batch() {
    if (store_ && --store_->held_ == 0 && !store_->stored_) store_->Save();
}

bool PrefsStore::Save() {
    if (path_.empty()) {  // memory only, by request
        stored_ = true;
        return true;
    }
    if (writeBlocked_) {
        Log::Error("preferences: not stored, " + path_.string() + " is kept untouched (" +
                   blockReason_ + ")");
        return false;
    }
    std::string error;
    const std::string text = Serialize(values_);
    // Never write a file the next start would set aside.
    Values check;
    if (!Parse(text, check, error) || check != values_) {
        Log::Error(
            "preferences: the change was not stored (the text would not read back: " + error + ")");
        return false;
    }
    if (AtomicFile::Write(path_, text, error)) {
        stored_ = true;
        return true;
    }
    Log::Error("preferences: the change was not stored (" + error + "); " + path_.string() +
               " keeps its previous values");
    return false;
}

}  // namespace zel
