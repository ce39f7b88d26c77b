// Renderer logic that needs no pixels: camera callback order, visibility, blend-shape weights,
// primitives, shader files, materials and the temporary pool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFile.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/null/NullDevice.h"
#include "support/HeadlessApp.h"

using namespace zel;
using namespace zel::test;

namespace {

// One log shared by the camera callback tests. CamHooks, Drawn and the rendered hook append to it,
// and a test then compares the whole sequence, so a missing, extra or misplaced call fails. It
// outlives a test, which is why the tests that read it clear it first.
std::vector<std::string> gOrder;

// Sits beside a Camera and logs the three callbacks under the name given to it. AddComponent
// passes no arguments here, so the name is set on the returned pointer before the first render.
// The post-process override only notes the call and touches neither texture.
struct CamHooks : Component {
    std::string name;
    void OnBeforeCameraRender() override { gOrder.push_back(name + ".before"); }
    void OnAfterCameraRender() override { gOrder.push_back(name + ".after"); }
    void OnPostProcess(RenderTexture&, RenderTexture&) override {
        gOrder.push_back(name + ".post");
    }
};

// Logs which camera is about to draw this object. The suffix appears only if Camera::current() is
// that same camera during the call, so one string comparison checks both the notification and the
// current camera.
struct Drawn : Component {
    void OnWillBeDrawn(Camera& c) override {
        gOrder.push_back("drawn by " + c.gameObject().name +
                         (Camera::current() == &c ? " (current)" : ""));
    }
};

TEST(RenderCallbacks, CamerasRenderByDepthWithCallbacksInOrder) {
    HeadlessApp app;
    gOrder.clear();
    // Makes a camera five units behind the origin, where the cube will stand, and names the object
    // and its CamHooks alike so that log entries can be matched to the camera.
    auto makeCam = [&](const char* n, float depth) {
        auto* go = app.Create(n);
        go->transform().SetPosition({0, 0, -5});
        auto* c = go->AddComponent<Camera>();
        c->depth = depth;
        go->AddComponent<CamHooks>()->name = n;
        return c;
    };
    // B is made first but has the higher depth, so creation order and depth order disagree. Only
    // sorting by depth, -1 before 1, gives the expected log.
    makeCam("B", 1);
    Camera* a = makeCam("A", -1);
    GameObject* cube = CreatePrimitive(app.scene(), PrimitiveType::Cube);
    cube->AddComponent<Drawn>();
    // The returned number is the only handle for taking the hook out again at the end of the test.
    int hook = app.world().Module<RenderModule>().AddCameraRenderedHook(
        [](Camera& c) { gOrder.push_back("rendered " + c.gameObject().name); });
    app.Step();
    // One camera runs through its whole sequence before the next begins: before, the objects it
    // sees, after, post-process, and last the module's rendered hook. Interleaving two cameras
    // would fail here even if each kept its own order.
    std::vector<std::string> want = {
        "A.before", "drawn by A (current)", "A.after", "A.post", "rendered A",
        "B.before", "drawn by B (current)", "B.after", "B.post", "rendered B"};
    EXPECT_EQ(gOrder, want);

    // Outside the mask or outside the view volume: no OnWillBeDrawn.
    gOrder.clear();
    a->cullingMask = 0;
    cube->transform().SetPosition({0, 0, -20});  // behind camera B
    app.Step();
    EXPECT_EQ(std::count(gOrder.begin(), gOrder.end(), "drawn by A (current)"), 0);
    EXPECT_EQ(std::count(gOrder.begin(), gOrder.end(), "drawn by B (current)"), 0);
    // Between frames no camera is current. A pointer left over from the last render would make
    // code that runs outside rendering believe it is being drawn.
    EXPECT_EQ(Camera::current(), nullptr);
    app.world().Module<RenderModule>().RemoveCameraRenderedHook(hook);
}

TEST(RenderCallbacks, DisabledCameraRendersOnlyWhenAsked) {
    HeadlessApp app;
    gOrder.clear();
    auto* go = app.Create("Hidden");
    auto* cam = go->AddComponent<Camera>();
    go->AddComponent<CamHooks>()->name = "H";
    cam->SetEnabled(false);
    // A disabled camera is passed over by the frame, so not even its before callback runs.
    // Render() below then goes through the same callbacks at once, without waiting for another
    // step.
    app.Step();
    EXPECT_TRUE(gOrder.empty());
    cam->Render();
    EXPECT_EQ(gOrder, (std::vector<std::string>{"H.before", "H.after", "H.post"}));
}

// A lens shift moves the picture by that fraction of the frame and turns nothing: points on the
// view axis leave the centre, the camera's rays stay consistent with its projection.
TEST(CameraLensShift, MovesThePictureByAFractionOfTheFrame) {
    HeadlessApp app;
    auto* cam = app.Create("Cam")->AddComponent<Camera>();
    cam->SetAspect(0.5f);
    const Vec3 ahead{0, 0, 10}, above{0, 3, 10};
    // The same camera serves both projections, so the shift is set back to zero at the top of each
    // round. Otherwise the orthographic round would take its unshifted reference positions with
    // the perspective round's shift still on.
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho);
        cam->orthographic = ortho;
        cam->lensShift = Vec2(0.0f);
        const Vec3 a0 = cam->WorldToViewportPoint(ahead), b0 = cam->WorldToViewportPoint(above);
        EXPECT_NEAR(a0.x, 0.5f, 1e-5f);
        EXPECT_NEAR(a0.y, 0.5f, 1e-5f);
        // The viewport runs from 0 to 1, and the axis point moves against the shift: x = 0.5 -
        // (-0.05) = 0.55 and y = 0.5 - 0.15 = 0.35. The aspect of 0.5 does not enter, because the
        // shift is a fraction of the frame and not a length.
        cam->lensShift = Vec2(-0.05f, 0.15f);
        const Vec3 a1 = cam->WorldToViewportPoint(ahead), b1 = cam->WorldToViewportPoint(above);
        EXPECT_NEAR(a1.x, 0.55f, 1e-5f) << "more to the left shown, so the axis moves right";
        EXPECT_NEAR(a1.y, 0.35f, 1e-5f) << "more above shown, so the axis moves down";
        // Both points lie at depth 10, so a pure move of the picture keeps their distance on
        // screen. A turned camera would change it in perspective.
        EXPECT_NEAR(b1.y - a1.y, b0.y - a0.y, 1e-5f) << "sizes stay";
        EXPECT_NEAR(a1.z, 10.0f, 1e-4f);
        // A ray through where the point is drawn passes through the point.
        const Vec3 px = cam->WorldToScreenPoint(above);
        const Ray ray = cam->ScreenPointToRay(Vec2(px.x, px.y));
        // The cross product's length is the point's distance from the ray's line times the length
        // of the direction, so zero means the ray passes through the point. The shift is still set
        // here: a ray built without it would miss.
        const Vec3 to = above - ray.origin;
        EXPECT_NEAR(glm::length(glm::cross(to, ray.direction)), 0.0f, 1e-3f);
    }
}

TEST(RenderCallbacks, ReplacementCameraCullsObjectsItHasNoPassFor) {
    HeadlessApp app;
    gOrder.clear();
    auto* go = app.Create("Shadow");
    go->transform().SetPosition({0, 0, -5});
    auto* cam = go->AddComponent<Camera>();
    std::string error;
    // The shader has a single pass, tagged Opaque. The camera compares that tag with the one of an
    // object's own shader, so an object tagged otherwise finds no pass.
    auto replacement =
        Shader::Parse("Pass\n  Tags RenderType=Opaque\nGLSL\nvoid main() {}\nENDGLSL\n",
                      "Test/OpaqueOnly", error);
    ASSERT_TRUE(replacement) << error;
    cam->SetReplacementShader(replacement, "RenderType");
    // Puts a listening cube in front of the camera at the given x. Both cubes are within view, so
    // a missing log entry can only come from the choice of pass and not from the view volume.
    auto cube = [&](const char* name, const char* shader, float x) {
        GameObject* c = CreatePrimitive(app.scene(), PrimitiveType::Cube);
        c->name = name;
        c->transform().SetPosition({x, 0, 0});
        c->GetComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>(shader));
        c->AddComponent<Drawn>();
    };
    cube("opaque", "Lit", -1.0f);                    // RenderType=Opaque
    cube("transparent", "Unlit/Transparent", 1.0f);  // RenderType=Transparent
    app.Step();
    // The transparent cube is not even told that it will be drawn: culling already takes the
    // missing pass into account, and no empty draw is announced.
    EXPECT_EQ(gOrder, (std::vector<std::string>{"drawn by Shadow (current)"}));

    // Without the tag every object is drawn with the replacement's first pass, so all are seen.
    gOrder.clear();
    cam->SetReplacementShader(replacement, "");
    app.Step();
    EXPECT_EQ(gOrder.size(), 2u);
}

// The renderer keeps the filter it found; once that filter is gone it finds the new one.
TEST(MeshRendererFilter, ADestroyedFilterIsReplacedByTheNextOne) {
    HeadlessApp app;
    GameObject* go = app.Create("mesh");
    auto first = std::make_shared<Mesh>(), second = std::make_shared<Mesh>();
    // The renderer is added and asked before any filter exists, which also shows that finding none
    // is not remembered: the filter added next is picked up.
    auto* renderer = go->AddComponent<MeshRenderer>();
    EXPECT_EQ(renderer->drawMesh(), nullptr);  // none yet
    auto* filter = go->AddComponent<MeshFilter>();
    filter->SetSharedMesh(first);
    EXPECT_EQ(renderer->drawMesh(), first.get());
    filter->SetSharedMesh(second);
    EXPECT_EQ(renderer->drawMesh(), second.get());
    // A frame is stepped between destroying the filter and asking again, so the check is about the
    // state after a full frame. The renderer must then give null and not the mesh of the filter it
    // had found.
    app.scene().Destroy(filter);
    app.Step();
    EXPECT_EQ(renderer->drawMesh(), nullptr);
    go->AddComponent<MeshFilter>()->SetSharedMesh(first);
    EXPECT_EQ(renderer->drawMesh(), first.get());
}

TEST(BlendShapes, WeightsArePercentAndUnclamped) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetTriangles({0, 2, 1});
    mesh->RecalculateNormals();
    // The vectors are offsets from the base vertices at weight 100. Vertex 0 goes down by 1,
    // vertex 1 stays, and vertex 2 goes up by 2 from its base height of 1.
    mesh->AddBlendShapeFrame("dip", 100.0f, {{0, -1, 0}, {0, 0, 0}, {0, 2, 0}});
    HeadlessApp app;
    auto* smr = app.Create("Surface")->AddComponent<SkinnedMeshRenderer>();
    smr->SetSharedMesh(mesh);
    struct Case {
        float weight, y0, y2;
    };
    // Expected height is base + offset * weight / 100, with no limit at either end. At 150, vertex
    // 0 is at 0 - 1.5 = -1.5 and vertex 2 at 1 + 3 = 4; at -50 they are at 0.5 and 1 - 1 = 0.
    // Clamping to 0..100 would fail both rows.
    for (Case c : {Case{0, 0, 1}, Case{100, -1, 3}, Case{150, -1.5f, 4}, Case{-50, 0.5f, 0},
                   Case{50, -0.5f, 2}}) {
        smr->SetBlendShapeWeight(0, c.weight);
        Mesh* baked = smr->bakedMesh();
        EXPECT_FLOAT_EQ(baked->vertices()[0].y, c.y0) << "weight " << c.weight;
        EXPECT_FLOAT_EQ(baked->vertices()[2].y, c.y2) << "weight " << c.weight;
        EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(0), c.weight);
    }
    EXPECT_FLOAT_EQ(mesh->vertices()[0].y, 0.0f) << "the shared mesh is untouched";
}

// Renderers of one mesh with the same weights draw one bake; one whose weights move gets its own
// and leaves the others' geometry as it was, and it joins theirs again when its weights do.
TEST(BlendShapes, RenderersWithTheSameWeightsShareOneBake) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetTriangles({0, 2, 1});
    mesh->AddBlendShapeFrame("dip", 100.0f, {{0, -1, 0}, {0, 0, 0}, {0, 0, 0}});
    // An exact copy, so it has the same geometry and the same shape. That its renderer must still
    // get another bake shows that sharing goes by the mesh object and not by equal content.
    auto other = std::make_shared<Mesh>(*mesh);
    HeadlessApp app;
    SkinnedMeshRenderer* r[3];
    for (auto*& x : r) {
        x = app.Create("Surface")->AddComponent<SkinnedMeshRenderer>();
        x->SetSharedMesh(mesh);
        x->SetBlendShapeWeight(0, 50);
    }
    auto* stranger = app.Create("Other")->AddComponent<SkinnedMeshRenderer>();
    stranger->SetSharedMesh(other);
    stranger->SetBlendShapeWeight(0, 50);
    // Asks for the bake anew on every call, so it reads the geometry for the current weights.
    // Vertex 0 starts at height 0 with an offset of -1, so the result is -weight / 100.
    auto y0 = [](SkinnedMeshRenderer* x) { return x->bakedMesh()->vertices()[0].y; };
    // The bake shared at weight 50. Later rows compare against this address to see that the
    // renderers that did not change still draw the very same object.
    Mesh* rest = r[0]->bakedMesh();
    EXPECT_EQ(r[1]->bakedMesh(), rest);
    EXPECT_EQ(r[2]->bakedMesh(), rest);
    EXPECT_NE(stranger->bakedMesh(), rest) << "another mesh's bake is its own";
    // One weight change and what must hold after it: the height of vertex 0 for all three
    // renderers, and which of them still use the first bake.
    struct Step {
        int renderer;
        float weight;
        float y[3];
        bool sharesRest[3];
    };
    // The rows run in order and build on each other. Renderer 0 leaves for 100 and goes on to 80,
    // renderers 1 and 2 follow it to 80, then renderer 0 returns to 50. The weights end as 50, 80,
    // 80, which the checks after the loop rely on.
    for (const Step& s : {Step{0, 100, {-1, -0.5f, -0.5f}, {false, true, true}},
                          Step{0, 80, {-0.8f, -0.5f, -0.5f}, {false, true, true}},
                          Step{1, 80, {-0.8f, -0.8f, -0.5f}, {false, false, true}},
                          Step{2, 80, {-0.8f, -0.8f, -0.8f}, {false, false, false}},
                          Step{0, 50, {-0.5f, -0.8f, -0.8f}, {false, false, false}}}) {
        r[s.renderer]->SetBlendShapeWeight(0, s.weight);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(y0(r[i]), s.y[i]) << "renderer " << i << " after " << s.weight;
            // Only true is checked. A false makes no claim about the address: in the last row
            // renderer 0 is back at 50 after everyone had left that weight, and whether it gets
            // the old object again is left open.
            if (s.sharesRest[i]) {
                EXPECT_EQ(r[i]->bakedMesh(), rest) << "renderer " << i;
            }
        }
    }
    EXPECT_EQ(r[1]->bakedMesh(), r[2]->bakedMesh()) << "the same weights, one bake again";
    EXPECT_NE(r[0]->bakedMesh(), r[1]->bakedMesh());
    EXPECT_FLOAT_EQ(y0(stranger), -0.5f);
    EXPECT_FLOAT_EQ(mesh->vertices()[0].y, 0.0f) << "the shared mesh is untouched";
}

TEST(Primitives, FacesPointOutwardAndNormalsAgree) {
    // Goes through the enum by number, so it relies on the primitive types having the values 0 to
    // 6. A type added after them is not checked until this bound grows.
    for (int i = 0; i < 7; ++i) {
        auto t = static_cast<PrimitiveType>(i);
        auto m = Primitives::Get(t);
        ASSERT_TRUE(m) << Primitives::Name(t);
        const auto& tris = m->triangles();
        ASSERT_FALSE(tris.empty());
        int bad = 0;
        for (size_t k = 0; k < tris.size(); k += 3) {
            const Vec3 &a = m->vertices()[tris[k]], &b = m->vertices()[tris[k + 1]],
                       &c = m->vertices()[tris[k + 2]];
            // The cross product of two edges gives the direction the winding faces, and the sum of
            // the three vertex normals gives the direction the lighting sees. They must lie on the
            // same side, or a face would be culled from the side it is lit on.
            Vec3 f = glm::cross(b - a, c - a);
            Vec3 n = m->normals()[tris[k]] + m->normals()[tris[k + 1]] + m->normals()[tris[k + 2]];
            // A triangle with practically no area has no direction to compare and is passed over.
            // For the others a right angle counts as wrong too, which also catches normals that
            // are zero or cancel out.
            if (glm::length(f) > 1e-9f && glm::dot(f, n) <= 0) ++bad;
        }
        EXPECT_EQ(bad, 0) << Primitives::Name(t);
    }
    EXPECT_EQ(Primitives::Get(PrimitiveType::Cube)->bounds().size, Vec3(1.0f));
    EXPECT_NEAR(Primitives::Get(PrimitiveType::Capsule)->bounds().size.y, 2.0f, 1e-5f);
    EXPECT_NEAR(Primitives::Get(PrimitiveType::Plane)->bounds().size.x, 10.0f, 1e-5f);
    EXPECT_EQ(Primitives::ByName("teapot"), nullptr);
}

TEST(MeshData, IndexFormatLimitsAndRecomputedNormals) {
    Mesh m;
    // 70000 vertices are more than 16-bit indices can address, since those end at 65535. All but
    // two lie at the origin, so only triangles that use both vertex 1 and vertex 2 have an area.
    std::vector<Vec3> v(70000, Vec3(0.0f));
    v[1] = {0, 0, 1};
    v[2] = {1, 0, 0};
    m.SetVertices(v);
    LogCapture log;
    // Index 69999 names an existing vertex but does not fit the 16-bit format. The call must
    // refuse it and log an error instead of cutting the number down to another vertex. After the
    // switch to 32 bits the same index is accepted.
    EXPECT_FALSE(m.SetTriangles({0, 1, 69999}));
    EXPECT_TRUE(log.Contains("32-bit", LogLevel::Error));
    m.SetIndexFormat(IndexFormat::UInt32);
    EXPECT_TRUE(m.SetTriangles({0, 1, 2, 0, 1, 69999}));
    // Here the format is wide enough, but valid indices end at 69999, one below the vertex count.
    EXPECT_FALSE(m.SetTriangles({0, 1, 70000}));
    m.SetTriangles({0, 1, 2});
    m.RecalculateNormals();
    // (b - a) x (c - a) of (0,0,0), (0,0,1), (1,0,0) points up.
    EXPECT_NEAR(m.normals()[0].y, 1.0f, 1e-6f);
    // With all coordinates equal, the UVs give no direction for a tangent. The result must still
    // be perpendicular to the normal, even in that case.
    m.SetUVs(std::vector<Vec2>(70000, Vec2(0.0f)));
    m.RecalculateTangents();
    EXPECT_NEAR(glm::dot(Vec3(m.tangents()[0]), m.normals()[0]), 0.0f, 1e-5f);
}

// A device without a GPU that notes what reaches it.
struct UploadSpy : NullDevice {
    // What one UploadMesh call carried. For the indices only the presence of the pointer is noted,
    // since the buffer belongs to the caller and need not outlive the call.
    struct Upload {
        size_t vertices, indices;
        bool indexData;
    };
    std::vector<Upload> uploads;
    void UploadMesh(MeshHandle, const float*, size_t nv, const void* idx, size_t ni,
                    bool) override {
        uploads.push_back({nv, ni, idx != nullptr});
    }
};

// Installs the spy for one test and puts the device before it back after it.
struct SpyScope {
    UploadSpy device;
    UploadSpy* spy = &device;
    // Members are initialized in the order they are declared, so the device is complete before it
    // is installed here. The destructor body runs before members are destroyed, so the earlier
    // device is back before this one goes. Moving this line above the device would install an
    // object not yet constructed.
    GpuDevice* before = SetGpu(&device);
    ~SpyScope() { SetGpu(before); }
};

TEST(MeshData, VertexChangesLeaveTheIndexBufferAlone) {
    // Declared before the mesh, because locals are destroyed in reverse order: the mesh goes while
    // the spy is still installed. The other tests with a spy keep the same order.
    SpyScope gpu;
    Mesh m;
    m.MarkDynamic();
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    m.SetTriangles({0, 1, 2});
    m.Upload();
    std::vector<Vec3> moved{{0, 0, 1}, {0, 1, 1}, {1, 0, 1}};
    m.SwapVertices(moved);
    m.Upload();
    m.Upload();  // nothing changed: nothing sent
    m.SetTriangles({0, 2, 1});
    m.Upload();
    // Four Upload calls, three transfers. A null index pointer with a count of 0 is how a
    // vertex-only upload tells the device to keep the index buffer it has.
    ASSERT_EQ(gpu.spy->uploads.size(), 3u);
    EXPECT_TRUE(gpu.spy->uploads[0].indexData);
    EXPECT_EQ(gpu.spy->uploads[0].indices, 3u);
    EXPECT_FALSE(gpu.spy->uploads[1].indexData) << "vertices only";
    EXPECT_EQ(gpu.spy->uploads[1].indices, 0u);
    EXPECT_EQ(gpu.spy->uploads[1].vertices, 3u);
    EXPECT_TRUE(gpu.spy->uploads[2].indexData);
    // A new device has neither buffer.
    SpyScope next;
    // Only the vertices are marked as changed, yet the indices must go along, because this device
    // has never received them. Tracking changes in the mesh alone, without regard to the device,
    // would send a null index pointer here.
    m.SwapVertices(moved);
    m.Upload();
    ASSERT_EQ(next.spy->uploads.size(), 1u);
    EXPECT_TRUE(next.spy->uploads[0].indexData);
}

// Without a GPU, cameras build no meshes and bake no blend shapes; objects that listen for being
// drawn are still culled and told.
// Handles belong to the device that made them: they read as stale while another device is in,
// and as good again once the first one is back, so nothing is made or sent twice.
TEST(MeshData, ADeviceInstalledAgainKeepsItsHandles) {
    SpyScope first;
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    m.SetTriangles({0, 1, 2});
    const MeshHandle handle = m.Upload();
    RenderTexture rt(4, 4, 0);
    ASSERT_TRUE(rt.Create());
    {
        // Lives only to the end of the block. Its destructor puts the first spy back, so the
        // checks below run with the device that made the handles.
        SpyScope other;
        EXPECT_FALSE(rt.IsCreated());
    }
    EXPECT_TRUE(rt.IsCreated());
    EXPECT_EQ(m.Upload(), handle);
    // The single upload is the one made before the other device came in. The second Upload call
    // returned the old handle and sent nothing.
    EXPECT_EQ(first.spy->uploads.size(), 1u);
}

TEST(RenderCallbacks, WithoutAGpuNothingIsBuiltButListenersAreStillTold) {
    SpyScope gpu;
    HeadlessApp app;
    gOrder.clear();
    auto* cam = app.Create("Cam");
    cam->transform().SetPosition({0, 0, -5});
    cam->AddComponent<Camera>();
    auto material = std::make_shared<Material>("Unlit/Color");
    // A copy, because the blend shape is added to it. Adding the shape to the mesh from
    // Primitives::Get could change the cube that the other objects here draw.
    auto shape = std::make_shared<Mesh>(*Primitives::Get(PrimitiveType::Cube));
    shape->AddBlendShapeFrame("grow", 100, std::vector<Vec3>(shape->vertexCount(), Vec3(1.0f)));
    auto* skinned = app.Create("Skinned")->AddComponent<SkinnedMeshRenderer>();
    skinned->SetSharedMesh(shape);
    skinned->SetSharedMaterial(material);
    auto* plain = app.Create("Plain");
    plain->AddComponent<MeshFilter>()->SetSharedMesh(Primitives::Get(PrimitiveType::Cube));
    plain->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    auto* listener = app.Create("Listener");
    listener->AddComponent<MeshFilter>()->SetSharedMesh(Primitives::Get(PrimitiveType::Cube));
    listener->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    listener->AddComponent<Drawn>();
    auto* hidden = app.Create("Hidden");  // behind the camera
    hidden->transform().SetPosition({0, 0, -20});
    hidden->AddComponent<MeshFilter>()->SetSharedMesh(Primitives::Get(PrimitiveType::Cube));
    hidden->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    hidden->AddComponent<Drawn>();
    // The weight is 0, 10 and 20 in turn, so a bake would be out of date in each later frame. If
    // cameras baked without a GPU, the upload count below would show it.
    for (int i = 0; i < 3; ++i) {
        skinned->SetBlendShapeWeight(0, 10.0f * static_cast<float>(i));
        app.Step();
    }
    // One entry for each of the three frames, all from the listener. The hidden object carries the
    // same component but stands behind the camera, so culling keeps it out.
    EXPECT_EQ(gOrder, (std::vector<std::string>(3, "drawn by Cam (current)")));
    // Only the listener's mesh went to the device, once: no bake, no other mesh built.
    EXPECT_EQ(gpu.spy->uploads.size(), 1u);
}

TEST(ShaderFiles, ParseStatesTagsAndReportErrorsWithLines) {
    std::string error;
    auto s = Shader::Parse(R"(Shader "T"
Tags RenderType=Opaque Queue=Transparent
Pass One
  Cull Front
  ZWrite Off
  Blend SrcAlpha OneMinusSrcAlpha
  Tags LightMode=Forward
GLSL
void main() {}
ENDGLSL
)",
                           "t.glsl", error);
    ASSERT_TRUE(s) << error;
    // Tags before the first Pass belong to the shader, and Queue among them sets the render queue.
    // Tags inside a pass are read from that pass, as LightMode is below.
    EXPECT_EQ(s->GetTag("RenderType"), "Opaque");
    EXPECT_EQ(s->renderQueue(), queue::kTransparent);
    ASSERT_EQ(s->passCount(), 1);
    EXPECT_EQ(s->pass(0).state.cull, CullMode::Front);
    EXPECT_FALSE(s->pass(0).state.zWrite);
    EXPECT_TRUE(s->pass(0).state.blend);
    EXPECT_EQ(s->pass(0).Tag("LightMode"), "Forward");

    // A failed parse returns null and fills the error text. The bad word is on the second line,
    // and finding the text at position 0 means the message starts with file and line, in the form
    // bad.glsl:2:.
    EXPECT_FALSE(Shader::Parse("Pass\n  Cull Sideways\nGLSL\nENDGLSL\n", "bad.glsl", error));
    EXPECT_EQ(error.rfind("bad.glsl:2:", 0), 0u) << error;
    EXPECT_FALSE(Shader::Parse("Pass\nGLSL\nvoid main(){}\n", "open.glsl", error));
    EXPECT_NE(error.find("ENDGLSL"), std::string::npos);
    // A file with only a comment has no syntax error but also no pass to draw with, so it is
    // refused as well.
    EXPECT_FALSE(Shader::Parse("// nothing\n", "empty.glsl", error));
}

// Every kind of blank line between statements is skipped, whatever character makes it blank.
TEST(ShaderFiles, LinesOfOnlyBlanksAreSkipped) {
    for (const char* blank : {"\v", "\f", " \v\t", "\f\r", "\t \v \f"}) {
        // Prints the blanks as escape sequences, since the raw control characters would be
        // invisible in a failure message.
        SCOPED_TRACE(testing::PrintToString(blank));
        const std::string b = blank;
        std::string error;
        // The blanks stand on lines of their own between statements and also directly around
        // ENDGLSL. The closing word must be recognized there too, or the GLSL block would never
        // end.
        auto s = Shader::Parse("Shader \"T\"\n" + b + "\nPass\n" + b + "\n  Cull Front\n" + b +
                                   "\nGLSL\nvoid main() {}\n" + b + "ENDGLSL" + b + "\n" + b + "\n",
                               "blank.glsl", error);
        ASSERT_TRUE(s) << error;
        ASSERT_EQ(s->passCount(), 1);
        EXPECT_EQ(s->pass(0).state.cull, CullMode::Front);
    }
}

TEST(ShaderFiles, AnIncludeLineStandsForTheFileBesideTheShader) {
    TempDir dir;
    auto write = [&](const char* name, const std::string& text) {
        // The stream is a temporary, so it is closed and its content written out at the end of
        // this statement, before a shader is parsed that includes the file.
        std::ofstream(dir.path() / name) << text;
    };
    write("common.glslinc", "float Half(float x) { return x * 0.5; }");  // no final new line
    write("nested.glslinc", "#include \"common.glslinc\"\n");
    // No shader file is written under this path. Parse gets the text directly and needs the path
    // to find the folder for includes and to name the file in errors.
    const std::string file = (dir.path() / "s.glsl").string();
    std::string error;
    auto s = Shader::Parse("Pass\nGLSL\n#include \"common.glslinc\"\nvoid main() {}\nENDGLSL\n",
                           file, error);
    ASSERT_TRUE(s) << error;
    const std::string& src = s->pass(0).source;
    size_t at = src.find("float Half(float x) { return x * 0.5; }\n");
    ASSERT_NE(at, std::string::npos) << src;
    // Line numbers go on counting the shader's own lines after the included text.
    EXPECT_NE(src.find("#line 4\nvoid main() {}", at), std::string::npos) << src;

    struct Case {
        const char* line;
        const char* message;
    };
    // An include must be a quoted name of an existing file in the shader's own folder, and that
    // file may not include another. Leaving the folder by .. or by an absolute path is refused by
    // the same rule. The bad line comes third each time, hence the :3: in the error.
    for (const Case& c : {Case{"#include \"missing.glslinc\"", "missing.glslinc"},
                          Case{"#include common.glslinc", "quoted"},
                          Case{"#include \"../common.glslinc\"", "beside the shader"},
                          Case{"#include \"/etc/hostname\"", "beside the shader"},
                          Case{"#include \"nested.glslinc\"", "includes another file"}}) {
        EXPECT_FALSE(
            Shader::Parse(std::string("Pass\nGLSL\n") + c.line + "\nENDGLSL\n", file, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find("s.glsl:3:"), std::string::npos) << error;
    }
}

TEST(ShaderFiles, KnowTheSamplersTheirPassesDeclare) {
    std::string error;
    // The first GLSL block stands before any Pass and is shared code, yet its sampler counts. The
    // passes add the harder spellings: a precision word before the type, and a name on the line
    // after it.
    auto s = Shader::Parse(R"(GLSL
uniform sampler2D _Shared;
ENDGLSL
Pass
GLSL
uniform highp samplerCube _Sky;
uniform  sampler2D
    _Split;
float sampler2DCount; // "sampler2D _NotOne" in a comment is taken for one: harmless
void main() {}
ENDGLSL
Pass
GLSL
uniform sampler2D _SecondPass;
void main() {}
ENDGLSL
)",
                           "s.glsl", error);
    ASSERT_TRUE(s) << error;
    for (const char* n : {"_Shared", "_Sky", "_Split", "_SecondPass"})
        EXPECT_TRUE(s->Samples(Shader::PropertyToID(n))) << n;
    // Names must match whole. _Sky2 only begins like a declared sampler, sampler2DCount is a float
    // whose name begins with a type word, highp is a precision word and not a name, and _MainTex
    // is not declared at all.
    for (const char* n : {"_Sky2", "sampler2DCount", "_MainTex", "highp"})
        EXPECT_FALSE(s->Samples(Shader::PropertyToID(n))) << n;
}

TEST(ShaderFiles, FoundByNameInContent) {
    HeadlessApp app;
    for (const char* n : {"Lit", "Unlit/Color", "Hidden/BlitCopy", "Hidden/Lines"})
        EXPECT_TRUE(Shader::Find(n)) << n;
    LogCapture log;
    // A missing shader gives null and also logs an error with its name, so the caller need not
    // report it again.
    EXPECT_FALSE(Shader::Find("Hidden/Nope"));
    EXPECT_TRUE(log.Contains("Hidden/Nope", LogLevel::Error));
}

TEST(Materials, InstancesAreIndependentAndGlobalsAreShared) {
    HeadlessApp app;
    std::string error;
    auto shared = app.world().assets().Load<Material>("builtin:default", error);
    ASSERT_TRUE(shared) << error;
    auto* a = CreatePrimitive(app.scene(), PrimitiveType::Cube)->GetComponent<MeshRenderer>();
    auto* b = CreatePrimitive(app.scene(), PrimitiveType::Cube)->GetComponent<MeshRenderer>();
    EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
    // material() gives the renderer its own copy on first use, while sharedMaterial() returns the
    // common one. Coloring two copies must change neither each other nor the default material,
    // which is checked to be white still.
    a->material()->SetColor(Color(1, 0, 0));
    b->material()->SetColor(Color(0, 1, 0));
    EXPECT_EQ(a->material()->color(), Color(1, 0, 0));
    EXPECT_EQ(b->material()->color(), Color(0, 1, 0));
    EXPECT_EQ(shared->color(), Color::White());
    EXPECT_EQ(a->material(), a->material()) << "the instance is made once";

    Shader::SetGlobalVector("_LiquidArea", {1, 2, 3, 4});
    Shader::SetGlobalFloat("internal_Force", 0.5f);
    EXPECT_EQ(Shader::GetGlobalVector("_LiquidArea"), Vec4(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("internal_Force"), 0.5f);

    // The form of the JSON value decides the property's type: a list of four numbers sets the
    // color, a single number a float. The value true further down is neither, and the error then
    // names the file and the path to the property.
    auto m = Material::FromJson(
        app.world(),
        R"({"shader": "Unlit/Color", "properties": {"_Color": [0, 0, 1, 1], "_Scale": 2}})",
        "m.json", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->color(), Color(0, 0, 1));
    EXPECT_FLOAT_EQ(m->GetFloat("_Scale"), 2.0f);
    EXPECT_FALSE(Material::FromJson(app.world(),
                                    R"({"shader": "Unlit/Color", "properties": {"_Color": true}})",
                                    "bad.json", error));
    EXPECT_NE(error.find("bad.json: /properties/_Color"), std::string::npos) << error;

    // Texture values name a content picture or a built-in one.
    auto black = Material::FromJson(
        app.world(), R"({"shader": "Unlit/Texture", "properties": {"_MainTex": "builtin:black"}})",
        "black.json", error);
    ASSERT_TRUE(black) << error;
    // The material holds its texture by a more general type, while GetPixel is called on
    // Texture2D, hence the cast. It also checks that the built-in name gave a picture with
    // readable pixels.
    auto* tex = dynamic_cast<Texture2D*>(black->mainTexture().get());
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->GetPixel(0, 0), Color::Black());
    EXPECT_FALSE(Material::FromJson(
        app.world(), R"({"shader": "Unlit/Texture", "properties": {"_MainTex": "none.png"}})",
        "missing.json", error));
    EXPECT_NE(error.find("missing.json: /properties/_MainTex"), std::string::npos) << error;
}

TEST(TemporaryPool, ReusesReleasedTexturesOfTheSameDescription) {
    auto a = RenderTexture::GetTemporary(64, 64, 16);
    a->name = "[Cur]";
    auto b = RenderTexture::GetTemporary(64, 64, 16);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->format(), TextureFormat::RGBA16F);
    // Releasing makes the texture free for the next request of the same size and depth, which gets
    // this very object back. Its name must be cleared then, or the new borrower would carry the
    // label of the old one.
    RenderTexture::ReleaseTemporary(a);
    auto c = RenderTexture::GetTemporary(64, 64, 16);
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->name, "");
    auto d = RenderTexture::GetTemporary(64, 64, 24);
    EXPECT_NE(d, a);
    // Variable a is left out on purpose: c is the same texture, and it must be released once for
    // each time it was borrowed.
    for (auto& t : {b, c, d}) RenderTexture::ReleaseTemporary(t);

    // Textures nobody borrows for a while are freed; borrowed ones never are.
    auto kept = RenderTexture::GetTemporary(16, 16, 0);
    // Clearing drops only the textures nobody holds. The size of 1 that follows is the borrowed
    // one, so the pool counts textures that are out as well.
    RenderTexture::ClearTemporaryPool();
    EXPECT_EQ(RenderTexture::temporaryPoolSize(), 1);
    auto idle = RenderTexture::GetTemporary(8, 8, 0);
    RenderTexture::ReleaseTemporary(idle);
    // The argument is how many calls a free texture may sit idle. Three calls leave both in the
    // pool, and the fourth exceeds the limit and frees the idle one. The borrowed one goes through
    // the same four calls and stays.
    for (int i = 0; i < 3; ++i) RenderTexture::ReleaseUnusedTemporaries(3);
    EXPECT_EQ(RenderTexture::temporaryPoolSize(), 2);
    RenderTexture::ReleaseUnusedTemporaries(3);
    EXPECT_EQ(RenderTexture::temporaryPoolSize(), 1);
    RenderTexture::ReleaseTemporary(kept);
}

}  // namespace

namespace {

TEST(TextureAssets, BuiltinsFilesAndClearErrors) {
    HeadlessApp app;
    std::string error;
    auto white = app.world().assets().Load<Texture2D>("builtin:white", error);
    ASSERT_TRUE(white) << error;
    EXPECT_EQ(white->GetPixel(0, 0), Color::White());
    EXPECT_FALSE(app.world().assets().Load<Texture2D>("textures/missing.png", error));
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
    // Asked for by the general Texture type, where the calls above use Texture2D. An unknown
    // built-in name must fail with its full name under this type too.
    EXPECT_FALSE(app.world().assets().Load<Texture>("builtin:purple", error));
    EXPECT_NE(error.find("builtin:purple"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST(MeshFiles, ReadGeometryBlendShapesAndNameTheirErrors) {
    std::string error;
    // Normals and the shape's weight are left out to see what fills them in: the normals are
    // computed from the triangle, and the weight becomes 100.
    auto m = MeshFile::FromJson(R"({"vertices": [[0,0,0],[0,0,1],[1,0,0]], "triangles": [0,1,2],
        "uv": [[0,0],[0,1],[1,0]],
        "blendShapes": [{"name": "dip", "vertices": [[0,-1,0],[0,0,0],[0,0,0]]}]})",
                                "meshes/t.json", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->vertexCount(), 3);
    EXPECT_NEAR(m->normals()[0].y, 1.0f, 1e-6f) << "recomputed: faces up";
    EXPECT_EQ(m->GetBlendShapeIndex("dip"), 0);
    EXPECT_EQ(m->blendShape(0).frameWeight, 100.0f);

    struct Case {
        const char* json;
        const char* where;
    };
    // In order: a vertex with two numbers, index 1 where index 0 is the only valid one, zero UVs
    // for one vertex, a shape with zero offsets for one vertex, and no triangle list. Lists that
    // go with the vertices must match their count, and an empty one is not taken as absent.
    for (Case c : {Case{R"({"vertices": [[0,0]], "triangles": []})", "/vertices/0"},
                   Case{R"({"vertices": [[0,0,0]], "triangles": [0,0,1]})", "out of range"},
                   Case{R"({"vertices": [[0,0,0]], "uv": [], "triangles": []})", "/uv"},
                   Case{R"({"vertices": [[0,0,0]], "triangles": [],
                            "blendShapes": [{"name": "x", "vertices": []}]})",
                        "/blendShapes/0"},
                   Case{R"({"vertices": [[0,0,0]]})", "triangles"}}) {
        EXPECT_FALSE(MeshFile::FromJson(c.json, "bad.json", error)) << c.json;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        EXPECT_EQ(error.rfind("bad.json", 0), 0u) << error;
    }
}

// A mesh file's parsed copy is kept in the data folder's cache and read back whole at the next
// start; a damaged or foreign copy is parsed again and replaced.
TEST(MeshFiles, AParsedCopyIsStoredReadBackAndReplacedWhenDamaged) {
    TempDir content, data;
    std::filesystem::create_directories(content.path() / "meshes");
    // The values are chosen to differ from what a reader might fill in by itself: 32-bit indices
    // for four vertices, a weight of 50, an alpha of 0.5. A field dropped from the stored copy
    // then shows up in the comparison.
    std::ofstream(content.path() / "meshes/m.json") << R"({"indexFormat": "uint32",
        "vertices": [[0,0,0],[0,0,1],[1,0,0],[1,0,1]], "uv": [[0,0],[0,1],[1,0],[1,1]],
        "colors": [[1,0,0,1],[0,1,0,1],[0,0,1,1],[1,1,1,0.5]], "subMeshes": [[0,1,2],[2,1,3]],
        "blendShapes": [{"name": "dip", "weight": 50, "vertices": [[0,-1,0],[0,0,0],[0,0,0],[0,0,0]],
                         "normals": [[0,0,0],[0,0,0],[1,0,0],[0,0,0]]}]})";
    std::string error, text;
    std::ifstream in(content.path() / "meshes/m.json");
    text.assign(std::istreambuf_iterator<char>(in), {});
    // Parsed straight from the text, without the asset loader, so this mesh is the reference for
    // both the freshly loaded and the stored geometry.
    const auto parsed = MeshFile::FromJson(text, "meshes/m.json", error);
    ASSERT_TRUE(parsed) << error;
    WorldOptions options;
    options.contentRoot = content.path();
    options.dataDir = data.path();
    // Builds a new app for each load, as a new start would, so a later call cannot be answered
    // from an earlier app's memory. On failure it returns an empty mesh and not null, because the
    // callers dereference the result at once.
    auto load = [&] {
        HeadlessApp app(options);
        app.world().Module<Application>();
        auto m = app.world().assets().Load<Mesh>("meshes/m.json", error);
        EXPECT_TRUE(m) << error;
        return m ? m : std::make_shared<Mesh>();
    };
    // Compares a loaded mesh with the reference. A failing ASSERT inside a lambda leaves only the
    // lambda, so the test goes on after it. The asserts on the counts come before the elements are
    // accessed.
    auto same = [&](const Mesh& m) {
        EXPECT_EQ(m.name, "meshes/m.json");
        EXPECT_EQ(m.vertices(), parsed->vertices());
        EXPECT_EQ(m.normals(), parsed->normals());
        EXPECT_EQ(m.tangents(), parsed->tangents());
        EXPECT_EQ(m.uv(), parsed->uv());
        EXPECT_EQ(m.colors(), parsed->colors());
        EXPECT_EQ(m.indexFormat(), IndexFormat::UInt32);
        ASSERT_EQ(m.subMeshCount(), 2);
        EXPECT_EQ(m.triangles(1), parsed->triangles(1));
        EXPECT_EQ(m.bounds().center, parsed->bounds().center);
        ASSERT_EQ(m.blendShapeCount(), 1);
        EXPECT_EQ(m.blendShape(0).name, "dip");
        EXPECT_EQ(m.blendShape(0).frameWeight, 50.0f);
        EXPECT_EQ(m.blendShape(0).deltaNormals, parsed->blendShape(0).deltaNormals);
    };
    same(*load());
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(data.path() / "cache"))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u) << "one copy, no temporary left behind";
    const auto size = std::filesystem::file_size(files[0]);
    // The inode number tells whether the path still leads to the same file. Reading or editing in
    // place keeps it, while putting a new file in its place changes it. It gives 0 if the file
    // cannot be looked up.
    auto inode = [&] {
        struct stat st {};
        return ::stat(files[0].c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto stored = inode();
    same(*load());
    EXPECT_EQ(inode(), stored) << "read back, not stored again";
    // The plus sign turns each lambda without captures into a plain function pointer. The three
    // then have one common type, which the list in a range-based for needs.
    for (auto damage : {+[](const std::filesystem::path& p) {  // cut short
                            std::filesystem::resize_file(p, std::filesystem::file_size(p) - 5);
                        },
                        +[](const std::filesystem::path& p) {  // another key
                            // Opening for both reading and writing keeps the content, so exactly
                            // one byte is replaced and the size stays the same. Damage of this
                            // kind can be noticed only by looking at the content.
                            std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
                            f.seekp(9);
                            f.put('\x5a');
                        },
                        +[](const std::filesystem::path& p) {  // a byte of the data
                            std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
                            f.seekp(40);
                            f.put('\x7f');
                        }}) {
        // Taken before the damage, which edits the file in place and leaves the number as it is. A
        // different number at the end can therefore only come from the load.
        const auto before = inode();
        damage(files[0]);
        LogCapture log;
        same(*load());
        // A damaged copy is no error to the user: the source file is still there, so the load
        // parses it again without an error in the log.
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_EQ(std::filesystem::file_size(files[0]), size) << "stored anew";
        EXPECT_NE(inode(), before);
    }
}

TEST(MeshFiles, ProceduralGeneratorsAreFoundByName) {
    // The generator is registered under the bare name and asked for behind the procedural: prefix.
    // It copies the plane before naming it, so the mesh that Primitives::Get gives out keeps its
    // own name.
    MeshFile::RegisterGenerator("test-dish", [] {
        auto m = std::make_shared<Mesh>(*Primitives::Get(PrimitiveType::Plane));
        m->name = "dish";
        return m;
    });
    HeadlessApp app;
    std::string error;
    auto m = app.world().assets().Load<Mesh>("procedural:test-dish", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->name, "dish");
    EXPECT_FALSE(app.world().assets().Load<Mesh>("procedural:nothing", error));
    EXPECT_NE(error.find("nothing"), std::string::npos);
    EXPECT_FALSE(app.world().assets().Load<Mesh>("meshes/none.json", error));
    EXPECT_NE(error.find("meshes/none.json"), std::string::npos);
}

}  // namespace

namespace {

TEST(InstanceIds, EveryObjectHasItsOwn) {
    HeadlessApp app;
    auto* a = app.Create("A");
    auto* b = app.Create("B");
    auto* ca = a->AddComponent<Camera>();
    EXPECT_NE(a->instanceId(), b->instanceId());
    // Objects and components draw from the same set of numbers, so a component never shares an id
    // with its object. Two components of one type on one object differ as well.
    EXPECT_NE(ca->instanceId(), a->instanceId());
    EXPECT_NE(a->AddComponent<Camera>()->instanceId(), ca->instanceId());
}

}  // namespace

TEST(RenderCallbacks, AHookMayRemoveItselfOrAddAnotherWhileItRuns) {
    HeadlessApp app;
    auto* go = app.Create("Cam");
    go->AddComponent<Camera>();
    auto& render = app.world().Module<RenderModule>();
    std::vector<std::string> calls;
    std::string label = "once";  // captured by value: lives in the hook itself
    // The id is known only after the hook has been added, so the hook takes this variable by
    // reference and reads it when it runs, during the step below. Captured by value it would still
    // be 0.
    int once = 0;
    once = render.AddCameraRenderedHook([&render, &calls, &once, label](Camera&) {
        // The hook removes itself first and then adds eight more, enough to make a list of hooks
        // likely to grow and move. Only afterwards does it read its own label, which stays valid
        // only if the running function is kept alive through both changes.
        render.RemoveCameraRenderedHook(once);
        for (int i = 0; i < 8; ++i) render.AddCameraRenderedHook([](Camera&) {});
        calls.push_back(label);
    });
    app.Step(1.0f / 60.0f, 3);
    // A single entry shows both that the hook ran to its end and that its removal held for the
    // frames after the first.
    EXPECT_EQ(calls, std::vector<std::string>{"once"});
}
