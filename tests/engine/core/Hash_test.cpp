// The checksums against their published check values, so stored files written before a change
// still read as undamaged.
#include "engine/core/Hash.h"

#include <gtest/gtest.h>

#include <string>

using namespace zel;

TEST(Hash, MatchesPublishedCheckValues) {
    EXPECT_EQ(hash::Fnv1a64Of(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(hash::Fnv1a64Of("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(hash::Fnv1a64Of("foobar"), 0x85944171f73967e8ull);
    EXPECT_EQ(hash::Crc32(""), 0u);
    EXPECT_EQ(hash::Crc32("123456789"), 0xcbf43926u);
}

TEST(Hash, PiecesHashLikeTheWhole) {
    hash::Fnv1a64 h;
    h.Add("foo");
    h.Add("bar", 3);
    EXPECT_EQ(h.value, hash::Fnv1a64Of("foobar"));
}

// A stored copy with any one byte changed, or one byte longer or shorter, must not pass for the
// original: whole eight-byte steps and the tail alike.
TEST(Hash, Quick64SeesEveryByte) {
    for (size_t n : {0u, 1u, 7u, 8u, 9u, 16u, 61u}) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 37 + 11);
        const uint64_t h = hash::Quick64(s);
        for (size_t i = 0; i < n; ++i) {
            std::string t = s;
            t[i] = static_cast<char>(t[i] ^ 0x40);
            EXPECT_NE(hash::Quick64(t), h) << n << " bytes, byte " << i;
        }
        EXPECT_NE(hash::Quick64(s + '\0'), h) << n;
        if (n) {
            EXPECT_NE(hash::Quick64(s.substr(0, n - 1)), h) << n;
        }
    }
}
