#pragma once
// Fonts for UI text: TrueType files rendered glyph by glyph, on first use, as signed distance
// fields into one shared atlas, so that one atlas serves every text size crisply.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ll {

// The shared glyph atlas: one 8-bit channel, shelf packed. The UI renderer uploads it when
// dirty.
class GlyphAtlas {
public:
    static constexpr int kSize = 1024;
    static GlyphAtlas& instance();

    // Reserves a w x h cell; false when the atlas is full.
    bool allocate(int w, int h, int& x, int& y);
    void write(int x, int y, int w, int h, const uint8_t* pixels);
    const uint8_t* pixels() const { return pixels_.data(); }
    bool dirty() const { return dirty_; }
    void clearDirty() { dirty_ = false; }

private:
    GlyphAtlas();
    std::vector<uint8_t> pixels_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    bool dirty_ = true;
};

struct Glyph {
    bool present = false;   // false: the font has no such character (drawn as nothing)
    // Atlas cell in texture units.
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // Quad relative to the pen on the baseline, and the advance, in base-size pixels.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float advance = 0;
};

class Font {
public:
    // Distance fields are made at this pixel height; other sizes scale from it.
    static constexpr float kBaseSize = 40.0f;

    // Loads a TrueType file; false with `error` naming the file on failure.
    bool load(const std::string& path, std::string& error);
    const std::string& path() const { return path_; }

    const Glyph& glyph(uint32_t codepoint);
    // Kerning between two characters, base-size pixels.
    float kerning(uint32_t a, uint32_t b) const;
    // Line metrics scaled to `px`.
    float ascent(float px) const { return ascent_ * px / kBaseSize; }
    float descent(float px) const { return descent_ * px / kBaseSize; }
    float lineHeight(float px) const { return (ascent_ - descent_ + lineGap_) * px / kBaseSize; }
    // Width of one line of text at `px` (no wrapping).
    float measure(std::string_view utf8, float px);

    struct Line {
        size_t begin = 0, end = 0;   // byte range in the text
        float width = 0;
    };
    // Splits at newlines and wraps at spaces to fit `maxWidth` (a word longer than the width
    // stands on its own line).
    std::vector<Line> layout(std::string_view utf8, float px, float maxWidth);

    // The game's fonts: "" or "regular" is DejaVu Sans, "bold" is DejaVu Sans Bold; other names
    // are font files in the content's fonts folder or the system's DejaVu folder. An unknown
    // name falls back to the regular font (logged once). Null when not even that loads.
    static Font* get(const std::string& name);

    ~Font();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::vector<uint8_t> data_;
    float scale_ = 1.0f;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    mutable std::unordered_map<uint64_t, float> kerning_;   // pairs looked up so far
    bool atlasFullLogged_ = false;
};

// Decodes one UTF-8 character at `i` and advances it; malformed bytes read as U+FFFD.
uint32_t decodeUtf8(std::string_view s, size_t& i);

} // namespace ll
