// Where sounds go: the SDL audio device, or a recorder for tests and silent runs.
#pragma once

namespace zel {

class AudioClip;

class AudioBackend {
public:
    static constexpr float kMinPitch = 0.25f;
    static constexpr float kMaxPitch = 4.0f;
    static float ClampPitch(float pitch) {
        return pitch > kMaxPitch ? kMaxPitch : (pitch >= kMinPitch ? pitch : kMinPitch);
    }

    virtual ~AudioBackend() = default;
    // Starts a voice at `volume` (0..1); returns its id, or 0 when it cannot play.
    // `now` is the world's unscaled time, for backends that keep a timeline. `pitch` is the
    // playback rate (2 = an octave up and half as long), clamped to [kMinPitch, kMaxPitch].
    virtual int Play(const AudioClip& clip, float volume, bool loop, double now,
                     float pitch = 1.0f) = 0;
    virtual void Stop(int voice, double now) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual bool IsPlaying(int voice, double now) const = 0;
    virtual const char* name() const = 0;
};

}  // namespace zel
