#include "platform/render/occlusion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace ll {

namespace {

constexpr float kOpen = std::numeric_limits<float>::max();
// Nearer than this to the eye (along the view), a box may reach behind it: never an occluder,
// never hidden.
constexpr float kNear = 0.3f;
// A thing counts as behind a face only when it is this much further (metres): a building's own
// walls never hide it, whatever the rounding.
constexpr float kMargin = 0.05f;

// The box's corners in the world and in clip space (w is the distance along the view).
void corners(const Bounds& b, const InstanceData& inst, const glm::mat4& viewProj, std::array<Vec3, 8>& world,
             std::array<Vec4, 8>& clip) {
    for (int i = 0; i < 8; ++i) {
        const Vec4 local((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z, 1.0f);
        world[i] = Vec3(glm::dot(inst.row0, local), glm::dot(inst.row1, local), glm::dot(inst.row2, local));
        clip[i] = viewProj * Vec4(world[i], 1.0f);
    }
}

// Clip space to the picture's cells (x right, y down), w kept.
Vec4 toCells(const Vec4& c) {
    return {(c.x / c.w * 0.5f + 0.5f) * OcclusionBuffer::kWidth, (0.5f - c.y / c.w * 0.5f) * OcclusionBuffer::kHeight, c.z / c.w, c.w};
}

} // namespace

void OcclusionBuffer::begin(const glm::mat4& viewProj, const Vec3& eye) {
    viewProj_ = viewProj;
    eye_ = eye;
    depth_.assign(static_cast<size_t>(kWidth) * kHeight, kOpen);
    occluders_ = 0;
}

void OcclusionBuffer::addOccluder(const Bounds& body, const InstanceData& instance) {
    if (depth_.empty()) return;
    std::array<Vec3, 8> w;
    std::array<Vec4, 8> c;
    corners(body, instance, viewProj_, w, c);
    for (const Vec4& v : c)
        if (v.w < kNear) return;
    std::array<Vec4, 8> s;
    for (int i = 0; i < 8; ++i) s[i] = toCells(c[i]);
    // The six faces. Those turned away are never nearer than the ones in front, but a cell on
    // the edge between two front faces is wholly inside neither: the face behind it covers it.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) fill(s[f[0]], s[f[1]], s[f[2]], s[f[3]]);
    ++occluders_;
}

// Marks the cells the convex quad a-b-c-d covers wholly with the farthest depth it has over each
// of them. 1/w is linear across the screen, so its least value over a cell is at one of the
// cell's corners.
void OcclusionBuffer::fill(const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& d) {
    const Vec4 q[4] = {a, b, c, d};
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-6f) return;
    // Edge functions e(x, y) = A x + B y + C, positive inside whichever way the quad turns.
    const float sign = area > 0 ? 1.0f : -1.0f;
    struct Edge {
        float A, B, C;
    };
    Edge e[4];
    for (int i = 0; i < 4; ++i) {
        const Vec4& p = q[i];
        const Vec4& r = q[(i + 1) % 4];
        const float A = (p.y - r.y) * sign, B = (r.x - p.x) * sign;
        e[i] = {A, B, -(A * p.x + B * p.y)};
    }
    // 1/w as a plane over the screen (the quad is flat: three corners give it).
    const float ia = 1.0f / a.w, ib = 1.0f / b.w, ic = 1.0f / c.w;
    const float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    const float px = ((ib - ia) * (c.y - a.y) - (ic - ia) * (b.y - a.y)) / det;
    const float py = ((ic - ia) * (b.x - a.x) - (ib - ia) * (c.x - a.x)) / det;
    const float p0 = ia - px * a.x - py * a.y;
    // The least value of a linear function over a cell is its value at the cell's centre less
    // half its change across the cell: folded into the constants, each test is one addition per
    // cell along a row.
    for (Edge& g : e) g.C += 0.5f * (g.A + g.B) - 0.5f * (std::fabs(g.A) + std::fabs(g.B));
    const float q0 = p0 + 0.5f * (px + py) - 0.5f * (std::fabs(px) + std::fabs(py));
    const float minX = std::min({a.x, b.x, c.x, d.x}), maxX = std::max({a.x, b.x, c.x, d.x});
    const float minY = std::min({a.y, b.y, c.y, d.y}), maxY = std::max({a.y, b.y, c.y, d.y});
    const int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(kWidth - 1, static_cast<int>(std::ceil(maxX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(kHeight - 1, static_cast<int>(std::ceil(maxY)));
    for (int y = y0; y <= y1; ++y) {
        const float fy = static_cast<float>(y), fx = static_cast<float>(x0);
        float e0 = e[0].A * fx + e[0].B * fy + e[0].C, e1 = e[1].A * fx + e[1].B * fy + e[1].C;
        float e2 = e[2].A * fx + e[2].B * fy + e[2].C, e3 = e[3].A * fx + e[3].B * fy + e[3].C;
        float invW = px * fx + py * fy + q0;
        float* row = &depth_[static_cast<size_t>(y) * kWidth];
        for (int x = x0; x <= x1; ++x) {
            if (e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f && e3 >= 0.0f && invW > 0.0f) row[x] = std::min(row[x], 1.0f / invW);
            e0 += e[0].A;
            e1 += e[1].A;
            e2 += e[2].A;
            e3 += e[3].A;
            invW += px;
        }
    }
}

bool OcclusionBuffer::hides(const Bounds& box, const InstanceData& instance) const {
    if (depth_.empty() || occluders_ == 0) return false;
    std::array<Vec3, 8> w;
    std::array<Vec4, 8> c;
    corners(box, instance, viewProj_, w, c);
    float nearest = kOpen, minX = kOpen, minY = kOpen, maxX = -kOpen, maxY = -kOpen;
    for (const Vec4& v : c) {
        if (v.w < kNear) return false;
        const Vec4 s = toCells(v);
        nearest = std::min(nearest, v.w);
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(kWidth - 1, static_cast<int>(std::floor(maxX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(kHeight - 1, static_cast<int>(std::floor(maxY)));
    if (x0 > x1 || y0 > y1) return false;   // off the picture: the frustum test's business
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (depth_[static_cast<size_t>(y) * kWidth + x] + kMargin >= nearest) return false;
    return true;
}

} // namespace ll
