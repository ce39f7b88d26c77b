// Every numeric field of every registered component, set to extreme values in a scene of its own
// and run for a few frames: the load refuses the value with an error naming it, or the component
// copes. Under the sanitizers (float-to-int overflow included) any undefined step fails the run;
// an uncaught exception or an abort fails it everywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneDesc.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/TypeRegistry.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

const char* const kValues[] = {"0",
                               "-1",
                               "1e38",
                               "-1e38",
                               "1e-45",
                               "2147483647",
                               "-2147483648",
                               "4294967295",
                               "9223372036854775807",
                               "-9223372036854775808",
                               "18446744073709551615"};

// The value as a number and as the vectors and colours fields take.
std::vector<std::string> Shapes(const std::string& v) {
    return {v, "[" + v + ", " + v + "]", "[" + v + ", " + v + ", " + v + "]",
            "[" + v + ", " + v + ", " + v + ", " + v + "]"};
}

std::vector<std::string> FieldNames(const TypeInfo& t) {
    std::vector<std::string> names;
    for (const FieldInfo& f : t.fields) names.push_back(f.name);
    return names;
}

TEST(ComponentNumbers, ExtremeValuesAreRefusedOrSurvived) {
    TypeRegistry& registry = TypeRegistry::Get();
    int built = 0, refused = 0;
    for (const std::string& type : registry.Names()) {
        const TypeInfo* info = registry.Find(type);
        ASSERT_TRUE(info);
        test::HeadlessApp app;
        World& w = app.world();
        for (const std::string& field : FieldNames(*info)) {
            for (const char* v : kValues) {
                for (const std::string& shape : Shapes(v)) {
                    SCOPED_TRACE(type + "." + field + " = " + shape);
                    const std::string text = R"({"objects": [{"name": "Probe", "components": [)"
                                             R"({"type": ")" +
                                             type + R"(", ")" + field + R"(": )" + shape + "}]}]}";
                    SceneDesc desc;
                    std::string error;
                    if (!SceneLoader::ParseText(w, text, "sweep.json", false, desc, error) ||
                        !SceneLoader::Build(w, desc, BuildOptions{}, nullptr, error)) {
                        EXPECT_FALSE(error.empty());
                        ++refused;
                        continue;
                    }
                    ++built;
                    app.Step(1.0f / 60.0f, 3);
                    app.scene().Clear();
                    app.Step();
                }
            }
        }
    }
    EXPECT_GT(built, 100);
    EXPECT_GT(refused, 100);
}

}  // namespace
