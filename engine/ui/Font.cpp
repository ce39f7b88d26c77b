// Font baking with stb_truetype and text layout (wrapping, alignment, colour and size tags).
#include "engine/ui/Font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/scene/ContentFile.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace zel {

struct Font::Info {
    stbtt_fontinfo font;
};

namespace {

// Printable ASCII and Latin-1: the texts of the game and digits of counters.
constexpr int kRanges[2][2] = {{32, 95}, {160, 96}};
constexpr int kOversample = 2;

uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = byte(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
        ++i;
        return 0xFFFD;  // stray or truncated byte
    }
    uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint8_t n = byte(i + static_cast<size_t>(k));
        if ((n & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3Fu);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// A bake as stored on disk: this header, the glyph table, then the atlas rows.
struct CacheHeader {
    char magic[8];
    uint64_t key;
    int32_t width, height;
    uint32_t glyphs;
};
constexpr char kCacheMagic[8] = {'Z', 'E', 'L', 'F', 'O', 'N', 'T', '1'};

// FNV-1a 64 of the font file and everything that shapes the bake.
uint64_t BakeKey(const std::vector<uint8_t>& ttf) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    };
    const float size = Font::kBakeSize;
    const int oversample = kOversample;
    mix(&size, sizeof size);
    mix(&oversample, sizeof oversample);
    mix(kRanges, sizeof kRanges);
    mix(ttf.data(), ttf.size());
    return h;
}

}  // namespace

Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error,
                                 const std::filesystem::path& cacheDir) {
    std::string bytes;
    if (!ContentFile::Read(path, bytes, error)) {
        error = "font file: " + error;
        return nullptr;
    }
    std::unique_ptr<Font> f(new Font());
    f->path_ = path;
    f->ttf_.assign(bytes.begin(), bytes.end());
    f->info_ = std::make_unique<Info>();
    const unsigned char* data = f->ttf_.data();
    int offset = f->ttf_.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&f->info_->font, data, offset)) {
        error = "font file '" + path + "' is not a TrueType font";
        return nullptr;
    }
    float scale = stbtt_ScaleForPixelHeight(&f->info_->font, kBakeSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info_->font, &asc, &desc, &gap);
    f->ascent_ = asc * scale;
    f->descent_ = desc * scale;
    f->lineGap_ = gap * scale;

    std::filesystem::path cache;
    uint64_t key = 0;
    if (!cacheDir.empty()) {
        key = BakeKey(f->ttf_);
        char name[40];
        std::snprintf(name, sizeof name, "font-%016llx.bake", static_cast<unsigned long long>(key));
        cache = cacheDir / name;
        if (f->ReadBake(cache, key)) return f;
    }
    if (!f->Bake()) {
        error = "font file '" + path + "' does not fit a glyph atlas";
        return nullptr;
    }
    if (!cache.empty()) f->WriteBake(cache, key);
    return f;
}

// Oversampling keeps small and scaled-down text smooth. The glyph boxes are measured once and
// packed into the smallest atlas they fit (no pixels are drawn until then).
bool Font::Bake() {
    constexpr int glyphCount = kRanges[0][1] + kRanges[1][1];
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(glyphCount));
    stbtt_pack_range ranges[2];
    for (int r = 0; r < 2; ++r) {
        ranges[r] = {};
        ranges[r].font_size = kBakeSize;
        ranges[r].first_unicode_codepoint_in_range = kRanges[r][0];
        ranges[r].num_chars = kRanges[r][1];
        ranges[r].chardata_for_range = packed.data() + (r == 0 ? 0 : kRanges[0][1]);
    }
    std::vector<stbrp_rect> rects(static_cast<size_t>(glyphCount));
    // Sizes by area: the first that holds every glyph box is the atlas.
    constexpr int kSizes[][2] = {{512, 512},   {1024, 512},  {1024, 1024}, {2048, 1024},
                                 {2048, 2048}, {4096, 2048}, {4096, 4096}};
    for (const auto& [w, h] : kSizes) {
        stbtt_pack_context pc;
        // No pixels yet: the pack context only measures and places boxes.
        if (!stbtt_PackBegin(&pc, nullptr, w, h, 0, 1, nullptr)) return false;
        stbtt_PackSetOversampling(&pc, kOversample, kOversample);
        int n = stbtt_PackFontRangesGatherRects(&pc, &info_->font, ranges, 2, rects.data());
        stbtt_PackFontRangesPackRects(&pc, rects.data(), n);
        bool fits = true;
        for (int i = 0; i < n; ++i) fits = fits && rects[static_cast<size_t>(i)].was_packed;
        if (!fits) {
            stbtt_PackEnd(&pc);
            continue;
        }
        atlasW_ = w;
        atlasH_ = h;
        atlas_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        pc.pixels = atlas_.data();
        bool ok = stbtt_PackFontRangesRenderIntoRects(&pc, &info_->font, ranges, 2, rects.data());
        stbtt_PackEnd(&pc);
        if (!ok) return false;
        glyphs_.resize(packed.size());
        float iw = 1.0f / static_cast<float>(w), ih = 1.0f / static_cast<float>(h);
        for (size_t i = 0; i < packed.size(); ++i) {
            const auto& p = packed[i];
            int cp = i < static_cast<size_t>(kRanges[0][1])
                         ? kRanges[0][0] + static_cast<int>(i)
                         : kRanges[1][0] + static_cast<int>(i) - kRanges[0][1];
            int gi = stbtt_FindGlyphIndex(&info_->font, cp);
            glyphs_[i] = {p.xoff,    p.yoff,    p.xoff2,   p.yoff2,    p.x0 * iw,
                          p.y0 * ih, p.x1 * iw, p.y1 * ih, p.xadvance, gi ? gi : -1};
        }
        return true;
    }
    return false;
}

// A stored bake of the same font and settings; anything short, long or odd is baked anew.
bool Font::ReadBake(const std::filesystem::path& file, uint64_t key) {
    constexpr size_t glyphCount = kRanges[0][1] + kRanges[1][1];
    // The data folder is outside input too: a FIFO or a device there is not waited on.
    std::string bytes, error;
    if (AtomicFile::Read(file, sizeof(CacheHeader) + glyphCount * sizeof(Glyph) + 4096 * 4096,
                         bytes, error) != AtomicFile::ReadStatus::Ok)
        return false;
    std::istringstream in(bytes);
    CacheHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h) ||
        std::memcmp(h.magic, kCacheMagic, sizeof h.magic) != 0 || h.key != key ||
        h.glyphs != glyphCount || h.width < 1 || h.height < 1 || h.width > 4096 || h.height > 4096)
        return false;
    std::vector<Glyph> glyphs(glyphCount);
    std::vector<uint8_t> atlas(static_cast<size_t>(h.width) * static_cast<size_t>(h.height));
    if (!in.read(reinterpret_cast<char*>(glyphs.data()),
                 static_cast<std::streamsize>(glyphs.size() * sizeof(Glyph))) ||
        !in.read(reinterpret_cast<char*>(atlas.data()),
                 static_cast<std::streamsize>(atlas.size())) ||
        in.peek() != std::char_traits<char>::eof())
        return false;
    for (const Glyph& g : glyphs)
        if (!(g.s0 >= 0 && g.s1 <= 1 && g.t0 >= 0 && g.t1 <= 1) || g.index < -1) return false;
    glyphs_ = std::move(glyphs);
    atlas_ = std::move(atlas);
    atlasW_ = h.width;
    atlasH_ = h.height;
    return true;
}

// Written beside and renamed over, so a reader never sees half a file; a cache that cannot be
// written only costs the next start its bake.
void Font::WriteBake(const std::filesystem::path& file, uint64_t key) const {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, sizeof h.magic);
    h.key = key;
    h.width = atlasW_;
    h.height = atlasH_;
    h.glyphs = static_cast<uint32_t>(glyphs_.size());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(glyphs_.data()),
                  static_cast<std::streamsize>(glyphs_.size() * sizeof(Glyph)));
        out.write(reinterpret_cast<const char*>(atlas_.data()),
                  static_cast<std::streamsize>(atlas_.size()));
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(tmp, ec);
            Log::Warning("font bake not stored in " + file.string());
            return;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        Log::Warning("font bake not stored in " + file.string());
    }
}

const Font::Glyph* Font::Find(uint32_t cp) const {
    for (int r = 0, base = 0; r < 2; base += kRanges[r][1], ++r) {
        uint32_t first = static_cast<uint32_t>(kRanges[r][0]);
        if (cp >= first && cp < first + static_cast<uint32_t>(kRanges[r][1])) {
            const Glyph& g = glyphs_[static_cast<size_t>(base) + (cp - first)];
            return g.index >= 0 || cp == ' ' ? &g : nullptr;
        }
    }
    return nullptr;
}

float Font::Kern(const Glyph* a, const Glyph* b) const {
    if (!a || !b || a->index < 0 || b->index < 0) return 0.0f;
    return stbtt_GetGlyphKernAdvance(&info_->font, a->index, b->index) *
           stbtt_ScaleForPixelHeight(&info_->font, kBakeSize);
}

// Rich text: <color=#rrggbb[aa]>…</color>, <size=N>…</size>; <b> and <i> are accepted and
// ignored (the face is bold already). Anything else that looks like a tag is shown as text.
void Font::Parse(std::string_view text, const TextStyle& style, std::vector<Char>& out) const {
    out.clear();
    Color colors[8];
    float sizes[8];
    int nc = 0, ns = 0;
    auto color = [&] { return nc ? colors[nc - 1] : style.color; };
    auto size = [&] { return ns ? sizes[ns - 1] : style.fontSize; };
    size_t i = 0;
    while (i < text.size()) {
        if (style.richText && text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag.rfind("color=", 0) == 0) {
                    std::string s(tag.substr(6));
                    if (!s.empty() && s.front() == '"' && s.size() >= 2)
                        s = s.substr(1, s.size() - 2);
                    unsigned v = 0;
                    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                        std::sscanf(s.c_str() + 1, "%x", &v) == 1 && nc < 8) {
                        if (s.size() == 7) v = (v << 8) | 0xffu;
                        colors[nc++] = Color(((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f,
                                             ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f);
                    } else {
                        known = false;
                    }
                } else if (tag == "/color") {
                    if (nc) --nc;
                } else if (tag.rfind("size=", 0) == 0) {
                    float v = 0;
                    std::string s(tag.substr(5));
                    if (std::sscanf(s.c_str(), "%f", &v) == 1 && v > 0 && ns < 8)
                        sizes[ns++] = v;
                    else
                        known = false;
                } else if (tag == "/size") {
                    if (ns) --ns;
                } else if (tag != "b" && tag != "/b" && tag != "i" && tag != "/i") {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        uint32_t cp = NextCodepoint(text, i);
        out.push_back({cp, size(), color()});
    }
}

float Font::MeasureLine(std::string_view text, float fontSize) const {
    float w = 0;
    const Glyph* prev = nullptr;
    for (size_t i = 0; i < text.size();) {
        const Glyph* g = Find(NextCodepoint(text, i));
        if (!g) g = Find('?');
        if (!g) continue;
        float k = fontSize / kBakeSize;
        w += (g->advance + Kern(prev, g)) * k;
        prev = g;
    }
    return w;
}

void Font::Layout(std::string_view text, const TextStyle& style, Vec2 rectMin, Vec2 rectSize,
                  std::vector<GlyphQuad>& out) const {
    Parse(text, style, chars_);
    const size_t n = chars_.size();
    auto glyphOf = [&](size_t i) {
        const Glyph* g = Find(chars_[i].cp);
        return g ? g : Find('?');
    };
    auto advance = [&](size_t i, size_t lineStart) {
        float k = chars_[i].size / kBakeSize;
        const Glyph* g = glyphOf(i);
        float kern = i > lineStart ? Kern(glyphOf(i - 1), g) : 0.0f;
        return (g->advance + kern) * k;
    };

    // Line breaks: at '\n', and with wrapping before the word that crosses the right edge
    // (or inside a word longer than the whole line).
    lineStarts_.clear();
    lineStarts_.push_back(0);
    size_t start = 0, lastSpace = SIZE_MAX;
    float x = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = chars_[i].cp;
        if (cp == '\n') {
            start = i + 1;
            lineStarts_.push_back(start);
            lastSpace = SIZE_MAX;
            x = 0;
            continue;
        }
        float w = advance(i, start);
        if (style.wrap && cp != ' ' && i > start && x + w > rectSize.x + 1e-3f) {
            start = lastSpace != SIZE_MAX ? lastSpace + 1 : i;
            lineStarts_.push_back(start);
            lastSpace = SIZE_MAX;
            x = 0;
            for (size_t k = start; k <= i; ++k) x += advance(k, start);
            continue;
        }
        if (cp == ' ') lastSpace = i;
        x += w;
    }

    const float lineFactor = (ascent_ - descent_ + lineGap_) / kBakeSize * style.lineSpacing;
    auto lineEnd = [&](size_t li) {
        size_t e = li + 1 < lineStarts_.size() ? lineStarts_[li + 1] : n;
        while (e > lineStarts_[li] && (chars_[e - 1].cp == '\n' || chars_[e - 1].cp == ' ')) --e;
        return e;
    };
    auto lineSize = [&](size_t li) {
        float s = 0;
        for (size_t i = lineStarts_[li], e = lineEnd(li); i < e; ++i)
            s = std::max(s, chars_[i].size);
        return s > 0 ? s : style.fontSize;
    };
    float total = 0;
    for (size_t li = 0; li < lineStarts_.size(); ++li) total += lineSize(li) * lineFactor;

    float top = rectMin.y + total + (rectSize.y - total) * VerticalAlign(style.alignment);
    for (size_t li = 0; li < lineStarts_.size(); ++li) {
        size_t b = lineStarts_[li], e = lineEnd(li);
        float size = lineSize(li);
        float width = 0;
        for (size_t i = b; i < e; ++i) width += advance(i, b);
        float pen = rectMin.x + (rectSize.x - width) * HorizontalAlign(style.alignment);
        float baseline = top - size * ascent_ / kBakeSize;
        for (size_t i = b; i < e; ++i) {
            const Glyph* g = glyphOf(i);
            float k = chars_[i].size / kBakeSize;
            if (i > b) pen += Kern(glyphOf(i - 1), g) * k;
            if (chars_[i].cp != ' ' && g->x1 > g->x0 && g->y1 > g->y0) {
                GlyphQuad q;
                q.p0 = {pen + g->x0 * k, baseline - g->y1 * k};
                q.p1 = {pen + g->x1 * k, baseline - g->y0 * k};
                q.uv0 = {g->s0, g->t1};
                q.uv1 = {g->s1, g->t0};
                q.color = chars_[i].color;
                out.push_back(q);
            }
            pen += g->advance * k;
        }
        top -= size * lineFactor;
    }
}

}  // namespace zel
