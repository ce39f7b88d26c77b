// The trail scene loaded, played and loaded again a few times on the offscreen GPU, with a few
// objects of every module added to it: after each load the modules hold exactly what the new
// scene holds, nothing of the old one.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SceneManager.h"
#include "engine/platform/Screen.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"

namespace zel {
namespace {

// Copies the camera's image through a temporary, so the pool is in use every frame.
struct ReloadPostEffect : Component {
    void OnPostProcess(RenderTexture& src, RenderTexture& dst) override {
        auto tmp = RenderTexture::GetTemporary(src.width(), src.height());
        Graphics::Blit(&src, tmp.get());
        Graphics::Blit(tmp.get(), &dst);
        RenderTexture::ReleaseTemporary(tmp);
    }
};

// Listens for drags, plays a sound, runs a routine and a delayed call; the retry button asks
// for the scene again.
struct ReloadProbe : Component {
    static void Describe(TypeBuilder<ReloadProbe>& r);
    int drags = 0;
    void Start() override {
        world().Module<Input>().AddDragMoveListener(*this, &ReloadProbe::OnDrag);
        std::string error;
        auto clip = world().assets().Load<AudioClip>("audio/click.wav", error);
        EXPECT_TRUE(clip) << error;
        source = gameObject().AddComponent<AudioSource>();
        source->PlayOneShot(clip, 1.0f);
        StartRoutine(Tick());
        Invoke("Retry", 100.0f);  // never due: it must die with the scene
    }
    void OnDrag(int, Vec2, Vec2) { ++drags; }
    Routine Tick() {
        for (;;) co_await NextFrame();
    }
    void Retry() { SceneManager::Get().LoadScene("trail"); }
    AudioSource* source = nullptr;
};

ZEL_COMPONENT(ReloadProbe) {
    r.Method("Retry", &ReloadProbe::Retry);
}

// Everything the modules keep per scene, to compare one load with the next.
struct Counts {
    size_t objects, cameras, renderers, lights, animators, routines;
    int bodies, collisionObjects, tweens;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Counts& c) {
    return o << "objects " << c.objects << ", cameras " << c.cameras << ", renderers "
             << c.renderers << ", lights " << c.lights << ", animators " << c.animators
             << ", routines " << c.routines << ", bodies " << c.bodies << ", collision objects "
             << c.collisionObjects << ", tweens " << c.tweens;
}

class SceneReload : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry::Get().Add<ReloadProbe>("ReloadProbe");
        test::GpuDisplay();
        Screen::SetSize(64, 64);
        std::string error;
        ASSERT_TRUE(SceneManager::LoadProjectSettings(world(), error)) << error;
        trail = world().settings().SceneIndex("trail");
        ASSERT_GE(trail, 0);
        ASSERT_TRUE(world().Module<SceneManager>().LoadSceneNow(trail, error)) << error;
    }

    World& world() { return app.world(); }

    // Adds a falling body on a floor, a looping tween, an animator, a sound, a drag listener,
    // a post effect and a button that reloads the scene.
    void Populate() {
        Scene& scene = world().scene();
        GameObject* floor = CreatePrimitive(scene, PrimitiveType::Cube, "Floor");
        floor->transform().SetPosition({0, -8, 0});
        floor->transform().SetLocalScale({20, 1, 20});
        GameObject* ball = CreatePrimitive(scene, PrimitiveType::Sphere, "Ball");
        ball->transform().SetPosition({0, -5, 0});
        ball->AddComponent<Rigidbody>();
        world().Module<Tweens>().ScaleBy(floor->transform(), {1, 0, 0}, 1000.0f);

        std::string error;
        auto controller = world().assets().Load<AnimatorController>(
            "animations/trampoline.controller.json", error);
        ASSERT_TRUE(controller) << error;
        GameObject* rig = scene.CreateGameObject("Rig");
        scene.CreateGameObject("Springs", &rig->transform());
        scene.CreateGameObject("Ring", &rig->transform());
        rig->AddComponent<Animator>()->SetController(controller);

        probe = scene.CreateGameObject("Probe")->AddComponent<ReloadProbe>();
        GameObject* camera = scene.Find("Main Camera");
        ASSERT_TRUE(camera);
        camera->AddComponent<ReloadPostEffect>();

        GameObject* canvas = scene.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        GameObject* retry = scene.CreateGameObject("Retry", &canvas->transform());
        retry->AddComponent<RectTransform>()->Set({0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0});
        retry->AddComponent<Image>();
        retry->AddComponent<Button>()->Bind(probe->gameObject(), "Retry");
    }

    Counts Take() {
        auto& render = world().Module<RenderModule>();
        auto& physics = world().Module<PhysicsWorld>();
        return {world().scene().objects().size(),
                render.cameras().size(),
                render.renderers().size(),
                render.lights().size(),
                world().Module<AnimationSystem>().animatorCount(),
                world().scheduler().routineCount(),
                physics.bodyCount(),
                physics.collisionObjectCount(),
                world().Module<Tweens>().runningCount()};
    }

    // A drag on the right half of the screen (the button covers the left half) every frame,
    // so listeners of gone scenes would be called.
    void Play(int frames) {
        auto& input = world().Module<Input>();
        input.InjectFingerDown(1, {40, 20});
        for (int i = 0; i < frames; ++i) {
            input.InjectFingerMove(1, {40.0f + static_cast<float>(i % 20), 20.0f});
            app.Step(1.0f / 60.0f);
        }
        input.InjectFingerUp(1, {40, 20});
        app.Step(1.0f / 60.0f);
    }

    test::HeadlessApp app;
    int trail = -1;
    ReloadProbe* probe = nullptr;
};

TEST_F(SceneReload, ModulesHoldOnlyTheNewScene) {
    Populate();
    Play(30);
    const Counts first = Take();
    EXPECT_EQ(first.cameras, 1u);
    EXPECT_EQ(first.lights, 1u);
    EXPECT_EQ(first.animators, 1u);
    EXPECT_EQ(first.tweens, 1);
    EXPECT_EQ(first.bodies, 1);
    EXPECT_GT(probe->drags, 0);
    const int pool = RenderTexture::temporaryPoolSize();
    EXPECT_GT(pool, 0);

    for (int round = 0; round < 3; ++round) {
        Ref<ReloadProbe> old(probe);
        Ref<GameObject> oldCamera(world().scene().Find("Main Camera"));
        // Reloaded as a player would: the retry button, pressed and released.
        auto& input = world().Module<Input>();
        input.InjectPointerDown({10, 32});
        input.InjectPointerUp({10, 32});
        app.Step(1.0f / 60.0f);
        EXPECT_TRUE(old == nullptr) << "round " << round;
        EXPECT_TRUE(oldCamera == nullptr) << "round " << round;
        EXPECT_EQ(world().activeSceneIndex(), trail);
        EXPECT_EQ(world().Module<Tweens>().runningCount(), 0);
        EXPECT_EQ(world().scheduler().routineCount(), 0u);
        EXPECT_EQ(world().Module<UiModule>().heldButton(), nullptr);

        Populate();
        Play(30);
        EXPECT_EQ(Take(), first) << "round " << round;
        EXPECT_GT(probe->drags, 0) << "round " << round;
        EXPECT_LE(RenderTexture::temporaryPoolSize(), pool) << "round " << round;
    }
}

}  // namespace
}  // namespace zel
