// The audio device through SDL2_mixer: every voice on its own mixer channel, so one-shots
// overlap and mix.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace zel {

class MixerAudioBackend : public AudioBackend {
public:
    // Opens the device; null with `error` when there is none.
    static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
    ~MixerAudioBackend() override;

    int Play(const AudioClip& clip, float volume, bool loop, double now) override;
    void Stop(int voice, double now) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice, double now) const override;
    const char* name() const override { return "SDL2_mixer"; }

    // Mixer channels sounding right now.
    int PlayingChannels() const;

private:
    MixerAudioBackend() = default;
    int ChannelOf(int voice) const;
    Mix_Chunk* ChunkFor(const AudioClip& clip);

    // Decoded into the device format once per clip; kept until the device closes because a
    // chunk must outlive every channel playing it.
    std::unordered_map<uint64_t, Mix_Chunk*> chunks_;
    std::vector<int> voiceOfChannel_;
    int nextVoice_ = 1;
};

}  // namespace zel
