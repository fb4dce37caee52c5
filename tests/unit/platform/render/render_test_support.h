#pragma once
// Shared by the renderer tests: a tiny software rasteriser for UiPainter output, so tests can
// ask what colour the UI has at a pixel exactly as the GL path would blend it (clip rectangles
// and the outlines of rounded boxes included; text glyphs count as covered).
#include <algorithm>
#include <cmath>

#include "platform/render/ui_painter.h"

namespace ll::test {

// The colour at pixel centre (x + 0.5, y + 0.5) after blending every triangle over `background`.
inline Vec4 paintedColorAt(const UiPainter& p, float x, float y, Vec4 background = Vec4(0, 0, 0, 1)) {
    const Vec2 q(x + 0.5f, y + 0.5f);
    const auto& v = p.vertices();
    Vec4 out = background;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const UiVertex &a = v[i], &b = v[i + 1], &c = v[i + 2];
        if (q.x < a.clip[0] || q.y < a.clip[1] || q.x > a.clip[2] || q.y > a.clip[3]) continue;
        const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (std::fabs(d) < 1e-9f) continue;
        const float w0 = ((b.y - c.y) * (q.x - c.x) + (c.x - b.x) * (q.y - c.y)) / d;
        const float w1 = ((c.y - a.y) * (q.x - c.x) + (a.x - c.x) * (q.y - c.y)) / d;
        const float w2 = 1.0f - w0 - w1;
        if (w0 < -1e-5f || w1 < -1e-5f || w2 < -1e-5f) continue;
        Vec4 col;
        for (int k = 0; k < 4; ++k) col[k] = (a.color[k] * w0 + b.color[k] * w1 + c.color[k] * w2) / 255.0f;
        if (a.mode > 1.5f) {
            // A rounded box: its outline worked out at the pixel, as the shader does.
            const Vec2 uv(a.u * w0 + b.u * w1 + c.u * w2, a.v * w0 + b.v * w1 + c.v * w2);
            const Vec2 qd = glm::abs(uv) - Vec2(a.box[0], a.box[1]) + a.box[2];
            const float dist = glm::length(glm::max(qd, Vec2(0.0f))) + std::min(std::max(qd.x, qd.y), 0.0f) - a.box[2];
            col.a *= std::clamp(0.5f - dist, 0.0f, 1.0f);
        }
        const float alpha = col.a;
        out = Vec4(Vec3(col) * alpha + Vec3(out) * (1.0f - alpha), 1.0f);
    }
    return out;
}

inline bool near(const Vec4& a, const Vec4& b, float tol = 0.02f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

} // namespace ll::test
