// A sound loaded from a WAV file in the content folder ("audio/click.wav" in scene data).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Assets.h"

namespace zel {

class AudioClip {
public:
    std::string name;   // content path, or the file path outside the content folder
    int frequency = 0;  // samples per second
    int channels = 0;
    int64_t sampleFrames = 0;        // samples per channel
    std::vector<uint8_t> fileBytes;  // the WAV file as read; backends decode it their own way

    float length() const {
        return frequency > 0 ? static_cast<float>(sampleFrames) / frequency : 0.0f;
    }
    // Unique per loaded clip, so backends can cache decoded data safely.
    uint64_t id() const { return id_; }

    // Reads and checks a WAV file; null with `error` naming the file when it is not one.
    static std::shared_ptr<AudioClip> FromFile(const std::string& path, std::string& error);
    static std::shared_ptr<AudioClip> FromBytes(std::string name, std::vector<uint8_t> bytes,
                                                std::string& error);

private:
    uint64_t id_ = 0;
};

template <>
struct AssetTraits<AudioClip> {
    static std::shared_ptr<AudioClip> Load(World& world, const std::string& path,
                                           std::string& error);
};

}  // namespace zel
