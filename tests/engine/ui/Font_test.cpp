// Text layout with the real font: colour and size tags, line breaks, the font path setting.
#include "engine/ui/Font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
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

// A bake stored in the cache folder comes back the same; a damaged or foreign one is baked
// again and replaced, and a folder that cannot be written to still gives a font.
TEST(FontCache, ABakeIsStoredReadBackAndReplacedWhenDamaged) {
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    test::TempDir dir;
    std::string err;
    auto baked = Font::Load(path, err, dir.path());
    ASSERT_TRUE(baked) << err;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u) << "one bake, no temporary left behind";
    auto fresh = Font::Load(path, err);
    ASSERT_TRUE(fresh) << err;
    const std::vector<uint8_t> ascii = baked->atlas();
    EXPECT_EQ(ascii, fresh->atlas());

    // The same plain bake, and the same bake once a text has grown both with Latin-1.
    auto same = [&](const Font& f) {
        EXPECT_EQ(f.atlas(), ascii);
        std::vector<GlyphQuad> a, b;
        f.Layout("Level 12 \xc3\xa9", {}, {0, 0}, {1000, 1000}, a);
        baked->Layout("Level 12 \xc3\xa9", {}, {0, 0}, {1000, 1000}, b);
        EXPECT_EQ(f.atlasWidth(), baked->atlasWidth());
        EXPECT_EQ(f.atlasHeight(), baked->atlasHeight());
        EXPECT_EQ(f.atlas(), baked->atlas());
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].uv0, b[i].uv0);
            EXPECT_EQ(a[i].p1, b[i].p1);
        }
    };
    auto read = Font::Load(path, err, dir.path());
    ASSERT_TRUE(read) << err;
    same(*read);

    const auto size = std::filesystem::file_size(files[0]);
    for (auto damage : {+[](const std::filesystem::path& p) {  // cut short
                            std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
                        },
                        +[](const std::filesystem::path& p) {  // another key in the header
                            std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
                            f.seekp(9);
                            f.put('\x5a');
                        }}) {
        damage(files[0]);
        auto again = Font::Load(path, err, dir.path());
        ASSERT_TRUE(again) << err;
        same(*again);
        EXPECT_EQ(std::filesystem::file_size(files[0]), size) << "stored anew";
    }
    auto noCache = Font::Load(path, err, "/proc/no-such-folder");
    ASSERT_TRUE(noCache) << err;
    same(*noCache);

    // Kerning comes back with the bake: the font file is not read when a bake is stored.
    for (const Font* f : {baked.get(), read.get()})
        EXPECT_LT(f->MeasureLine("AV", 64), f->MeasureLine("A", 64) + f->MeasureLine("V", 64));
    // Pixels let go of after an upload come back, from the stored bake or from the font file.
    for (const Font* f : {read.get(), noCache.get()}) {
        f->ReleaseAtlas();
        EXPECT_EQ(f->atlas(), baked->atlas());
    }
}

// A bake belongs to one version of the font file: a file replaced at the same path is baked
// anew, never served the older bake.
TEST(FontCache, AReplacedFontFileIsBakedAgain) {
    test::TempDir dir;
    const std::filesystem::path font = dir.path() / "font.ttf", cache = dir.path() / "cache";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    std::filesystem::copy_file(dejavu + "DejaVuSans-Bold.ttf", font);
    std::string err;
    ASSERT_TRUE(Font::Load(font.string(), err, cache)) << err;
    std::filesystem::copy_file(dejavu + "DejaVuSans.ttf", font,
                               std::filesystem::copy_options::overwrite_existing);
    auto replaced = Font::Load(font.string(), err, cache);
    ASSERT_TRUE(replaced) << err;
    auto plain = Font::Load(dejavu + "DejaVuSans.ttf", err);
    ASSERT_TRUE(plain) << err;
    auto bold = Font::Load(dejavu + "DejaVuSans-Bold.ttf", err);
    ASSERT_TRUE(bold) << err;
    EXPECT_EQ(replaced->atlas(), plain->atlas());
    EXPECT_NE(replaced->atlas(), bold->atlas());
}

// Plain ASCII is baked at load; Latin-1 joins it (a larger atlas, a new version, stored beside
// the plain bake) when a text first holds one of its letters. ASCII text lays out the same
// before and after. Without a font file to bake from, the letters stay the stand-in glyph.
TEST(FontCache, LatinOneIsBakedInWhenATextFirstNeedsIt) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    test::TempDir dir;
    const std::filesystem::path path = dir.path() / "font.ttf", cache = dir.path() / "cache";
    std::filesystem::copy_file(dejavu, path);
    std::string err;
    auto f = Font::Load(path.string(), err, cache);
    ASSERT_TRUE(f) << err;
    const int area = f->atlasWidth() * f->atlasHeight();
    const uint32_t version = f->atlasVersion();
    auto lay = [](const Font& font, const char* text) {
        std::vector<GlyphQuad> q;
        font.Layout(text, {}, {0, 0}, {1000, 1000}, q);
        return q;
    };
    const auto before = lay(*f, "Level 12 <b>?</b>");
    f->Cover("x \xe2\x82\xac");  // ASCII and a letter beyond Latin-1: nothing to bake
    EXPECT_EQ(f->atlasVersion(), version);

    EXPECT_NE(f->MeasureLine("\xc3\xa9", 64), f->MeasureLine("?", 64)) << "not the stand-in";
    EXPECT_NE(f->atlasVersion(), version);
    EXPECT_GT(f->atlasWidth() * f->atlasHeight(), area);
    const auto after = lay(*f, "Level 12 <b>?</b>");
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].p0, before[i].p0);
        EXPECT_EQ(after[i].p1, before[i].p1);
    }
    size_t stored = 0;
    for (const auto& e : std::filesystem::directory_iterator(cache)) stored += e.is_regular_file();
    EXPECT_EQ(stored, 2u) << "the plain bake and the grown one";
    auto again = Font::Load(path.string(), err, cache);
    ASSERT_TRUE(again) << err;
    again->Cover("\xc3\xa9");
    EXPECT_EQ(again->atlas(), f->atlas());

    auto orphan = Font::Load(path.string(), err);  // no cache folder
    ASSERT_TRUE(orphan) << err;
    std::filesystem::remove(path);
    LogCapture log;
    const auto standIn = lay(*orphan, "?"), letter = lay(*orphan, "\xc3\xa9");
    ASSERT_EQ(letter.size(), 1u);
    EXPECT_EQ(letter[0].uv0, standIn[0].uv0);
    lay(*orphan, "\xc3\xa9");
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "named once, not every frame";
    EXPECT_TRUE(log.Contains("font.ttf"));
}
