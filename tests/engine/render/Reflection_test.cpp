// A mirrored view as a planar reflection renders it: a hidden camera drawing explicitly with an
// overridden world-to-camera matrix (view × plane reflection), an oblique near plane in the
// water plane, and inverted culling. What lies above the plane shows mirrored; what lies below
// is clipped away.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

using namespace zel;
using namespace zel::test;

namespace {

Mat4 Reflection(const Vec4& p) {
    Mat4 r(1.0f);  // glm: r[column][row]
    r[0][0] = 1 - 2 * p.x * p.x, r[1][0] = -2 * p.x * p.y, r[2][0] = -2 * p.x * p.z,
    r[3][0] = -2 * p.x * p.w;
    r[0][1] = -2 * p.y * p.x, r[1][1] = 1 - 2 * p.y * p.y, r[2][1] = -2 * p.y * p.z,
    r[3][1] = -2 * p.y * p.w;
    r[0][2] = -2 * p.z * p.x, r[1][2] = -2 * p.z * p.y, r[2][2] = 1 - 2 * p.z * p.z,
    r[3][2] = -2 * p.z * p.w;
    return r;
}

float Sign(float a) {
    return a > 0 ? 1.0f : (a < 0 ? -1.0f : 0.0f);
}

// Makes the near plane of `proj` the camera-space plane `c`.
Mat4 Oblique(Mat4 proj, const Vec4& c) {
    Vec4 q = glm::inverse(proj) * Vec4(Sign(c.x), Sign(c.y), 1.0f, 1.0f);
    Vec4 cp = c * (2.0f / glm::dot(c, q));
    for (int i = 0; i < 4; ++i) proj[i][2] = cp[i] - proj[i][3];
    return proj;
}

class ReflectionRender : public ::testing::Test {
protected:
    void SetUp() override {
        GpuDisplay();
        auto* camGo = app.Create("Main");
        camGo->transform().SetPosition({0, 1, -5});
        cam = camGo->AddComponent<Camera>();
        cam->SetEnabled(false);
        auto* rcGo = app.Create("ReflectCamera");
        rc = rcGo->AddComponent<Camera>();
        rc->SetEnabled(false);  // renders only when asked
        image = std::make_shared<RenderTexture>(32, 32, 16);
        rc->SetTargetTexture(image);
        rc->backgroundColor = Color::Black();
        Cube(Color(1, 0, 0), {0, 1.5f, 0});   // above the water
        Cube(Color(0, 1, 0), {0, -1.5f, 0});  // below it
    }
    void Cube(const Color& c, const Vec3& p) {
        GameObject* go = CreatePrimitive(app.scene(), PrimitiveType::Cube);
        go->transform().SetPosition(p);
        go->transform().SetLocalScale(Vec3(0.8f));
        auto m = std::make_shared<Material>("Unlit/Color");
        m->SetColor(c);
        go->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
    }
    // Where the main camera sees a world point, in the 32×32 image.
    Vec2 Pixel(const Vec3& world) {
        Vec4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * Vec4(world, 1.0f);
        return {(clip.x / clip.w * 0.5f + 0.5f) * 32, (clip.y / clip.w * 0.5f + 0.5f) * 32};
    }
    Color At(const Vec3& world) {
        Vec2 p = Pixel(world);
        return ReadPixel(image.get(), static_cast<int>(p.x), static_cast<int>(p.y));
    }
    void RenderMirror(bool oblique) {
        cam->SetAspect(1.0f);
        rc->SetAspect(1.0f);
        rc->fieldOfView = cam->fieldOfView;
        const Vec3 pos(0.0f), n(0, 1, 0);
        Mat4 view = cam->worldToCameraMatrix() * Reflection(Vec4(n, -glm::dot(n, pos)));
        rc->SetWorldToCameraMatrix(view);
        Vec3 cpos = math::TransformPoint(view, pos);
        Vec3 cn = glm::normalize(math::TransformDirection(view, n));
        Vec4 clip(cn, -glm::dot(cpos, cn));
        rc->SetProjectionMatrix(oblique ? Oblique(cam->projectionMatrix(), clip)
                                        : cam->projectionMatrix());
        Graphics::SetInvertCulling(true);
        rc->Render();
        Graphics::SetInvertCulling(false);
    }

    HeadlessApp app;
    Camera* cam = nullptr;
    Camera* rc = nullptr;
    std::shared_ptr<RenderTexture> image;
};

TEST_F(ReflectionRender, ObliqueNearPlaneKeepsOnlyWhatIsAboveTheWater) {
    app.Step();
    RenderMirror(false);
    // The mirror image of the red cube appears where its reflection (0, -1.5, 0) would be seen.
    ExpectColorNear(At({0, -1.5f, 0}), Color(1, 0, 0), 0.01f, "mirrored red cube");
    ExpectColorNear(At({0, 1.5f, 0}), Color(0, 1, 0), 0.01f, "mirrored green cube, unclipped");

    RenderMirror(true);
    ExpectColorNear(At({0, -1.5f, 0}), Color(1, 0, 0), 0.01f, "red cube still mirrored");
    ExpectColorNear(At({0, 1.5f, 0}), Color::Black(), 0.01f, "the cube under water is clipped");
}

}  // namespace
