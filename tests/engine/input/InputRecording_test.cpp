// Replay files: what a recorded run feeds back, and the refusal of damaged, cut or foreign files.
#include "engine/input/InputRecording.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "engine/platform/Screen.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

struct DragLog : Component {
    std::vector<std::pair<long, Vec2>> drags;  // frame, delta
    void OnEnable() override {
        world().Module<Input>().AddDragMoveListener(*this, &DragLog::OnDrag);
    }
    void OnDrag(int, Vec2, Vec2 d) { drags.push_back({world().time.frameCount, d}); }
};

InputRecording Sample() {
    InputRecording r;
    r.programVersion = ZEL_VERSION;
    r.scene = "game";
    r.hasSeed = true;
    r.seed = 7;
    r.screenWidth = 540;
    r.screenHeight = 960;
    r.frames = 30;
    r.frameTimes = {{1, 1.0f / 60.0f}, {10, 0.1f / 3.0f}};
    r.events = {{2, {Input::ActionKind::Down, true, 0, 0, 0, {270.5f, 480.25f}}},
                {3, {Input::ActionKind::Move, false, 0, 5, 1, {1.0f / 3.0f, 2e-7f}}},
                {3, {Input::ActionKind::Up, true, 0, 0, 0, {-4.0f, 1e6f}}},
                {30, {Input::ActionKind::Scroll, true, 0, 0, 0, {0.0f, -1.0f}}}};
    return r;
}

// The file text with its body changed and its check line made to match again, as a program
// that writes another layout would.
std::string Resigned(std::string text, const std::string& from, const std::string& to) {
    text = text.substr(0, text.rfind("check "));
    text.replace(text.find(from), from.size(), to);
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char check[40];
    std::snprintf(check, sizeof check, "check %016" PRIx64 "\n", h);
    return text + check;
}

TEST(InputRecordingTest, TextRoundTripsEveryValueExactly) {
    InputRecording a = Sample(), b;
    std::string error;
    ASSERT_TRUE(b.Parse(a.Serialize(), "run.replay", error)) << error;
    EXPECT_EQ(b.scene, "game");
    EXPECT_TRUE(b.hasSeed);
    EXPECT_EQ(b.seed, 7u);
    EXPECT_EQ(b.frames, 30);
    ASSERT_EQ(b.frameTimes.size(), 2u);
    EXPECT_EQ(b.frameTimes[1].seconds, 0.1f / 3.0f);
    ASSERT_EQ(b.events.size(), a.events.size());
    for (size_t i = 0; i < a.events.size(); ++i) {
        EXPECT_EQ(b.events[i].frame, a.events[i].frame);
        EXPECT_EQ(b.events[i].action.kind, a.events[i].action.kind);
        EXPECT_EQ(b.events[i].action.mouse, a.events[i].action.mouse);
        EXPECT_EQ(b.events[i].action.fingerId, a.events[i].action.fingerId);
        EXPECT_EQ(b.events[i].action.pos, a.events[i].action.pos);
    }
    EXPECT_EQ(b.FrameSeconds(9), 1.0f / 60.0f);
    EXPECT_EQ(b.FrameSeconds(10), 0.1f / 3.0f);
}

TEST(InputRecordingTest, RefusesDamagedShortAndForeignFiles) {
    const std::string good = Sample().Serialize();
    std::string flipped = good;
    flipped[flipped.find("270.5")] = '9';
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"one changed byte", flipped, "is damaged"},
        {"cut short", good.substr(0, good.size() / 2), "cut short"},
        {"empty", "", "not a zelvora replay"},
        {"another kind of file", "{\"objects\": []}\n", "not a zelvora replay"},
        {"newer format", Resigned(good, "zelvora-replay 1", "zelvora-replay 2"),
         "format version 2; this program reads version 1"},
        {"other program", Resigned(good, "program " ZEL_VERSION, "program 9.9.9"),
         "recorded by zelvora 9.9.9"},
        {"unknown kind", Resigned(good, " down ", " tap "), "line 9: unknown event kind 'tap'"},
        {"event past the end", Resigned(good, "e 30 ", "e 31 "), "outside the run's frames"},
    };
    for (const Case& c : cases) {
        InputRecording r = Sample();
        std::string error;
        EXPECT_FALSE(r.Parse(c.text, "run.replay", error)) << c.what;
        EXPECT_NE(error.find("replay file 'run.replay'"), std::string::npos) << c.what << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(r.scene, "game") << c.what << ": a refused file changes nothing";
    }
}

TEST(InputRecordingTest, MissingFileIsNamed) {
    InputRecording r;
    std::string error;
    EXPECT_FALSE(r.Load("/nonexistent/dir/run.replay", error));
    EXPECT_NE(error.find("'/nonexistent/dir/run.replay' does not exist"), std::string::npos)
        << error;
}

// A run's injected input is recorded as it is applied, saved, loaded, and fed to a second world
// in place of the devices: the second world sees the same drags in the same frames.
TEST(InputRecordingTest, ReplayedRunSeesTheSameDragsInTheSameFrames) {
    Screen::SetSize(540, 960);
    test::TempDir dir;
    std::vector<std::pair<long, Vec2>> recorded;
    {
        test::HeadlessApp app;
        auto* log = app.Create("log")->AddComponent<DragLog>();
        InputRecording rec;
        rec.Attach(app.world());
        Input& in = app.world().Module<Input>();
        for (long f = 1; f <= 20; ++f) {
            if (f == 3) in.InjectPointerDown({100, 100});
            if (f > 3 && f < 15) in.InjectPointerMove({100.0f + 7.5f * float(f), 100});
            if (f == 15) in.InjectPointerUp({200, 100});
            rec.NoteFrame(f, 1.0f / 60.0f);
            app.Step();
        }
        recorded = log->drags;
        std::string error;
        ASSERT_TRUE(rec.Save(dir.path() / "run.replay", error)) << error;
    }
    ASSERT_FALSE(recorded.empty());

    InputRecording replay;
    std::string error;
    ASSERT_TRUE(replay.Load(dir.path() / "run.replay", error)) << error;
    EXPECT_EQ(replay.frames, 20);
    test::HeadlessApp app;
    auto* log = app.Create("log")->AddComponent<DragLog>();
    Input& in = app.world().Module<Input>();
    in.SetDevicesEnabled(false);
    size_t cursor = 0;
    for (long f = 1; f <= replay.frames; ++f) {
        replay.Feed(in, f, cursor);
        app.Step(replay.FrameSeconds(f));
    }
    EXPECT_EQ(log->drags, recorded);
}

}  // namespace
