// Cameras skip what a cylinder occluder wholly hides from their own eye, and draw everything
// else: whatever peeks out, and all of it when the camera cannot rely on the occluder. Told
// through OnWillBeDrawn, which the null device still calls for the objects that listen.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/CylinderOccluder.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Shader.h"
#include "support/HeadlessApp.h"

using namespace zel;
using namespace zel::test;

namespace {

struct SeenBy : Component {
    std::map<std::string, int> cameras;
    void OnWillBeDrawn(Camera& c) override { ++cameras[c.gameObject().name]; }
};

// A column of radius 2 from y = -5 to 5 on the origin, a unit box, and a camera at (0, 0, -10)
// looking along +z.
struct OcclusionScene {
    HeadlessApp app;
    GameObject* column = Primitives::CreateVisual(app.scene(), PrimitiveType::Cylinder, "Column");
    CylinderOccluder* occluder = column->AddComponent<CylinderOccluder>();
    GameObject* box = Primitives::CreateVisual(app.scene(), PrimitiveType::Cube, "Box");
    SeenBy* seen = box->AddComponent<SeenBy>();
    Camera* camera = AddCamera("Eye", {0, 0, -10}, {0, 0, 6});

    OcclusionScene() {
        column->transform().SetLocalScale({4, 5, 4});
        occluder->radius = 0.49f;  // inside the 24 flat faces of the built-in cylinder
    }
    Camera* AddCamera(const std::string& name, Vec3 at, Vec3 lookAt) {
        GameObject* go = app.Create(name);
        go->transform().SetPosition(at);
        go->transform().LookAt(lookAt);
        Camera* c = go->AddComponent<Camera>();
        c->SetAspect(1.0f);
        return c;
    }
    // Whether the box was about to be drawn by `name` in one frame.
    bool Drawn(const std::string& name = "Eye") {
        seen->cameras.clear();
        app.Step();
        return seen->cameras[name] > 0;
    }
};

TEST(Occlusion, SkipsOnlyWhatTheColumnWhollyHidesFromTheEye) {
    struct Case {
        const char* what;
        Vec3 eye, lookAt, box;
        bool capped, orthographic, drawn;
    };
    const Case cases[] = {
        {"wholly behind", {0, 0, -10}, {0, 0, 6}, {0, 0, 6}, false, false, false},
        {"behind, off the axis", {0, 0, -10}, {0, 0, 6}, {2, 0, 6}, false, false, false},
        {"peeks out at the side", {0, 0, -10}, {0, 0, 6}, {3.2f, 0, 6}, false, false, true},
        {"peeks out above the top", {0, 0, -10}, {0, 0, 6}, {0, 9.9f, 6}, false, false, true},
        {"seen over an open top", {0, 12, -4}, {0, -2, 4}, {0, -2, 4}, false, false, true},
        {"behind a closed top", {0, 12, -4}, {0, -2, 4}, {0, -2, 4}, true, false, false},
        {"eye inside the column", {0, 0, 0}, {0, 0, 6}, {0, 0, 6}, true, false, true},
        {"eye on the top", {0, 5.3f, 0}, {0, 0, 6}, {0, 0, 6}, true, false, true},
        {"orthographic", {0, 0, -10}, {0, 0, 6}, {0, 0, 6}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OcclusionScene s;
        s.camera->transform().SetPosition(c.eye);
        s.camera->transform().LookAt(c.lookAt);
        s.camera->orthographic = c.orthographic;
        s.occluder->capped = c.capped;
        s.box->transform().SetPosition(c.box);
        EXPECT_EQ(s.Drawn(), c.drawn);
    }
}

TEST(Occlusion, EachCameraAsksFromItsOwnEye) {
    OcclusionScene s;
    s.box->transform().SetPosition({0, 0, 6});
    s.AddCamera("Behind", {0, 0, 20}, {0, 0, 0});
    s.seen->cameras.clear();
    s.app.Step();
    EXPECT_EQ(s.seen->cameras["Eye"], 0);
    EXPECT_EQ(s.seen->cameras["Behind"], 1) << "the box faces this camera";
    s.camera->transform().SetPosition({6, 0, -10});  // moved aside, it sees the box too
    s.camera->transform().LookAt({0, 0, 6});
    EXPECT_TRUE(s.Drawn());
}

// The column hides nothing unless it is surely drawn solid for this camera, and hides only what
// is depth-tested.
TEST(Occlusion, HidesNothingUnlessDrawnSolidOverDepthTestedObjects) {
    auto material = [](const char* text) {
        std::string error;
        auto sh = Shader::Parse(text, "Test/Shader", error);
        EXPECT_TRUE(sh) << error;
        return std::make_shared<Material>(sh);
    };
    auto transparent = material(
        "Tags Queue=Transparent\nPass\n  Blend SrcAlpha OneMinusSrcAlpha\n  ZWrite Off\n"
        "GLSL\nvoid main() {}\nENDGLSL\n");
    auto alwaysOnTop = material("Pass\n  ZTest Always\nGLSL\nvoid main() {}\nENDGLSL\n");
    const std::function<void(OcclusionScene&)> changes[] = {
        [](OcclusionScene& s) { s.occluder->SetEnabled(false); },
        [](OcclusionScene& s) { s.column->GetComponent<MeshRenderer>()->SetEnabled(false); },
        [](OcclusionScene& s) {
            s.column->SetLayer(5);
            s.camera->cullingMask = ~(1u << 5);
        },
        [&](OcclusionScene& s) {
            s.column->GetComponent<MeshRenderer>()->SetSharedMaterial(transparent);
        },
        [&](OcclusionScene& s) {
            s.box->GetComponent<MeshRenderer>()->SetSharedMaterial(alwaysOnTop);
        },
        [](OcclusionScene& s) {  // the eye inside the column, outside the thinner shape declared
            s.occluder->radius = 0.2f;
            s.camera->transform().SetPosition({0, 0, -1.5f});
        },
        [](OcclusionScene& s) { s.column->transform().SetRotation(math::Euler(5, 0, 0)); },
        [](OcclusionScene& s) {
            s.column->transform().SetLocalScale({4, -5, 4});
        },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        OcclusionScene s;
        s.box->transform().SetPosition({0, 0, 6});
        ASSERT_FALSE(s.Drawn()) << "hidden before the change";
        changes[i](s);
        EXPECT_TRUE(s.Drawn());
    }
}

}  // namespace
