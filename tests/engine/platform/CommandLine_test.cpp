// Flags of the zelvora executable: accepted forms and the one-line errors for bad ones.
#include "engine/platform/CommandLine.h"

#include <gtest/gtest.h>

using namespace zel;

// Feeds argument lists to CommandLine::Parse and checks the Options it fills or the error it
// reports. Accepted values may follow a flag as the next argument or after an equals sign, and
// both forms are mixed here. The failing cases also check that the options passed in stay as they
// were, so a caller never sees them half filled.
TEST(CommandLine, ParsesEveryFlag) {
    Options o;
    std::string error;
    ASSERT_TRUE(CommandLine::Parse(
        {"--scene", "water", "--headless", "--null-renderer", "--frames", "120", "--autoplay",
         "--screenshot", "out.png", "--data-dir", "/tmp/z", "--seed=42", "--gizmos", "--record",
         "a.replay", "--replay=b.replay", "--state-hash"},
        o, error))
        << error;
    EXPECT_EQ(o.scene, "water");
    EXPECT_TRUE(o.headless && o.nullRenderer && o.autoplay && o.gizmos);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.dataDir, "/tmp/z");
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.record, "a.replay");
    EXPECT_EQ(o.replay, "b.replay");
    EXPECT_TRUE(o.stateHash);
    EXPECT_FALSE(o.help || o.version);

    Options d;
    ASSERT_TRUE(CommandLine::Parse(std::vector<std::string>{}, d, error));
    EXPECT_TRUE(d.scene.empty());
    // Without the flag the count is -1, which keeps it apart from 0, a count the user may ask for.
    EXPECT_EQ(d.frames, -1);
    // A separate mark tells whether a seed was given, since every 32-bit value is a valid seed.
    EXPECT_FALSE(d.headless || d.hasSeed);
    // The ends of the ranges: 4294967295 is the largest 32-bit seed, and one more is refused in
    // the next test.
    ASSERT_TRUE(CommandLine::Parse({"--seed", "4294967295", "--frames=0"}, d, error)) << error;
    EXPECT_EQ(d.seed, 4294967295u);
    EXPECT_EQ(d.frames, 0);
}

TEST(CommandLine, BadFlagsGiveOneLineErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    // A word that starts with two dashes is not taken as a value, so --scene before --headless
    // lacks its name. In contrast, -3 is taken and then fails the number check. Trailing letters,
    // as in 12x, and numbers too large for the field are refused, not cut short.
    const Case cases[] = {
        {{"--bogus"}, "unknown flag '--bogus'"},
        {{"-x"}, "unknown flag '-x'"},
        {{"game"}, "unexpected argument 'game'"},
        {{"--scene"}, "flag '--scene' needs a scene name"},
        {{"--scene", "moon"}, "unknown scene 'moon' for --scene; expected game, water or trail"},
        {{"--scene", "--headless"}, "flag '--scene' needs a scene name"},
        {{"--frames", "ten"}, "--frames expects a whole number 0 or more, got 'ten'"},
        {{"--frames", "-3"}, "--frames expects a whole number 0 or more, got '-3'"},
        {{"--frames", "12x"}, "--frames expects a whole number"},
        {{"--frames", "99999999999"}, "--frames expects a whole number"},
        {{"--seed", "4294967296"}, "--seed expects a whole number from 0 to 4294967295"},
        {{"--seed="}, "flag '--seed' needs a number"},
        {{"--headless=yes"}, "flag '--headless' takes no value"},
        {{"--headless", "--headless"}, "flag '--headless' given twice"},
        {{"--data-dir"}, "flag '--data-dir' needs a folder"},
        {{"--screenshot"}, "flag '--screenshot' needs a file name"},
        {{"--replay"}, "flag '--replay' needs a file name"},
        {{"--state-hash=1"}, "flag '--state-hash' takes no value"},
        {{"--record", "r", "--replay", "r"}, "--record and --replay name the same file 'r'"},
    };
    for (const Case& c : cases) {
        Options o;
        // Neither the default of -1 nor a value from the cases, so any write to it would show.
        o.frames = 7;
        std::string error;
        EXPECT_FALSE(CommandLine::Parse(c.args, o, error)) << c.expected;
        // Compares only the start of the message, so a case may leave out its end.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(o.frames, 7) << "options stay untouched on error";
    }
}

TEST(CommandLine, UsageListsEveryFlag) {
    std::string u = CommandLine::Usage();
    // This list is kept by hand: a new flag has to be added here to be checked.
    for (const char* f : {"--scene", "--headless", "--null-renderer", "--frames", "--autoplay",
                          "--screenshot", "--data-dir", "--seed", "--gizmos", "--record",
                          "--replay", "--state-hash", "--help", "--version"})
        EXPECT_NE(u.find(f), std::string::npos) << f;
}
