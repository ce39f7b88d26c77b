// Turning the tower: drags measured on a 1920-pixel-wide screen, the gates on the player's
// state, the one-way stun push and the centring turn after a landing.
#include <gtest/gtest.h>

#include "TowerTestWorld.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace zel;

namespace {

// The angles expected of a drag hold for this frame time: 100 reference pixels make 10 degrees.
constexpr float kFrame = 0.02f;

// A player and a small tower ready to turn. The trampoline at angle 180 faces the camera on −z;
// the one at 90 is the landing place in the centring test.
struct Rig {
    test::TowerTestWorld w;
    Player* player = nullptr;
    Tower* tower = nullptr;

    explicit Rig(int screenWidth = 540, int screenHeight = 960) {
        Screen::SetSize(screenWidth, screenHeight);
        player = w.AddIdlePlayer();
        // Without this flag a drag is gathered but the tower does not turn, as the gates test
        // shows.
        player->isMove = true;
        tower = w.BuildTower("[[10, 180], [6, 90]]");
    }
    float Yaw() const { return tower->transform().eulerAngles().y; }
    // The signed change of yaw from `from`, in (-180, 180].
    float TurnFrom(float from) const { return math::DeltaAngle(from, Yaw()); }
};

}  // namespace

// The share is dx × 1920 / width, and a drag to the right lowers the yaw: 54 px on a 1080-wide
// screen are 96 reference pixels, so −9.6 degrees. Vertical movement and a second finger turn
// nothing.
TEST(TowerRotation, DragTurnsByItsShareOfAReferenceScreen) {
    struct Case {
        int width;
        float dx, dy;
        int finger;
        float turn;  // yaw change in the frame
    };
    for (Case c :
         {Case{1920, 100, 0, 0, -10}, Case{1080, 54, 0, 0, -9.6f}, Case{1080, -54, 0, 0, 9.6f},
          Case{1080, 0, 80, 0, 0}, Case{1920, 100, 0, 1, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " wide, dx " << c.dx << ", finger " << c.finger);
        Rig r(c.width, c.width * 16 / 9);
        r.w.app.Step(kFrame);
        float before = r.Yaw();
        // RotateByDrag is called here outside a frame, so the frame time is set by hand; the next
        // Step applies the turn it gathered.
        r.w.app.world().time.deltaTime = kFrame;
        r.tower->RotateByDrag(c.finger, {10, 10}, {c.dx, c.dy});
        r.w.app.Step(kFrame);
        EXPECT_NEAR(r.TurnFrom(before), c.turn, 1e-3f);
    }
}

TEST(TowerRotation, AFingerDraggedAcrossTheScreenTurnsTheTowerItsWay) {
    Rig r;
    Input& in = r.w.app.world().Module<Input>();
    in.InjectPointerDown({100, 400});
    r.w.app.Step(kFrame);
    float before = r.Yaw();
    // 27 px in one frame on a 540-wide screen: 96 reference pixels, 9.6 degrees at 0.02 s.
    in.InjectPointerMove({127, 400});
    r.w.app.Step(kFrame);
    EXPECT_NEAR(r.TurnFrom(before), -9.6f, 1e-3f);
    // The trampoline in front (towards the camera at -z) moved to the right, with the finger.
    Vec3 front = r.tower->trampolines[0]->body->transform().position();
    // The body sits at radius 2 and now at 180 − 9.6 = 170.4 degrees, so x is 2 × sin(170.4°),
    // about 0.33.
    EXPECT_GT(front.x, 0.3f);
    in.InjectPointerUp({127, 400});
    r.w.app.Step(kFrame);
    float after = r.Yaw();
    // Exact equality over five frames: no remainder of the drag and no momentum carries on after
    // the release.
    r.w.app.Step(kFrame, 5);
    EXPECT_EQ(r.Yaw(), after) << "no drag, no turn";

    // Switched off, the tower hears no drags.
    r.tower->SetEnabled(false);
    in.InjectPointerDown({100, 400});
    in.InjectPointerMove({200, 400});
    r.w.app.Step(kFrame);
    // Quat takes w first, so this is the identity: nothing was gathered.
    EXPECT_EQ(r.tower->inputRotationAdd, Quat(1, 0, 0, 0));
}

TEST(TowerRotation, ADragThatBeganOnTheInterfaceTurnsNothing) {
    Rig r;
    GameObject* canvas = r.w.app.Create("Canvas");
    auto* crt = canvas->AddComponent<RectTransform>();
    crt->anchorMin = {0, 0};
    crt->anchorMax = {1, 1};
    canvas->AddComponent<Canvas>();
    GameObject* button = r.w.app.Create("Button", &canvas->transform());
    auto* brt = button->AddComponent<RectTransform>();
    brt->anchorMin = brt->anchorMax = {0.5f, 0.5f};
    brt->sizeDelta = {400, 400};
    button->AddComponent<Image>();
    button->AddComponent<Button>();
    r.w.app.Step(kFrame);
    Input& in = r.w.app.world().Module<Input>();
    // The middle of the 540 × 960 screen, where the button is anchored. Off the interface, the 130
    // px that follow would be about 462 reference pixels, a turn of some −46 degrees.
    in.InjectPointerDown({270, 480});
    r.w.app.Step(kFrame);
    float before = r.Yaw();
    in.InjectPointerMove({400, 480});
    r.w.app.Step(kFrame);
    EXPECT_EQ(r.Yaw(), before);
}

TEST(TowerRotation, ThePlayersStateGatesDragsAndTurns) {
    struct Case {
        const char* what;
        bool isMove, isJumping, isFalling, isAdjusting;
        // The first is checked right after the drag, the second after the next frame. Landing,
        // stun and centring stop the gathering itself; before the start a drag is gathered and
        // then dropped without a turn.
        bool gathered, turned;
    };
    for (Case c : {Case{"moving", true, false, false, false, true, true},
                   Case{"not started", false, false, false, false, true, false},
                   Case{"landing", true, true, false, false, false, false},
                   Case{"stunned", true, false, true, false, false, false},
                   Case{"centring", true, false, false, true, false, false}}) {
        SCOPED_TRACE(c.what);
        Rig r(1920, 1080);
        r.player->isMove = c.isMove;
        r.player->isJumping = c.isJumping;
        r.player->isFalling = c.isFalling;
        r.tower->isAdjusting = c.isAdjusting;
        r.w.app.Step(kFrame);
        float before = r.Yaw();
        r.w.app.world().time.deltaTime = kFrame;
        r.tower->RotateByDrag(0, {0, 0}, {100, 0});
        EXPECT_EQ(r.tower->inputRotationAdd != Quat(1, 0, 0, 0), c.gathered);
        r.w.app.Step(kFrame);
        EXPECT_NEAR(r.TurnFrom(before), c.turned ? -10.0f : 0.0f, 1e-3f);
        // Whatever was gathered is dropped after the frame.
        EXPECT_EQ(r.tower->inputRotationAdd, Quat(1, 0, 0, 0));
    }
}

TEST(TowerRotation, ADragWithoutAPlayerIsIgnored) {
    test::TowerTestWorld w;
    Tower* tower = w.BuildTower("[[10, 180], [6, 90]]");
    w.app.world().time.deltaTime = kFrame;
    tower->RotateByDrag(0, {0, 0}, {100, 0});
    EXPECT_EQ(tower->inputRotationAdd, Quat(1, 0, 0, 0));
    w.app.Step(kFrame, 3);
    // A player that turns up later is found by the per-frame step.
    Player* p = w.AddIdlePlayer();
    // The new player was put into the level's currentPlayer and not handed to the tower, which
    // must pick it up in its own frame.
    w.app.Step(kFrame);
    EXPECT_EQ(tower->player, p);
}

TEST(TowerRotation, AStunPushesTwentyDegreesOneWay) {
    struct Case {
        float distance;
        float turn;
    };
    // The sign of the distance decides, not its size, and zero counts as positive: 0 and 3 push
    // alike.
    for (Case c : {Case{0, 20}, Case{3, 20}, Case{-0.01f, -20}}) {
        SCOPED_TRACE(c.distance);
        Rig r;
        r.tower->transform().SetRotation(math::Euler(0, 350, 0));
        r.w.app.Step(kFrame);
        float start = r.Yaw();
        r.player->isFalling = true;
        r.tower->Shake(c.distance, 1.5f);
        EXPECT_TRUE(r.tower->isShake);
        // 0.75 s is 37.5 frames, so the push may be part of a frame off the half. It moves about
        // 0.27 degrees a frame here, inside the 0.5 allowed below.
        r.w.app.RunFor(0.75f, kFrame);
        // Quadratic ease-out: three quarters of the way at half the time.
        EXPECT_NEAR(r.TurnFrom(start), 0.75f * c.turn, 0.5f);
        r.w.app.RunFor(0.8f, kFrame);
        EXPECT_FALSE(r.tower->isShake);
        EXPECT_NEAR(r.TurnFrom(start), c.turn, 1e-2f);
        r.w.app.RunFor(0.5f, kFrame);
        EXPECT_NEAR(r.TurnFrom(start), c.turn, 1e-2f) << "no swing back";
    }
}

TEST(TowerRotation, CentringTurnsTheShortWayAndBlocksDrags) {
    struct Case {
        float trampolineYaw;  // where the landed trampoline's body lies, seen from the axis
        float playerYaw;      // where the player is
        // The difference playerYaw − trampolineYaw brought into the half turn either way: −170 −
        // 170 = −340 becomes 20.
        float turn;
    };
    // From 10 degrees to 0 is a turn of 350 the long way: the tower turns -10.
    for (Case c : {Case{10, 0, -10}, Case{0, 10, 10}, Case{180, 180, 0}, Case{170, -170, 20}}) {
        SCOPED_TRACE(testing::Message() << c.trampolineYaw << " -> " << c.playerYaw);
        Rig r;
        Vec3 toPlayer = math::Euler(0, c.playerYaw, 0) * Vec3(0, 0, 3.1f);
        r.player->transform().SetPosition(toPlayer + Vec3(0, 30, 0));
        r.tower->transform().SetRotation(math::Euler(0, c.trampolineYaw, 0));
        r.player->currentTrampoline = r.tower->trampolines[1];  // mounted at angle 90
        // The body's yaw is the tower's plus the mounting angle, so 90 is taken off: for a body at
        // 10 the tower stands at −80.
        r.tower->transform().SetRotation(math::Euler(0, c.trampolineYaw - 90, 0));
        r.w.app.Step(kFrame);
        float start = r.Yaw();
        r.tower->AdjustRotationToCenterPlayer(0.4f);
        EXPECT_TRUE(r.tower->isAdjusting);
        r.w.app.RunFor(0.2f, kFrame);
        r.w.app.world().time.deltaTime = kFrame;
        r.tower->RotateByDrag(0, {0, 0}, {300, 0});
        EXPECT_EQ(r.tower->inputRotationAdd, Quat(1, 0, 0, 0)) << "drags wait for the turn";
        r.w.app.RunFor(0.25f, kFrame);
        EXPECT_FALSE(r.tower->isAdjusting);
        EXPECT_NEAR(r.TurnFrom(start), c.turn, 1e-2f);
        Vec3 b = r.tower->trampolines[1]->body->transform().position();
        // atan2(x, z) counts from +z towards +x, like the mounting angles. DeltaAngle makes 180
        // and −180 the same direction.
        EXPECT_NEAR(math::DeltaAngle(std::atan2(b.x, b.z) * math::kRad2Deg, c.playerYaw), 0, 1e-2f);
    }
}
