// An audio backend without a device: it records every play with its time span, so tests can
// check what sounded, when, how loud and what overlapped.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace zel {

class NullAudioBackend : public AudioBackend {
public:
    struct Play {
        int voice;
        std::string clip;
        float volume;
        bool loop;
        double start;
        double end;  // start + clip length / pitch; infinity for a loop; the stop time once stopped
        float pitch;
    };

    int Play(const AudioClip& clip, float volume, bool loop, double now,
             float pitch = 1.0f) override;
    void Stop(int voice, double now) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice, double now) const override;
    const char* name() const override { return "null"; }

    const std::vector<struct Play>& plays() const { return plays_; }
    // How many voices sound at time `t`.
    int PlayingAt(double t) const;
    void Clear() { plays_.clear(); }

private:
    std::vector<struct Play> plays_;
    int nextVoice_ = 1;
};

}  // namespace zel
