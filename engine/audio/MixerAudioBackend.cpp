// SDL2_mixer backend.
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace zel {
namespace {
constexpr int kStartChannels = 16;
// Maps 0..1 to the mixer's integer range, so 0.5 gives 64 of 128. The fmax comes first and turns a
// NaN into 0.
int ToMixVolume(float v) {
    return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio device: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = std::string("audio device does not open: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
    Mix_AllocateChannels(kStartChannels);
    // Indexed by mixer channel, 0 meaning no voice yet. Its size must match the allocated channel
    // count, since Play indexes it with the channel the mixer returns.
    b->voiceOfChannel_.assign(kStartChannels, 0);
    return b;
}

MixerAudioBackend::~MixerAudioBackend() {
    // Channels stop before their chunks are freed, and the chunks go before the device closes.
    Mix_HaltChannel(-1);
    for (auto& [id, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const AudioClip& clip) {
    auto it = chunks_.find(clip.id());
    if (it != chunks_.end()) return it->second;
    SDL_RWops* rw =
        SDL_RWFromConstMem(clip.fileBytes.data(), static_cast<int>(clip.fileBytes.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) Log::Error("audio clip '" + clip.name + "' does not decode: " + Mix_GetError());
    chunks_[clip.id()] = chunk;  // a failed clip stays null and is not retried every play
    return chunk;
}

int MixerAudioBackend::Play(const AudioClip& clip, float volume, bool loop, double) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return 0;
    // Channel -1 takes the first free one; a loop count of -1 repeats forever and 0 plays once.
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0) {
        // Every channel busy: add more rather than drop the sound.
        int n = static_cast<int>(voiceOfChannel_.size()) * 2;
        // Doubling, 16 to 32 for example, leaves the sounding channels untouched.
        Mix_AllocateChannels(n);
        voiceOfChannel_.resize(static_cast<size_t>(n), 0);
        ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0) return 0;
    }
    // A channel keeps the volume of its previous sound, so each play sets it again.
    Mix_Volume(ch, ToMixVolume(volume));
    int v = nextVoice_++;
    // Replaces the id of the channel's earlier voice, so a stale id no longer finds it and cannot
    // stop the new sound.
    voiceOfChannel_[static_cast<size_t>(ch)] = v;
    return v;
}

int MixerAudioBackend::ChannelOf(int voice) const {
    for (size_t c = 0; c < voiceOfChannel_.size(); ++c)
        if (voiceOfChannel_[c] == voice) return static_cast<int>(c);
    return -1;
}

void MixerAudioBackend::Stop(int voice, double) {
    int ch = ChannelOf(voice);
    if (ch >= 0) Mix_HaltChannel(ch);
}

void MixerAudioBackend::SetVolume(int voice, float volume) {
    int ch = ChannelOf(voice);
    if (ch >= 0) Mix_Volume(ch, ToMixVolume(volume));
}

// A finished voice stays mapped until its channel is reused, so finding the channel is not enough
// and the mixer is asked too.
bool MixerAudioBackend::IsPlaying(int voice, double) const {
    int ch = ChannelOf(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

int MixerAudioBackend::PlayingChannels() const {
    return Mix_Playing(-1);
}

}  // namespace zel
