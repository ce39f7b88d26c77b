// Text layout with the real font: colour and size tags, line breaks, the font path setting.
#include "engine/ui/Font.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ui/UiModule.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

const Font& TheFont() {
    static std::unique_ptr<Font> f = [] {
        std::string err;
        auto font = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", err);
        EXPECT_TRUE(font) << err;
        return font;
    }();
    return *f;
}

std::vector<GlyphQuad> Lay(const std::string& text, TextStyle style = {},
                           Vec2 size = {1000, 1000}) {
    std::vector<GlyphQuad> q;
    TheFont().Layout(text, style, {0, 0}, size, q);
    return q;
}

}  // namespace

TEST(FontLayout, ColourAndSizeTagsApplyToTheirSpan) {
    auto q = Lay("<color=#ff0000>ab</color>c<size=96>D</size>D");
    ASSERT_EQ(q.size(), 5u);  // the tags themselves draw nothing
    EXPECT_EQ(q[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(q[1].color, Color(1, 0, 0, 1));
    EXPECT_EQ(q[2].color, Color::White());
    // The same letter at twice the size (the default is 48).
    float big = q[3].p1.y - q[3].p0.y, normal = q[4].p1.y - q[4].p0.y;
    EXPECT_NEAR(big / normal, 2.0f, 0.1f);

    // Unknown or malformed tags are plain text; rich text can be switched off.
    EXPECT_EQ(Lay("<wave>x").size(), 7u);
    EXPECT_EQ(Lay("<color=red>x").size(), 12u);
    TextStyle plain;
    plain.richText = false;
    EXPECT_EQ(Lay("<b>x</b>", plain).size(), 8u);
    EXPECT_EQ(Lay("<b>x</b>").size(), 1u);
}

TEST(FontLayout, LinesBreakAtNewlinesAndWrapAtWords) {
    TextStyle s;
    s.fontSize = 50;
    auto one = Lay("Level 12", s);
    auto two = Lay("Level\n12", s);
    ASSERT_EQ(one.size(), two.size());
    // The second line sits one line lower.
    EXPECT_LT(two.back().p1.y, one.back().p1.y - 40);
    // Wrapping keeps words whole; without it the line runs past the edge.
    float width = TheFont().MeasureLine("Level", 50) + 5;
    auto wrapped = Lay("Level Level Level", s, {width, 1000});
    for (const auto& g : wrapped) EXPECT_LE(g.p1.x, width + 1);
    s.wrap = false;
    auto runOn = Lay("Level Level Level", s, {width, 1000});
    EXPECT_GT(runOn.back().p1.x, 2 * width);
    // Broken UTF-8 shows a stand-in glyph, never reads past the end.
    EXPECT_FALSE(Lay("Caf\xc3", s).empty());
    EXPECT_EQ(Lay("\xc3\xa9t\xc3\xa9", s).size(), 3u);  // "été": Latin-1 letters are in the atlas
}

TEST(FontLayout, FontPathComesFromTheEnvironment) {
    setenv("ZELVORA_FONT", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 1);
    {
        test::HeadlessApp app;
        auto& ui = app.world().Module<UiModule>();
        EXPECT_EQ(ui.fontPath(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        ASSERT_NE(ui.font(), nullptr);
    }
    unsetenv("ZELVORA_FONT");
    test::HeadlessApp app;
    EXPECT_EQ(app.world().Module<UiModule>().fontPath(),
              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    // A file that is not a font is an error naming it.
    std::string err;
    EXPECT_EQ(Font::Load(std::string(ZEL_SOURCE_DIR) + "/content/audio/click.wav", err), nullptr);
    EXPECT_NE(err.find("click.wav"), std::string::npos) << err;
}
