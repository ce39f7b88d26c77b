// Replay files: what a recorded run feeds back, and the refusal of damaged, cut or foreign files.
#include "engine/input/InputRecording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/HeadlessApp.h"

using namespace zel;

namespace {

// Keeps the frame count beside each drag delta, so comparing two logs fails when a drag comes in
// the right size but a frame early or late. The finger index and position are dropped.
struct DragLog : Component {
    std::vector<std::pair<long, Vec2>> drags;  // frame, delta
    void OnEnable() override {
        world().Module<Input>().AddDragMoveListener(*this, &DragLog::OnDrag);
    }
    void OnDrag(int, Vec2, Vec2 d) { drags.push_back({world().time.frameCount, d}); }
};

// The replay that the parsing tests start from and edit. Its values sit at the edges of what a
// file must carry: a negative pref, a non-ASCII key, the largest 32-bit integer, and floats with
// no short decimal form. The error tables below depend on its layout and exact numbers, so a
// change here means going through their line numbers and search strings.
InputRecording Sample() {
    InputRecording r;
    r.programVersion = ZEL_VERSION;
    r.scene = "game";
    r.hasSeed = true;
    r.seed = 7;
    r.screenWidth = 540;
    r.screenHeight = 960;
    r.frames = 30;
    r.prefs = {{"LevelNumber", 19}, {"TotalGold", -5}, {"caf\xc3\xa9", 2147483647}};
    // Only frames 1 and 10 have an entry; a frame between them takes the time of the last entry
    // before it.
    r.frameTimes = {{1, 1.0f / 60.0f}, {10, 0.1f / 3.0f}};
    // Events stand in frame order and two may share a frame, as at 3. The last one sits on frame
    // 30, equal to `frames`, so moving it to 31 is enough to put it out of range.
    r.events = {{2, {Input::ActionKind::Down, true, 0, 0, 0, {270.5f, 480.25f}}},
                {3, {Input::ActionKind::Move, false, 0, 5, 1, {1.0f / 3.0f, 2e-7f}}},
                {3, {Input::ActionKind::Up, true, 0, 0, 0, {-4.0f, 1e6f}}},
                {30, {Input::ActionKind::Scroll, true, 0, 0, 0, {0.0f, -1.0f}}}};
    return r;
}

// The file text with its body changed and its check line made to match again, as a program
// that writes another layout would.
std::string Resigned(std::string text, const std::string& from, const std::string& to) {
    // The old check line goes because WithCheckLine adds a new one over the edited body. Under the
    // old one an edit would be refused as damaged, and the rule a case is after would not be
    // reached.
    text = text.substr(0, text.rfind("{\"check\":"));
    const size_t at = text.find(from);
    // A search string the text no longer holds fails the test here by name. The guard below is
    // still needed, since replacing at npos throws.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return InputRecording::WithCheckLine(text);
}

// The file text with line `n` (from 1) replaced, resigned.
std::string WithLine(const std::string& text, int n, const std::string& line) {
    std::string body = text.substr(0, text.rfind("{\"check\":"));
    size_t at = 0;
    // Each round moves to the start of the next line: for n = 3, two rounds pass two newlines. `n`
    // must be a line the body has, because a failed find gives npos, and npos + 1 wraps to 0.
    for (int i = 1; i < n; ++i) at = body.find('\n', at) + 1;
    // The newline is outside the replaced range, so even an empty `line` leaves a blank line and
    // the lines after it keep their numbers.
    body.replace(at, body.find('\n', at) - at, line);
    return InputRecording::WithCheckLine(body);
}

TEST(InputRecordingTest, TextRoundTripsEveryValueExactly) {
    InputRecording a = Sample(), b;
    std::string error;
    ASSERT_TRUE(b.Parse(a.Serialize(), "run.replay", error)) << error;
    EXPECT_EQ(b.scene, "game");
    EXPECT_TRUE(b.hasSeed);
    EXPECT_EQ(b.seed, 7u);
    EXPECT_EQ(b.frames, 30);
    EXPECT_EQ(b.prefs, a.prefs);
    EXPECT_EQ(b.screenWidth, 540);
    ASSERT_EQ(b.frameTimes.size(), 2u);
    // Compared with EXPECT_EQ, not a tolerance: the text has to carry enough digits to give back
    // the same float, or a replay would drift from its recording.
    EXPECT_EQ(b.frameTimes[1].seconds, 0.1f / 3.0f);
    ASSERT_EQ(b.events.size(), a.events.size());
    for (size_t i = 0; i < a.events.size(); ++i) {
        EXPECT_EQ(b.events[i].frame, a.events[i].frame);
        EXPECT_EQ(b.events[i].action.kind, a.events[i].action.kind);
        EXPECT_EQ(b.events[i].action.mouse, a.events[i].action.mouse);
        EXPECT_EQ(b.events[i].action.fingerId, a.events[i].action.fingerId);
        EXPECT_EQ(b.events[i].action.pos, a.events[i].action.pos);
    }
    // Frame 9 has no entry of its own and takes the one from frame 1; frame 10 is the first to use
    // the second entry.
    EXPECT_EQ(b.FrameSeconds(9), 1.0f / 60.0f);
    EXPECT_EQ(b.FrameSeconds(10), 0.1f / 3.0f);
}

TEST(InputRecordingTest, RefusesDamagedShortAndForeignFiles) {
    const std::string good = Sample().Serialize();
    std::string flipped = good;
    // Turns 270.5 into 970.5, still well-formed and within the coordinate range, so only the check
    // line can tell that the file was changed.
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
        {"newer format", Resigned(good, "\"version\":2", "\"version\":3"),
         "format version 3; this program reads version 2"},
        {"the text format of version 1",
         "zelvora-replay 1\nprogram " ZEL_VERSION "\nscene game\nseed 7\nscreen 540 960\n"
         "frames 30\ncheck 0123456789abcdef\n",
         "format version 1; this program reads version 2"},
        {"other program", Resigned(good, "\"program\":\"" ZEL_VERSION, "\"program\":\"9.9.9"),
         "recorded by zelvora 9.9.9"},
        {"unknown kind", Resigned(good, "\"down\"", "\"tap\""), "line 4: unknown event kind 'tap'"},
        {"event past the end", Resigned(good, "{\"e\":30,", "{\"e\":31,"),
         "line 7: 'e' must be a whole number from 1 to 30, not 31"},
    };
    for (const Case& c : cases) {
        // Starts filled rather than empty, so a Parse that cleared or half-filled its object
        // before refusing would show in the last check.
        InputRecording r = Sample();
        std::string error;
        EXPECT_FALSE(r.Parse(c.text, "run.replay", error)) << c.what;
        EXPECT_NE(error.find("replay file 'run.replay'"), std::string::npos) << c.what << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(r.scene, "game") << c.what << ": a refused file changes nothing";
    }
}

// Every number is checked against its range: nothing non-finite or out of range gets through to
// a frame time, a pointer position or the run's length. Lines: 1 header, 2-3 frame times, 4-7
// events.
TEST(InputRecordingTest, RefusesNonFiniteAndOutOfRangeNumbersNamingTheLine) {
    const std::string good = Sample().Serialize();
    const std::string ev = R"({"e":3,"kind":"move","device":"finger","button":0,"touch":5,)";
    // Some values would look valid after a careless conversion: 4294967296 is 2^32 and becomes 0
    // when cut to 32 bits, and a seed of -1 would wrap to 4294967295. 1e999 is too large even for
    // a double, so it fails as JSON before any range check.
    struct Case {
        int line;
        std::string text;  // the whole line, or for line 1 a replacement of `from`
        const char* from;
        const char* message;
    } cases[] = {
        {1, R"("frames":2147483648)", R"("frames":30)",
         "line 1: 'frames' must be a whole number from 0 to 2147483647, not 2147483648"},
        {1, R"("frames":4294967296)", R"("frames":30)", "not 4294967296"},
        {1, R"("frames":-1)", R"("frames":30)", "'frames' must be a whole number"},
        {1, R"("frames":30.5)", R"("frames":30)", "not 30.5"},
        {1, R"("frames":"30")", R"("frames":30)", "'frames' must be a whole number"},
        {1, R"("seed":4294967296)", R"("seed":7)", "'seed' must be a whole number from 0"},
        {1, R"("seed":-1)", R"("seed":7)", "'seed' must be a whole number from 0"},
        {1, R"("screen":[0,960])", R"("screen":[540,960])", "'screen width' must be"},
        {1, R"("screen":[540,1e9])", R"("screen":[540,960])", "'screen height' must be"},
        {1, R"("screen":[540])", R"("screen":[540,960])", "'screen' must be [WIDTH, HEIGHT]"},
        {1, R"("LevelNumber":2147483648)", R"("LevelNumber":19)",
         "'prefs.LevelNumber' must be a whole number"},
        {1, R"("LevelNumber":null)", R"("LevelNumber":19)", "'prefs.LevelNumber'"},
        {1, R"("frames":30,"cheat":1)", R"("frames":30)", "line 1: unknown key 'cheat'"},
        {2, R"({"t":1,"seconds":-0.5})", nullptr,
         "line 2: 'seconds' must be a finite number from 0 to 60, not -0.5"},
        {2, R"({"t":1,"seconds":1e999})", nullptr, "line 2: not valid JSON (number overflow"},
        {2, R"({"t":1,"seconds":-1e999})", nullptr, "line 2: not valid JSON (number overflow"},
        {2, R"({"t":1,"seconds":NaN})", nullptr, "line 2: not valid JSON (column 18"},
        {2, R"({"t":1,"seconds":"nan"})", nullptr, R"(not "nan")"},
        {2, R"({"t":1,"seconds":61})", nullptr, "not 61"},
        {2, R"({"t":0,"seconds":0.5})", nullptr, "line 2: 't' must be a whole number from 1"},
        {3, R"({"t":1,"seconds":0.5})", nullptr, "line 3: frame times must come in increasing"},
        {5, ev + R"("finger":1,"x":1e999,"y":0})", nullptr, "line 5: not valid JSON"},
        {5, ev + R"("finger":1,"x":-3e6,"y":0})", nullptr,
         "line 5: 'x' must be a finite number from -1000000 to 1000000, not -3000000"},
        {5, ev + R"("finger":1,"x":0,"y":-2e6})", nullptr, "line 5: 'y' must be a finite number"},
        {5, ev + R"("finger":1,"x":0,"y":null})", nullptr, "line 5: 'y' must be a finite number"},
        {5, ev + R"("finger":1,"x":0})", nullptr, "line 5: 'y' is missing"},
        {5, ev + R"("finger":1e30,"x":0,"y":0})", nullptr, "line 5: 'finger' must be a whole"},
        {5,
         R"({"e":3,"kind":"move","device":"finger","button":-1,"touch":5,"finger":1,"x":0,"y":0})",
         nullptr, "line 5: 'button' must be a whole number from 0 to 255, not -1"},
        {5,
         R"({"e":0,"kind":"move","device":"finger","button":0,"touch":5,"finger":1,"x":0,"y":0})",
         nullptr, "line 5: 'e' must be a whole number from 1 to 30, not 0"},
        {5,
         R"({"e":1,"kind":"move","device":"finger","button":0,"touch":5,"finger":1,"x":0,"y":0})",
         nullptr, "line 5: events must come in frame order: frame 1 follows 2"},
        {5, R"({"e":3,"kind":"move","device":"pen","button":0,"touch":5,"finger":1,"x":0,"y":0})",
         nullptr, "line 5: unknown device 'pen'"},
        {5, "[1,2]", nullptr, "line 5: not a JSON object"},
        {5, "{}", nullptr, "line 5: neither a frame time"},
        {5, "", nullptr, "line 5: not valid JSON"},
    };
    for (const Case& c : cases) {
        // The header holds many keys, so its cases swap just one part of it; other lines are short
        // enough to be replaced whole.
        const std::string text =
            c.line == 1 ? Resigned(good, c.from, c.text) : WithLine(good, c.line, c.text);
        InputRecording r = Sample();
        std::string error;
        EXPECT_FALSE(r.Parse(text, "run.replay", error)) << c.text;
        EXPECT_NE(error.find("replay file 'run.replay'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n  got: " << error;
        EXPECT_EQ(r.frames, 30) << c.text << ": a refused file changes nothing";
    }
}

// What a recording notes is what a replay can read back, whatever the loop measured.
TEST(InputRecordingTest, RecordedFrameTimesStayReadable) {
    InputRecording r = Sample();
    // The sample's entries for frames 1 and 10 must go first, as a file whose frame times do not
    // increase is refused.
    r.frameTimes.clear();
    r.NoteFrame(1, 1.0f / 60.0f);
    // Parse refuses anything above 60 seconds, so the limit has to be applied when the time is
    // noted. Not-a-number and negative times become 0 for the same reason.
    r.NoteFrame(2, 500.0f);  // a stalled window
    r.NoteFrame(3, std::nanf(""));
    r.NoteFrame(4, -1.0f);
    // The notes stop at frame 4 but the sample's last event is on frame 30, and Parse refuses an
    // event beyond `frames`.
    r.frames = 30;
    InputRecording back;
    std::string error;
    ASSERT_TRUE(back.Parse(r.Serialize(), "run.replay", error)) << error;
    EXPECT_EQ(back.FrameSeconds(2), InputRecording::kMaxFrameSeconds);
    EXPECT_EQ(back.FrameSeconds(3), 0.0f);
    EXPECT_EQ(back.FrameSeconds(4), 0.0f);
}

// Load reports a missing file through its return value and `error`, with the full path in the
// message.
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
    // Declared outside the inner block so that the saved file outlives the first app and can be
    // loaded after it is gone.
    test::TempDir dir;
    std::vector<std::pair<long, Vec2>> recorded;
    {
        test::HeadlessApp app;
        auto* log = app.Create("log")->AddComponent<DragLog>();
        InputRecording rec;
        // Attached before the first injection, so the recording holds the run's input from its
        // start.
        rec.Attach(app.world());
        Input& in = app.world().Module<Input>();
        for (long f = 1; f <= 20; ++f) {
            if (f == 3) in.InjectPointerDown({100, 100});
            // Frames 4 to 14 move x from 130 to 205. The first step is 30 from the press at 100,
            // the later ones 7.5 each, and the release at 200 lies 5 back.
            if (f > 3 && f < 15) in.InjectPointerMove({100.0f + 7.5f * float(f), 100});
            if (f == 15) in.InjectPointerUp({200, 100});
            rec.NoteFrame(f, 1.0f / 60.0f);
            app.Step();
        }
        // Copied out because the log component belongs to the app, which ends with this block.
        recorded = log->drags;
        std::string error;
        ASSERT_TRUE(rec.Save(dir.path() / "run.replay", error)) << error;
    }
    // Two empty logs would compare equal at the end, and the test would pass without a single
    // drag.
    ASSERT_FALSE(recorded.empty());

    InputRecording replay;
    std::string error;
    ASSERT_TRUE(replay.Load(dir.path() / "run.replay", error)) << error;
    // The test never sets `frames` on the recording; the 20 comes from the frames it noted.
    EXPECT_EQ(replay.frames, 20);
    test::HeadlessApp app;
    auto* log = app.Create("log")->AddComponent<DragLog>();
    Input& in = app.world().Module<Input>();
    // Turns off real devices only. Input handed in by Feed still arrives, so the replay is the one
    // source of drags.
    in.SetDevicesEnabled(false);
    // Feed's place in the event list. It has to start at 0 and live across the whole loop.
    size_t cursor = 0;
    for (long f = 1; f <= replay.frames; ++f) {
        // Fed before the step, as the injections were in the recorded run; after it, each event
        // would land a frame late.
        replay.Feed(in, f, cursor);
        app.Step(replay.FrameSeconds(f));
    }
    // Exact equality can hold because both worlds are new and count frames from the same start,
    // and positions come back from the file unchanged.
    EXPECT_EQ(log->drags, recorded);
}

}  // namespace
