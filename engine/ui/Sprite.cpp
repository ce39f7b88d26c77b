// Sprite loading through stb_image (compiled privately here so other users of stb_image keep
// their own copy).
#include "engine/ui/Sprite.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/run/World.h"

namespace zel {

std::shared_ptr<Sprite> Sprite::FromFile(const std::string& path, std::string& error) {
    int w = 0, h = 0, n = 0;
    if (!stbi_info(path.c_str(), &w, &h, &n) || w <= 0 || h <= 0) {
        error = "image '" + path + "' cannot be read: " + stbi_failure_reason();
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->name = path;
    s->width = w;
    s->height = h;
    s->file_ = path;
    return s;
}

bool Sprite::EnsurePixels() {
    // Nothing to decode: the pixels are there, or no file backs the sprite. Without pixels this
    // succeeds only for a picture with no area.
    if (!pixels.empty() || file_.empty()) return !pixels.empty() || width == 0 || height == 0;
    // A failure is remembered, so a broken file is not read and logged again on every draw.
    if (failed_) return false;
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds, which the byte count below relies on.
    stbi_uc* data = stbi_load(file_.c_str(), &w, &h, &n, 4);
    // The size was fixed by FromFile, so a file since replaced by one of another size counts as a
    // failure.
    if (!data || w != width || h != height) {
        failed_ = true;
        Log::Error("image '" + file_ + "' cannot be decoded: " +
                   (data ? std::string("its size changed") : stbi_failure_reason()));
        if (data) stbi_image_free(data);
        return false;
    }
    pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

void Sprite::ReleasePixels() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    if (!file_.empty()) std::vector<uint8_t>().swap(pixels);
}

std::shared_ptr<Sprite> Sprite::FromPixels(int w, int h, std::vector<uint8_t> rgba) {
    auto s = std::make_shared<Sprite>();
    s->width = w;
    s->height = h;
    s->pixels = std::move(rgba);
    // Makes the buffer fit the size, 16 bytes for 2 x 2: missing bytes become 0, extra ones are
    // dropped.
    s->pixels.resize(static_cast<size_t>(w) * h * 4);
    return s;
}

std::shared_ptr<Sprite> AssetTraits<Sprite>::Load(World& world, const std::string& path,
                                                  std::string& error) {
    auto s = Sprite::FromFile(world.ContentPath(path).string(), error);
    // The name goes back to the content path, while file_ keeps the resolved one for decoding.
    if (s) s->name = path;
    return s;
}

}  // namespace zel
