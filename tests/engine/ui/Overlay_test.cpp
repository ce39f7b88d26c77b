// The overlay drawn into an offscreen GLES 3 context: where images and text leave colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "GlTestContext.h"
#include "UiBuild.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiRenderer.h"

using namespace zel;
using test::MakeElement;

namespace {

constexpr int kW = 540, kH = 960;

struct PixelBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    long count = 0;
};

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << "no offscreen GLES context: " << gl.error();
        Screen::SetSize(kW, kH);
        ui = &app.world().Module<UiModule>();
        canvas = test::MakeCanvas(app);
    }
    // One frame drawn over a black screen.
    std::vector<uint8_t> Frame() {
        gl.Clear(0, 0, 0);
        app.Step();
        return gl.Read();
    }
    static const uint8_t* At(const std::vector<uint8_t>& px, int x, int y) {
        return &px[(static_cast<size_t>(y) * kW + x) * 4];
    }
    // Pixels with ink (any channel above the threshold), inside and outside a pixel box.
    static void Ink(const std::vector<uint8_t>& px, Vec2 lo, Vec2 hi, PixelBox& in, long& outside) {
        outside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = At(px, x, y);
                if (std::max({p[0], p[1], p[2]}) < 24) continue;
                bool inside = x + 1 > lo.x && x < hi.x && y + 1 > lo.y && y < hi.y;
                if (!inside) {
                    ++outside;
                    continue;
                }
                ++in.count;
                in.x0 = std::min(in.x0, x);
                in.y0 = std::min(in.y0, y);
                in.x1 = std::max(in.x1, x);
                in.y1 = std::max(in.y1, y);
            }
    }

    test::GlTestContext gl{kW, kH};
    test::HeadlessApp app;
    UiModule* ui = nullptr;
    GameObject* canvas = nullptr;
};

}  // namespace

TEST_F(OverlayTest, LabelTextLeavesInkInsideItsRectAndNoneOutside) {
    // 600 x 240 canvas units in the middle: pixels 120..420 x 420..540 at scale 0.5.
    GameObject* go =
        MakeElement(app, "combo", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 240});
    Label* label = go->AddComponent<Label>();
    label->text = "x3 Gold";
    label->fontSize = 120;
    label->color = Color(1, 0.9f, 0.2f);

    struct Case {
        TextAnchor anchor;
        float hx, hy;  // where the ink should sit: 0 left/lower, 1 right/upper
    };
    for (Case c : {Case{TextAnchor::MiddleCenter, 0.5f, 0.5f}, Case{TextAnchor::UpperLeft, 0, 1},
                   Case{TextAnchor::LowerRight, 1, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        label->alignment = c.anchor;
        auto px = Frame();
        PixelBox in;
        long outside = 0;
        Ink(px, {120, 420}, {420, 540}, in, outside);
        EXPECT_EQ(outside, 0);
        // Real glyphs: a good share of the rect is covered, and the text is wide and tall.
        EXPECT_GT(in.count, 1500);
        EXPECT_GT(in.x1 - in.x0, 150);
        EXPECT_GT(in.y1 - in.y0, 35);
        // Alignment puts the ink against the chosen sides (within the font's side bearings
        // and line spacing).
        float cx = (in.x0 + in.x1) / 2.0f, cy = (in.y0 + in.y1) / 2.0f;
        float freeX = 300 - (in.x1 - in.x0), freeY = 120 - (in.y1 - in.y0);
        EXPECT_NEAR(cx, 120 + (in.x1 - in.x0) / 2.0f + freeX * c.hx, 12);
        EXPECT_NEAR(cy, 420 + (in.y1 - in.y0) / 2.0f + freeY * c.hy, 20);
    }

    // Disabled, it draws nothing; scaled to 0, too.
    label->SetEnabled(false);
    PixelBox none;
    long outside = 0;
    Ink(Frame(), {0, 0}, {kW, kH}, none, outside);
    EXPECT_EQ(none.count, 0);
    label->SetEnabled(true);
    label->SetScale({0, 0, 0});
    Ink(Frame(), {0, 0}, {kW, kH}, none, outside);
    EXPECT_EQ(none.count, 0);
}

// An outline rims the glyphs in its colour, close round them, and the text stays on top.
TEST_F(OverlayTest, LabelOutlineRimsTheGlyphsUnderTheText) {
    GameObject* go =
        MakeElement(app, "combo", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 240});
    Label* label = go->AddComponent<Label>();
    label->text = "x12";
    label->fontSize = 150;
    label->color = Color(1, 0, 0, 1);
    struct Count {
        long red = 0, green = 0, greenFar = 0;
        int x0 = kW, x1 = 0;
    };
    auto count = [&](const std::vector<uint8_t>& px, int margin) {
        Count c;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = At(px, x, y);
                if (p[0] > 200 && p[1] < 60) {
                    ++c.red;
                    c.x0 = std::min(c.x0, x);
                    c.x1 = std::max(c.x1, x);
                }
            }
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = At(px, x, y);
                if (p[1] < 120 || p[0] > 60) continue;
                ++c.green;
                c.greenFar += x < c.x0 - margin || x > c.x1 + margin;
            }
        return c;
    };
    Count plain = count(Frame(), 0);
    ASSERT_GT(plain.red, 1000);
    EXPECT_EQ(plain.green, 0);

    label->outlineColor = Color(0, 1, 0, 1);
    label->outlineWidth = 8;  // 4 pixels at this canvas scale
    Count rimmed = count(Frame(), 6);
    EXPECT_GT(rimmed.green, plain.red / 4) << "a rim of real width";
    EXPECT_EQ(rimmed.greenFar, 0) << "the rim keeps close to the glyphs";
    EXPECT_NEAR(static_cast<double>(rimmed.red), static_cast<double>(plain.red), plain.red * 0.1)
        << "the text is drawn over its outline";

    label->outlineColor.a = 0;
    EXPECT_EQ(count(Frame(), 0).green, 0) << "a clear outline draws nothing";
}

// A label with a Latin-1 letter grows the font's atlas in the middle of a frame: the labels laid
// out before it in that frame still show their own glyphs, as in the frame before (sampled from
// another place in another atlas, so within a step of rounding).
TEST_F(OverlayTest, TextThatGrowsTheAtlasLeavesTheOtherLabelsAsTheyWere) {
    GameObject* top =
        MakeElement(app, "level", canvas, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {600, 240});
    Label* first = top->AddComponent<Label>();
    first->text = "Level 12";
    first->fontSize = 120;
    GameObject* bottom =
        MakeElement(app, "shop", canvas, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {600, 240});
    Label* second = bottom->AddComponent<Label>();
    second->fontSize = 120;
    const auto before = Frame();
    second->text = "Caf\xc3\xa9";
    const auto after = Frame();
    PixelBox ink;
    long outside = 0;
    Ink(after, {0, 0}, {kW, kH / 2}, ink, outside);  // read back from the bottom row up
    EXPECT_GT(ink.count, 1000) << "the new label is drawn";
    int worst = 0;
    for (size_t i = after.size() / 2; i < after.size(); ++i)
        worst = std::max(worst, std::abs(after[i] - before[i]));
    EXPECT_LE(worst, 2) << "the upper label drew from the atlas it was laid out in";
}

TEST_F(OverlayTest, LongTextWrapsInsideItsRect) {
    GameObject* go =
        MakeElement(app, "note", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 600});
    Label* label = go->AddComponent<Label>();
    label->text = "Type your message here and tell us what happened";
    label->fontSize = 60;
    auto px = Frame();
    PixelBox in;
    long outside = 0;
    Ink(px, {170, 330}, {370, 630}, in, outside);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(in.y1 - in.y0, 80);  // several lines
}

TEST_F(OverlayTest, ImagesFillTheirRectAndLaterSiblingsDrawOnTop) {
    GameObject* back = MakeElement(app, "back", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    back->AddComponent<Image>()->color = Color(0, 0, 1);
    GameObject* front =
        MakeElement(app, "front", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200});
    front->AddComponent<Image>()->color = Color(1, 0, 0);
    // Half-transparent green over the red's right half.
    GameObject* glass =
        MakeElement(app, "glass", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {200, 200});
    glass->AddComponent<Image>()->color = Color(0, 1, 0, 0.5f);

    auto px = Frame();
    auto expect = [&](int x, int y, int r, int g, int b) {
        const uint8_t* p = At(px, x, y);
        EXPECT_NEAR(p[0], r, 3) << x << "," << y;
        EXPECT_NEAR(p[1], g, 3) << x << "," << y;
        EXPECT_NEAR(p[2], b, 3) << x << "," << y;
    };
    expect(5, 5, 0, 0, 255);  // the backdrop reaches the corners
    expect(534, 954, 0, 0, 255);
    expect(230, 480, 255, 0, 0);    // red square: 220..320 x 430..530
    expect(300, 480, 128, 128, 0);  // green glass over red
    expect(330, 480, 0, 128, 128);  // glass over the blue backdrop
    expect(215, 480, 0, 0, 255);

    // Put the red square last: it now covers the glass.
    front->transform().SetAsLastSibling();
    px = Frame();
    expect(300, 480, 255, 0, 0);
}

// A collapsed picture (scaled to nothing, as a pop-in starts) is neither drawn nor decoded nor
// uploaded; once it grows it is. Its file here is damaged, so the first decode says so.
TEST_F(OverlayTest, ACollapsedPictureIsNotDecodedUntilItGrows) {
    const std::string coin = std::string(ZEL_SOURCE_DIR) + "/content/ui/coin.png";
    std::ifstream in(coin, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    test::TempDir dir;
    const auto cut = dir.path() / "cut.png";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 100);
    std::string error;
    auto damaged = Sprite::FromFile(cut.string(), error);
    ASSERT_TRUE(damaged) << error;
    GameObject* go =
        MakeElement(app, "hand", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200});
    Image* img = go->AddComponent<Image>();
    img->sprite = damaged;
    img->color = Color(1, 0, 0);
    go->transform().SetLocalScale(Vec3(0.0f));
    LogCapture log;
    const long calls = Gpu().stats.drawCalls;
    PixelBox ink;
    long outside = 0;
    Ink(Frame(), {0, 0}, {kW, kH}, ink, outside);
    EXPECT_EQ(ink.count, 0);
    EXPECT_EQ(Gpu().stats.drawCalls, calls) << "nothing drawn";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "not decoded";
    go->transform().SetLocalScale(Vec3(1.0f));
    Ink(Frame(), {0, 0}, {kW, kH}, ink, outside);
    EXPECT_GT(ink.count, 5000) << "drawn, as its colour";
    EXPECT_TRUE(log.Contains("cut.png", LogLevel::Error)) << "decoded once it grew";
}

// A picture from a file that is not drawn for a while lets go of its texture and is decoded
// again when it is next shown; one hidden for a moment keeps it. Its file is damaged after
// the first upload, so a second decode says so.
TEST_F(OverlayTest, APictureUnseenForAWhileIsDecodedAgainWhenShown) {
    const std::string coin = std::string(ZEL_SOURCE_DIR) + "/content/ui/coin.png";
    std::ifstream in(coin, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    test::TempDir dir;
    const auto file = dir.path() / "coin.png";
    std::ofstream(file, std::ios::binary) << bytes;
    std::string error;
    auto sprite = Sprite::FromFile(file.string(), error);
    ASSERT_TRUE(sprite) << error;
    // Something else stays on screen, so the interface keeps drawing frames.
    MakeElement(app, "bar", canvas, {0, 0}, {0, 0}, {0, 0}, {40, 40})->AddComponent<Image>();
    GameObject* go =
        MakeElement(app, "coin", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200});
    go->AddComponent<Image>()->sprite = sprite;
    LogCapture log;
    app.Step();
    EXPECT_TRUE(sprite->pixels.empty()) << "uploaded, pixels let go";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, 100);
    auto hideFor = [&](uint64_t frames) {
        go->SetActive(false);
        for (uint64_t i = 0; i < frames; ++i) app.Step();
        go->SetActive(true);
        app.Step();
    };
    hideFor(UiRenderer::kUnusedDraws / 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "kept its texture: not decoded again";
    hideFor(UiRenderer::kUnusedDraws + 1);
    EXPECT_TRUE(log.Contains("coin.png", LogLevel::Error)) << "let go, so decoded again";
}

TEST_F(OverlayTest, MissingFontIsReportedOnceAndNothingBreaks) {
    ui->SetFontPath("/nonexistent/font.ttf");
    GameObject* go =
        MakeElement(app, "t", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200});
    go->AddComponent<Label>()->text = "x1";
    LogCapture log;
    Frame();
    Frame();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("/nonexistent/font.ttf", LogLevel::Error));
}

TEST_F(OverlayTest, SpritesDrawUprightAndTinted) {
    // 2 x 2 picture, top row first: red, green / blue, white.
    auto sprite = Sprite::FromPixels(2, 2,
                                     {255, 0, 0, 255, 0, 255, 0, 255,  //
                                      0, 0, 255, 255, 255, 255, 255, 255});
    GameObject* go =
        MakeElement(app, "pic", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
    Image* img = go->AddComponent<Image>();
    img->sprite = sprite;
    // Pixels 170..370 x 380..580; sample the middle of each quarter.
    auto px = Frame();
    auto rgb = [&](int x, int y) {
        const uint8_t* p = At(px, x, y);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(200, 550), (std::array<int, 3>{255, 0, 0}));  // upper left
    EXPECT_EQ(rgb(340, 550), (std::array<int, 3>{0, 255, 0}));  // upper right
    EXPECT_EQ(rgb(200, 410), (std::array<int, 3>{0, 0, 255}));  // lower left
    EXPECT_EQ(rgb(340, 410), (std::array<int, 3>{255, 255, 255}));
    img->color = Color(0.5f, 0.5f, 0.5f);
    // New pixels reach the GPU once the version changes.
    sprite->pixels[0] = 0;
    sprite->pixels[2] = 255;
    ++sprite->version;
    px = Frame();
    auto ul = rgb(200, 550);
    EXPECT_NEAR(ul[0], 0, 2);
    EXPECT_NEAR(ul[2], 128, 2);
    auto lr = rgb(340, 410);
    EXPECT_NEAR(lr[1], 128, 2);
}

TEST_F(OverlayTest, AHeldButtonShowsItsPressedTintWhileUnderThePointer) {
    GameObject* go =
        MakeElement(app, "Retry", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200});
    go->AddComponent<Image>()->color = Color(1, 1, 1);
    go->AddComponent<Button>()->pressedTint = Color(0.5f, 0.5f, 0.5f);
    auto& in = app.world().Module<Input>();
    auto red = [&] { return static_cast<int>(At(Frame(), 270, 480)[0]); };
    EXPECT_EQ(red(), 255);
    in.InjectPointerDown({270, 480});
    EXPECT_NEAR(red(), 128, 2);
    in.InjectPointerMove({20, 20});  // slid off: shown as normal
    EXPECT_EQ(red(), 255);
    in.InjectPointerMove({260, 470});
    EXPECT_NEAR(red(), 128, 2);
    in.InjectPointerUp({260, 470});
    EXPECT_EQ(red(), 255);
}
