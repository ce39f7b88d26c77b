// A picture for interface images: RGBA pixels from a PNG file in the content folder. A picture
// from a file is checked when it loads but decoded only when first drawn, so the pictures of
// screens not shown yet cost neither the time to decode nor the memory. The interface renderer
// uploads it on first use.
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
    std::vector<uint8_t> pixels;  // RGBA, top row first; empty until decoded (EnsurePixels)

    // Reads the size from the header of a PNG (or another stb_image format), which must be one;
    // null with `error` naming the file on failure. The pixels come with EnsurePixels.
    static std::shared_ptr<Sprite> FromFile(const std::string& path, std::string& error);
    static std::shared_ptr<Sprite> FromPixels(int w, int h, std::vector<uint8_t> rgba);

    // Decodes the file's pixels if they are not there yet; false (logged once, naming the file)
    // when the file can no longer be decoded.
    bool EnsurePixels();
    // Frees the pixels of a picture from a file once they are on the GPU (EnsurePixels decodes
    // them again if they are needed); pixels given in memory are kept.
    void ReleasePixels();

    // Bumped when the pixels change, so the renderer uploads again.
    uint64_t version = 1;

private:
    std::string file_;  // the picture's file, decoded on demand
    bool failed_ = false;
};

template <>
struct AssetTraits<Sprite> {
    static std::shared_ptr<Sprite> Load(World& world, const std::string& path, std::string& error);
};

}  // namespace zel
