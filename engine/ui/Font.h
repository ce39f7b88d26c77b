// A TrueType font baked into a single-channel glyph atlas (plain ASCII, Latin-1 added when a
// text first needs it), and the text layout that turns a label's (rich) text into glyph quads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/TextAnchor.h"

namespace zel {

// One glyph to draw, in the label's local units (y up), with atlas coordinates.
struct GlyphQuad {
    Vec2 p0, p1;    // lower-left, upper-right
    Vec2 uv0, uv1;  // atlas coordinates matching p0 and p1
    Color color;
};

struct TextStyle {
    float fontSize = 48.0f;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1.0f;
};

class Font {
public:
    // Baked glyph height in atlas pixels; labels scale from it.
    static constexpr float kBakeSize = 64.0f;

    ~Font();
    // Loads and bakes; null with `error` naming the file when it cannot. With a cache folder,
    // a bake stored there for the same font file (path, size and modification time) and
    // settings is read instead, without reading the font file, and a new bake is stored there.
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error,
                                      const std::filesystem::path& cacheDir = {});

    int atlasWidth() const { return atlasW_; }
    int atlasHeight() const { return atlasH_; }
    // One byte of coverage per pixel, top row first; made again (read from the stored bake or
    // baked) after ReleaseAtlas. Empty when that fails (logged).
    const std::vector<uint8_t>& atlas() const;
    // Lets go of the atlas pixels once a texture holds them.
    void ReleaseAtlas() const;
    // Bakes in the glyphs `text` needs beyond plain ASCII (Latin-1: a new, larger atlas, and a
    // new atlasVersion). Layout and MeasureLine do it themselves; a caller drawing the quads of
    // several texts with one texture covers them all first.
    void Cover(std::string_view text) const;
    uint32_t atlasVersion() const { return atlasVersion_; }
    const std::string& path() const { return path_; }

    // Lays `text` out in a rectangle of `rectSize` whose lower-left corner is `rectMin`;
    // appends to `out` (which the caller reuses from frame to frame).
    void Layout(std::string_view text, const TextStyle& style, Vec2 rectMin, Vec2 rectSize,
                std::vector<GlyphQuad>& out) const;
    // Width of one line of plain text at a font size, in the same units.
    float MeasureLine(std::string_view text, float fontSize) const;

private:
    struct Glyph {
        float x0, y0, x1, y1;  // offsets from the pen at bake size, y down
        float s0, t0, s1, t1;
        float advance;
        int index;  // glyph index for kerning, -1 when absent
    };
    struct Char {
        uint32_t cp;
        float size;
        Color color;
    };
    // Kerning of two glyphs (slots in glyphs_, first << 16 | second), at bake size.
    struct KernPair {
        uint32_t pair;
        float advance;
    };
    Font() = default;
    // The stored bake of ranges_ (path_'s font) from the cache folder, else a bake (stored).
    bool Fill(const std::filesystem::path& cacheDir, std::string& error);
    bool Bake(const std::vector<uint8_t>& ttf, std::string& error);
    static bool ReadBake(const std::filesystem::path& file, uint64_t key, Font& f);
    void WriteBake() const;
    const Glyph* Find(uint32_t cp) const;
    float Kern(const Glyph* a, const Glyph* b) const;
    void Parse(std::string_view text, const TextStyle& style, std::vector<Char>& out) const;

    std::string path_;
    // The bake grows once (Cover), so all of it may change on a const font.
    mutable int ranges_ = 1;  // how many of the code point ranges are baked
    mutable bool widenFailed_ = false;
    mutable uint32_t atlasVersion_ = 1;
    mutable std::filesystem::path cache_;  // the stored bake, empty without a cache folder
    mutable uint64_t key_ = 0;
    mutable std::vector<Glyph> glyphs_;      // the baked ranges' code points, in order
    mutable std::vector<KernPair> kerning_;  // sorted by pair, non-zero only
    mutable float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // at bake size, descent negative
    mutable int atlasW_ = 0, atlasH_ = 0;
    mutable std::vector<uint8_t> atlas_;
    mutable std::vector<Char> chars_;  // layout scratch
    mutable std::vector<size_t> lineStarts_;
};

}  // namespace zel
