// SDL audio device backend: decode with SDL's WAV reader and converter, mix in the callback.
#include "engine/audio/DeviceAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace zel {
namespace {

// Locks the device (and so its callback) out while voices change.
struct DeviceLock {
    // SDL locks out the callback for the scope's lifetime, so a caller's early return also
    // unlocks. Keep such scopes short, because the device cannot fetch its next buffer while one
    // is open.
    explicit DeviceLock(uint32_t d) : device(d) { SDL_LockAudioDevice(device); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device); }
    uint32_t device;
};

}  // namespace

std::unique_ptr<DeviceAudioBackend> DeviceAudioBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio device: ") + SDL_GetError();
        return nullptr;
    }
    // The callback keeps this raw pointer as its userdata. The object is on the heap, so its
    // address holds when the unique_ptr is moved to the caller.
    std::unique_ptr<DeviceAudioBackend> b(new DeviceAudioBackend());
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &DeviceAudioBackend::Callback;
    want.userdata = b.get();
    // Rate and channel count may follow the device; the sample format is always ours.
    b->device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (b->device_ == 0) {
        error = std::string("audio device does not open: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Decoding and mixing both use what the device granted, not what was asked for. Cached samples
    // are laid out for this rate and channel count, so neither may change while the backend lives.
    b->rate_ = have.freq;
    b->channels_ = have.channels;
    // Room for sixteen voices, so that up to that number Play does not reallocate the list while
    // it holds the device lock.
    b->voices_.reserve(16);
    // SDL opens a device paused. Unpausing comes last because Mix divides by channels_, which must
    // be set before the first callback.
    SDL_PauseAudioDevice(b->device_, 0);
    return b;
}

DeviceAudioBackend::~DeviceAudioBackend() {
    SDL_CloseAudioDevice(device_);  // stops the callback before the voices go
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Decodes on first use and then answers from the cache by clip id, so bytes changed later under
// the same id are not picked up. The cache is used without the device lock, which works because
// the callback does not touch it, but two threads must not call Play at once.
std::shared_ptr<const DeviceAudioBackend::Samples> DeviceAudioBackend::SamplesFor(
    const AudioClip& clip) {
    auto it = decoded_.find(clip.id());
    if (it != decoded_.end()) return it->second;
    // Inserts a null entry and keeps a reference to it. The failure returns below leave it null,
    // which is what stops a bad clip from being decoded and logged again.
    std::shared_ptr<const Samples>& slot = decoded_[clip.id()];
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    SDL_RWops* rw =
        SDL_RWFromConstMem(clip.fileBytes.data(), static_cast<int>(clip.fileBytes.size()));
    // The 1 makes SDL close rw on success and on failure, so no path here frees it.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        Log::Error("audio clip '" + clip.name + "' does not decode: " + SDL_GetError());
        return slot;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS,
                          static_cast<Uint8>(channels_), rate_) < 0) {
        Log::Error("audio clip '" + clip.name + "' cannot be converted: " + SDL_GetError());
        SDL_FreeWAV(buf);
        return slot;
    }
    // SDL converts in place, so the buffer must hold the largest intermediate size, len ×
    // len_mult, and not just the source bytes.
    std::vector<Uint8> work(static_cast<size_t>(len) * static_cast<size_t>(cvt.len_mult));
    std::memcpy(work.data(), buf, len);
    SDL_FreeWAV(buf);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Error("audio clip '" + clip.name + "' cannot be converted: " + SDL_GetError());
        return slot;
    }
    // len_cvt is the byte count after conversion. One second of 16-bit mono at 22050 Hz is 44100
    // bytes; as stereo float at 44100 Hz it is about 352800 bytes, or 88200 floats.
    const size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : len;
    auto samples = std::make_shared<Samples>(bytes / sizeof(float));
    std::memcpy(samples->data(), work.data(), samples->size() * sizeof(float));
    slot = std::move(samples);
    return slot;
}

// Returns 0 when nothing can sound; real ids start at 1. Decoding happens before the lock is
// taken, so a slow first play does not hold up the callback.
int DeviceAudioBackend::Play(const AudioClip& clip, float volume, bool loop, double, float pitch) {
    std::shared_ptr<const Samples> s = SamplesFor(clip);
    // At least one whole frame is required: with none, a looping voice in Mix would wrap by zero
    // and read past the end of the samples.
    if (!s || s->size() < static_cast<size_t>(channels_)) return 0;
    const int id = nextVoice_++;
    DeviceLock lock(device_);
    voices_.push_back({id, std::move(s), 0.0, math::Clamp01(volume), ClampPitch(pitch), loop});
    return id;
}

void DeviceAudioBackend::Stop(int voice, double) {
    // Declared before the lock, so it is destroyed after the unlock.
    std::shared_ptr<const Samples> last;  // freed outside the lock
    DeviceLock lock(device_);
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].id == voice) {
            last = std::move(voices_[i].samples);
            voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void DeviceAudioBackend::SetVolume(int voice, float volume) {
    DeviceLock lock(device_);
    for (Voice& v : voices_)
        if (v.id == voice) v.volume = math::Clamp01(volume);
}

// Being in the list is what counts as playing, since Mix erases a one-shot once it has run out. An
// unknown or finished id gives false.
bool DeviceAudioBackend::IsPlaying(int voice, double) const {
    DeviceLock lock(device_);
    for (const Voice& v : voices_)
        if (v.id == voice) return true;
    return false;
}

int DeviceAudioBackend::PlayingVoices() const {
    DeviceLock lock(device_);
    return static_cast<int>(voices_.size());
}

void DeviceAudioBackend::Callback(void* self, uint8_t* stream, int len) {
    // SDL gives the length in bytes. With 1024 stereo frames that is 8192 bytes, so Mix gets 2048
    // floats.
    static_cast<DeviceAudioBackend*>(self)->Mix(reinterpret_cast<float*>(stream),
                                                static_cast<size_t>(len) / sizeof(float));
}

// Runs on the audio thread with the device locked. Finished one-shots leave the list here; their
// samples stay alive through the decoded cache, so nothing is freed on this thread. A voice reads
// `pitch` frames per frame played, between samples by linear interpolation; at pitch 1 it reads
// the samples exactly.
void DeviceAudioBackend::Mix(float* out, size_t count) {
    // Voices are added onto the buffer, so it has to start as silence; SDL does not clear it.
    std::fill(out, out + count, 0.0f);
    const size_t ch = static_cast<size_t>(channels_);
    const size_t outFrames = count / ch;
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        const Samples& s = *v.samples;
        const size_t frames = s.size() / ch;
        const double length = static_cast<double>(frames);
        bool ended = false;
        for (size_t f = 0; f < outFrames; ++f) {
            if (v.frame >= length) {
                if (!v.loop) {
                    ended = true;
                    break;
                }
                // Subtracting instead of resetting to 0 keeps the fraction, so a loop stays in
                // step. With 100 frames at pitch 1.5 the position reaches 100.5 and goes on from
                // 0.5.
                v.frame -= length;
            }
            const size_t at = static_cast<size_t>(v.frame);
            const float frac = static_cast<float>(v.frame - static_cast<double>(at));
            // The last frame blends into the first one for a loop and into silence for a one-shot,
            // where `after` equals `frames` and b becomes 0.
            const size_t after = at + 1 < frames ? at + 1 : (v.loop ? 0 : frames);
            for (size_t c = 0; c < ch; ++c) {
                const float a = s[at * ch + c];
                const float b = after < frames ? s[after * ch + c] : 0.0f;
                // At position 10.25 with a = 0.2 and b = 0.6 the sample is 0.3 before volume.
                out[f * ch + c] += (a + (b - a) * frac) * v.volume;
            }
            v.frame += v.pitch;
        }
        // The position is tested again here so that a one-shot ending exactly with the buffer
        // leaves now, not one callback later. After an erase, i already points at the next voice.
        if (!v.loop && (ended || v.frame >= length))
            voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // Clamped only after all voices are summed: two at 0.7 give 1.4, which goes out as 1.0.
    for (size_t k = 0; k < count; ++k) out[k] = std::min(std::max(out[k], -1.0f), 1.0f);
}

}  // namespace zel
