// A level's tower on the GPU, from where the game's camera goes (above the top, beside the
// column, near its foot) and with the tower turned: what the column hides is not drawn, and the
// picture is the same to the byte as with everything drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine/render/RenderTestSupport.h"
#include "TowerTestWorld.h"
#include "engine/render/CylinderOccluder.h"
#include "engine/render/Light.h"

using namespace zel;

TEST(TowerOcclusion, TheColumnHidesDrawsButNoPixel) {
    test::GpuDisplay();
    test::TowerTestWorld w;
    w.AddIdlePlayer({0, -50, 0});  // out of the picture
    Tower* tower = w.Build(*w.TemplateFile("templates/levels/Level_08.json"));
    ASSERT_TRUE(tower);
    GameObject* column = tower->body.get();
    auto* occluder = column->GetComponent<CylinderOccluder>();
    ASSERT_TRUE(occluder) << "the level's column declares itself";
    const float top = column->transform().position().y + column->transform().lossyScale().y;
    const float foot = column->transform().position().y - column->transform().lossyScale().y;

    auto target = std::make_shared<RenderTexture>(270, 480, 24, TextureFormat::RGBA8);
    GameObject* cam = w.app.Create("Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 80;
    camera->lensShift = {0, 0.15f};
    camera->farClipPlane = 200;
    camera->SetTargetTexture(target);
    camera->SetEnabled(false);  // drawn below by hand, twice per pose
    GameObject* sun = w.app.Create("Sun");
    sun->transform().SetRotation(math::Euler(50, -30, 0));
    sun->AddComponent<Light>();
    w.app.Step(1.0f / 60);

    auto draw = [&](std::vector<uint8_t>& pixels) {
        const long before = Gpu().stats.drawCalls;
        camera->Render();
        Graphics::SetRenderTarget(target.get());
        pixels.assign(static_cast<size_t>(target->width() * target->height() * 4), 0);
        EXPECT_TRUE(
            Graphics::ReadPixels(0, 0, target->width(), target->height(), false, pixels.data()));
        return Gpu().stats.drawCalls - before;
    };
    long hiddenDraws = 0;
    for (float height : {top + 4, 0.5f * (top + foot), foot + 6}) {
        for (float turn : {0.0f, 130.0f, 250.0f}) {
            SCOPED_TRACE("camera at " + std::to_string(height) + ", tower turned " +
                         std::to_string(turn));
            tower->transform().SetRotation(math::Euler(0, turn, 0));
            cam->transform().SetPosition({0, height, -10.5f});
            cam->transform().LookAt({0, height - 6, -2});
            std::vector<uint8_t> culled, all;
            occluder->SetEnabled(true);
            const long withOccluder = draw(culled);
            occluder->SetEnabled(false);
            const long without = draw(all);
            EXPECT_LE(withOccluder, without);
            hiddenDraws += without - withOccluder;
            EXPECT_TRUE(culled == all) << "the picture changed";
        }
    }
    EXPECT_GT(hiddenDraws, 0) << "the column hid nothing";
}
