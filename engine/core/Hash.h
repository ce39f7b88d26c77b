// The program's checksums, one definition each: FNV-1a 64 for state hashes and replay files,
// CRC-32 (the zlib polynomial) for the preference file, Quick64 for the cache folder. Both follow
// their published definitions and are fixed by their stored uses: a change makes every existing
// file read as damaged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zel::hash {

// Fed piece by piece; the value after each piece is the hash of everything fed so far.
struct Fnv1a64 {
    uint64_t value = 0xcbf29ce484222325ull;  // the published offset basis

    void Add(const void* data, size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ b[i]) * 1099511628211ull;
    }
    void Add(std::string_view s) { Add(s.data(), s.size()); }
};

inline uint64_t Fnv1a64Of(std::string_view s) {
    Fnv1a64 h;
    h.Add(s);
    return h.value;
}

// A fast 64-bit hash, eight bytes a step, for stored copies that only save work (the key and
// checksum of a parsed mesh kept in the cache folder). No published definition: it may change
// with the program, whose stored copies are then only made again.
inline uint64_t Quick64(std::string_view s) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t h = 0xcbf29ce484222325ull ^ (s.size() * kMul);
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 32;
    }
    for (; i < s.size(); ++i) h = (h ^ static_cast<unsigned char>(s[i])) * kMul;
    return h ^ (h >> 29);
}

inline uint32_t Crc32(std::string_view s) {
    static constexpr std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) c = kTable[(c ^ b) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace zel::hash
