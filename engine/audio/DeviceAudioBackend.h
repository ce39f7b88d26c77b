// The audio device through SDL's own audio: clips are decoded once into the device's format and
// every voice is mixed in the device callback, so one-shots overlap without a channel limit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace zel {

class DeviceAudioBackend : public AudioBackend {
public:
    // Opens the default output device; null with `error` when there is none.
    static std::unique_ptr<DeviceAudioBackend> Open(std::string& error);
    ~DeviceAudioBackend() override;

    int Play(const AudioClip& clip, float volume, bool loop, double now,
             float pitch = 1.0f) override;
    void Stop(int voice, double now) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice, double now) const override;
    const char* name() const override { return "SDL audio"; }

    // Voices sounding right now.
    int PlayingVoices() const;

private:
    // Interleaved float frames at the device's rate and channel count.
    using Samples = std::vector<float>;
    struct Voice {
        int id;
        std::shared_ptr<const Samples> samples;  // held by the voice: the clip may go first
        double frame;                            // read position in frames, between samples
        float volume;
        float pitch;  // frames read per frame played
        bool loop;
    };

    DeviceAudioBackend() = default;
    std::shared_ptr<const Samples> SamplesFor(const AudioClip& clip);
    static void Callback(void* self, uint8_t* stream, int len);
    void Mix(float* out, size_t count);

    uint32_t device_ = 0;
    int rate_ = 0, channels_ = 0;
    // A clip that did not decode stays null and is not retried every play.
    std::unordered_map<uint64_t, std::shared_ptr<const Samples>> decoded_;
    std::vector<Voice> voices_;  // shared with the callback: under the device lock
    int nextVoice_ = 1;
};

}  // namespace zel
