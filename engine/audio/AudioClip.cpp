// WAV clip loading: SDL parses and checks the file; the bytes are kept for the mixer.
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "engine/run/World.h"

namespace zel {

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::vector<uint8_t> bytes,
                                                std::string& error) {
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        error = "audio clip '" + name + "' is not a readable WAV file: " + SDL_GetError();
        return nullptr;
    }
    SDL_FreeWAV(buf);
    int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    if (frameBytes <= 0 || spec.freq <= 0) {
        error = "audio clip '" + name + "' has an unusable sample format";
        return nullptr;
    }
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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "audio clip '" + path + "' cannot be opened";
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return FromBytes(path, std::move(bytes), error);
}

std::shared_ptr<AudioClip> AssetTraits<AudioClip>::Load(World& world, const std::string& path,
                                                        std::string& error) {
    auto c = AudioClip::FromFile(world.ContentPath(path).string(), error);
    if (c) c->name = path;
    return c;
}

}  // namespace zel
