// AudioSource: plays through the world's audio module.
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioModule.h"
#include "engine/run/World.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

// Restarts the source's own clip: its earlier voice is stopped first, while one-shots play on.
// Without a clip this just stops the old voice.
void AudioSource::Play() {
    auto& audio = world().Module<AudioModule>();
    audio.StopVoices(*this, true);
    if (clip) audio.Start(*this, *clip, 1.0f, loop, true);
}

void AudioSource::Stop() {
    world().Module<AudioModule>().StopVoices(*this, false);
}

// Starts a voice that does not loop and is not marked as own, so one-shots can overlap and
// isPlaying ignores them.
void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale, float pitch) {
    if (!c) return;
    world().Module<AudioModule>().Start(*this, *c, volumeScale, false, false, pitch);
}

bool AudioSource::isPlaying() const {
    auto* audio = world().FindModule<AudioModule>();
    return audio && audio->IsPlaying(*this, true);
}

void AudioSource::SetVolume(float v) {
    // Clamped to 0..1: 1.5 becomes 1 and -0.2 becomes 0. The refresh then carries the change to
    // voices already playing.
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (auto* audio = world().FindModule<AudioModule>()) audio->Refresh(*this);
}

void AudioSource::SetMute(bool m) {
    mute_ = m;
    if (auto* audio = world().FindModule<AudioModule>()) audio->Refresh(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (auto* audio = world().FindModule<AudioModule>()) audio->StopVoices(*this, false);
}

// Voices hold a plain pointer to their source, so they must be gone before it is.
void AudioSource::OnDestroy() {
    if (auto* audio = world().FindModule<AudioModule>()) audio->StopVoices(*this, false);
}

// Volume and mute go through their setters, so values set by name are clamped and refreshed too.
ZEL_COMPONENT(AudioSource) {
    r.Field("clip", &AudioSource::clip);
    r.Field("loop", &AudioSource::loop);
    r.Field("playOnAwake", &AudioSource::playOnAwake);
    r.Property("volume", &AudioSource::SetVolume);
    r.Property("mute", &AudioSource::SetMute);
    r.Method("Play", &AudioSource::Play);
    r.Method("Stop", &AudioSource::Stop);
}

}  // namespace zel
