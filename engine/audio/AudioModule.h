// The world's audio: one backend (the SDL audio device in windowed runs, the recorder in headless
// ones, ZELVORA_AUDIO=mixer|null overrides) and the voices each AudioSource has started.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/run/WorldModule.h"
#include "engine/scene/Object.h"

namespace zel {

class AudioClip;
class AudioSource;
class NullAudioBackend;

class AudioModule : public WorldModule {
public:
    explicit AudioModule(World& w);
    ~AudioModule() override;

    AudioBackend& backend() { return *backend_; }
    void SetBackend(std::unique_ptr<AudioBackend> b);
    // Switches to a fresh recorder and returns it (tests).
    NullAudioBackend& UseNullBackend();

    // Voices of a source; `own` marks the source's own clip (Play), not a one-shot.
    int Start(AudioSource& src, const AudioClip& clip, float volumeScale, bool loop, bool own,
              float pitch = 1.0f);
    void StopVoices(const AudioSource& src, bool ownOnly);
    bool IsPlaying(const AudioSource& src, bool ownOnly) const;
    // Re-applies a source's volume and mute to its voices.
    void Refresh(const AudioSource& src);

    void EndOfFrame() override;  // forgets voices that have finished

private:
    struct Voice {
        int id;
        const AudioSource* source;  // voices are removed before their source dies
        float scale;
        bool own;
    };
    double Now() const;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;
};

}  // namespace zel
