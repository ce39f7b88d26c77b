// project.json: the shipped file's values, the collision matrix rules, and errors for bad files.
#include "engine/scene/ProjectSettings.h"

#include <gtest/gtest.h>

using namespace zel;

// Reads the real content file from the source tree, so an edit to project.json that drops
// something listed here fails this test.
TEST(ProjectSettings, ShippedFileHasWhatTheGameNeeds) {
    ProjectSettings s;
    std::string error;
    ASSERT_TRUE(ProjectSettings::LoadFile(
        std::filesystem::path(ZEL_SOURCE_DIR) / "content/project.json", s, error))
        << error;
    // LayerIndex() gives -1 for a name it does not know, so the check for 0 or more below proves
    // that the layer exists. It is an ASSERT because a negative index must not reach
    // LayersCollide().
    int v = s.LayerIndex("Void");
    int d = s.LayerIndex("Default");
    ASSERT_GE(v, 0);
    EXPECT_EQ(d, 0);
    EXPECT_NE(std::find(s.tags.begin(), s.tags.end(), "Player"), s.tags.end());
    EXPECT_FLOAT_EQ(s.fixedDeltaTime, 0.02f);
    EXPECT_FLOAT_EQ(s.gravity.y, -9.81f);
    EXPECT_EQ(s.scenes, (std::vector<std::string>{"game", "water", "trail"}));
    EXPECT_FALSE(s.storeHost.empty());
    EXPECT_NE(s.supportEmail.find('@'), std::string::npos);
    EXPECT_FALSE(s.applicationIdentifier.empty());
    // Resting springs sit in "Void", which touches nothing; other layers still meet.
    EXPECT_FALSE(s.LayersCollide(v, d));
    EXPECT_FALSE(s.LayersCollide(d, v));
    EXPECT_FALSE(s.LayersCollide(v, v));
    EXPECT_TRUE(s.LayersCollide(d, d));
    // Symmetry is checked for every pair of indices up to kMaxLayers, whether or not the file
    // names a layer there.
    for (int a = 0; a < ProjectSettings::kMaxLayers; ++a)
        for (int b = 0; b < ProjectSettings::kMaxLayers; ++b)
            ASSERT_EQ(s.LayersCollide(a, b), s.LayersCollide(b, a)) << a << " " << b;
}

// The indices follow the list: Default is 0, A is 1, B is 2. A's row names A and Default, so A
// meets 1 and 0 but not 2. B's row leaves out B, so B does not meet itself. Default has no row of
// its own, yet it meets B because B's row names it.
TEST(ProjectSettings, MatrixRowsMeetExactlyTheirListAndOmittedKeysKeepDefaults) {
    ProjectSettings s;
    std::string error;
    ASSERT_TRUE(ProjectSettings::Parse(R"({
        "layers": ["Default", "A", "B"],
        "collisionMatrix": {"A": ["A", "Default"], "B": ["Default"]}
    })",
                                       "p.json", s, error))
        << error;
    EXPECT_TRUE(s.LayersCollide(1, 1));
    EXPECT_TRUE(s.LayersCollide(1, 0));
    EXPECT_FALSE(s.LayersCollide(1, 2));
    EXPECT_FALSE(s.LayersCollide(2, 2));
    EXPECT_TRUE(s.LayersCollide(0, 2));
    EXPECT_EQ(s.LayerIndex("Void"), -1);  // the list replaced the default layers
    // The text has neither key, so both values come from the defaults.
    EXPECT_FLOAT_EQ(s.fixedDeltaTime, 0.02f);
    EXPECT_EQ(s.tags.front(), "Untagged");
}

TEST(ProjectSettings, BadFilesAreRejectedWithFileKeyAndExpectation) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each expected text is the start of the message. In the first case the second comma is the
    // 24th character, hence column 24. In the last, Default lists Void while Void's own row is
    // empty, and two rows that disagree are refused.
    const Case cases[] = {
        {R"({"layers": ["Default"],, })", "p.json: line 1, column 24: syntax error"},
        {R"({"fixedStep": 0.02})", "p.json: /fixedStep: unknown key"},
        {R"({"fixedDeltaTime": -1})", "p.json: /fixedDeltaTime: expected a number of seconds"},
        {R"({"gravity": [0, -9.81]})", "p.json: /gravity: expected a list of 3 numbers"},
        {R"({"layers": ["Default", "Default"]})",
         "p.json: /layers/1: layer 'Default' is named twice"},
        {R"({"tags": ["Player", 3]})", "p.json: /tags/1: expected a non-empty name"},
        {R"({"scenes": ["game", "game"]})", "p.json: /scenes/1: 'game' is listed twice"},
        {R"({"supportEmail": 5})", "p.json: /supportEmail: expected a string"},
        {R"({"collisionMatrix": {"Lava": []}})", "p.json: /collisionMatrix/Lava: unknown layer"},
        {R"({"collisionMatrix": {"Default": ["Void"], "Void": []}})",
         "p.json: /collisionMatrix/Default: not symmetric: 'Default' meets 'Void'"},
    };
    for (const Case& c : cases) {
        ProjectSettings s;
        // A marker set before the read. Parse() must not write to the caller's settings unless the
        // whole file is good.
        s.storeHost = "kept";
        std::string error;
        EXPECT_FALSE(ProjectSettings::Parse(c.text, "p.json", s, error)) << c.text;
        // rfind() with position 0 looks for a match at the start alone, so this is a "starts with"
        // test; the rest of the message may vary.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.text << "\n  got: " << error;
        EXPECT_EQ(s.storeHost, "kept") << "a failed read leaves the settings alone";
    }
    ProjectSettings s;
    std::string error;
    EXPECT_FALSE(ProjectSettings::LoadFile("/nonexistent/project.json", s, error));
    EXPECT_NE(error.find("project.json: file not found"), std::string::npos) << error;
}
