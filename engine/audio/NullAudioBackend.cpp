// The recording audio backend.
#include "engine/audio/NullAudioBackend.h"

#include "engine/audio/AudioClip.h"

namespace zel {

int NullAudioBackend::Play(const AudioClip& clip, float volume, bool loop, double now,
                           float pitch) {
    int v = nextVoice_++;
    pitch = ClampPitch(pitch);
    // The end is fixed up front: a 3 s clip started at 10 with pitch 1.5 ends at 12.
    double end = loop ? std::numeric_limits<double>::infinity() : now + clip.length() / pitch;
    plays_.push_back({v, clip.name, volume, loop, now, end, pitch});
    return v;
}

void NullAudioBackend::Stop(int voice, double now) {
    for (auto& p : plays_)
        if (p.voice == voice && p.end > now) p.end = now;
}

void NullAudioBackend::SetVolume(int voice, float volume) {
    for (auto& p : plays_)
        if (p.voice == voice) p.volume = volume;
}

bool NullAudioBackend::IsPlaying(int voice, double now) const {
    for (auto& p : plays_)
        if (p.voice == voice) return now >= p.start && now < p.end;
    return false;
}

// Spans include their start but not their end, so a play beginning exactly when another ends does
// not count as overlapping it.
int NullAudioBackend::PlayingAt(double t) const {
    int n = 0;
    for (auto& p : plays_)
        if (t >= p.start && t < p.end) ++n;
    return n;
}

}  // namespace zel
