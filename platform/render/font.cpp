/*
 * Turns UTF-8 text into measured lines and into glyph cells of one shared texture. Font::get()
 * loads a font once per name and keeps it; layout() and measure() then walk the text with
 * decodeUtf8(), adding up the advances from glyph() and the pair corrections from kerning(). The
 * first request for a character makes glyph() render it into GlyphAtlas and cache the result, so
 * measuring text also fills the atlas. Cells are not given back. Glyph sizes are kept at kBaseSize
 * and scaled when used.
 */
#include "platform/render/font.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include "platform/core/scene_manager.h"
#include "platform/host/log.h"

namespace ll {

// --- atlas ---------------------------------------------------------------------------------------

GlyphAtlas& GlyphAtlas::instance() {
    static GlyphAtlas a;
    return a;
}

GlyphAtlas::GlyphAtlas() : pixels_(static_cast<size_t>(kSize) * kSize, 0) {}

// Fills shelves from left to right, leaving a free texel around each cell so that filtered
// sampling at its edge meets no neighbour. A cell too wide for the rest of the shelf opens a new
// one below the tallest cell so far: after 30 x 40 at (1, 1) and 20 x 50 at (32, 1), the next
// shelf starts at y = 52. x and y are set only on success.
bool GlyphAtlas::allocate(int w, int h, int& x, int& y) {
    if (w + 2 > kSize || h + 2 > kSize) return false;
    if (shelfX_ + w + 1 > kSize) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > kSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

// Expects a rectangle handed out by allocate(); src holds w * h bytes, row after row without
// padding.
void GlyphAtlas::write(int x, int y, int w, int h, const uint8_t* src) {
    for (int r = 0; r < h; ++r) std::memcpy(&pixels_[static_cast<size_t>(y + r) * kSize + x], src + static_cast<size_t>(r) * w, w);
    dirty_ = true;
}

// --- UTF-8 ---------------------------------------------------------------------------------------

uint32_t decodeUtf8(std::string_view s, size_t& i) {
    // i must be below s.size(). Each path moves it on by at least one byte, so a caller's loop
    // ends on malformed input too.
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        // The byte that breaks the sequence is not consumed and starts the next character: E2 82
        // 41 gives U+FFFD, then 'A'.
        if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
            i += k;
            return 0xFFFD;
        }
        // For E2 82 AC, cp goes 0x2, 0x82, 0x20AC (the euro sign).
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// --- font ----------------------------------------------------------------------------------------

struct Font::Impl {
    stbtt_fontinfo info;
};

// Defined here, where Impl is complete, because the unique_ptr needs that to delete it.
Font::~Font() = default;

bool Font::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open font file " + path;
        return false;
    }
    // stb_truetype keeps a pointer to these bytes and reads outlines from them later, so data_
    // must stay unchanged as long as impl_ is in use.
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    impl_ = std::make_unique<Impl>();
    const int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
    if (data_.empty() || offset < 0 || !stbtt_InitFont(&impl_->info, data_.data(), offset)) {
        error = "not a TrueType font: " + path;
        impl_.reset();
        return false;
    }
    path_ = path;
    scale_ = stbtt_ScaleForPixelHeight(&impl_->info, kBaseSize);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&impl_->info, &a, &d, &g);
    ascent_ = a * scale_;
    // Negative, as it lies below the baseline; that is why lineHeight() subtracts it.
    descent_ = d * scale_;
    lineGap_ = g * scale_;
    return true;
}

const Glyph& Font::glyph(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (impl_) {
        const int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&impl_->info, index, &adv, &lsb);
        g.advance = adv * scale_;
        // Index 0 means that the font lacks the character: no cell is made, but the advance of
        // glyph 0 still counts.
        g.present = index != 0 || cp == ' ';
        constexpr int kPad = 5;
        int w = 0, h = 0, xo = 0, yo = 0;
        // The field is 128 on the outline and changes by 25.6 per pixel, so it falls to 0 just at
        // the 5 pixels of padding. The UI shader relies on the outline being at one half.
        unsigned char* sdf = index ? stbtt_GetGlyphSDF(&impl_->info, scale_, index, kPad, 128, 128.0f / kPad, &w, &h, &xo, &yo)
                                   : nullptr;
        if (sdf && w > 0 && h > 0) {
            GlyphAtlas& atlas = GlyphAtlas::instance();
            int x = 0, y = 0;
            if (atlas.allocate(w, h, x, y)) {
                atlas.write(x, y, w, h, sdf);
                const float inv = 1.0f / GlyphAtlas::kSize;
                g.u0 = x * inv;
                g.v0 = y * inv;
                g.u1 = (x + w) * inv;
                g.v1 = (y + h) * inv;
                g.x0 = static_cast<float>(xo);
                g.y0 = static_cast<float>(yo);
                g.x1 = static_cast<float>(xo + w);
                g.y1 = static_cast<float>(yo + h);
            } else if (!atlasFullLogged_) {
                atlasFullLogged_ = true;
                Log::error("Glyph atlas is full; some characters of " + path_ + " are not drawn");
            }
        }
        if (sdf) stbtt_FreeSDF(sdf, nullptr);
    }
    // The reference stays valid while more glyphs are added: unordered_map does not move its
    // elements when it grows.
    return glyphs_.emplace(cp, g).first->second;
}

float Font::kerning(uint32_t a, uint32_t b) const {
    if (!impl_) return 0.0f;
    // The font's kerning table is searched per pair: remember the answers (texts repeat).
    const uint64_t key = (static_cast<uint64_t>(a) << 32) | b;
    auto it = kerning_.find(key);
    if (it != kerning_.end()) return it->second;
    const float k = stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) * scale_;
    // The cap bounds the memory; further pairs are searched for in the font each time.
    if (kerning_.size() < 65536) kerning_.emplace(key, k);
    return k;
}

float Font::measure(std::string_view s, float px) {
    float w = 0.0f;
    uint32_t prev = 0;
    for (size_t i = 0; i < s.size();) {
        const uint32_t cp = decodeUtf8(s, i);
        if (cp == '\n') break;
        if (prev) w += kerning(prev, cp);
        w += glyph(cp).advance;
        prev = cp;
    }
    return w * px / kBaseSize;
}

// Returns at least one line: empty text gives one empty line, and a newline at the very end adds
// another. A maxWidth of 0 or less turns wrapping off.
std::vector<Font::Line> Font::layout(std::string_view s, float px, float maxWidth) {
    std::vector<Line> lines;
    const float k = px / kBaseSize;
    size_t lineBegin = 0;
    size_t i = 0;
    while (true) {
        // One paragraph: from lineBegin to the next newline (or the end).
        size_t paraEnd = s.find('\n', lineBegin);
        if (paraEnd == std::string_view::npos) paraEnd = s.size();
        size_t begin = lineBegin;
        float width = 0.0f;
        size_t lastBreak = std::string_view::npos;   // byte index of the last space on the line
        float widthAtBreak = 0.0f;
        uint32_t prev = 0;
        i = begin;
        while (i < paraEnd) {
            const size_t at = i;
            const uint32_t cp = decodeUtf8(s, i);
            float adv = glyph(cp).advance * k + (prev ? kerning(prev, cp) * k : 0.0f);
            if (cp == ' ') {
                lastBreak = at;
                widthAtBreak = width;
            }
            // Goes back to the last space and measures the word after it again on a new line. With
            // advances of 10 and maxWidth 35, "aa bb" overflows at the first b (40), so bytes 0 to
            // 2 become a line of width 20 and the scan restarts at byte 3. With no space to go
            // back to, the word runs on past the limit.
            if (maxWidth > 0.0f && width + adv > maxWidth && cp != ' ' && lastBreak != std::string_view::npos &&
                lastBreak > begin) {
                lines.push_back({begin, lastBreak, widthAtBreak});
                begin = lastBreak + 1;
                i = begin;
                width = 0.0f;
                prev = 0;
                lastBreak = std::string_view::npos;
                continue;
            }
            width += adv;
            prev = cp;
        }
        lines.push_back({begin, paraEnd, width});
        if (paraEnd >= s.size()) break;
        lineBegin = paraEnd + 1;
    }
    // Trailing spaces do not count towards a line's width.
    for (Line& l : lines) {
        size_t e = l.end;
        while (e > l.begin && s[e - 1] == ' ') --e;
        // Only the width shrinks; the byte range still covers the spaces.
        if (e != l.end) l.width = measure(s.substr(l.begin, e - l.begin), px);
    }
    return lines;
}

namespace {

std::mutex& fontsMutex() {
    static std::mutex m;
    return m;
}

// Finds or loads the font for a key ("" regular, "bold", or a file name); null when it cannot
// be loaded (logged once). Called with the fonts mutex held.
Font* findOrLoad(const std::string& key) {
    // Entries are not removed and sit behind unique_ptr, so the pointers handed out stay good as
    // the map grows.
    static std::map<std::string, std::unique_ptr<Font>> fonts;
    static std::map<std::string, bool> failed;
    if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
    if (failed.count(key)) return nullptr;
    // The game's fonts come with its content (never from where a system keeps its fonts).
    const std::string own = SceneManager::contentDir() + "/fonts/";
    const std::string path = own + (key.empty() ? "DejaVuSans.ttf" : key == "bold" ? "DejaVuSans-Bold.ttf" : key);
    auto font = std::make_unique<Font>();
    std::string error;
    if (font->load(path, error)) {
        Font* f = font.get();
        fonts[key] = std::move(font);
        return f;
    }
    failed[key] = true;
    Log::error("Font \"" + (key.empty() ? std::string("regular") : key) + "\" not found (" + error + ")" +
               (key.empty() ? "" : "; the regular font is used"));
    return nullptr;
}

} // namespace

Font* Font::get(const std::string& name) {
    std::lock_guard<std::mutex> lock(fontsMutex());
    // Both names of the regular font share one entry, so it is loaded once.
    const std::string key = name == "regular" ? std::string() : name;
    Font* f = findOrLoad(key);
    if (!f && !key.empty()) f = findOrLoad("");
    return f;
}

} // namespace ll
