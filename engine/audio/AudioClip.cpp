// WAV clip loading: SDL parses and checks the file; the bytes are kept for the mixer.
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <atomic>
#include <iterator>

#include "engine/run/World.h"
#include "engine/scene/ContentFile.h"

namespace zel {

// Lets SDL decode the file to prove it is readable and to learn its format and length, then keeps
// the original bytes rather than the samples.
std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::vector<uint8_t> bytes,
                                                std::string& error) {
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // SDL reads from this memory without copying it, so bytes may be moved away only after
    // loading.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL close rw itself, on failure too.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        error = "audio clip '" + name + "' is not a readable WAV file: " + SDL_GetError();
        return nullptr;
    }
    SDL_FreeWAV(buf);
    // Bytes for one sample on all channels: 16-bit stereo gives 16 / 8 * 2 = 4, so 4000 decoded
    // bytes are 1000 frames.
    int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    if (frameBytes <= 0 || spec.freq <= 0) {
        error = "audio clip '" + name + "' has an unusable sample format";
        return nullptr;
    }
    // Starts at 1, leaving 0 for clips not made here.
    static std::atomic<uint64_t> nextId{1};
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->frequency = spec.freq;
    c->channels = spec.channels;
    c->sampleFrames = len / static_cast<Uint32>(frameBytes);
    c->fileBytes = std::move(bytes);
    c->id_ = nextId++;
    return c;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path, std::string& error) {
    std::string text;
    if (!ContentFile::Read(path, text, error)) {
        error = "audio clip: " + error;
        return nullptr;
    }
    return FromBytes(path, std::vector<uint8_t>(text.begin(), text.end()), error);
}

std::shared_ptr<AudioClip> AssetTraits<AudioClip>::Load(World& world, const std::string& path,
                                                        std::string& error) {
    auto c = AudioClip::FromFile(world.ContentPath(path).string(), error);
    // Replaces the full file path with the content path.
    if (c) c->name = path;
    return c;
}

}  // namespace zel
