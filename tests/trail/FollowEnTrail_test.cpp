// FollowEnTrail: naming, the placement walk's edge cases, and the bounded history placing every
// client exactly as the whole history would.
#include "trail/FollowEnTrail.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Scene.h"
#include "support/HeadlessApp.h"
#include "trail/TestFollowEnTrail.h"

using namespace zel;

namespace {

class FollowEnTrailTest : public ::testing::Test {
protected:
    test::HeadlessApp app;
    GameObject* leader = app.Create("Ball");
    FollowEnTrail* fet = FollowEnTrail::Create(*leader);

    // One frame with the leader standing at `p`; 0.25 s frames keep the sample times exact.
    void StepAt(const Vec3& p) {
        leader->transform().SetPosition(p);
        app.Step(0.25f);
    }
};

void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The placement over a history that was never trimmed, for comparison: the newest segment
// whose start lies at least the lag back along the path (lengths summed from the first sample).
bool PlaceOnFullHistory(const std::vector<PositionInTime>& h, const FollowClient& c, Vec3& out) {
    if (h.size() < 2) return false;
    auto delta = [&](size_t i) {
        return c.followType == FollowType::TIME ? h[i].deltaTime : h[i].deltaDistance;
    };
    std::vector<double> sum;
    double total = 0;
    for (size_t i = 0; i < h.size(); ++i) sum.push_back(total += double(delta(i)));
    const double newest = sum.back();
    for (size_t k = h.size() - 1; k >= 1; --k) {
        if (newest - sum[k - 1] < double(c.entrail)) continue;
        const float r = static_cast<float>(double(c.entrail) - (newest - sum[k]));
        const float d = delta(k);
        const float f = d > 0 ? math::Clamp01(r / d) : 0.0f;
        out = h[k].position + (h[k - 1].position - h[k].position) * f;
        return true;
    }
    return false;
}

// The demo's set-up on plain objects (no meshes or colliders, so 100,000 frames stay quick):
// the leader on the demo's ellipse, followers by 1, 2, 3 s and 5, 10, 15 units.
struct PlainDriver : Component {
    Ref<FollowEnTrail> fet;
    Ref<GameObject> leader;
    void Start() override {
        Scene& scene = gameObject().scene();
        leader = scene.CreateGameObject("Sphere");
        fet = FollowEnTrail::Create(*leader);
        for (int i = 1; i <= 3; ++i) {
            fet->AddTimeClient(scene.CreateGameObject("Cube"), static_cast<float>(i));
            fet->AddDistanceClient(scene.CreateGameObject("Capsule"), 5.0f * static_cast<float>(i));
        }
    }
    void Update() override {
        leader->transform().SetPosition(TestFollowEnTrail::LeaderPosition(world().time.time));
    }
};

void Record(std::vector<PositionInTime>& h, const Vec3& p, float t) {
    PositionInTime s{p, t, 0, 0};
    if (!h.empty()) {
        s.deltaDistance = glm::distance(p, h.back().position);
        s.deltaTime = t - h.back().time;
    }
    h.push_back(s);
}

}  // namespace

TEST_F(FollowEnTrailTest, CreateNamesItsObjectAfterTheLeaderAndFirstFrameMovesNoClient) {
    EXPECT_EQ(fet->gameObject().name, "FollowEnTrail.Create(Ball);");
    EXPECT_EQ(fet->leader.get(), leader);
    EXPECT_NE(app.scene().Find("FollowEnTrail.Create(Ball);"), nullptr);

    leader->transform().SetPosition(Vec3(1, 2, 3));
    GameObject* c = app.Create("c");
    fet->AddTimeClient(c, 0.0f);
    ExpectVec(c->transform().position(), Vec3(1, 2, 3));  // put on the leader when added
    c->transform().SetPosition(Vec3(9, 9, 9));
    StepAt(Vec3(5, 0, 0));
    ASSERT_EQ(fet->positionHistory.size(), 1u);
    EXPECT_FLOAT_EQ(fet->positionHistory[0].deltaTime, 0.0f);
    EXPECT_FLOAT_EQ(fet->positionHistory[0].deltaDistance, 0.0f);
    ExpectVec(c->transform().position(), Vec3(9, 9, 9));
    StepAt(Vec3(6, 0, 0));
    ExpectVec(c->transform().position(), Vec3(6, 0, 0));
}

TEST_F(FollowEnTrailTest, WalkEdgeCases) {
    // Samples: (0,0,0) at 0.25 s, (3,4,0) at 0.5 s (a segment of length 5), then the leader
    // stands at (3,4,0) for two more frames (segments of length 0).
    struct Case {
        const char* what;
        FollowType type;
        float lag;
        Vec3 afterTwo, afterFour;
    };
    const Vec3 added(7, 7, 7), p0(0, 0, 0), p1(3, 4, 0);
    const Case cases[] = {
        {"time lag 0 sits on the leader", FollowType::TIME, 0.0f, p1, p1},
        {"time lag = newest delta lands on the previous sample", FollowType::TIME, 0.25f, p0, p1},
        {"time lag inside the newest segment", FollowType::TIME, 0.1f, {1.8f, 2.4f, 0}, p1},
        {"time lag over two standing segments", FollowType::TIME, 0.6f, added, {1.8f, 2.4f, 0}},
        {"time lag past the history stays put", FollowType::TIME, 1.0f, added, added},
        {"distance 0 on a standing leader: the newer sample", FollowType::DISTANCE, 0.0f, p1, p1},
        {"negative distance clamps to the newer sample", FollowType::DISTANCE, -1.0f, p1, p1},
        {"distance skips standing segments",
         FollowType::DISTANCE,
         2.5f,
         {1.5f, 2, 0},
         {1.5f, 2, 0}},
        {"distance = segment length lands on the previous sample", FollowType::DISTANCE, 5.0f, p0,
         p0},
        {"distance past the history stays put", FollowType::DISTANCE, 6.0f, added, added},
    };
    leader->transform().SetPosition(added);
    std::vector<GameObject*> objs;
    for (const Case& c : cases) {
        objs.push_back(app.Create(c.what));
        if (c.type == FollowType::TIME)
            fet->AddTimeClient(objs.back(), c.lag);
        else
            fet->AddDistanceClient(objs.back(), c.lag);
    }
    StepAt(p0);
    StepAt(p1);
    for (size_t i = 0; i < objs.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        ExpectVec(objs[i]->transform().position(), cases[i].afterTwo);
    }
    StepAt(p1);
    StepAt(p1);
    for (size_t i = 0; i < objs.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        ExpectVec(objs[i]->transform().position(), cases[i].afterFour);
    }
    // Only the position is ever set.
    objs[0]->transform().SetLocalRotation(math::Euler(0, 30, 0));
    objs[0]->transform().SetLocalScale(Vec3(2.0f));
    StepAt(p0);
    EXPECT_NEAR(math::Angle(objs[0]->transform().localRotation(), math::Euler(0, 30, 0)), 0, 1e-3f);
    ExpectVec(objs[0]->transform().localScale(), Vec3(2.0f));
}

TEST_F(FollowEnTrailTest, DestroyedClientAndLeaderAreSkipped) {
    GameObject* a = app.Create("a");
    GameObject* b = app.Create("b");
    fet->AddDistanceClient(a, 1.0f);
    fet->AddDistanceClient(b, 1.0f);
    StepAt(Vec3(0, 0, 0));
    app.scene().Destroy(a);
    StepAt(Vec3(4, 0, 0));
    StepAt(Vec3(8, 0, 0));
    ExpectVec(b->transform().position(), Vec3(7, 0, 0));
    app.scene().Destroy(leader);
    // Still present through this frame (one more sample), then nothing is recorded.
    app.Step(0.25f, 3);
    EXPECT_EQ(fet->positionHistory.size(), 4u);
    ExpectVec(b->transform().position(), Vec3(7, 0, 0));
}

// Over 100,000 frames the history stays a few hundred samples long, and every client sits
// exactly where the untrimmed history would put it.
TEST(FollowEnTrailHistory, BoundedOverAHundredThousandFramesAndExact) {
    test::HeadlessApp app;
    auto* driver = app.Create("driver")->AddComponent<PlainDriver>();
    std::vector<PositionInTime> full;
    size_t largest = 0, largestCapacity = 0;
    long compared = 0;
    for (int frame = 1; frame <= 100000; ++frame) {
        app.Step(1.0f / 60.0f);
        FollowEnTrail& fet = *driver->fet;
        Record(full, driver->leader->transform().position(), app.world().time.time);
        largest = std::max(largest, fet.positionHistory.size());
        largestCapacity = std::max(largestCapacity, fet.positionHistory.capacity());
        if (frame % 1000 != 0 && frame > 400) continue;
        ASSERT_EQ(fet.positionHistory.back().time, full.back().time);
        for (const FollowClient& c : fet.clients) {
            Vec3 want;
            if (!PlaceOnFullHistory(full, c, want)) continue;
            Vec3 got = c.client->transform().position();
            ASSERT_EQ(got, want) << "frame " << frame << " lag " << c.entrail;
            ++compared;
        }
    }
    EXPECT_GT(compared, 500);
    // The longest lag needs about 3 s of samples (181 at 60 frames per second; 15 units take
    // less); the batched cut lets the dead part grow as long as the live one.
    EXPECT_LE(largest, 400u);
    EXPECT_LE(largestCapacity, 512u);
    EXPECT_GE(largest, 181u);  // it did keep what the longest lag needs
}

// A client added later with a longer lag than any in use stays where it was put until the kept
// history covers its lag, and is exact from then on; a reserved lag makes it exact at once.
TEST(FollowEnTrailHistory, LateClientWithALongerLag) {
    for (bool reserve : {false, true}) {
        SCOPED_TRACE(reserve ? "reserved" : "not reserved");
        test::HeadlessApp app;
        auto* driver = app.Create("driver")->AddComponent<PlainDriver>();
        app.Step(1.0f / 60.0f);
        if (reserve) driver->fet->ReserveLag(FollowType::TIME, 20.0f);
        std::vector<PositionInTime> full;
        Record(full, driver->leader->transform().position(), app.world().time.time);
        GameObject* late = app.Create("late");
        const int addFrame = 1500;  // 25 s in: the first 5 s are long gone unless reserved
        Vec3 addedAt{0.0f};
        bool exact = false;
        for (int frame = 2; frame <= 3000; ++frame) {
            if (frame == addFrame) {
                if (!reserve) {
                    ASSERT_LT(driver->fet->positionHistory.size(), 1000u);
                }
                addedAt = driver->leader->transform().position();
                driver->fet->AddTimeClient(late, 20.0f);
            }
            app.Step(1.0f / 60.0f);
            Record(full, driver->leader->transform().position(), app.world().time.time);
            if (frame < addFrame) continue;
            Vec3 want;
            ASSERT_TRUE(PlaceOnFullHistory(full, driver->fet->clients.back(), want));
            Vec3 got = late->transform().position();
            if (got == want) {
                exact = true;
            } else {
                ASSERT_FALSE(exact) << "left the path again at frame " << frame;
                ASSERT_FALSE(reserve) << "frame " << frame;
                ASSERT_EQ(got, addedAt) << "frame " << frame;
            }
            if (frame == addFrame && !reserve) {
                EXPECT_FALSE(exact);
            }
        }
        EXPECT_TRUE(exact);
    }
}
