// Backend choice and voice bookkeeping.
#include "engine/audio/AudioModule.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/DeviceAudioBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/run/World.h"

namespace zel {

// Picks the backend: headless runs default to the recorder, others to the device, and a non-empty
// ZELVORA_AUDIO overrides either.
AudioModule::AudioModule(World& w) : WorldModule(w, module_order::kAudio) {
    const char* env = std::getenv("ZELVORA_AUDIO");
    bool wantMixer = !w.options().headless;
    if (env && *env) {
        if (std::strcmp(env, "mixer") == 0)
            wantMixer = true;
        else if (std::strcmp(env, "null") == 0)
            wantMixer = false;
        else
            Log::Warning(std::string("ZELVORA_AUDIO='") + env +
                         "' is neither 'mixer' nor 'null'; using the default");
    }
    if (wantMixer) {
        std::string error;
        backend_ = DeviceAudioBackend::Open(error);
        if (!backend_) Log::Warning("sound is off: " + error);
    }
    // Reached when the recorder was chosen or the device failed to open, so backend_ is not null
    // after construction.
    if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
}

AudioModule::~AudioModule() = default;

void AudioModule::SetBackend(std::unique_ptr<AudioBackend> b) {
    // Voice ids belong to the backend that issued them and mean nothing to the next one.
    voices_.clear();
    backend_ = std::move(b);
}

NullAudioBackend& AudioModule::UseNullBackend() {
    auto b = std::make_unique<NullAudioBackend>();
    // Taken before the move; it stays valid until the backend is replaced.
    NullAudioBackend& raw = *b;
    SetBackend(std::move(b));
    return raw;
}

double AudioModule::Now() const {
    return world().time.unscaledTime;
}

// An id of 0 means nothing is playing, so no voice is recorded for it.
int AudioModule::Start(AudioSource& src, const AudioClip& clip, float volumeScale, bool loop,
                       bool own, float pitch) {
    int id = backend_->Play(clip, src.EffectiveVolume(volumeScale), loop, Now(), pitch);
    if (id) voices_.push_back({id, &src, volumeScale, own});
    return id;
}

// With ownOnly, one-shots keep playing; without it, all of the source's voices are stopped and
// forgotten.
void AudioModule::StopVoices(const AudioSource& src, bool ownOnly) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.source != &src || (ownOnly && !v.own)) return false;
        backend_->Stop(v.id, Now());
        return true;
    });
}

bool AudioModule::IsPlaying(const AudioSource& src, bool ownOnly) const {
    for (const Voice& v : voices_)
        if (v.source == &src && (!ownOnly || v.own) && backend_->IsPlaying(v.id, Now()))
            return true;
    return false;
}

// Each voice keeps its own scale, so a one-shot started at half volume stays at half of the new
// level.
void AudioModule::Refresh(const AudioSource& src) {
    for (const Voice& v : voices_)
        if (v.source == &src) backend_->SetVolume(v.id, src.EffectiveVolume(v.scale));
}

// Finished voices are dropped here, so voices_ does not grow with each sound played.
void AudioModule::EndOfFrame() {
    std::erase_if(voices_, [&](const Voice& v) { return !backend_->IsPlaying(v.id, Now()); });
}

}  // namespace zel
