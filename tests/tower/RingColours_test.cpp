// The rings on the screen: three trampolines of one tower drawn from the front, each ring
// showing its own state in its own colour though the template gives them one material.
#include <gtest/gtest.h>

#include <string>

#include "../engine/render/RenderTestSupport.h"
#include "TowerTestWorld.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

using namespace zel;

namespace {

char Hue(const Color& c) {
    if (c.r > 2 * c.b && c.g > 2 * c.b && c.r > 0.6f * c.g && c.g > 0.6f * c.r) return 'Y';
    if (c.g > 1.5f * c.r && c.g > 1.5f * c.b) return 'G';
    if (c.r > 2 * c.g && c.r > 2 * c.b) return 'R';
    return '?';
}

}  // namespace

TEST(RingColours, EachRingShowsItsOwnStateOnTheScreen) {
    test::GpuDisplay();
    test::TowerTestWorld w;
    w.AddIdlePlayer();
    Tower* tower = w.BuildTower("[[10, 140], [10, 180], [10, 220]]");
    auto target = std::make_shared<RenderTexture>(160, 120, 24);
    GameObject* cam = w.app.Create("Camera");
    cam->transform().SetPosition({0, 36, -11});
    cam->transform().LookAt({0, 30, -2.5f});
    auto* camera = cam->AddComponent<Camera>();
    camera->SetTargetTexture(target);
    camera->backgroundColor = {0.45f, 0.65f, 0.95f, 1};
    GameObject* sun = w.app.Create("Sun");
    sun->transform().SetRotation(math::Euler(50, -30, 0));
    sun->AddComponent<Light>();

    auto rings = [&] {
        w.app.Step(1.0f / 60);
        std::string s;
        for (const Ref<Trampoline>& t : tower->trampolines) {
            // The near side of the ring's tube, seen from the camera.
            Vec3 centre = t->ringMeshRenderer->transform().position();
            Vec3 toCam = cam->transform().position() - centre;
            toCam.y = 0;
            Vec3 p = centre + glm::normalize(toCam) * 0.95f + Vec3(0, 0.1f, 0);
            Vec3 px = camera->WorldToScreenPoint(p);
            s += Hue(test::ReadPixel(target.get(), static_cast<int>(px.x), static_cast<int>(px.y)));
        }
        return s;
    };
    EXPECT_EQ(rings(), "YYY") << "the template's own colour";
    tower->trampolines[1]->Visit(false);
    EXPECT_EQ(rings(), "YGY");
    tower->trampolines[2]->Visit(false);
    EXPECT_EQ(rings(), "YGG");
    tower->trampolines[0]->Visit(true);
    EXPECT_EQ(rings(), "RYY");
    tower->trampolines[0]->Visit(false);
    EXPECT_EQ(rings(), "GYY");
}
