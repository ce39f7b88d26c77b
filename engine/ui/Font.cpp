// Font baking with stb_truetype and text layout (wrapping, alignment, colour and size tags).
#include "engine/ui/Font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

namespace {

// Printable ASCII (the texts of the game and digits of counters), then Latin-1, baked in beside
// it only once a text needs it (about a quarter of the atlas until then).
constexpr int kRanges[2][2] = {{32, 95}, {160, 96}};
// Slots in the glyph table: 95 with ASCII alone, 191 with Latin-1 added. The ASCII slots come
// first, so they keep their numbers when the second range joins.
constexpr size_t GlyphCount(int ranges) {
    return static_cast<size_t>(kRanges[0][1] + (ranges > 1 ? kRanges[1][1] : 0));
}
// Each glyph is drawn at twice the size on both axes, so a 64 pixel bake takes up to 128 atlas
// pixels in height. Offsets and advances stay in 64 pixel units.
constexpr int kOversample = 2;

// Decodes the UTF-8 sequence at i and moves i past it; i must be inside s. A bad sequence moves i
// by one byte, so callers' loops end on any input and decoding resumes at the next byte.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = byte(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
        ++i;
        return 0xFFFD;  // stray or truncated byte
    }
    // The mask keeps the payload bits of the lead byte, 5, 4 or 3 of them for 1, 2 or 3 following
    // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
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

// A bake as stored on disk: this header, the glyph table, the kerning pairs, then the atlas rows.
struct CacheHeader {
    char magic[8];
    uint64_t key;
    int32_t width, height;
    uint32_t glyphs, kerns;
    float ascent, descent, lineGap;
};
constexpr char kCacheMagic[8] = {'Z', 'E', 'L', 'F', 'O', 'N', 'T', '2'};
// The count with both ranges, used for the size limit in ReadBake. kMaxAtlas likewise has to stay
// at least as large as the biggest size Bake tries, or such a bake would be stored and then
// refused.
constexpr size_t kGlyphCount = GlyphCount(2);
constexpr int kMaxAtlas = 4096;

// FNV-1a 64 of what names the font file's version (path, size, modification time) and of
// everything that shapes the bake: a changed or replaced file gets a bake of its own, and a
// start with a stored bake never reads the font file.
bool BakeKey(const std::string& path, int ranges, uint64_t& key) {
    std::error_code ec;
    const uint64_t bytes = std::filesystem::file_size(path, ec);
    if (ec) return false;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return false;
    const int64_t ticks = time.time_since_epoch().count();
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
    // The number of ranges is part of the key, so the ASCII bake and the wider one of the same
    // font are stored as two files.
    mix(&ranges, sizeof ranges);
    mix(path.data(), path.size());
    mix(&bytes, sizeof bytes);
    mix(&ticks, sizeof ticks);
    key = h;
    return true;
}

}  // namespace

Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error,
                                 const std::filesystem::path& cacheDir) {
    // The constructor is private, which rules out make_unique. A new font starts with ranges_ at
    // 1, so this first bake holds ASCII alone.
    std::unique_ptr<Font> f(new Font());
    f->path_ = path;
    if (!f->Fill(cacheDir, error)) return nullptr;
    return f;
}

bool Font::Fill(const std::filesystem::path& cacheDir, std::string& error) {
    // When the font file's size or time cannot be read there is no key; cache_ then stays empty,
    // and the bake is neither looked up nor stored.
    if (!cacheDir.empty() && BakeKey(path_, ranges_, key_)) {
        char name[40];
        std::snprintf(name, sizeof name, "font-%016llx.bake",
                      static_cast<unsigned long long>(key_));
        // Set before the lookup because it is needed after a miss too: WriteBake stores to it, and
        // atlas() reads from it once the pixels have been released.
        cache_ = cacheDir / name;
        if (ReadBake(cache_, key_, *this)) return true;
    }
    std::string bytes;
    if (!ContentFile::Read(path_, bytes, error)) {
        error = "font file: " + error;
        return false;
    }
    const std::vector<uint8_t> ttf(bytes.begin(), bytes.end());
    bytes = {};
    if (!Bake(ttf, error)) return false;
    if (!cache_.empty()) WriteBake();
    return true;
}

void Font::Cover(std::string_view text) const {
    // Code points 0x80 to 0xFF start with byte C2 or C3 in UTF-8, so a text without either byte is
    // dismissed with one scan. This runs for each layout, so the common case has to stay cheap.
    if (ranges_ > 1 || widenFailed_ || text.find_first_of("\xc2\xc3") == std::string_view::npos)
        return;
    bool wanted = false;
    const uint32_t first = static_cast<uint32_t>(kRanges[1][0]);
    for (size_t i = 0; i < text.size() && !wanted;) {
        const uint32_t cp = NextCodepoint(text, i);
        // The decoded value decides, since C2 also leads 0x80 to 0x9F, which are in neither range.
        // An é decodes to 233, inside 160 to 255, and asks for the wider bake.
        wanted = cp >= first && cp < first + static_cast<uint32_t>(kRanges[1][1]);
    }
    if (!wanted) return;
    // The wider bake is built in a separate font, so a failure leaves the present glyphs and atlas
    // in use.
    Font wide;
    wide.path_ = path_;
    wide.ranges_ = 2;
    std::string error;
    if (!wide.Fill(cache_.empty() ? std::filesystem::path() : cache_.parent_path(), error)) {
        // Shown as the stand-in glyph from now on; not tried again every frame.
        Log::Error("font file '" + path_ + "': Latin-1 letters not baked: " + error);
        widenFailed_ = true;
        return;
    }
    // These members belong together: texture coordinates refer to this atlas and its size, and
    // kerning pairs refer to slots in this glyph table. Glyph pointers and quads obtained earlier
    // no longer match, which the raised version tells callers.
    ranges_ = 2;
    key_ = wide.key_;
    cache_ = std::move(wide.cache_);
    glyphs_ = std::move(wide.glyphs_);
    kerning_ = std::move(wide.kerning_);
    ascent_ = wide.ascent_;
    descent_ = wide.descent_;
    lineGap_ = wide.lineGap_;
    atlasW_ = wide.atlasW_;
    atlasH_ = wide.atlasH_;
    atlas_ = std::move(wide.atlas_);
    ++atlasVersion_;
}

// Oversampling keeps small and scaled-down text smooth. The glyph boxes are measured once and
// packed into the smallest atlas they fit (no pixels are drawn until then). The kerning of
// every pair of baked glyphs is kept, so the font file is not needed after the bake.
bool Font::Bake(const std::vector<uint8_t>& ttf, std::string& error) {
    stbtt_fontinfo font;
    const unsigned char* data = ttf.data();
    // The table directory at the start of a TrueType file takes 12 bytes, so shorter data is
    // refused before stb_truetype looks into it.
    int offset = ttf.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&font, data, offset)) {
        error = "font file '" + path_ + "' is not a TrueType font";
        return false;
    }
    // This scale makes ascent minus descent equal kBakeSize, so the three metrics below, turned
    // from font units into bake pixels, give a line of 64 plus the gap.
    const float scale = stbtt_ScaleForPixelHeight(&font, kBakeSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &asc, &desc, &gap);
    ascent_ = asc * scale;
    descent_ = desc * scale;
    lineGap_ = gap * scale;

    const size_t count = GlyphCount(ranges_);
    std::vector<stbtt_packedchar> packed(count);
    stbtt_pack_range ranges[2];
    // Both ranges write into one array, the second from slot 95 on. Find, the code point
    // calculation below and ReadBake rely on this order.
    for (int r = 0; r < ranges_; ++r) {
        ranges[r] = {};
        ranges[r].font_size = kBakeSize;
        ranges[r].first_unicode_codepoint_in_range = kRanges[r][0];
        ranges[r].num_chars = kRanges[r][1];
        ranges[r].chardata_for_range = packed.data() + (r == 0 ? 0 : kRanges[0][1]);
    }
    std::vector<stbrp_rect> rects(count);
    // Sizes by area: the first that holds every glyph box is the atlas.
    constexpr int kSizes[][2] = {{512, 512},   {1024, 512},  {1024, 1024}, {2048, 1024},
                                 {2048, 2048}, {4096, 2048}, {4096, 4096}};
    for (const auto& [w, h] : kSizes) {
        stbtt_pack_context pc;
        // No pixels yet: the pack context only measures and places boxes.
        if (!stbtt_PackBegin(&pc, nullptr, w, h, 0, 1, nullptr)) break;
        // Oversampling has to be set before the boxes are gathered, because it enlarges them.
        stbtt_PackSetOversampling(&pc, kOversample, kOversample);
        int n = stbtt_PackFontRangesGatherRects(&pc, &font, ranges, ranges_, rects.data());
        stbtt_PackFontRangesPackRects(&pc, rects.data(), n);
        bool fits = true;
        for (int i = 0; i < n; ++i) fits = fits && rects[static_cast<size_t>(i)].was_packed;
        // One box left out is enough to reject the size. The context is ended before the next
        // attempt because PackBegin allocated memory for it.
        if (!fits) {
            stbtt_PackEnd(&pc);
            continue;
        }
        atlasW_ = w;
        atlasH_ = h;
        // Pixels are allocated for the chosen size and handed to the context before rendering,
        // which draws into them and also fills `packed` with the final positions.
        atlas_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        pc.pixels = atlas_.data();
        bool ok = stbtt_PackFontRangesRenderIntoRects(&pc, &font, ranges, ranges_, rects.data());
        stbtt_PackEnd(&pc);
        if (!ok) break;
        glyphs_.resize(packed.size());
        float iw = 1.0f / static_cast<float>(w), ih = 1.0f / static_cast<float>(h);
        for (size_t i = 0; i < packed.size(); ++i) {
            const auto& p = packed[i];
            // Turns a slot back into its code point: slot 33 is 32 + 33 = 65, 'A', and slot 95 is
            // 160 + 95 - 95 = 160.
            int cp = i < static_cast<size_t>(kRanges[0][1])
                         ? kRanges[0][0] + static_cast<int>(i)
                         : kRanges[1][0] + static_cast<int>(i) - kRanges[0][1];
            // Glyph index 0 is TrueType's missing glyph. It is stored as -1, so Find reports the
            // character as absent and the layout shows '?' instead.
            int gi = stbtt_FindGlyphIndex(&font, cp);
            glyphs_[i] = {p.xoff,    p.yoff,    p.xoff2,   p.yoff2,    p.x0 * iw,
                          p.y0 * ih, p.x1 * iw, p.y1 * ih, p.xadvance, gi ? gi : -1};
        }
        kerning_.clear();
        // Both loops run upward, so the pairs come out sorted without a sort, as the binary search
        // in Kern requires. 'A' then 'V' are slots 33 and 54, stored as 33 << 16 | 54.
        for (uint32_t a = 0; a < count; ++a) {
            if (glyphs_[a].index < 0) continue;
            for (uint32_t b = 0; b < count; ++b) {
                if (glyphs_[b].index < 0) continue;
                int k = stbtt_GetGlyphKernAdvance(&font, glyphs_[a].index, glyphs_[b].index);
                if (k != 0) kerning_.push_back({a << 16 | b, k * scale});
            }
        }
        return true;
    }
    error = "font file '" + path_ + "' does not fit a glyph atlas";
    return false;
}

// A stored bake of the same font and settings; anything short, long or odd is not used (the
// caller bakes anew).
bool Font::ReadBake(const std::filesystem::path& file, uint64_t key, Font& f) {
    constexpr size_t kMaxBytes = sizeof(CacheHeader) + kGlyphCount * sizeof(Glyph) +
                                 kGlyphCount * kGlyphCount * sizeof(KernPair) +
                                 size_t(kMaxAtlas) * kMaxAtlas;
    // The data folder is outside input too: a FIFO or a device there is not waited on.
    std::vector<uint8_t> bytes;
    std::string error;
    if (AtomicFile::Read(file, kMaxBytes, bytes, error) != AtomicFile::ReadStatus::Ok) return false;
    CacheHeader h{};
    if (bytes.size() < sizeof h) return false;
    std::memcpy(&h, bytes.data(), sizeof h);
    // f.ranges_ must be set by the caller, as it decides the expected glyph count. The limits on
    // kerning pairs and atlas sides also keep the byte counts below from overflowing.
    if (std::memcmp(h.magic, kCacheMagic, sizeof h.magic) != 0 || h.key != key ||
        h.glyphs != GlyphCount(f.ranges_) || h.kerns > h.glyphs * h.glyphs || h.width < 1 ||
        h.height < 1 || h.width > kMaxAtlas || h.height > kMaxAtlas)
        return false;
    const size_t glyphBytes = h.glyphs * sizeof(Glyph), kernBytes = h.kerns * sizeof(KernPair);
    const size_t atlasBytes = static_cast<size_t>(h.width) * static_cast<size_t>(h.height);
    if (bytes.size() != sizeof h + glyphBytes + kernBytes + atlasBytes) return false;
    const uint8_t* at = bytes.data() + sizeof h;
    std::vector<Glyph> glyphs(h.glyphs);
    std::memcpy(glyphs.data(), at, glyphBytes);
    std::vector<KernPair> kerning(h.kerns);
    // With no pairs the vector's data pointer may be null, which memcpy does not allow even for
    // zero bytes.
    if (kernBytes) std::memcpy(kerning.data(), at + glyphBytes, kernBytes);
    // The test is written as a negated "inside 0 to 1" so that NaN coordinates fail it as well.
    for (const Glyph& g : glyphs)
        if (!(g.s0 >= 0 && g.s1 <= 1 && g.t0 >= 0 && g.t1 <= 1) || g.index < -1) return false;
    // Slots must exist in the glyph table, and pairs must rise strictly, which also excludes
    // duplicates; Kern's binary search depends on it.
    for (size_t i = 0; i < kerning.size(); ++i)
        if ((kerning[i].pair >> 16) >= h.glyphs || (kerning[i].pair & 0xffff) >= h.glyphs ||
            (i > 0 && kerning[i].pair <= kerning[i - 1].pair))
            return false;
    // The atlas is the file's tail: moved to the front of the same buffer, not copied out.
    bytes.erase(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(atlasBytes));
    // f is changed from here on, after the last check. A refused bake therefore leaves it
    // untouched, and Fill can bake into the same object.
    f.atlas_ = std::move(bytes);
    f.glyphs_ = std::move(glyphs);
    f.kerning_ = std::move(kerning);
    f.ascent_ = h.ascent;
    f.descent_ = h.descent;
    f.lineGap_ = h.lineGap;
    f.atlasW_ = h.width;
    f.atlasH_ = h.height;
    return true;
}

// Not synced: a bake lost or damaged in a crash is only baked again. One that cannot be written
// only costs the next start its bake.
void Font::WriteBake() const {
    // The result is not looked at: if the folder could not be made, the write below fails and logs
    // the reason.
    std::error_code ec;
    std::filesystem::create_directories(cache_.parent_path(), ec);
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, sizeof h.magic);
    h.key = key_;
    h.width = atlasW_;
    h.height = atlasH_;
    h.glyphs = static_cast<uint32_t>(glyphs_.size());
    h.kerns = static_cast<uint32_t>(kerning_.size());
    h.ascent = ascent_;
    h.descent = descent_;
    h.lineGap = lineGap_;
    // Views a vector's elements as raw bytes. sizeof does not evaluate v[0], so an empty kerning
    // table is fine. The order header, glyphs, kerning, atlas must match ReadBake.
    auto bytes = [](const auto& v) {
        return std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(v[0]));
    };
    std::string error;
    if (!AtomicFile::WriteUnsynced(cache_,
                                   {std::string_view(reinterpret_cast<const char*>(&h), sizeof h),
                                    bytes(glyphs_), bytes(kerning_), bytes(atlas_)},
                                   error))
        Log::Warning("font bake not stored: " + error);
}

const std::vector<uint8_t>& Font::atlas() const {
    if (!atlas_.empty() || atlasW_ == 0) return atlas_;
    // Released after an upload and wanted again (a new device): the stored bake, else a bake.
    Font again;
    // Needed before both ways of refilling: ReadBake checks the glyph count against it, and Bake
    // packs that many ranges.
    again.ranges_ = ranges_;
    std::string error;
    bool ok = !cache_.empty() && ReadBake(cache_, key_, again);
    if (!ok) {
        std::string bytes;
        again.path_ = path_;
        ok = ContentFile::Read(path_, bytes, error) &&
             again.Bake(std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
    }
    // Just the pixels are taken over while the present glyph table stays, so its texture
    // coordinates hold only for an atlas of the same size. On failure atlas_ stays empty and the
    // next call tries again.
    if (ok && (again.atlasW_ != atlasW_ || again.atlasH_ != atlasH_)) {
        ok = false;
        error = "its atlas changed size";
    }
    if (ok)
        atlas_ = std::move(again.atlas_);
    else
        Log::Error("font file '" + path_ + "' cannot be baked again: " + error);
    return atlas_;
}

void Font::ReleaseAtlas() const {
    // Swapping with a temporary frees the memory; clear() would keep the capacity.
    std::vector<uint8_t>().swap(atlas_);
}

const Font::Glyph* Font::Find(uint32_t cp) const {
    for (int r = 0, base = 0; r < ranges_; base += kRanges[r][1], ++r) {
        uint32_t first = static_cast<uint32_t>(kRanges[r][0]);
        if (cp >= first && cp < first + static_cast<uint32_t>(kRanges[r][1])) {
            const Glyph& g = glyphs_[static_cast<size_t>(base) + (cp - first)];
            // A space counts as found even when the font lacks it, since its advance is still
            // needed. Other absent characters give null, as do code points outside the baked
            // ranges.
            return g.index >= 0 || cp == ' ' ? &g : nullptr;
        }
    }
    return nullptr;
}

// Both pointers must come from the current glyphs_, because their distance from its start is the
// slot number. The result is in bake pixels, so callers scale it to the text size.
float Font::Kern(const Glyph* a, const Glyph* b) const {
    if (!a || !b || a->index < 0 || b->index < 0) return 0.0f;
    const uint32_t pair =
        static_cast<uint32_t>(a - glyphs_.data()) << 16 | static_cast<uint32_t>(b - glyphs_.data());
    auto it = std::lower_bound(kerning_.begin(), kerning_.end(), pair,
                               [](const KernPair& k, uint32_t p) { return k.pair < p; });
    return it != kerning_.end() && it->pair == pair ? it->advance : 0.0f;
}

// Rich text: <color=#rrggbb[aa]>…</color>, <size=N>…</size>; <b> and <i> are accepted and
// ignored (the face is bold already). Anything else that looks like a tag is shown as text.
void Font::Parse(std::string_view text, const TextStyle& style, std::vector<Char>& out) const {
    out.clear();
    // Open tags are kept as stacks of up to 8 colours and 8 sizes. An opening tag beyond that
    // depth is shown as text.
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
                        // Six digits get full alpha appended: #ff8000 becomes ff8000ff, which is
                        // red 1, green 128/255, blue 0, alpha 1.
                        if (s.size() == 7) v = (v << 8) | 0xffu;
                        colors[nc++] = Color(((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f,
                                             ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f);
                    } else {
                        known = false;
                    }
                } else if (tag == "/color") {
                    // A closing tag with nothing open is swallowed without effect; the same goes
                    // for size.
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
        // Reached for plain text and for a '<' that opens no known tag. Size and colour are stored
        // with the character, so Layout deals with no tags, and kerning works across them.
        uint32_t cp = NextCodepoint(text, i);
        out.push_back({cp, size(), color()});
    }
}

float Font::MeasureLine(std::string_view text, float fontSize) const {
    // Has to come before the first Find: it may replace the glyph table, which would leave `prev`
    // pointing into the old one. Layout keeps the same order.
    Cover(text);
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
    Cover(text);
    // chars_ and lineStarts_ are shared by the layouts of this font, so two must not run at the
    // same time.
    Parse(text, style, chars_);
    const size_t n = chars_.size();
    auto glyphOf = [&](size_t i) {
        const Glyph* g = Find(chars_[i].cp);
        return g ? g : Find('?');
    };
    auto advance = [&](size_t i, size_t lineStart) {
        float k = chars_[i].size / kBakeSize;
        const Glyph* g = glyphOf(i);
        // The first character of a line gets no kerning, as its predecessor sits on the line
        // above. Line breaking and alignment both measure through this function.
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
        // A space does not cause a break and may hang over the edge. i > start leaves at least one
        // character on each line however narrow the rectangle, and the small margin stops rounding
        // from wrapping a text that just fits.
        if (style.wrap && cp != ' ' && i > start && x + w > rectSize.x + 1e-3f) {
            // If 'e' in "ab cde" crosses the edge, the last space is at 2, so the new line starts
            // at 3 with "cde". Without a space on the line, it starts at the crossing character
            // itself.
            start = lastSpace != SIZE_MAX ? lastSpace + 1 : i;
            lineStarts_.push_back(start);
            lastSpace = SIZE_MAX;
            x = 0;
            // The moved characters are measured again from the new start, where the first one
            // loses its kerning. The sum includes character i, so the loop goes on after it.
            for (size_t k = start; k <= i; ++k) x += advance(k, start);
            continue;
        }
        if (cp == ' ') lastSpace = i;
        x += w;
    }

    // Line height per unit of font size. With no line gap and a spacing of 1 it is 64 / 64 = 1, so
    // 48 unit text advances 48 units a line.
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
        // A line without visible characters takes the style's size, so blank lines keep their
        // height.
        return s > 0 ? s : style.fontSize;
    };
    float total = 0;
    for (size_t li = 0; li < lineStarts_.size(); ++li) total += lineSize(li) * lineFactor;

    // y points up, so this is the upper edge of the text block. For a 200 high rectangle at 0 and
    // 120 of text, a factor of 1 gives 200, 0.5 gives 160 and 0 gives 120. Text that is too tall
    // spills out by the same formula.
    float top = rectMin.y + total + (rectSize.y - total) * VerticalAlign(style.alignment);
    for (size_t li = 0; li < lineStarts_.size(); ++li) {
        size_t b = lineStarts_[li], e = lineEnd(li);
        float size = lineSize(li);
        float width = 0;
        for (size_t i = b; i < e; ++i) width += advance(i, b);
        float pen = rectMin.x + (rectSize.x - width) * HorizontalAlign(style.alignment);
        // The line's largest size sets one baseline, on which smaller characters of the line stand
        // too.
        float baseline = top - size * ascent_ / kBakeSize;
        for (size_t i = b; i < e; ++i) {
            const Glyph* g = glyphOf(i);
            float k = chars_[i].size / kBakeSize;
            // Kerning is added at the same places as in advance(), so the pen covers exactly the
            // width used for the alignment.
            if (i > b) pen += Kern(glyphOf(i - 1), g) * k;
            if (chars_[i].cp != ' ' && g->x1 > g->x0 && g->y1 > g->y0) {
                GlyphQuad q;
                // Glyph offsets point down while the label's y points up, so the lower corner
                // comes from y1 and, below, takes the atlas coordinate t1.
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
