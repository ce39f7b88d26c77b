// Buttons: a press and a release on the button run its bound calls in order; anything else
// runs nothing; the topmost element gets the pointer.
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiBuild.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

using namespace zel;
using test::MakeElement;

namespace {

struct ClickLog : Component {
    static void Describe(TypeBuilder<ClickLog>& r);
    std::vector<std::string> calls;
    void First() { calls.push_back("First"); }
    void Second() { calls.push_back("Second"); }
    void Number(int n) { calls.push_back("Number " + std::to_string(n)); }
};

ZEL_COMPONENT(ClickLog) {
    r.Method("First", &ClickLog::First);
    r.Method("Second", &ClickLog::Second);
    r.Method("Number", &ClickLog::Number);
}

// At 540 x 960 the canvas scale is 0.5: a 400 x 200 button in the middle covers pixels
// 170..370 x 430..530.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry::Get().Add<ClickLog>("ClickLog");
        Screen::SetSize(540, 960);
        ui = &app.world().Module<UiModule>();
        canvas = test::MakeCanvas(app);
        receiver = app.Create("M_Receiver")->AddComponent<ClickLog>();
        button =
            MakeElement(app, "Start", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200});
        button->AddComponent<Image>();
        btn = button->AddComponent<Button>();
        btn->Bind(receiver->gameObject(), "First");
        btn->Bind(receiver->gameObject(), "Second");
    }
    test::HeadlessApp app;
    UiModule* ui = nullptr;
    GameObject* canvas = nullptr;
    GameObject* button = nullptr;
    Button* btn = nullptr;
    ClickLog* receiver = nullptr;
};

const Vec2 kInside{270, 480}, kInsideEdge{180, 440}, kOutside{100, 480};

}  // namespace

TEST_F(ButtonTest, PressAndReleaseInsideCallsBoundMethodsInOrder) {
    ui->PointerDown(kInside);
    EXPECT_TRUE(receiver->calls.empty());  // nothing happens on the press alone
    ui->PointerUp(kInsideEdge);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"First", "Second"}));
}

TEST_F(ButtonTest, PressesThatDoNotStartAndEndOnTheButtonCallNothing) {
    struct Case {
        Vec2 down, up;
    };
    for (Case c : {Case{kInside, kOutside}, Case{kOutside, kInside}, Case{kOutside, kOutside}}) {
        ui->PointerDown(c.down);
        ui->PointerUp(c.up);
    }
    // A release without a press, too.
    ui->PointerUp(kInside);
    EXPECT_TRUE(receiver->calls.empty());
}

TEST_F(ButtonTest, LaterSiblingOnTopTakesThePointer) {
    // A panel drawn after the button covers it and swallows the press.
    GameObject* cover = MakeElement(app, "cover", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    cover->AddComponent<Image>();
    ui->PointerDown(kInside);
    ui->PointerUp(kInside);
    EXPECT_TRUE(receiver->calls.empty());
    EXPECT_EQ(ui->ButtonAt(kInside), nullptr);

    // Moved behind the button, it no longer hides it.
    cover->transform().SetSiblingIndex(0);
    EXPECT_EQ(ui->ButtonAt(kInside), btn);
    // A cover that ignores the pointer lets presses through.
    cover->transform().SetAsLastSibling();
    cover->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(ui->ButtonAt(kInside), btn);
}

TEST_F(ButtonTest, CanvasesStackBySortingOrder) {
    // A second canvas with a full-screen picture: above the button's canvas only when its
    // sorting order is higher, whatever the creation order.
    GameObject* popup = test::MakeCanvas(app, "Popup");
    MakeElement(app, "shade", popup, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0})->AddComponent<Image>();
    popup->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(ui->ButtonAt(kInside), btn);
    popup->GetComponent<Canvas>()->sortingOrder = 1;
    EXPECT_EQ(ui->ButtonAt(kInside), nullptr);
}

TEST_F(ButtonTest, PicturesAndTextInsideTheButtonPressIt) {
    GameObject* icon = MakeElement(app, "icon", button, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    icon->AddComponent<Image>();
    GameObject* caption = MakeElement(app, "caption", button, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    caption->AddComponent<Label>()->raycastTarget = true;
    ui->PointerDown(kInside);
    ui->PointerUp(kInside);
    EXPECT_EQ(receiver->calls.size(), 2u);
}

TEST_F(ButtonTest, HiddenOrNonInteractableButtonsAreNotPressed) {
    btn->interactable = false;
    EXPECT_EQ(ui->ButtonAt(kInside), nullptr);
    btn->interactable = true;
    button->SetActive(false);
    EXPECT_EQ(ui->ButtonAt(kInside), nullptr);
    // Hidden between press and release: the click is lost, not delivered later.
    button->SetActive(true);
    ui->PointerDown(kInside);
    button->SetActive(false);
    ui->PointerUp(kInside);
    button->SetActive(true);
    EXPECT_TRUE(receiver->calls.empty());
}

TEST_F(ButtonTest, CallsWithArgumentsAndBrokenTargets) {
    btn->onClick.clear();
    btn->Bind(receiver->gameObject(), "Number", 7);
    btn->Bind(receiver->gameObject(), "NoSuchMethod");
    btn->Bind(receiver->gameObject(), "First", {}, "ClickLog");
    LogCapture log;
    btn->Click();
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Number 7", "First"}));
    EXPECT_TRUE(log.Contains("NoSuchMethod", LogLevel::Warning));

    // The target destroyed: the call is skipped with a warning, the rest still run.
    GameObject* other = app.Create("Other");
    auto* otherLog = other->AddComponent<ClickLog>();
    (void)otherLog;
    btn->onClick.clear();
    btn->Bind(*other, "First");
    btn->Bind(receiver->gameObject(), "Second");
    app.scene().Destroy(other);
    app.Step();
    receiver->calls.clear();
    btn->Click();
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Second"}));
    EXPECT_TRUE(log.Contains("is gone", LogLevel::Warning));
}

TEST_F(ButtonTest, PointerFromTheInputModuleClicks) {
    auto& in = app.world().Module<Input>();
    in.InjectPointerDown(kInside);
    app.Step();
    in.InjectPointerMove(kInsideEdge);
    app.Step();
    EXPECT_TRUE(receiver->calls.empty());
    in.InjectPointerUp(kInsideEdge);
    app.Step();
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"First", "Second"}));

    // Dragged off before the release: nothing.
    receiver->calls.clear();
    in.InjectPointerDown(kInside);
    app.Step();
    in.InjectPointerMove(kOutside);
    app.Step();
    in.InjectPointerUp(kOutside);
    app.Step();
    EXPECT_TRUE(receiver->calls.empty());
}

TEST(ButtonSceneData, BindingsLoadFromSceneDataAndCallInOrder) {
    TypeRegistry::Get().Add<ClickLog>("ClickLog");
    test::HeadlessApp app;
    const char* scene = R"({"objects": [
        {"name": "M_Receiver", "id": "recv", "components": [{"type": "ClickLog"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Play", "components": [
                {"type": "RectTransform", "sizeDelta": [400, 200]},
                {"type": "Image", "color": "#33cc66"},
                {"type": "Button", "onClick": [
                    {"target": {"ref": "recv"}, "method": "Number", "arg": 4},
                    {"target": {"ref": "recv"}, "component": "ClickLog", "method": "First"}]}],
             "children": [{"name": "Caption", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                 "sizeDelta": [0, 0]},
                {"type": "Label", "text": "PLAY", "fontSize": 90, "alignment": "MiddleCenter"}]}]}
        ]}]})";
    SceneDesc desc;
    std::string error;
    ASSERT_TRUE(SceneLoader::ParseText(app.world(), scene, "ui.json", false, desc, error)) << error;
    ASSERT_TRUE(SceneLoader::Build(app.world(), desc, {}, nullptr, error)) << error;
    auto* receiver = app.scene().FindObjectOfType<ClickLog>();
    ASSERT_NE(receiver, nullptr);
    auto& in = app.world().Module<Input>();
    in.InjectPointerDown(kInside);
    app.Step();
    in.InjectPointerUp(kInside);
    app.Step();
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Number 4", "First"}));

    // Bad bindings are load errors that name the place.
    struct Case {
        const char* call;
        const char* expected;
    };
    for (Case c : {Case{R"({"target": {"ref": "recv"}})", "method: expected a method name"},
                   Case{R"({"target": {"ref": "recv"}, "method": "First", "component": "Nope"})",
                        "no component type 'Nope'"},
                   Case{R"({"method": "First"})", "target: expected an object reference"},
                   Case{R"({"target": {"ref": "ghost"}, "method": "First"})", "ghost"}}) {
        std::string text = std::string(R"({"objects": [{"name": "r", "id": "recv"},
            {"name": "b", "components": [{"type": "Button", "onClick": [)") +
                           c.call + "]}]}]}";
        SceneDesc d;
        std::string err;
        bool ok = SceneLoader::ParseText(app.world(), text, "bad.json", false, d, err) &&
                  SceneLoader::Build(app.world(), d, {}, nullptr, err);
        EXPECT_FALSE(ok) << c.call;
        EXPECT_NE(err.find("bad.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
}

TEST_F(ButtonTest, AListenerMayAddListenersWhileItRuns) {
    std::vector<std::string> heard;
    // Two pointers: small enough to live inside the listener's own storage, in the list.
    btn->AddListener([b = btn, &heard] {
        for (int i = 0; i < 8; ++i) b->AddListener([&heard] { heard.push_back("later"); });
        heard.push_back("first");
    });
    ui->PointerDown(kInside);
    ui->PointerUp(kInside);
    EXPECT_EQ(heard, std::vector<std::string>{"first"});  // the added ones wait for the next click
}

TEST_F(ButtonTest, DragsThatBeginOnTheInterfaceNeverReachTheGame) {
    auto& input = app.world().Module<Input>();
    std::vector<float> game;  // what a drag-turned tower would hear
    input.AddDragMoveListener(*receiver, [&](int, Vec2, Vec2 d) { game.push_back(d.x); });
    // A plain picture (no button) catches the pointer as well.
    MakeElement(app, "panel", canvas, {0, 0}, {1, 0}, {0.5f, 0}, {0, 200})->AddComponent<Image>();
    const Vec2 kPanel{270, 50};
    struct Case {
        const char* name;
        Vec2 start;
        bool finger;
        bool reachesGame;
    };
    for (Case c : {Case{"mouse on button", kInside, false, false},
                   Case{"finger on button", kInside, true, false},
                   Case{"finger on panel", kPanel, true, false},
                   Case{"mouse on the scene", kOutside, false, true},
                   Case{"finger on the scene", kOutside, true, true}}) {
        SCOPED_TRACE(c.name);
        game.clear();
        auto down = [&](Vec2 p) {
            c.finger ? input.InjectFingerDown(3, p) : input.InjectPointerDown(p);
        };
        auto move = [&](Vec2 p) {
            c.finger ? input.InjectFingerMove(3, p) : input.InjectPointerMove(p);
        };
        auto up = [&](Vec2 p) { c.finger ? input.InjectFingerUp(3, p) : input.InjectPointerUp(p); };
        down(c.start);
        app.Step();
        // Slides sideways, off the element and across the screen.
        for (int i = 1; i <= 4; ++i) {
            move(c.start + Vec2(60.0f * i, 0));
            app.Step();
            if (c.finger) {
                ASSERT_EQ(input.touchCount(), 1);
                EXPECT_EQ(input.GetTouch(0).beganOverInterface, !c.reachesGame);
            }
            EXPECT_EQ(input.PressBeganOverInterface(0), !c.reachesGame);
        }
        up(c.start + Vec2(240, 0));
        app.Step();
        EXPECT_EQ(game.size(), c.reachesGame ? 4u : 0u);
    }
    EXPECT_TRUE(receiver->calls.empty());  // slid off: no click either
}

// A button that has just appeared ignores presses for its guard time, counted in real time so a
// stopped game (time scale 0) still gets past it; a once-per-show button acts once until it is
// shown again.
TEST_F(ButtonTest, GuardsAgainstTapsThatBelongToTheScreenBefore) {
    btn->ignoreAfterShown = 0.3f;
    btn->oncePerShow = true;
    button->SetActive(false);
    app.Step(0.1f);
    button->SetActive(true);  // shown now
    app.world().time.timeScale = 0.0f;
    auto tap = [&] {
        ui->PointerDown(kInside);
        ui->PointerUp(kInside);
    };
    app.Step(0.1f);
    tap();
    EXPECT_TRUE(receiver->calls.empty()) << "0.1 s after it appeared";
    ui->PointerDown(kInside);  // pressed inside the guard, released after it: still not a tap
    app.Step(0.25f);
    ui->PointerUp(kInside);
    EXPECT_TRUE(receiver->calls.empty());
    tap();
    EXPECT_EQ(receiver->calls.size(), 2u) << "past the guard, in a stopped game";
    tap();
    btn->Click();
    EXPECT_EQ(receiver->calls.size(), 2u) << "acts once per showing";
    button->SetActive(false);
    button->SetActive(true);
    app.Step(0.35f);
    tap();
    EXPECT_EQ(receiver->calls.size(), 4u) << "shown again";
}
