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
#include "support/FieldContext.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

std::shared_ptr<AudioClip> LoadClip(World& w, const std::string& path) {
    std::string error;
    auto c = w.assets().Load<AudioClip>(path, error);
    EXPECT_TRUE(c) << error;
    return c;
}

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
    test::FieldContext ctx(app.world());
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

TEST_F(AudioTest, OneShotPitchShortensOrLengthensTheSound) {
    const struct {
        float pitch;
        float expectPitch;
    } cases[] = {{1.0f, 1.0f},
                 {2.0f, 2.0f},
                 {0.5f, 0.5f},
                 {100.0f, AudioBackend::kMaxPitch},
                 {0.0f, AudioBackend::kMinPitch},
                 {-3.0f, AudioBackend::kMinPitch}};
    for (const auto& c : cases) {
        rec->Clear();
        source->PlayOneShot(boing, 1.0f, c.pitch);
        ASSERT_EQ(rec->plays().size(), 1u);
        const auto& p = rec->plays()[0];
        EXPECT_FLOAT_EQ(p.pitch, c.expectPitch) << c.pitch;
        EXPECT_NEAR(p.end - p.start, boing->length() / c.expectPitch, 1e-6) << c.pitch;
    }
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

namespace {

// What reaches the speaker, through SDL's disk driver: the samples the device played while
// `plays` (volume, pitch) sounded from the start, for `ms` milliseconds.
std::vector<float> RecordOnDisk(const AudioClip& clip,
                                const std::vector<std::pair<float, float>>& plays, int ms) {
    test::TempDir dir;
    const std::string out = (dir.path() / "out.raw").string();
    const char* oldDriver = std::getenv("SDL_AUDIODRIVER");
    const std::string keep = oldDriver ? oldDriver : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        std::string error;
        auto dev = DeviceAudioBackend::Open(error);
        EXPECT_NE(dev, nullptr) << error;
        if (dev) {
            for (auto [volume, pitch] : plays) dev->Play(clip, volume, false, 0, pitch);
            SDL_Delay(static_cast<uint32_t>(ms));
        }
    }
    setenv("SDL_AUDIODRIVER", keep.empty() ? "dummy" : keep.c_str(), 1);
    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

float Peak(const std::vector<float>& s) {
    float peak = 0;
    for (float f : s) peak = std::max(peak, std::fabs(f));
    return peak;
}

// Samples from the first to the last one above `threshold`.
size_t SoundingSpan(const std::vector<float>& s, float threshold) {
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > threshold) first = std::min(first, i), last = i;
    return first < s.size() ? last - first + 1 : 0;
}

}  // namespace

// The clip itself, scaled by the voice's volume, and two voices summed.
TEST(DeviceBackend, VoicesAreMixedAtTheirVolumes) {
    std::string error;
    auto clip = AudioClip::FromFile(std::string(ZEL_SOURCE_DIR) + "/content/audio/lose.wav", error);
    ASSERT_NE(clip, nullptr) << error;
    const float full = Peak(RecordOnDisk(*clip, {{1.0f, 1.0f}}, 250));
    EXPECT_GT(full, 0.05f);
    EXPECT_NEAR(Peak(RecordOnDisk(*clip, {{0.5f, 1.0f}}, 250)), full * 0.5f, full * 0.05f);
    EXPECT_NEAR(Peak(RecordOnDisk(*clip, {{0.25f, 1.0f}, {0.25f, 1.0f}}, 250)), full * 0.5f,
                full * 0.05f);
}

// A voice at pitch 2 runs through its clip twice as fast: it is over in half the time, at the
// same loudness; a pitch beyond the range is held at its end.
TEST(DeviceBackend, PitchChangesThePlaybackRate) {
    std::string error;
    auto clip = AudioClip::FromFile(std::string(ZEL_SOURCE_DIR) + "/content/audio/win.wav", error);
    ASSERT_NE(clip, nullptr) << error;
    const auto normal = RecordOnDisk(*clip, {{1.0f, 1.0f}}, 1500);
    const auto high = RecordOnDisk(*clip, {{1.0f, 2.0f}}, 1000);
    const auto capped = RecordOnDisk(*clip, {{1.0f, 50.0f}}, 500);
    const double n = static_cast<double>(SoundingSpan(normal, 0.02f));
    ASSERT_GT(n, 0.0);
    EXPECT_NEAR(SoundingSpan(high, 0.02f) / n, 0.5, 0.05);
    EXPECT_NEAR(SoundingSpan(capped, 0.02f) / n, 1.0 / AudioBackend::kMaxPitch, 0.05);
    EXPECT_NEAR(Peak(high), Peak(normal), Peak(normal) * 0.15f);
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
