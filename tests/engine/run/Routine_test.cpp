// Routines and delayed calls: timing in scaled game time, and ending with their owner.
#include "engine/run/Routine.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZEL_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_TEST_LEAK_CHECK 1
#endif
#endif
#ifdef ZEL_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/core/Log.h"
#include "engine/scene/TypeRegistry.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

struct Waiter : Component {
    static void Describe(TypeBuilder<Waiter>& r);
    int steps = 0;
    float resumedAt = -1;
    long resumedFrame = -1;
    static inline int liveFrames = 0;

    // A local with a destructor shows whether the frame was freed.
    struct Tracker {
        Tracker() { ++liveFrames; }
        ~Tracker() { --liveFrames; }
    };

    Routine Wait(float seconds) {
        Tracker t;
        ++steps;
        co_await WaitForSeconds(seconds);
        ++steps;
        resumedAt = world().time.time;
        resumedFrame = world().time.frameCount;
        co_await WaitForSeconds(100.0f);
        ++steps;
    }
    Routine EveryFrame() {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    }
    int pings = 0;
    void Ping() { ++pings; }
};

ZEL_COMPONENT(Waiter) {
    r.Method("Ping", &Waiter::Ping);
}

}  // namespace

TEST(Routine, ResumesOnFirstFrameAtOrAfterTheWait) {
    TypeRegistry::Get().Add<Waiter>("Waiter");
    struct Case {
        float frame;
        float timeScale;
        long expectFrame;  // frames counted from the start
    } cases[] = {
        {0.05f, 1.0f, 7},   // 0.35 s lands exactly on frame 7
        {0.1f, 1.0f, 4},    // 0.4 >= 0.35 first at frame 4
        {0.05f, 0.5f, 14},  // half speed: 14 frames of 0.025 s of game time
    };
    for (auto c : cases) {
        test::HeadlessApp app;
        app.world().time.timeScale = c.timeScale;
        auto* w = app.Create("w")->AddComponent<Waiter>();
        w->StartRoutine(w->Wait(0.35f));
        EXPECT_EQ(w->steps, 1);  // ran up to its first wait at once
        for (int i = 0; i < 40 && w->steps < 2; ++i) app.Step(c.frame);
        EXPECT_EQ(w->resumedFrame, c.expectFrame) << c.frame << " " << c.timeScale;
        EXPECT_GE(w->resumedAt + 1e-5f, 0.35f);
    }
}

TEST(Routine, EndsWithNoFurtherStepWhenOwnerIsDestroyedOrSwitchedOff) {
    TypeRegistry::Get().Add<Waiter>("Waiter");
    for (bool destroy : {true, false}) {
        test::HeadlessApp app;
        auto* go = app.Create("w");
        auto* w = go->AddComponent<Waiter>();
        w->StartRoutine(w->EveryFrame());
        app.Step(0.02f, 3);
        int before = w->steps;
        EXPECT_EQ(before, 4);
        if (destroy) {
            app.scene().Destroy(go);
        } else {
            go->SetActive(false);
            EXPECT_EQ(app.world().scheduler().routineCount(), 0u);
        }
        app.Step(0.02f, 3);
        if (!destroy) {
            EXPECT_EQ(w->steps, before);
            go->SetActive(true);  // switching back on does not revive it
            app.Step(0.02f, 2);
            EXPECT_EQ(w->steps, before);
        }
        EXPECT_EQ(app.world().scheduler().routineCount(), 0u);
    }
}

TEST(Routine, FrameIsFreedWhenCancelled) {
    TypeRegistry::Get().Add<Waiter>("Waiter");
    test::HeadlessApp app;
    auto* go = app.Create("w");
    auto* w = go->AddComponent<Waiter>();
    w->StartRoutine(w->Wait(1.0f));
    EXPECT_EQ(Waiter::liveFrames, 1);
    go->SetActive(false);
    EXPECT_EQ(Waiter::liveFrames, 0);
}

// A routine started again after the last one ended gets the same frame back, not a new one;
// two alive at once never share one.
TEST(Routine, EndedFrameIsReusedByTheNextRoutine) {
    TypeRegistry::Get().Add<Waiter>("Waiter");
    test::HeadlessApp app;
    auto* w = app.Create("w")->AddComponent<Waiter>();
    void* first = nullptr;
    {
        Routine r = w->Wait(1.0f);
        first = r.handle().address();
    }
    Routine a = w->Wait(1.0f);
    Routine b = w->Wait(1.0f);
    EXPECT_EQ(a.handle().address(), first);
    EXPECT_NE(b.handle().address(), first);
    a.Reset();
    b.Reset();
    Routine c = w->EveryFrame();
    EXPECT_FALSE(c.done());
}

// Ended frames kept for reuse are held, not leaked: the leak checker, which does not look into
// thread-local storage, must still find them (the fuzz targets check for leaks after each input).
TEST(Routine, PooledFramesAreNotTakenForLeaks) {
#ifndef ZEL_TEST_LEAK_CHECK
    GTEST_SKIP() << "needs the leak checker";
#else
    TypeRegistry::Get().Add<Waiter>("Waiter");
    test::HeadlessApp app;
    auto* w = app.Create("w")->AddComponent<Waiter>();
    {
        Routine a = w->Wait(1.0f);
        Routine b = w->EveryFrame();
    }
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST(Routine, DelayedCallByNameRunsOnceWhenDue) {
    TypeRegistry::Get().Add<Waiter>("Waiter");
    test::HeadlessApp app;
    auto* go = app.Create("w");
    auto* w = go->AddComponent<Waiter>();
    w->Invoke("Ping", 0.1f);
    EXPECT_TRUE(w->IsInvoking("Ping"));
    app.Step(0.05f);
    EXPECT_EQ(w->pings, 0);
    app.Step(0.05f);
    EXPECT_EQ(w->pings, 1);
    app.Step(0.05f, 4);
    EXPECT_EQ(w->pings, 1);
    EXPECT_FALSE(w->IsInvoking("Ping"));

    w->Invoke("Ping", 0.1f);
    go->SetActive(false);
    go->SetActive(true);
    app.Step(0.05f, 4);
    EXPECT_EQ(w->pings, 1);  // the switch-off cancelled it
}

TEST(Routine, UnknownDelayedMethodIsLoggedNotFatal) {
    TypeRegistry::Get().Add<Waiter>("Waiter");
    test::HeadlessApp app;
    LogCapture logs;
    auto* w = app.Create("w")->AddComponent<Waiter>();
    w->Invoke("Nope", 0.0f);
    app.Step(0.02f);
    EXPECT_TRUE(logs.Contains("has no method 'Nope'", LogLevel::Error));
}
