// Canvas scaling and anchor layout: the whole reference area shows on any window shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiBuild.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

using namespace zel;
using test::MakeElement;

namespace {

struct ScreenCase {
    int w, h;
    float scale;
};

class CanvasFit : public ::testing::TestWithParam<ScreenCase> {};

}  // namespace

TEST_P(CanvasFit, WholeReferenceAreaVisibleAndCanvasCoversScreen) {
    const ScreenCase c = GetParam();
    test::HeadlessApp app;
    Screen::SetSize(c.w, c.h);
    auto& ui = app.world().Module<UiModule>();
    GameObject* canvas = test::MakeCanvas(app);
    // The reference area, centred; and an element stretched over the whole canvas.
    GameObject* ref =
        MakeElement(app, "ref", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1080, 1920});
    GameObject* full = MakeElement(app, "full", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    GameObject* corner = MakeElement(app, "corner", canvas, {1, 1}, {1, 1}, {1, 1}, {100, 50});
    for (GameObject* g : {ref, full, corner}) g->AddComponent<Image>();
    ui.Collect();

    EXPECT_FLOAT_EQ(Canvas::ScaleFactor({float(c.w), float(c.h)}, {1080, 1920}), c.scale);
    const float eps = 1e-3f;
    const UiRect* r = test::RectOf(ui, ref);
    ASSERT_NE(r, nullptr);
    Vec2 lo = r->ScreenMin(), hi = r->ScreenMax();
    EXPECT_GE(lo.x, -eps);
    EXPECT_GE(lo.y, -eps);
    EXPECT_LE(hi.x, c.w + eps);
    EXPECT_LE(hi.y, c.h + eps);
    // It fits tightly: it spans the screen on at least one axis, centred on both.
    EXPECT_TRUE(std::abs(hi.x - lo.x - c.w) < 0.01f || std::abs(hi.y - lo.y - c.h) < 0.01f);
    EXPECT_NEAR((lo.x + hi.x) / 2, c.w / 2.0f, 0.01f);
    EXPECT_NEAR((lo.y + hi.y) / 2, c.h / 2.0f, 0.01f);
    EXPECT_NEAR((hi.x - lo.x) / (hi.y - lo.y), 1080.0f / 1920.0f, 1e-4f);  // not stretched

    const UiRect* f = test::RectOf(ui, full);
    EXPECT_NEAR(f->ScreenMin().x, 0, 0.01f);
    EXPECT_NEAR(f->ScreenMin().y, 0, 0.01f);
    EXPECT_NEAR(f->ScreenMax().x, c.w, 0.01f);
    EXPECT_NEAR(f->ScreenMax().y, c.h, 0.01f);

    // Corner-anchored elements follow the screen's corner, at the canvas scale.
    const UiRect* k = test::RectOf(ui, corner);
    EXPECT_NEAR(k->ScreenMax().x, c.w, 0.01f);
    EXPECT_NEAR(k->ScreenMax().y, c.h, 0.01f);
    EXPECT_NEAR(k->ScreenMax().x - k->ScreenMin().x, 100 * c.scale, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Windows, CanvasFit,
                         ::testing::Values(ScreenCase{1000, 600, 600.0f / 1920.0f},
                                           ScreenCase{540, 960, 0.5f}, ScreenCase{1080, 1920, 1.0f},
                                           ScreenCase{720, 1920, 720.0f / 1080.0f}));

TEST(RectLayout, AnchorsPivotPositionAndScaleCompose) {
    test::HeadlessApp app;
    Screen::SetSize(1080, 1920);  // scale 1: canvas units are pixels
    auto& ui = app.world().Module<UiModule>();
    GameObject* canvas = test::MakeCanvas(app);
    // A 400 x 200 panel whose top-right corner sits 20 units in from the canvas corner.
    GameObject* panel =
        MakeElement(app, "panel", canvas, {1, 1}, {1, 1}, {1, 1}, {400, 200}, {-20, -20});
    // A child stretched over the panel's left half with a 10-unit inset, scaled 2x by the
    // panel.
    GameObject* half =
        MakeElement(app, "half", panel, {0, 0}, {0.5f, 1}, {0, 0}, {-20, -20}, {10, 10});
    panel->AddComponent<Image>();
    half->AddComponent<Image>();
    ui.Collect();
    const UiRect* p = test::RectOf(ui, panel);
    EXPECT_NEAR(p->ScreenMin().x, 1080 - 20 - 400, 1e-3f);
    EXPECT_NEAR(p->ScreenMin().y, 1920 - 20 - 200, 1e-3f);
    const UiRect* h = test::RectOf(ui, half);
    EXPECT_NEAR(h->ScreenMin().x, 660 + 10, 1e-3f);
    EXPECT_NEAR(h->ScreenMin().y, 1700 + 10, 1e-3f);
    EXPECT_NEAR(h->ScreenMax().x, 660 + 190, 1e-3f);
    EXPECT_NEAR(h->ScreenMax().y, 1700 + 190, 1e-3f);

    // Scaling the panel about its pivot (top-right) doubles the child's size and distance.
    panel->transform().SetLocalScale({2, 2, 1});
    ui.Collect();
    h = test::RectOf(ui, half);
    EXPECT_NEAR(h->ScreenMax().x, 1060 - 2 * (400 - 190), 1e-3f);
    EXPECT_NEAR(h->ScreenMax().x - h->ScreenMin().x, 2 * 180, 1e-3f);
    // Scale 0 collapses it: nothing under any point.
    panel->transform().SetLocalScale({0, 0, 1});
    ui.Collect();
    EXPECT_FALSE(test::RectOf(ui, half)->ContainsScreen({900, 1800}));
}

TEST(RectLayout, InactiveAndDisabledElementsAreLeftOut) {
    test::HeadlessApp app;
    auto& ui = app.world().Module<UiModule>();
    GameObject* canvas = test::MakeCanvas(app);
    GameObject* a = MakeElement(app, "a", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    GameObject* b = MakeElement(app, "b", a, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    GameObject* c = MakeElement(app, "c", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    a->AddComponent<Image>();
    b->AddComponent<Image>();
    c->AddComponent<Image>()->SetEnabled(false);
    ui.Collect();
    EXPECT_EQ(ui.items().size(), 2u);
    a->SetActive(false);
    ui.Collect();
    EXPECT_TRUE(ui.items().empty());
}

TEST(RectLayout, ElementListFollowsCreationSwitchesAndDestroysAndKeepsHierarchyOrder) {
    test::HeadlessApp app;
    auto& ui = app.world().Module<UiModule>();
    for (int i = 0; i < 200; ++i) app.Create("scenery");  // not the interface's business
    GameObject* canvas = test::MakeCanvas(app);
    GameObject* panel = MakeElement(app, "panel", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    GameObject* title = MakeElement(app, "title", panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    GameObject* footer = MakeElement(app, "footer", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    // Added out of drawing order: the footer first, then the title's text before its picture.
    footer->AddComponent<Image>();
    title->AddComponent<Label>();
    panel->AddComponent<Image>();
    panel->AddComponent<Button>();
    EXPECT_EQ(ui.elementCount(), 4u);
    ui.Collect();
    std::vector<std::string> order;
    for (const auto& it : ui.items()) order.push_back(it.component->gameObject().name);
    EXPECT_EQ(order, (std::vector<std::string>{"panel", "panel", "title", "footer"}));
    // A second canvas above: its elements draw after everything of the first.
    GameObject* popup = test::MakeCanvas(app, "Popup");
    popup->GetComponent<Canvas>()->sortingOrder = 1;
    MakeElement(app, "shade", popup, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0})->AddComponent<Image>();
    footer->transform().SetAsFirstSibling();
    ui.Collect();
    order.clear();
    for (const auto& it : ui.items()) order.push_back(it.component->gameObject().name);
    EXPECT_EQ(order, (std::vector<std::string>{"footer", "panel", "panel", "title", "shade"}));

    panel->SetActive(false);  // its three elements leave the list
    EXPECT_EQ(ui.elementCount(), 2u);
    panel->SetActive(true);
    title->GetComponent<Label>()->SetEnabled(false);
    EXPECT_EQ(ui.elementCount(), 4u);
    app.scene().Destroy(popup);
    app.Step();
    EXPECT_EQ(ui.elementCount(), 3u);
    ui.Collect();
    EXPECT_EQ(ui.items().size(), 3u);
}
