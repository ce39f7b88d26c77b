// A sound emitter on an object: its own clip (Play / Stop, optional loop) and one-shots that
// overlap freely without touching the clip.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace zel {

class AudioSource : public Component {
public:
    static void Describe(TypeBuilder<AudioSource>& r);
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    // Stops everything this source is sounding, one-shots included.
    void Stop();
    // Plays `c` once at volume × volumeScale, mixed over whatever already sounds; `pitch` is its
    // playback rate (1.5 a fifth up and shorter by as much).
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1.0f,
                     float pitch = 1.0f);
    bool isPlaying() const;

    float volume() const { return volume_; }
    void SetVolume(float v);  // clamped to [0, 1]
    bool mute() const { return mute_; }
    void SetMute(bool m);
    // What the voices of this source play at.
    float EffectiveVolume(float scale) const { return mute_ ? 0.0f : volume_ * scale; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float volume_ = 1.0f;
    bool mute_ = false;
};

}  // namespace zel
