/*
 * Turns shapes, icons and text into one flat list of triangles, three vertices each. The drawing
 * calls end in vertex(), which stamps the current clip rectangle into each vertex, so changing the
 * clip stack later leaves recorded triangles alone. begin() empties the list and the stack before
 * a frame is painted. trimHidden() then replaces the list with what can show, and weld() reads the
 * list as it stands, so trimming has to come before welding to have an effect on it.
 */
#include "platform/render/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/render/font.h"

namespace ll {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kFeather = 1.0f;   // pixels of soft edge on shapes

// Rounds to the nearest byte after clamping: 0.5 becomes 127.5 + 0.5 = 128, and anything above 1
// becomes 255.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A quarter turn: (1, 0) becomes (0, 1), which is clockwise on screen because y points down.
Vec2 perp(const Vec2& d) { return {-d.y, d.x}; }

Vec4 shade(const Vec4& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Vec4 withAlpha(const Vec4& c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// Corners for a whole circle: radius 50 gives 30; small radii stay at 10, and from radius 120 on
// it is 72.
int segmentsFor(float radius) { return std::clamp(static_cast<int>(radius * 0.6f), 10, 72); }
} // namespace

// Clearing the clips keeps a pushClip() left open in one frame from cutting the next one.
void UiPainter::begin(int w, int h) {
    width_ = std::max(w, 1);
    height_ = std::max(h, 1);
    vertices_.clear();
    clips_.clear();
}

void UiPainter::pushClip(const Rect& r) {
    Rect c = r;
    if (!clips_.empty()) {
        const Rect& p = clips_.back();
        const float x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
        const float x1 = std::min(c.x + c.width, p.x + p.width), y1 = std::min(c.y + c.height, p.y + p.height);
        // Rectangles that do not meet give a size of 0, not a negative one: a parent over x 0..100
        // and a child over 150..200 give x 150, width 0.
        c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    // What is stored is already cut by every clip below it, so vertex() needs only the top of the
    // stack.
    clips_.push_back(c);
}

void UiPainter::popClip() {
    if (!clips_.empty()) clips_.pop_back();
}

// `alpha` multiplies the colour's own alpha; the shapes pass 0 for the outer corners of a soft
// edge, so that it fades out across the triangle.
void UiPainter::vertex(const Vec2& p, const Vec4& c, float alpha, float u, float v, float mode) {
    UiVertex vx;
    vx.x = p.x;
    vx.y = p.y;
    vx.u = u;
    vx.v = v;
    vx.color[0] = toByte(c.r);
    vx.color[1] = toByte(c.g);
    vx.color[2] = toByte(c.b);
    vx.color[3] = toByte(c.a * alpha);
    if (clips_.empty()) {
        // Without a clip the bounds are merely huge; trimHidden() narrows them to the screen.
        vx.clip[0] = -1e9f;
        vx.clip[1] = -1e9f;
        vx.clip[2] = 1e9f;
        vx.clip[3] = 1e9f;
    } else {
        const Rect& r = clips_.back();
        vx.clip[0] = r.x;
        vx.clip[1] = r.y;
        vx.clip[2] = r.x + r.width;
        vx.clip[3] = r.y + r.height;
    }
    vx.mode = mode;
    // Zeroed for every mode because weld() compares whole vertices byte by byte, and unset values
    // would keep equal corners apart. roundedRect() fills them in afterwards.
    vx.box[0] = vx.box[1] = vx.box[2] = 0.0f;
    vertices_.push_back(vx);
}

namespace {

// A corner of a triangle being cut, with what varies across it as floats.
struct CutCorner {
    float x, y, u, v;
    // Floats, so that a corner made by one cut and cut again is rounded to bytes only once, at the
    // end.
    float color[4];
};

CutCorner toCut(const UiVertex& v) {
    return {v.x, v.y, v.u, v.v, {float(v.color[0]), float(v.color[1]), float(v.color[2]), float(v.color[3])}};
}

CutCorner between(const CutCorner& a, const CutCorner& b, float t) {
    CutCorner c;
    c.x = a.x + (b.x - a.x) * t;
    c.y = a.y + (b.y - a.y) * t;
    c.u = a.u + (b.u - a.u) * t;
    c.v = a.v + (b.v - a.v) * t;
    for (int k = 0; k < 4; ++k) c.color[k] = a.color[k] + (b.color[k] - a.color[k]) * t;
    return c;
}

// Keeps the part of the polygon `in` (n corners) on the inner side of one edge: x (axis 0) or
// y (axis 1) at least `bound` (keepAbove) or at most it. Returns the corners written to `out`.
int cutPolygon(const CutCorner* in, int n, CutCorner* out, int axis, float bound, bool keepAbove) {
    auto inside = [&](const CutCorner& c) {
        const float p = axis == 0 ? c.x : c.y;
        return keepAbove ? p >= bound : p <= bound;
    };
    auto along = [&](const CutCorner& c) { return axis == 0 ? c.x : c.y; };
    int m = 0;
    // Visits each edge a-b, the closing one included. An inner corner is kept and a crossing adds
    // a point, so a convex polygon grows by at most one corner per cut.
    for (int i = 0; i < n; ++i) {
        const CutCorner& a = in[i];
        const CutCorner& b = in[(i + 1) % n];
        const bool ai = inside(a), bi = inside(b);
        if (ai) out[m++] = a;
        if (ai != bi) {
            // Only reached when a and b lie on different sides, so the divisor is not zero. With
            // bound -1, a at -11 and b at 9, t is 10 / 20 = 0.5.
            const float t = (bound - along(a)) / (along(b) - along(a));
            out[m++] = between(a, b, t);
        }
    }
    return m;
}

uint8_t byteOf(float f) { return static_cast<uint8_t>(std::clamp(std::lround(f), 0L, 255L)); }

} // namespace

void UiPainter::trimHidden() {
    const float sw = static_cast<float>(width_), sh = static_cast<float>(height_);
    // Cuts run a pixel outside the edge, so that a pixel the shader keeps is never lost to the
    // rasteriser's rule for edges.
    constexpr float kSlack = 1.0f;
    trimmed_.clear();
    trimmed_.reserve(vertices_.size());
    // Leaves out a trailing group of fewer than three vertices.
    const size_t n = vertices_.size() - vertices_.size() % 3;
    for (size_t i = 0; i < n; i += 3) {
        const UiVertex* v = &vertices_[i];
        const float x0 = std::min({v[0].x, v[1].x, v[2].x}), x1 = std::max({v[0].x, v[1].x, v[2].x});
        const float y0 = std::min({v[0].y, v[1].y, v[2].y}), y1 = std::max({v[0].y, v[1].y, v[2].y});
        // The three corners of a triangle share one clip rectangle. A pixel's centre on the edge
        // of the clip still draws, so only what lies beyond it goes.
        const float cx0 = std::max(v[0].clip[0], 0.0f), cy0 = std::max(v[0].clip[1], 0.0f);
        // The clip cut down to the screen; the huge bounds of unclipped vertices become the
        // screen's own edges here.
        const float cx1 = std::min(v[0].clip[2], sw), cy1 = std::min(v[0].clip[3], sh);
        if (x1 < cx0 || y1 < cy0 || x0 > cx1 || y0 > cy1) continue;
        const float bx0 = cx0 - kSlack, by0 = cy0 - kSlack, bx1 = cx1 + kSlack, by1 = cy1 + kSlack;
        // Triangles wholly within the widened bounds are copied as they are, without the trip
        // through floats.
        if (x0 >= bx0 && y0 >= by0 && x1 <= bx1 && y1 <= by1) {
            trimmed_.insert(trimmed_.end(), v, v + 3);
            continue;
        }
        // Cut at the four edges (a triangle cut by four lines has at most seven corners), then
        // laid out again as a fan of triangles.
        CutCorner a[8] = {toCut(v[0]), toCut(v[1]), toCut(v[2])}, b[8];
        int m = 3;
        // The two buffers take turns because cutPolygon() still reads corners of its input after
        // writing output. Four cuts bring the result back into `a`. A polygon that a cut empties
        // stays empty, as the loop over its corners does not run.
        m = cutPolygon(a, m, b, 0, bx0, true);
        m = cutPolygon(b, m, a, 0, bx1, false);
        m = cutPolygon(a, m, b, 1, by0, true);
        m = cutPolygon(b, m, a, 1, by1, false);
        auto emit = [&](const CutCorner& c) {
            // Clip, mode and box are the same at all three corners, so they come from the first;
            // only place, texture place and colour are replaced.
            UiVertex out = v[0];
            out.x = c.x;
            out.y = c.y;
            out.u = c.u;
            out.v = c.v;
            for (int k = 0; k < 4; ++k) out.color[k] = byteOf(c.color[k]);
            trimmed_.push_back(out);
        };
        // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4; fewer than three give none.
        for (int k = 1; k + 1 < m; ++k) {
            emit(a[0]);
            emit(a[k]);
            emit(a[k + 1]);
        }
    }
    // The swap hands the old list's storage to trimmed_ for the next call.
    vertices_.swap(trimmed_);
}

namespace {

// Place, texture place and colour tell corners apart well enough; equal corners are then found
// by comparing the whole corner.
uint64_t cornerHash(const UiVertex& v) {
    // The copy below takes the first 20 bytes as they lie, so moving fields in UiVertex must fail
    // here and not silently change what is hashed.
    static_assert(offsetof(UiVertex, x) == 0 && offsetof(UiVertex, color) == 4 * sizeof(float));
    uint32_t words[5];   // x, y, u, v, colour: the first 20 bytes
    std::memcpy(words, &v, sizeof words);
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint32_t w : words) h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    // The multiplications carry differences upwards, while weld() uses only the low bits; this
    // folds high bits back down.
    return h ^ (h >> 29);
}

} // namespace

void UiPainter::weld(std::vector<UiVertex>& corners, std::vector<uint32_t>& indices) {
    corners.clear();
    indices.clear();
    const size_t n = vertices_.size() - vertices_.size() % 3;
    indices.reserve(n);
    // A power of two, so that `mask` can stand in for a remainder: 100 corners need at least 200
    // slots and get 256.
    size_t size = 64;
    while (size < n * 2) size *= 2;
    slots_.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t i = 0; i < n; ++i) {
        const UiVertex& v = vertices_[i];
        size_t at = static_cast<size_t>(cornerHash(v)) & mask;
        // Open addressing: the table is at least twice the corners, so a free slot is near.
        for (;;) {
            const uint32_t slot = slots_[at];
            if (slot == 0) {
                corners.push_back(v);
                // Stored after the push, so the value is the index plus one and can never be the 0
                // that marks a free slot.
                slots_[at] = static_cast<uint32_t>(corners.size());
                indices.push_back(static_cast<uint32_t>(corners.size() - 1));
                break;
            }
            // Equal hashes prove nothing: corners differing only in clip, mode or box share one.
            // UiVertex's fields add up to its 52 bytes, so no padding disturbs the comparison.
            if (std::memcmp(&corners[slot - 1], &v, sizeof v) == 0) {
                indices.push_back(slot - 1);
                break;
            }
            // Steps to the next slot, wrapping from the last to the first.
            at = (at + 1) & mask;
        }
    }
}

void UiPainter::quad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Vec4& ca, const Vec4& cb) {
    // a, b carry colour ca; c, d carry cb (a-b-c-d around the quad).
    vertex(a, ca, 1);
    vertex(b, ca, 1);
    vertex(c, cb, 1);
    vertex(a, ca, 1);
    vertex(c, cb, 1);
    vertex(d, cb, 1);
}

// Adds no soft rim, unlike fan(): the colour ends at the edges of r.
void UiPainter::rect(const Rect& r, const Vec4& color) {
    if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
    const Vec2 a(r.x, r.y), b(r.x + r.width, r.y), c(r.x + r.width, r.y + r.height), d(r.x, r.y + r.height);
    quad(a, b, c, d, color, color);
}

// Each outline edge yields three triangles: a solid one from the centre, and two forming a rim one
// pixel wide that fades to clear.
void UiPainter::fan(const Vec2& center, const std::vector<Vec2>& pts, const Vec4& color) {
    const size_t n = pts.size();
    if (n < 3 || color.a <= 0) return;
    // Outward normals per edge (away from the centre), then mitred normals per corner.
    std::vector<Vec2> edgeN(n), cornerN(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = pts[i], b = pts[(i + 1) % n];
        Vec2 d = b - a;
        const float len = glm::length(d);
        // Two equal neighbouring points have no direction; a zero normal avoids the division and
        // leaves the corner to its other edge.
        Vec2 nn = len > 1e-6f ? perp(d / len) : Vec2(0.0f);
        // Flipping by the side the centre lies on lets the outline run either way round, provided
        // the centre is on the inner side of every edge.
        if (glm::dot(nn, (a + b) * 0.5f - center) < 0) nn = -nn;
        edgeN[i] = nn;
    }
    for (size_t i = 0; i < n; ++i) {
        // Edge i starts at point i, so corner i sits between edges i - 1 and i. Adding n first
        // keeps the unsigned index from wrapping below zero.
        const Vec2 n0 = edgeN[(i + n - 1) % n], n1 = edgeN[i];
        Vec2 m = n0 + n1;
        const float len = glm::length(m);
        // Opposite normals, where the outline folds back on itself, cancel out and leave no
        // direction to normalise.
        if (len < 1e-4f) {
            cornerN[i] = n1;
            continue;
        }
        m /= len;
        // Lengthening the corner's normal moves both edges by the full distance: a square corner
        // has cosine 0.71 and length 1.41. The floor of 0.35 stops sharp tips from shooting out,
        // limiting the length to about 2.86.
        const float cosHalf = std::max(glm::dot(m, n1), 0.35f);
        cornerN[i] = m / cosHalf;
    }
    const float h = kFeather * 0.5f;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        // The solid part stops half a pixel inside the outline and the rim ends half a pixel
        // outside, so the shape keeps its nominal size.
        const Vec2 pi = pts[i] - cornerN[i] * h, pj = pts[j] - cornerN[j] * h;
        vertex(center, color, 1);
        vertex(pi, color, 1);
        vertex(pj, color, 1);
        const Vec2 oi = pts[i] + cornerN[i] * h, oj = pts[j] + cornerN[j] * h;
        vertex(pi, color, 1);
        vertex(oi, color, 0);
        vertex(oj, color, 0);
        vertex(pi, color, 1);
        vertex(oj, color, 0);
        vertex(pj, color, 1);
    }
}

void UiPainter::triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Vec4& color) {
    // The mean of the corners lies inside the triangle, as fan() requires of its centre.
    fan((a + b + c) / 3.0f, {a, b, c}, color);
}

void UiPainter::line(const Vec2& a, const Vec2& b, float width, const Vec4& color) {
    Vec2 d = b - a;
    const float len = glm::length(d);
    if (len < 1e-4f) return;
    // Half the width goes to each side. The ends are cut square at a and b, so strokes that meet
    // at an angle have to overlap to hide the notch.
    const Vec2 n = perp(d / len) * (width * 0.5f);
    fan((a + b) * 0.5f, {a + n, b + n, b - n, a - n}, color);
}

void UiPainter::ellipse(const Rect& r, const Vec4& color) {
    const float rx = r.width * 0.5f, ry = r.height * 0.5f;
    // Radii within 1% of each other count as a circle and take the one-quad path; only flatter
    // shapes are built from a polygon.
    if (std::fabs(rx - ry) <= 0.01f * std::max(rx, ry)) {
        roundedRect(r, std::min(rx, ry), color);
        return;
    }
    const Vec2 c = r.center();
    const int seg = segmentsFor(std::max(rx, ry));
    std::vector<Vec2> pts(seg);
    for (int i = 0; i < seg; ++i) {
        const float a = 2 * kPi * i / seg;
        pts[i] = c + Vec2(std::cos(a) * rx, std::sin(a) * ry);
    }
    fan(c, pts, color);
}

void UiPainter::circle(const Vec2& c, float radius, const Vec4& color) {
    roundedRect({c.x - radius, c.y - radius, radius * 2, radius * 2}, radius, color);
}

void UiPainter::arc(const Vec2& c, float radius, float width, float a0, float a1, const Vec4& color) {
    if (width <= 0 || color.a <= 0) return;
    const float r0 = radius - width * 0.5f, r1 = radius + width * 0.5f;
    // The full circle's count scaled by the share covered: an outer radius of 50 gives 30, so a
    // quarter turn gets 7 + 1 = 8 pieces.
    const int seg = std::max(2, static_cast<int>(segmentsFor(r1) * std::fabs(a1 - a0) / (2 * kPi)) + 1);
    const float h = kFeather * 0.5f;
    for (int i = 0; i < seg; ++i) {
        // Angles come from the index, not from adding up steps, so one piece ends exactly where
        // the next begins.
        const float t0 = a0 + (a1 - a0) * i / seg, t1 = a0 + (a1 - a0) * (i + 1) / seg;
        const Vec2 d0(std::cos(t0), std::sin(t0)), d1(std::cos(t1), std::sin(t1));
        // Core band, then soft edges outside and inside.
        quad(c + d0 * (r0 + h), c + d1 * (r0 + h), c + d1 * (r1 - h), c + d0 * (r1 - h), color, color);
        vertex(c + d0 * (r1 - h), color, 1);
        vertex(c + d1 * (r1 - h), color, 1);
        vertex(c + d1 * (r1 + h), color, 0);
        vertex(c + d0 * (r1 - h), color, 1);
        vertex(c + d1 * (r1 + h), color, 0);
        vertex(c + d0 * (r1 + h), color, 0);
        // Held at 0 so that the inner rim of a band reaching the centre does not cross to the
        // other side. The ends at a0 and a1 get no soft edge.
        vertex(c + d0 * std::max(r0 - h, 0.0f), color, 0);
        vertex(c + d1 * std::max(r0 - h, 0.0f), color, 0);
        vertex(c + d1 * (r0 + h), color, 1);
        vertex(c + d0 * std::max(r0 - h, 0.0f), color, 0);
        vertex(c + d1 * (r0 + h), color, 1);
        vertex(c + d0 * (r0 + h), color, 1);
    }
}

void UiPainter::ring(const Vec2& c, float innerRadius, float outerRadius, const Vec4& color) {
    // Radii 38 and 50 become a band of width 12 around radius 44. If the outer radius is not the
    // larger, the width is not positive and arc() draws nothing.
    arc(c, (innerRadius + outerRadius) * 0.5f, outerRadius - innerRadius, 0.0f, 2 * kPi, color);
}

void UiPainter::roundedRect(const Rect& r, float radius, const Vec4& color) {
    if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
    const float hx = r.width * 0.5f, hy = r.height * 0.5f;
    // At most half the shorter side: a 100 x 40 box asked for radius 30 gets 20, which makes its
    // ends half circles.
    radius = std::clamp(radius, 0.0f, std::min(hx, hy));
    // The quad reaches half a pixel past the outline: the soft edge runs from half a pixel
    // inside it (opaque) to half a pixel outside (clear).
    const float ex = hx + kFeather * 0.5f, ey = hy + kFeather * 0.5f;
    const Vec2 c = r.center();
    const Vec2 corner[4] = {{-ex, -ey}, {ex, -ey}, {ex, ey}, {-ex, ey}};
    const size_t first = vertices_.size();
    // The corner's offset from the centre doubles as (u, v), so each pixel receives its own
    // distance from the centre in pixels.
    for (int k : {0, 1, 2, 0, 2, 3}) vertex(c + corner[k], color, 1.0f, corner[k].x, corner[k].y, 2.0f);
    // vertex() has just zeroed the box of these six vertices. Starting at `first` leaves the
    // shapes recorded earlier untouched.
    for (size_t i = first; i < vertices_.size(); ++i) {
        vertices_[i].box[0] = hx;
        vertices_[i].box[1] = hy;
        vertices_[i].box[2] = radius;
    }
}

// --- sprites -------------------------------------------------------------------------------------

const std::vector<std::string>& UiPainter::builtInSprites() {
    // Must stay in byte order, because isBuiltInSprite() searches it by halving. A name added here
    // also needs a branch in sprite(), which otherwise returns true without drawing.
    static const std::vector<std::string> names = {
        "arrow", "arrow_down", "arrow_left", "arrow_up", "button", "check", "circle", "coin", "cross", "gear",
        "home", "joystick", "knob", "lock", "music", "panel", "pause", "pill", "play", "restart", "ring",
        "rounded", "speaker", "speaker_off", "star", "wheel"};
    return names;
}

bool UiPainter::isBuiltInSprite(std::string_view name) {
    const auto& n = builtInSprites();
    return std::binary_search(n.begin(), n.end(), name, [](const auto& a, const auto& b) { return std::string_view(a) < std::string_view(b); });
}

bool UiPainter::sprite(std::string_view name, const Rect& r, const Vec4& color, float unit) {
    if (!isBuiltInSprite(name)) return false;
    // The result says whether the name is known, not whether anything was drawn, so an empty or
    // clear sprite still returns true.
    if (r.width <= 0 || r.height <= 0 || color.a <= 0) return true;
    const Vec2 c = r.center();
    // Icons are sized by the shorter side, so they keep their proportions in the middle of a
    // rectangle that is not square.
    const float s = std::min(r.width, r.height);
    const Vec4 dark = shade(color, 0.35f);
    // Points of icons are given in units of s around the centre.
    auto at = [&](float x, float y) { return c + Vec2(x, y) * s; };

    if (name == "circle" || name == "knob") {
        ellipse(r, color);
        if (name == "knob") {
            // Multiplying by the sprite's alpha makes the white highlights fade along with it.
            ring(c, s * 0.42f, s * 0.5f, withAlpha(Vec4(1, 1, 1, 1), 0.35f * color.a));
            circle(at(-0.12f, -0.14f), s * 0.12f, withAlpha(Vec4(1, 1, 1, 1), 0.25f * color.a));
        }
    } else if (name == "ring") {
        ring(c, s * 0.38f, s * 0.5f, color);
    } else if (name == "rounded") {
        roundedRect(r, std::min(12.0f * unit, s * 0.5f), color);
    } else if (name == "pill") {
        roundedRect(r, s * 0.5f, color);
    } else if (name == "panel") {
        const float rad = std::min(18.0f * unit, s * 0.5f);
        // The shadow is recorded first so that the panel covers it. It reaches beyond r: 2 units
        // at each side and 3 + 4 = 7 below.
        roundedRect({r.x - 2 * unit, r.y + 3 * unit, r.width + 4 * unit, r.height + 4 * unit}, rad + 2 * unit,
                    Vec4(0, 0, 0, 0.22f * color.a));
        roundedRect(r, rad, color);
    } else if (name == "button") {
        const float rad = std::min(10.0f * unit, s * 0.5f);
        // The darker base shows below the face by this much: 4 units, or 15% of a low button's
        // height, so 3 pixels at height 20 and unit 1.
        const float lip = std::min(4.0f * unit, r.height * 0.15f);
        roundedRect(r, rad, shade(color, 0.68f));
        roundedRect({r.x, r.y, r.width, r.height - lip}, rad, color);
        // On a button up to 6 units wide this width is not positive, and roundedRect() skips the
        // highlight.
        roundedRect({r.x + 3 * unit, r.y + 2 * unit, r.width - 6 * unit, (r.height - lip) * 0.45f}, rad * 0.8f,
                    Vec4(1, 1, 1, 0.16f * color.a));
    } else if (name == "star") {
        std::vector<Vec2> pts;
        const float R = s * 0.5f, inner = R * 0.46f;
        const Vec2 sc = c + Vec2(0, s * 0.04f);   // the star's visual centre sits a little low
        for (int i = 0; i < 10; ++i) {
            // Starts straight up, as y points down, and turns 36 degrees per point; even points
            // are tips, odd ones notches.
            const float a = -kPi * 0.5f + i * kPi / 5;
            pts.push_back(sc + Vec2(std::cos(a), std::sin(a)) * (i % 2 ? inner : R));
        }
        fan(sc, pts, color);
    } else if (name == "lock") {
        arc(at(0, -0.08f), s * 0.2f, s * 0.09f, kPi, 2 * kPi, color);
        // The legs stand at the arc's radius, 0.2, and start slightly above its ends so that no
        // gap shows.
        line(at(-0.2f, -0.09f), at(-0.2f, 0.02f), s * 0.09f, color);
        line(at(0.2f, -0.09f), at(0.2f, 0.02f), s * 0.09f, color);
        roundedRect({c.x - s * 0.34f, c.y - s * 0.02f, s * 0.68f, s * 0.5f}, s * 0.08f, color);
        circle(at(0, 0.17f), s * 0.07f, dark);
        line(at(0, 0.2f), at(0, 0.33f), s * 0.055f, dark);
    } else if (name == "arrow" || name == "arrow_left" || name == "arrow_up" || name == "arrow_down") {
        // Angles grow clockwise on screen, so a quarter turn points down and minus a quarter turn
        // points up.
        const float angle = name == "arrow" ? 0.0f : name == "arrow_down" ? kPi * 0.5f : name == "arrow_left" ? kPi : -kPi * 0.5f;
        const float ca = std::cos(angle), sa = std::sin(angle);
        auto rot = [&](float x, float y) { return c + Vec2(x * ca - y * sa, x * sa + y * ca) * s; };
        // The shaft runs on to 0.05 while the head starts at 0, which hides the seam between their
        // soft edges.
        fan(rot(-0.15f, 0), {rot(-0.42f, -0.1f), rot(0.05f, -0.1f), rot(0.05f, 0.1f), rot(-0.42f, 0.1f)}, color);
        fan(rot(0.17f, 0), {rot(0.0f, -0.32f), rot(0.44f, 0.0f), rot(0.0f, 0.32f)}, color);
    } else if (name == "wheel") {
        ring(c, s * 0.38f, s * 0.5f, color);
        circle(c, s * 0.14f, color);
        line(c, at(-0.42f, 0.04f), s * 0.1f, color);
        line(c, at(0.42f, 0.04f), s * 0.1f, color);
        line(c, at(0, 0.42f), s * 0.1f, color);
        // A mark at the top of the rim with a fixed colour; only its alpha follows the sprite's.
        arc(c, s * 0.44f, s * 0.1f, -kPi * 0.58f, -kPi * 0.42f, withAlpha(Vec4(1.0f, 0.85f, 0.2f, 1.0f), color.a));
        circle(c, s * 0.06f, dark);
    } else if (name == "joystick") {
        circle(c, s * 0.5f, withAlpha(color, 0.3f));
        ring(c, s * 0.44f, s * 0.5f, color);
        // The arrowheads' tips reach k + w = 0.43, just inside the ring's inner radius of 0.44.
        const float k = 0.36f, w = 0.07f;
        triangle(at(0, -k - w), at(w, -k + w * 0.5f), at(-w, -k + w * 0.5f), color);
        triangle(at(0, k + w), at(-w, k - w * 0.5f), at(w, k - w * 0.5f), color);
        triangle(at(-k - w, 0), at(-k + w * 0.5f, -w), at(-k + w * 0.5f, w), color);
        triangle(at(k + w, 0), at(k - w * 0.5f, w), at(k - w * 0.5f, -w), color);
    } else if (name == "pause") {
        roundedRect({c.x - s * 0.3f, c.y - s * 0.36f, s * 0.2f, s * 0.72f}, s * 0.05f, color);
        roundedRect({c.x + s * 0.1f, c.y - s * 0.36f, s * 0.2f, s * 0.72f}, s * 0.05f, color);
    } else if (name == "play") {
        triangle(at(-0.28f, -0.38f), at(0.38f, 0), at(-0.28f, 0.38f), color);
    } else if (name == "check") {
        line(at(-0.34f, 0.02f), at(-0.1f, 0.26f), s * 0.14f, color);
        line(at(-0.14f, 0.28f), at(0.36f, -0.26f), s * 0.14f, color);
    } else if (name == "cross") {
        line(at(-0.3f, -0.3f), at(0.3f, 0.3f), s * 0.14f, color);
        line(at(0.3f, -0.3f), at(-0.3f, 0.3f), s * 0.14f, color);
    } else if (name == "gear") {
        for (int i = 0; i < 8; ++i) {
            const float a = i * kPi / 4;
            const Vec2 d(std::cos(a), std::sin(a)), t = perp(d);
            const Vec2 base = c + d * (s * 0.3f), tip = c + d * (s * 0.48f);
            const float hw0 = s * 0.09f, hw1 = s * 0.065f;
            // Each tooth starts at 0.3, inside the ring's outer radius of 0.36, so the ring drawn
            // afterwards covers its root.
            fan((base + tip) * 0.5f, {base - t * hw0, tip - t * hw1, tip + t * hw1, base + t * hw0}, color);
        }
        ring(c, s * 0.15f, s * 0.36f, color);
    } else if (name == "coin") {
        circle(c, s * 0.5f, shade(color, 0.78f));
        circle(c, s * 0.42f, color);
        ring(c, s * 0.3f, s * 0.35f, shade(color, 0.82f));
        roundedRect({c.x - s * 0.06f, c.y - s * 0.2f, s * 0.12f, s * 0.4f}, s * 0.04f, shade(color, 0.7f));
    } else if (name == "speaker" || name == "speaker_off") {
        roundedRect({c.x - s * 0.4f, c.y - s * 0.13f, s * 0.18f, s * 0.26f}, s * 0.03f, color);
        fan(at(-0.15f, 0), {at(-0.24f, -0.13f), at(-0.02f, -0.34f), at(-0.02f, 0.34f), at(-0.24f, 0.13f)}, color);
        if (name == "speaker") {
            arc(at(0.02f, 0), s * 0.16f, s * 0.07f, -kPi * 0.3f, kPi * 0.3f, color);
            arc(at(0.02f, 0), s * 0.32f, s * 0.07f, -kPi * 0.3f, kPi * 0.3f, color);
        } else {
            line(at(0.12f, -0.16f), at(0.42f, 0.16f), s * 0.08f, color);
            line(at(0.42f, -0.16f), at(0.12f, 0.16f), s * 0.08f, color);
        }
    } else if (name == "music") {
        ellipse({c.x - s * 0.36f, c.y + s * 0.14f, s * 0.26f, s * 0.2f}, color);
        ellipse({c.x + s * 0.06f, c.y + s * 0.06f, s * 0.26f, s * 0.2f}, color);
        line(at(-0.12f, 0.24f), at(-0.12f, -0.34f), s * 0.06f, color);
        line(at(0.3f, 0.16f), at(0.3f, -0.42f), s * 0.06f, color);
        fan(at(0.09f, -0.36f), {at(-0.15f, -0.34f), at(0.33f, -0.44f), at(0.33f, -0.32f), at(-0.15f, -0.22f)}, color);
    } else if (name == "home") {
        triangle(at(0, -0.42f), at(0.44f, -0.02f), at(-0.44f, -0.02f), color);
        // The walls start at -0.04, a little above the roof's lower edge at -0.02, so the two
        // overlap.
        rect({c.x - s * 0.3f, c.y - s * 0.04f, s * 0.6f, s * 0.42f}, color);
        rect({c.x - s * 0.08f, c.y + s * 0.14f, s * 0.16f, s * 0.24f}, dark);
    } else if (name == "restart") {
        // Covers 324 degrees, leaving a gap of 36.
        arc(c, s * 0.32f, s * 0.1f, -kPi * 0.35f, kPi * 1.45f, color);
        const float a = -kPi * 0.35f;
        const Vec2 d(std::cos(a), std::sin(a)), t = perp(d);
        const Vec2 p = c + d * (s * 0.32f);
        // t points along growing angles, so subtracting it turns the arrowhead's tip back from the
        // arc's start into the gap.
        triangle(p + d * (s * 0.16f), p - d * (s * 0.16f), p - t * (s * 0.2f), color);
    }
    return true;
}

// --- text ----------------------------------------------------------------------------------------

void UiPainter::text(std::string_view s, const Rect& r, float px, const Vec4& color, float alignX, float alignY, Font* font) {
    if (!font || s.empty() || px <= 0.5f || color.a <= 0) return;
    const auto lines = font->layout(s, px, r.width);
    const float lh = font->lineHeight(px);
    const float total = lh * lines.size();
    // Aligns the lines as one block: 40 pixels of text in a height of 100 start 30 down at 0.5.
    // Text taller than r gets a negative offset and sticks out, as nothing here clips it.
    float y = r.y + (r.height - total) * alignY;
    const float k = px / Font::kBaseSize;
    for (const Font::Line& line : lines) {
        float x = r.x + (r.width - line.width) * alignX;
        // Splits the line's spare height evenly above and below: ascent 16, descent -4 and line
        // height 24 leave 4, so the baseline is at y + 18.
        const float baseline = y + font->ascent(px) + (lh - (font->ascent(px) - font->descent(px))) * 0.5f;
        uint32_t prev = 0;
        for (size_t i = line.begin; i < line.end;) {
            // decodeUtf8() moves i past the character it reads, which is why the loop has no step
            // of its own.
            const uint32_t cp = decodeUtf8(s, i);
            if (prev) x += font->kerning(prev, cp) * k;
            const Glyph& g = font->glyph(cp);
            // A glyph without a picture, such as a space, adds no triangles but still moves the
            // pen below.
            if (g.u1 > g.u0) {
                const float x0 = x + g.x0 * k, x1 = x + g.x1 * k, y0 = baseline + g.y0 * k, y1 = baseline + g.y1 * k;
                vertex({x0, y0}, color, 1, g.u0, g.v0, 1);
                vertex({x1, y0}, color, 1, g.u1, g.v0, 1);
                vertex({x1, y1}, color, 1, g.u1, g.v1, 1);
                vertex({x0, y0}, color, 1, g.u0, g.v0, 1);
                vertex({x1, y1}, color, 1, g.u1, g.v1, 1);
                vertex({x0, y1}, color, 1, g.u0, g.v1, 1);
            }
            x += g.advance * k;
            prev = cp;
        }
        y += lh;
    }
}

} // namespace ll
