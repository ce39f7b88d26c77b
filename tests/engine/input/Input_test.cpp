// Pointer state, touches and drag-move events from injected input and from SDL's own queue.
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Screen.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

struct Drag {
    int finger;
    Vec2 pos;
    Vec2 delta;
};

// Records drag events and the frame's Update, to show the events arrive before Update.
struct DragRecorder : Component {
    std::vector<Drag> drags;
    std::vector<size_t> dragsAtUpdate;
    int id = 0;
    void OnEnable() override {
        id = world().Module<Input>().AddDragMoveListener(*this, &DragRecorder::OnDrag);
    }
    void OnDisable() override { world().Module<Input>().RemoveDragMoveListener(id); }
    void Update() override { dragsAtUpdate.push_back(drags.size()); }
    void OnDrag(int finger, Vec2 pos, Vec2 delta) { drags.push_back({finger, pos, delta}); }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetSize(1080, 1920); }
    test::HeadlessApp app;
    Input& input = app.world().Module<Input>();
    DragRecorder* rec = app.Create("rec")->AddComponent<DragRecorder>();
};

}  // namespace

TEST_F(InputTest, MouseButtonEdgesAndPosition) {
    input.InjectPointerDown({100, 200});
    app.Step();
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    EXPECT_EQ(input.mousePosition(), Vec2(100, 200));
    app.Step();
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    input.InjectPointerUp({110, 200});
    app.Step();
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_EQ(input.mousePosition(), Vec2(110, 200));
    EXPECT_EQ(input.mouseDelta(), Vec2(10, 0));
    input.InjectScroll({0, -2});
    app.Step();
    EXPECT_EQ(input.mouseDelta(), Vec2(0, 0));
    EXPECT_EQ(input.mouseScrollDelta(), Vec2(0, -2));
    input.InjectPointerDown({0, 0}, 1);
    app.Step();
    EXPECT_TRUE(input.GetMouseButton(1));
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetMouseButton(7));  // out of range reads as not held
    EXPECT_EQ(input.touchCount(), 0);       // the mouse is no touch
}

TEST_F(InputTest, FingerIndicesAndDragDeltas) {
    input.InjectFingerDown(501, {100, 100});
    input.InjectFingerDown(777, {500, 500});
    app.Step();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(rec->drags.empty());

    // Two moves in one frame make one step with the summed movement.
    input.InjectFingerMove(501, {130, 90});
    input.InjectFingerMove(501, {150, 95});
    input.InjectFingerMove(777, {480, 500});
    app.Step();
    ASSERT_EQ(rec->drags.size(), 2u);
    EXPECT_EQ(rec->drags[0].finger, 0);
    EXPECT_EQ(rec->drags[0].pos, Vec2(150, 95));
    EXPECT_EQ(rec->drags[0].delta, Vec2(50, -5));
    EXPECT_EQ(rec->drags[1].finger, 1);
    EXPECT_EQ(rec->drags[1].delta, Vec2(-20, 0));
    EXPECT_EQ(rec->dragsAtUpdate.back(), 2u);  // delivered before Update of the same frame
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);

    // The next step's movement is measured from the previous step.
    input.InjectFingerMove(501, {160, 95});
    app.Step();
    ASSERT_EQ(rec->drags.size(), 3u);
    EXPECT_EQ(rec->drags[2].delta, Vec2(10, 0));
    app.Step();  // no movement, no event
    EXPECT_EQ(rec->drags.size(), 3u);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Stationary);

    // Lifting the first finger frees index 0; the second finger keeps 1, a new one takes 0.
    input.InjectFingerUp(501, {160, 95});
    app.Step();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    input.InjectFingerDown(900, {10, 10});
    app.Step();
    input.InjectFingerMove(900, {20, 10});
    input.InjectFingerMove(777, {470, 500});
    app.Step();
    ASSERT_EQ(rec->drags.size(), 5u);
    EXPECT_EQ(rec->drags[3].finger, 0);
    EXPECT_EQ(rec->drags[3].delta, Vec2(10, 0));
    EXPECT_EQ(rec->drags[4].finger, 1);
}

TEST_F(InputTest, FirstFingerReportsAsMouseButtonZero) {
    input.InjectFingerDown(1, {300, 400});
    input.InjectFingerDown(2, {600, 700});
    app.Step();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.mousePosition(), Vec2(300, 400));
    input.InjectFingerMove(2, {650, 700});  // the second finger does not move the pointer
    input.InjectFingerUp(2, {650, 700});
    app.Step();
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_EQ(input.mousePosition(), Vec2(300, 400));
    input.InjectFingerUp(1, {320, 400});
    app.Step();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButton(0));
}

TEST_F(InputTest, MouseDragIsFingerZero) {
    input.InjectPointerMove({50, 50});  // hover: no button, no drag
    app.Step();
    EXPECT_TRUE(rec->drags.empty());
    input.InjectPointerDown({50, 50});
    input.InjectPointerMove({80, 60});
    app.Step();
    input.InjectPointerMove({70, 60});
    input.InjectPointerUp({75, 60});
    app.Step();
    ASSERT_EQ(rec->drags.size(), 2u);
    EXPECT_EQ(rec->drags[0].finger, 0);
    EXPECT_EQ(rec->drags[0].delta, Vec2(30, 10));
    EXPECT_EQ(rec->drags[1].delta, Vec2(-5, 0));
}

TEST_F(InputTest, SubscriptionEndsWithItsOwner) {
    auto* other = app.Create("other")->AddComponent<DragRecorder>();
    app.scene().Destroy(&other->gameObject());
    app.Step();  // the destroy happens at the end of this frame
    input.InjectFingerDown(1, {0, 0});
    input.InjectFingerMove(1, {5, 0});
    app.Step();
    EXPECT_EQ(rec->drags.size(), 1u);

    rec->SetEnabled(false);  // OnDisable removes the listener
    input.InjectFingerMove(1, {9, 0});
    app.Step();
    EXPECT_EQ(rec->drags.size(), 1u);
}

// Real SDL events through the pump: SDL's own mouse copies of touches are dropped, the finger
// events are normalised to the window.
TEST_F(InputTest, PumpDropsMouseEventsSynthesisedFromTouches) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = SDL_TOUCH_MOUSEID;
    e.motion.x = 10;
    e.motion.xrel = 10;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = 4;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    SDL_PushEvent(&e);
    app.Step();
    EXPECT_EQ(input.touchCount(), 1);
    EXPECT_TRUE(input.GetMouseButtonDown(0));  // once, from the finger
    EXPECT_EQ(input.mousePosition(), Vec2(540, 1440));

    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
    app.Step();
    EXPECT_TRUE(input.GetMouseButton(0));  // the synthesised release is ignored too
    EXPECT_TRUE(rec->drags.empty());

    e = {};
    e.type = SDL_FINGERUP;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = 4;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    SDL_PushEvent(&e);
    app.Step();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A handler may unsubscribe itself and subscribe others while events are being delivered.
TEST_F(InputTest, ListenersMayChangeDuringDelivery) {
    int first = 0, second = 0, id = 0;
    id = input.AddDragMoveListener(*rec, [&](int, Vec2, Vec2) {
        ++first;
        input.RemoveDragMoveListener(id);
        input.AddDragMoveListener(*rec, [&](int, Vec2, Vec2) { ++second; });
    });
    input.InjectFingerDown(1, {0, 0});
    input.InjectFingerDown(2, {0, 0});
    input.InjectFingerMove(1, {5, 0});
    input.InjectFingerMove(2, {5, 0});
    app.Step();
    EXPECT_EQ(first, 1);   // removed before the second finger's event
    EXPECT_EQ(second, 1);  // added during the first finger's event, sees the second
    EXPECT_EQ(rec->drags.size(), 2u);
}

TEST_F(InputTest, PumpHandsEveryEventToPlatformListeners) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::vector<uint32_t> seen;
    int id = PlatformEvents::AddListener([&](const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT || e.type == SDL_USEREVENT) seen.push_back(e.type);
    });
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_HIDDEN;
    SDL_PushEvent(&e);
    app.Step();
    EXPECT_EQ(seen, (std::vector<uint32_t>{SDL_USEREVENT, SDL_WINDOWEVENT}));
    PlatformEvents::RemoveListener(id);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Escape and Back arrive through SDL's queue for one frame each; a held key's repeats do not
// press it again; losing the window's focus is seen even while the devices are off (a replay).
TEST_F(InputTest, KeysAndFocusLossLastOneFrame) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    auto key = [](SDL_Keycode k, bool repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    };
    key(SDLK_ESCAPE, false);
    key(SDLK_AC_BACK, false);
    app.Step();
    EXPECT_TRUE(input.GetKeyDown(SDLK_ESCAPE));
    EXPECT_TRUE(input.GetKeyDown(SDLK_AC_BACK));
    EXPECT_FALSE(input.GetKeyDown(SDLK_SPACE));
    key(SDLK_ESCAPE, true);
    app.Step();
    EXPECT_FALSE(input.GetKeyDown(SDLK_ESCAPE)) << "a repeat is no new press";
    EXPECT_FALSE(input.GetKeyDown(SDLK_AC_BACK));

    input.SetDevicesEnabled(false);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    key(SDLK_ESCAPE, false);
    app.Step();
    EXPECT_TRUE(input.focusLost());
    EXPECT_FALSE(input.GetKeyDown(SDLK_ESCAPE)) << "keys are a device's";
    app.Step();
    EXPECT_FALSE(input.focusLost());
    input.SetDevicesEnabled(true);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    // Every way of going out of sight counts; coming back does not.
    const struct {
        uint32_t type;
        uint8_t windowEvent;
        bool loses;
    } cases[] = {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, true},
                 {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, true},
                 {SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, true},
                 {SDL_APP_WILLENTERBACKGROUND, 0, true},
                 {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, false},
                 {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, false},
                 {SDL_KEYDOWN, 0, false}};
    for (const auto& c : cases) {
        SDL_Event ev{};
        ev.type = c.type;
        ev.window.event = c.windowEvent;
        EXPECT_EQ(Input::LosesFocus(ev), c.loses) << c.type << " " << int(c.windowEvent);
    }
}

// Whatever a device, a test or a replay hands in, the pointer state, the touches and the drag
// events stay finite and bounded: a value that is not a number keeps the last position.
TEST_F(InputTest, HostileCoordinatesNeverLeaveTheBound) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float k = Input::kMaxCoordinate;
    for (float v : {nan, inf, -inf, 1e38f, -1e38f, 3.4e38f}) {
        SCOPED_TRACE(v);
        test::HeadlessApp a;
        Input& in = a.world().Module<Input>();
        auto* r = a.Create("rec")->AddComponent<DragRecorder>();
        in.InjectPointerDown({100, 200});
        in.InjectFingerDown(7, {300, 400});
        a.Step();
        in.InjectPointerMove({v, 200});
        in.InjectFingerMove(7, {300, v});
        in.InjectScroll({v, v});
        a.Step();
        in.InjectPointerMove({-v, -v});
        in.InjectFingerUp(7, {v, -v});
        a.Step();
        auto bounded = [&](Vec2 p) {
            return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= k &&
                   std::abs(p.y) <= k;
        };
        EXPECT_TRUE(bounded(in.mousePosition()));
        EXPECT_TRUE(bounded(in.mouseDelta() * 0.5f));
        for (int i = 0; i < in.touchCount(); ++i) EXPECT_TRUE(bounded(in.GetTouch(i).position));
        EXPECT_EQ(r->drags.empty(), !std::isfinite(v))
            << "a move that is not a number moves nothing";
        for (const Drag& d : r->drags) EXPECT_TRUE(bounded(d.pos) && bounded(d.delta * 0.5f));
        in.InjectScroll({v, v});
        a.Step();
        EXPECT_TRUE(bounded(in.mouseScrollDelta()));
        if (!std::isfinite(v)) {
            EXPECT_EQ(in.mouseScrollDelta(), Vec2(0.0f));
            EXPECT_EQ(in.mousePosition(), Vec2(100, 200)) << "the last position is kept";
        }
    }
}
