// Game components whose content leaves out a reference they need: each gap is one set-up error
// naming the object and the field, however many frames run, and nothing crashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"
#include "support/HeadlessApp.h"

namespace zel {
namespace {

TEST(SetupErrors, EachMissingReferenceIsReportedOnceByObjectAndField) {
    // Each component alone, with none of its fields set, on an object "Probe" under "Rig".
    struct Case {
        std::string type;
        std::vector<std::string> missing;  // in the order the component finds them out
    };
    const std::vector<Case> cases = {
        {"Player", {"rb"}},
        {"TrampolineMesh", {"springCollider", "trampolineSkinnedMeshRenderer", "trampoline"}},
        {"M_Audio", {"AudioButtonTransform"}},
        {"WaterVolumeLightRenderer", {"material"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        test::HeadlessApp app;
        const std::string text = R"({"objects": [{"name": "Rig", "children": [{"name": "Probe",
            "components": [{"type": ")" +
                                 c.type + R"("}]}]}]})";
        LogCapture log;
        SceneDesc desc;
        std::string error;
        ASSERT_TRUE(SceneLoader::ParseText(app.world(), text, "probe.json", false, desc, error) &&
                    SceneLoader::Build(app.world(), desc, BuildOptions{}, nullptr, error))
            << error;
        app.Step(1.0f / 60.0f, 20);

        // The probe's own errors: a lone player also misses the level's managers, reported by
        // their look-up.
        std::vector<std::string> errors, expected;
        for (const LogEntry& e : log.entries)
            if (e.level == LogLevel::Error && e.message.find("\"Rig/Probe\"") != std::string::npos)
                errors.push_back(e.message);
        for (const std::string& field : c.missing)
            expected.push_back("scene set-up: object \"Rig/Probe\" (" + c.type + ") has no \"" +
                               field + "\"");
        EXPECT_EQ(errors, expected);
    }
}

}  // namespace
}  // namespace zel
