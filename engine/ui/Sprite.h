// A picture for interface images: RGBA pixels from a PNG file in the content folder. The
// interface renderer uploads it on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Assets.h"

namespace zel {

class Sprite {
public:
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA, top row first

    // Loads a PNG (or other stb_image format); null with `error` naming the file on failure.
    static std::shared_ptr<Sprite> FromFile(const std::string& path, std::string& error);
    static std::shared_ptr<Sprite> FromPixels(int w, int h, std::vector<uint8_t> rgba);

    // Bumped when the pixels change, so the renderer uploads again.
    uint64_t version = 1;
};

template <>
struct AssetTraits<Sprite> {
    static std::shared_ptr<Sprite> Load(World& world, const std::string& path, std::string& error);
};

}  // namespace zel
