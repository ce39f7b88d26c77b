// Pictures from files: the size is known at load, the pixels only once asked for; a file that
// is no picture fails at load, one whose data is damaged when it is first decoded.
#include "engine/ui/Sprite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "support/HeadlessApp.h"

using namespace zel;

TEST(SpriteFiles, SizeAtLoadPixelsOnDemandAndDamageNamed) {
    const std::string coin = std::string(ZEL_SOURCE_DIR) + "/content/ui/coin.png";
    std::string error;
    auto s = Sprite::FromFile(coin, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->width, 128);
    EXPECT_EQ(s->height, 128);
    EXPECT_TRUE(s->pixels.empty()) << "not decoded before it is needed";
    ASSERT_TRUE(s->EnsurePixels());
    ASSERT_EQ(s->pixels.size(), 128u * 128u * 4u);
    EXPECT_GT(s->pixels[64 * 128 * 4 + 64 * 4 + 3], 200) << "the coin's middle is opaque";
    const std::vector<uint8_t> decoded = s->pixels;
    s->ReleasePixels();
    EXPECT_TRUE(s->pixels.empty());
    ASSERT_TRUE(s->EnsurePixels());
    EXPECT_EQ(s->pixels, decoded) << "decoded again the same";
    auto inMemory = Sprite::FromPixels(1, 1, {1, 2, 3, 4});
    inMemory->ReleasePixels();
    EXPECT_EQ(inMemory->pixels.size(), 4u) << "nothing to decode them from: kept";

    test::TempDir dir;
    // The header of a real picture with its data cut short.
    std::ifstream in(coin, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto cut = dir.path() / "cut.png";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 100);
    auto damaged = Sprite::FromFile(cut.string(), error);
    ASSERT_TRUE(damaged) << error;
    LogCapture log;
    EXPECT_FALSE(damaged->EnsurePixels());
    EXPECT_TRUE(log.Contains("cut.png", LogLevel::Error));
    EXPECT_FALSE(damaged->EnsurePixels()) << "and stays failed";

    const auto text = dir.path() / "text.png";
    std::ofstream(text) << "not a picture";
    EXPECT_FALSE(Sprite::FromFile(text.string(), error));
    EXPECT_NE(error.find("text.png"), std::string::npos) << error;
}
