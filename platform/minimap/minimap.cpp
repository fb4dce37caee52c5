/*
 * Projects world positions onto a rectangle round the player and paints the map from them in
 * layers. Enabled markers join a shared list, which paintUi() and goals() read afresh on each
 * call. Both mapPoint() and goalPoint() measure from centre() and, when the map turns, along
 * forwardDir(), so streets, areas and markers stay aligned with each other.
 */
#include "platform/minimap/minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/enabled_list.h"
#include "platform/traffic/road_network.h"

namespace ll {
namespace {

// Drops the height and normalises. A direction pointing almost straight up or down has no usable
// heading, so it falls back to north instead of dividing by nearly zero.
Vec3 flatNormal(const Vec3& v) {
    Vec3 f(v.x, 0.0f, v.z);
    const float l = glm::length(f);
    return l > 1e-5f ? f / l : Vec3(0.0f, 0.0f, 1.0f);
}

EnabledList<MinimapMarker>& enabledMarkers() {
    static EnabledList<MinimapMarker> markers;
    return markers;
}

// True when the segment a..b may cross the rectangle (a cheap bounding-box test).
bool mayCross(const Vec2& a, const Vec2& b, const Rect& r) {
    // May accept a diagonal that only passes near a corner, which costs one clipped line; it never
    // rejects a segment that really crosses.
    return std::max(a.x, b.x) >= r.x && std::min(a.x, b.x) <= r.x + r.width && std::max(a.y, b.y) >= r.y &&
           std::min(a.y, b.y) <= r.y + r.height;
}

} // namespace

void MinimapMarker::reflect(TypeBuilder<MinimapMarker>& t) {
    t.field("kind", &MinimapMarker::kind)
        .field("color", &MinimapMarker::color)
        .field("size", &MinimapMarker::size)
        .field("order", &MinimapMarker::order);
}

void MinimapMarker::onEnable() { enabledMarkers().join(this); }
void MinimapMarker::onDisable() { enabledMarkers().leave(this); }
void MinimapMarker::onDestroy() { enabledMarkers().leave(this); }

std::vector<MinimapMarker*> MinimapMarker::shown() { return enabledMarkers().inSceneOrder(); }

void Minimap::reflect(TypeBuilder<Minimap>& t) {
    t.field("player", &Minimap::player)
        .field("network", &Minimap::network)
        .field("range", &Minimap::range)
        .field("headingUp", &Minimap::headingUp)
        .field("groundColor", &Minimap::groundColor)
        .field("roadColor", &Minimap::roadColor)
        .field("frameColor", &Minimap::frameColor)
        .field("playerColor", &Minimap::playerColor)
        .property<float>("heading", [](const Minimap& m) { return m.heading(); })
        .property<int>("goalCount", [](const Minimap& m) { return static_cast<int>(m.goals().size()); });
}

// An assigned network wins over the cached one. The cache is mutable so that this const lookup can
// fill it.
RoadNetwork* Minimap::roads() const {
    if (RoadNetwork* n = network.get()) return n;
    // Looked up once, again only when that network is gone.
    if (!found_.get()) found_ = findObjectOfType<RoadNetwork>(true);
    return found_.get();
}

Vec3 Minimap::centre() const { return player ? player.position() : object().position(); }

Vec3 Minimap::forwardDir() const { return player ? flatNormal(player.forward()) : Vec3(0.0f, 0.0f, 1.0f); }

float Minimap::heading() const {
    if (!player) return 0.0f;
    const Vec3 f = forwardDir();
    // With x first, the angle runs clockwise from +Z: facing +X gives 90, and facing -X gives -90,
    // which becomes 270.
    float deg = glm::degrees(std::atan2(f.x, f.z));
    if (deg < 0.0f) deg += 360.0f;
    return deg;
}

Vec2 Minimap::mapPoint(const Vec3& world, const Rect& rect) const {
    // Pixels per metre: a map 180 pixels wide with range 90 draws one pixel per metre. The floor
    // of 1 keeps a zero or negative range from breaking the division.
    const float scale = rect.width / (2.0f * std::max(1.0f, range));
    const Vec3 d = world - centre();
    float across = d.x, ahead = d.z;
    if (headingUp) {
        const Vec3 f = forwardDir();
        // The player's right on the ground: facing north (0, 0, 1) it is east (1, 0, 0).
        const Vec3 r(f.z, 0.0f, -f.x);
        across = glm::dot(d, r);
        ahead = glm::dot(d, f);
    }
    const Vec2 c = rect.center();
    // Screen y grows downwards, so what lies ahead is subtracted to land higher on the map.
    return {c.x + across * scale, c.y - ahead * scale};
}

Vec2 Minimap::goalPoint(const Vec3& world, const Rect& rect, bool& pinned) const {
    const Vec2 c = rect.center();
    const Vec2 p = mapPoint(world, rect);
    const float margin = std::max(4.0f, rect.width * 0.06f);
    const float hx = rect.width * 0.5f - margin, hy = rect.height * 0.5f - margin;
    const Vec2 d = p - c;
    // How far the point lies beyond the inset box, as a factor on the worse axis. On a 200 by 200
    // map the margin is 12 and the half size 88, so an offset of (176, 44) gives 2 and is pinned
    // at (88, 22), keeping its direction.
    const float k = std::max(std::fabs(d.x) / std::max(hx, 1.0f), std::fabs(d.y) / std::max(hy, 1.0f));
    pinned = k > 1.0f;
    return pinned ? c + d / k : p;
}

std::vector<MinimapMarker*> Minimap::goals() const {
    std::vector<MinimapMarker*> out;
    for (MinimapMarker* m : MinimapMarker::shown())
        if (m->isGoal()) out.push_back(m);
    // A stable sort leaves markers of equal order in scene order, so their overlap doesn't change
    // between frames.
    std::stable_sort(out.begin(), out.end(), [](const MinimapMarker* a, const MinimapMarker* b) { return a->order < b->order; });
    return out;
}

void Minimap::paintUi(UiPainter& p, const Rect& rect, float scale) {
    const float radius = std::min(rect.width, rect.height) * 0.08f;
    // The frame reaches three scaled pixels outside the rectangle, so it has to be painted before
    // the clip is pushed.
    p.roundedRect(Rect{rect.x - 3 * scale, rect.y - 3 * scale, rect.width + 6 * scale, rect.height + 6 * scale}, radius + 3 * scale,
                  frameColor);
    p.roundedRect(rect, radius, groundColor);
    p.pushClip(rect);
    // Despite the name this is pixels per metre, the same scale as in mapPoint().
    const float metres = rect.width / (2.0f * std::max(1.0f, range));

    std::vector<MinimapMarker*> all = MinimapMarker::shown();
    std::stable_sort(all.begin(), all.end(), [](const MinimapMarker* a, const MinimapMarker* b) { return a->order < b->order; });
    // Areas first (water, parks, the hospital grounds), under the streets.
    for (MinimapMarker* m : all) {
        if (!m->isArea()) continue;
        const SceneObject o = m->object();
        const Vec3 f = flatNormal(o.forward());
        const Vec3 r(f.z, 0.0f, -f.x);
        const Vec3 c = o.position();
        // Half extents along the object's own right and forward, so the area turns with it. The
        // four corners go round in order and the two triangles share the diagonal a to d.
        const Vec3 ax = r * (m->size.x * 0.5f), az = f * (m->size.y * 0.5f);
        const Vec2 a = mapPoint(c - ax - az, rect), b = mapPoint(c + ax - az, rect);
        const Vec2 d = mapPoint(c + ax + az, rect), e = mapPoint(c - ax + az, rect);
        p.triangle(a, b, d, m->color);
        p.triangle(a, d, e, m->color);
    }
    if (RoadNetwork* net = roads()) {
        // Streets keep a minimum width so that they stay visible when a long range shrinks them.
        const float width = std::max(2.0f * scale, net->roadWidth * metres);
        const auto& nodes = net->nodes;
        const int n = static_cast<int>(nodes.size());
        // The list holds pairs of node indices, one pair per street; a leftover odd entry is
        // ignored, and so are pairs that point outside the nodes.
        for (size_t i = 0; i + 1 < net->roads.size(); i += 2) {
            const int a = net->roads[i], b = net->roads[i + 1];
            if (a < 0 || b < 0 || a >= n || b >= n) continue;
            const Vec2 pa = mapPoint(nodes[a], rect), pb = mapPoint(nodes[b], rect);
            // The rectangle is grown by the street's width because a street whose middle line is
            // just outside can still show its edge inside.
            if (!mayCross(pa, pb, Rect{rect.x - width, rect.y - width, rect.width + 2 * width, rect.height + 2 * width})) continue;
            p.line(pa, pb, width, roadColor);
        }
        // Round the corners where streets meet.
        for (const Vec3& node : nodes) {
            const Vec2 q = mapPoint(node, rect);
            if (rect.contains(q)) p.circle(q, width * 0.5f, roadColor);
        }
    }
    for (MinimapMarker* m : all) {
        if (m->kind != "place") continue;
        p.circle(mapPoint(m->object().position(), rect), std::max(3.0f * scale, m->size.x * 0.5f * metres), m->color);
    }
    // Goals on top; one off the map is pinned to the edge with a pointer outwards.
    const Vec2 mid = rect.center();
    for (MinimapMarker* m : all) {
        if (!m->isGoal()) continue;
        bool pinned = false;
        const Vec2 q = goalPoint(m->object().position(), rect, pinned);
        // size.x is a diameter in metres, with a floor for legibility: the default 6 at one pixel
        // per metre gives a radius of 3, raised to 5 at scale 1.
        const float r = std::max(5.0f * scale, m->size.x * 0.5f * metres);
        p.circle(q, r + 2.0f * scale, frameColor);
        p.circle(q, r, m->color);
        if (pinned) {
            Vec2 d = q - mid;
            const float l = glm::length(d);
            // Skips the pointer when the goal sits on the middle, where there is no direction to
            // normalise.
            if (l > 1e-3f) {
                d /= l;
                const Vec2 side(-d.y, d.x);
                p.triangle(q + d * (r + 7.0f * scale), q + side * r, q - side * r, m->color);
            }
        }
    }
    // The player: an arrow in the middle along the heading.
    {
        Vec2 up(0.0f, -1.0f);
        // On a turning map the player's forward is already the top, so only the north-up map turns
        // the arrow, with z negated for screen y.
        if (!headingUp && player) {
            const Vec3 f = forwardDir();
            up = Vec2(f.x, -f.z);
        }
        const Vec2 side(-up.y, up.x);
        const float s = 9.0f * scale;
        const Vec2 tip = mid + up * (s * 1.3f), left = mid - up * s + side * (s * 0.85f), right = mid - up * s - side * (s * 0.85f);
        const Vec2 notch = mid - up * (s * 0.45f);
        // A slightly larger triangle underneath forms the outline; the two drawn over it meet at
        // the notch, giving the arrow its indented tail.
        p.triangle(tip + up * 2.0f * scale, left + (left - mid) * 0.25f, right + (right - mid) * 0.25f, frameColor);
        p.triangle(tip, left, notch, playerColor);
        p.triangle(tip, notch, right, playerColor);
    }
    p.popClip();
}

} // namespace ll
