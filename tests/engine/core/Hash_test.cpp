// The checksums against their published check values, so stored files written before a change
// still read as undamaged.
#include "engine/core/Hash.h"

#include <gtest/gtest.h>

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
