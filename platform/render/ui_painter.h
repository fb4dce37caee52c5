#pragma once
// UiPainter: builds the triangles of the 2D overlay in screen pixels (origin top-left, y down):
// rectangles, rounded panels, anti-aliased shapes, the built-in sprites and text. It records
// vertices only; the UI renderer draws them in one go, in the order they were painted.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

namespace ll {

class Font;

struct UiVertex {
    float x, y;
    float u, v;
    uint8_t color[4];
    float clip[4];   // x0, y0, x1, y1: pixels outside are not drawn
    float mode;      // 0 flat colour, 1 text (distance-field glyph), 2 rounded box
    // Rounded boxes: half width, half height and corner radius in pixels, (u, v) being the
    // corner's place from the box's centre; the shader softens the outline over one pixel.
    float box[3];
};
static_assert(sizeof(UiVertex) == 52);

class UiPainter {
public:
    // Starts a new frame for a screen of the given size.
    void begin(int screenWidth, int screenHeight);
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    // Nothing outside the clip rectangle is drawn (nested clips intersect).
    void pushClip(const Rect& r);
    void popClip();

    void rect(const Rect& r, const Vec4& color);
    // Rounded rectangles and circles are one quad each, their outline worked out per pixel.
    void roundedRect(const Rect& r, float radius, const Vec4& color);
    void ellipse(const Rect& r, const Vec4& color);
    void circle(const Vec2& center, float radius, const Vec4& color);
    void ring(const Vec2& center, float innerRadius, float outerRadius, const Vec4& color);
    // A band along a circle from angle a0 to a1 (radians, 0 = right, clockwise on screen).
    void arc(const Vec2& center, float radius, float width, float a0, float a1, const Vec4& color);
    void line(const Vec2& a, const Vec2& b, float width, const Vec4& color);
    void triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Vec4& color);
    // A polygon that every ray from `center` crosses once (convex shapes, stars), edges smoothed.
    void fan(const Vec2& center, const std::vector<Vec2>& outline, const Vec4& color);

    // A built-in sprite filling `r`; `unit` is the size of one reference pixel in screen pixels
    // (corner radii and bevels scale with it). False when the name is not a built-in sprite.
    bool sprite(std::string_view name, const Rect& r, const Vec4& color, float unit = 1.0f);
    static bool isBuiltInSprite(std::string_view name);
    static const std::vector<std::string>& builtInSprites();

    // Text inside `r`, wrapped at spaces to its width; align 0 left/top, 0.5 centre, 1
    // right/bottom. Null font: nothing is drawn.
    void text(std::string_view utf8, const Rect& r, float px, const Vec4& color, float alignX, float alignY, Font* font);

    // Leaves out what cannot colour a pixel: triangles wholly outside the screen or their clip
    // rectangle (a panel slid off the screen, a clipped list) go, and those reaching beyond it
    // (a street of the minimap, a list row half scrolled out) are cut a pixel past its edge, the
    // colours and texture places of the part kept as they were. The shader still cuts at the
    // exact edge; the driver gets no more to set up and bin than it can show. Order is kept.
    void trimHidden();

    // The triangles as an indexed list: every distinct corner once in `corners` (in the order
    // first used), three indices into it per triangle, in the painter's order. Shapes repeat
    // corners (a quad's diagonal, a fan's centre, the inner and outer rims of soft edges), and the
    // driver shades a corner once however many triangles use it.
    void weld(std::vector<UiVertex>& corners, std::vector<uint32_t>& indices);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    size_t triangleCount() const { return vertices_.size() / 3; }

private:
    void vertex(const Vec2& p, const Vec4& c, float alpha, float u = 0, float v = 0, float mode = 0);
    void quad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Vec4& ca, const Vec4& cb);

    std::vector<UiVertex> vertices_;
    std::vector<UiVertex> trimmed_;   // trimHidden's output, kept for its storage
    std::vector<uint32_t> slots_;     // weld's hash table: corner index + 1, 0 when free
    std::vector<Rect> clips_;
    int width_ = 1, height_ = 1;
};

} // namespace ll
