// Audio sources on the recording backend and on the SDL audio device (dummy driver in CI).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/DeviceAudioBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/scene/TypeRegistry.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

std::shared_ptr<AudioClip> LoadClip(World& w, const std::string& path) {
    std::string error;
    auto c = w.assets().Load<AudioClip>(path, error);
    EXPECT_TRUE(c) << error;
    return c;
}

// Resolves nothing; enough for asset fields, which load at once.
struct AssetOnlyContext : LoadContext {
    explicit AssetOnlyContext(World& w) : w_(w) {}
    World& world() override { return w_; }
    const std::string& file() const override { return file_; }
    void ResolveLater(const Json&, std::function<bool(GameObject&, std::string&)>) override {}
    World& w_;
    std::string file_ = "scenes/test.json";
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = &app.world().Module<AudioModule>().UseNullBackend();
        boing = LoadClip(app.world(), "audio/boing.wav");
        click = LoadClip(app.world(), "audio/click.wav");
        source = app.Create("M_Audio")->AddComponent<AudioSource>();
    }
    double Now() { return app.world().time.unscaledTime; }

    test::HeadlessApp app;
    NullAudioBackend* rec = nullptr;
    std::shared_ptr<AudioClip> boing, click;
    AudioSource* source = nullptr;
};

}  // namespace

TEST_F(AudioTest, ClipsLoadFromWavFilesInTheContentFolder) {
    ASSERT_TRUE(boing && click);
    EXPECT_EQ(boing->frequency, 22050);
    EXPECT_EQ(boing->channels, 1);
    EXPECT_NEAR(boing->length(), 0.38f, 0.001f);
    EXPECT_EQ(boing->name, "audio/boing.wav");
    // Loaded once per world and shared.
    EXPECT_EQ(LoadClip(app.world(), "audio/boing.wav"), boing);

    // Scene data names clips by content path; a wrong one says which.
    AssetOnlyContext ctx(app.world());
    std::string err;
    const FieldInfo* f = TypeRegistry::Get().Of<AudioSource>()->FindField("clip");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->read(*source, Json("audio/click.wav"), ctx, err)) << err;
    EXPECT_EQ(source->clip, click);
    EXPECT_FALSE(f->read(*source, Json("audio/missing.wav"), ctx, err));
    EXPECT_NE(err.find("missing.wav"), std::string::npos) << err;
}

TEST_F(AudioTest, BrokenWavFilesAreRejectedWithTheirName) {
    test::TempDir dir;
    auto bad = dir.path() / "broken.wav";
    std::ofstream(bad) << "RIFF, but no sound in it";
    std::string err;
    EXPECT_EQ(AudioClip::FromFile(bad.string(), err), nullptr);
    EXPECT_NE(err.find("broken.wav"), std::string::npos) << err;
    EXPECT_EQ(AudioClip::FromFile((dir.path() / "none.wav").string(), err), nullptr);
    EXPECT_NE(err.find("none.wav"), std::string::npos) << err;
}

TEST_F(AudioTest, OverlappingOneShotsMixAndLeaveTheSourcesClipAlone) {
    source->clip = boing;
    source->SetVolume(0.8f);
    app.Step(0.1f);
    double t0 = Now();
    source->PlayOneShot(boing, 1.0f);
    app.Step(0.1f);  // the first one is still sounding (0.38 s long)
    source->PlayOneShot(click, 0.5f);

    ASSERT_EQ(rec->plays().size(), 2u);
    const auto& a = rec->plays()[0];
    const auto& b = rec->plays()[1];
    EXPECT_EQ(a.clip, "audio/boing.wav");
    EXPECT_EQ(b.clip, "audio/click.wav");
    EXPECT_FLOAT_EQ(a.volume, 0.8f);
    EXPECT_FLOAT_EQ(b.volume, 0.4f);
    EXPECT_FALSE(a.loop || b.loop);
    EXPECT_NEAR(a.start, t0, 1e-6);
    EXPECT_LT(a.start, b.start);
    EXPECT_GT(a.end, b.start);  // the spans overlap
    EXPECT_EQ(rec->PlayingAt(b.start), 2);
    // One-shots are not the source's own clip.
    EXPECT_EQ(source->clip, boing);
    EXPECT_FALSE(source->isPlaying());

    // After both have ended, nothing sounds.
    app.Step(0.1f, 5);
    EXPECT_EQ(rec->PlayingAt(Now()), 0);
}

TEST_F(AudioTest, PlayStopVolumeAndMute) {
    source->clip = boing;
    source->loop = true;
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->PlayOneShot(click);
    app.Step(1.0f / 60);
    // Mute silences every voice of the source, volume changes reach running voices.
    source->SetMute(true);
    EXPECT_FLOAT_EQ(rec->plays()[0].volume, 0.0f);
    EXPECT_FLOAT_EQ(rec->plays()[1].volume, 0.0f);
    source->SetMute(false);
    source->SetVolume(2.0f);  // clamped
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    source->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(rec->plays()[0].volume, 0.25f);
    // A second Play restarts the clip rather than stacking it.
    source->Play();
    EXPECT_EQ(rec->PlayingAt(Now()), 2);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(rec->PlayingAt(Now()), 0);

    // A destroyed source falls silent.
    source->Play();
    app.scene().Destroy(&source->gameObject());
    app.Step();
    EXPECT_EQ(rec->PlayingAt(Now()), 0);
}

TEST(DeviceBackend, OneShotsOverlapOnTheDevice) {
    // CTest runs with SDL_AUDIODRIVER=dummy; keep it so when run by hand.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    auto mixer = DeviceAudioBackend::Open(error);
    ASSERT_NE(mixer, nullptr) << error;
    auto clip = AudioClip::FromFile(std::string(ZEL_SOURCE_DIR) + "/content/audio/lose.wav", error);
    ASSERT_NE(clip, nullptr) << error;
    int a = mixer->Play(*clip, 1.0f, false, 0);
    int b = mixer->Play(*clip, 0.5f, false, 0);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    // 0.77 s clips started together: both sound now.
    EXPECT_TRUE(mixer->IsPlaying(a, 0));
    EXPECT_TRUE(mixer->IsPlaying(b, 0));
    EXPECT_EQ(mixer->PlayingVoices(), 2);
    mixer->Stop(a, 0);
    EXPECT_FALSE(mixer->IsPlaying(a, 0));
    EXPECT_TRUE(mixer->IsPlaying(b, 0));

    // Many one-shots at once: none is dropped.
    for (int i = 0; i < 40; ++i) EXPECT_NE(mixer->Play(*clip, 0.1f, false, 0), 0);
    EXPECT_EQ(mixer->PlayingVoices(), 41);
}

// What reaches the speaker, through SDL's disk driver: the clip itself, scaled by the voice's
// volume, and two voices summed.
TEST(DeviceBackend, VoicesAreMixedAtTheirVolumes) {
    test::TempDir dir;
    const std::string path = std::string(ZEL_SOURCE_DIR) + "/content/audio/lose.wav";
    std::string error;
    auto clip = AudioClip::FromFile(path, error);
    ASSERT_NE(clip, nullptr) << error;
    const char* oldDriver = std::getenv("SDL_AUDIODRIVER");
    const std::string keep = oldDriver ? oldDriver : "";
    auto peakOf = [&](std::vector<float> volumes) {
        const std::string out = (dir.path() / "out.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        {
            auto dev = DeviceAudioBackend::Open(error);
            EXPECT_NE(dev, nullptr) << error;
            if (!dev) return 0.0f;
            for (float v : volumes) dev->Play(*clip, v, false, 0);
            SDL_Delay(250);
        }
        std::ifstream in(out, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        float peak = 0;
        for (size_t i = 0; i + sizeof(float) <= bytes.size(); i += sizeof(float)) {
            float f;
            std::memcpy(&f, &bytes[i], sizeof f);
            peak = std::max(peak, std::fabs(f));
        }
        return peak;
    };
    const float full = peakOf({1.0f});
    EXPECT_GT(full, 0.05f);
    EXPECT_NEAR(peakOf({0.5f}), full * 0.5f, full * 0.05f);
    EXPECT_NEAR(peakOf({0.25f, 0.25f}), full * 0.5f, full * 0.05f);
    setenv("SDL_AUDIODRIVER", keep.empty() ? "dummy" : keep.c_str(), 1);
}

TEST(AudioModuleChoice, HeadlessWorldsRecordAndTheEnvironmentOverrides) {
    unsetenv("ZELVORA_AUDIO");
    {
        test::HeadlessApp app;
        EXPECT_STREQ(app.world().Module<AudioModule>().backend().name(), "null");
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ZELVORA_AUDIO", "mixer", 1);
    {
        test::HeadlessApp app;
        EXPECT_STREQ(app.world().Module<AudioModule>().backend().name(), "SDL audio");
    }
    unsetenv("ZELVORA_AUDIO");
}
