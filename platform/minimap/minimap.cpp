/*
 * Keeps a shared list of enabled markers, works out the way to the current goal and paints both on
 * a map round the player. Each lateUpdate runs updateRoute, which searches the road network only
 * when needed and then trims the found way (way_) to the part still ahead (ahead_). paintUi only
 * reads ahead_, so the route it draws is as fresh as the last update, while positions go through
 * mapPoint with the player's present place and heading. The icon painters are static, so the
 * legend's MinimapIcon draws the same shapes as the map.
 */
#include "platform/minimap/minimap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/enabled_list.h"
#include "platform/time/time.h"
#include "platform/traffic/road_network.h"

namespace ll {
namespace {

// Direction on the ground plane, of length 1. A vector pointing straight up or down has no such
// direction; it gives north (+Z) instead of a division by zero.
Vec3 flatNormal(const Vec3& v) {
    Vec3 f(v.x, 0.0f, v.z);
    const float l = glm::length(f);
    return l > 1e-5f ? f / l : Vec3(0.0f, 0.0f, 1.0f);
}

// A static inside the function is built at the first call, so the list exists whenever the first
// marker joins.
EnabledList<MinimapMarker>& enabledMarkers() {
    static EnabledList<MinimapMarker> markers;
    return markers;
}

// True when the segment a..b may cross the rectangle (a cheap bounding-box test).
bool mayCross(const Vec2& a, const Vec2& b, const Rect& r) {
    // May say yes to a slanting segment that passes a corner outside, but never no to one that
    // crosses; the clip takes care of the rest.
    return std::max(a.x, b.x) >= r.x && std::min(a.x, b.x) <= r.x + r.width && std::max(a.y, b.y) >= r.y &&
           std::min(a.y, b.y) <= r.y + r.height;
}

} // namespace

void MinimapMarker::reflect(TypeBuilder<MinimapMarker>& t) {
    t.field("kind", &MinimapMarker::kind)
        .field("color", &MinimapMarker::color)
        .field("size", &MinimapMarker::size)
        .field("order", &MinimapMarker::order)
        .field("icon", &MinimapMarker::icon)
        .field("label", &MinimapMarker::label);
}

void MinimapMarker::onEnable() { enabledMarkers().join(this); }
void MinimapMarker::onDisable() { enabledMarkers().leave(this); }
// The list holds plain pointers, so a marker must be out of it before its memory goes.
void MinimapMarker::onDestroy() { enabledMarkers().leave(this); }

std::vector<MinimapMarker*> MinimapMarker::shown() { return enabledMarkers().inSceneOrder(); }

// The fields are settings; the properties have only a getter and are worked out from the live
// state when read.
void Minimap::reflect(TypeBuilder<Minimap>& t) {
    t.field("player", &Minimap::player)
        .field("network", &Minimap::network)
        .field("range", &Minimap::range)
        .field("headingUp", &Minimap::headingUp)
        .field("groundColor", &Minimap::groundColor)
        .field("roadColor", &Minimap::roadColor)
        .field("frameColor", &Minimap::frameColor)
        .field("playerColor", &Minimap::playerColor)
        .field("routeColor", &Minimap::routeColor)
        .field("strayDistance", &Minimap::strayDistance)
        .property<float>("heading", [](const Minimap& m) { return m.heading(); })
        .property<std::string>("goal", [](const Minimap& m) {
            // Without a goal the path is empty.
            const MinimapMarker* g = m.currentGoal();
            return g ? g->object().path() : std::string();
        })
        .property<float>("routeLength", [](const Minimap& m) { return m.routeLength(); })
        .property<int>("routePoints", [](const Minimap& m) { return static_cast<int>(m.route().size()); })
        .property<int>("routeSearches", [](const Minimap& m) { return m.routeSearches(); })
        .property<float>("routeTurn", [](const Minimap& m) { return m.routeTurn(); })
        .property<int>("goalCount", [](const Minimap& m) { return static_cast<int>(m.goals().size()); });
}

RoadNetwork* Minimap::roads() const {
    // A network set by hand wins over the one found in the scene.
    if (RoadNetwork* n = network.get()) return n;
    // Looked up once, again only when that network is gone.
    if (!found_.get()) found_ = findObjectOfType<RoadNetwork>(true);
    // While the scene has no network this stays null and the next call looks again, so one added
    // later is picked up.
    return found_.get();
}

Vec3 Minimap::centre() const { return player ? player.position() : object().position(); }

Vec3 Minimap::forwardDir() const { return player ? flatNormal(player.forward()) : Vec3(0.0f, 0.0f, 1.0f); }

float Minimap::heading() const {
    if (!player) return 0.0f;
    const Vec3 f = forwardDir();
    // atan2 with x first measures clockwise from +Z: facing +X gives 90, facing -X gives -90,
    // which becomes 270.
    float deg = glm::degrees(std::atan2(f.x, f.z));
    if (deg < 0.0f) deg += 360.0f;
    return deg;
}

Vec2 Minimap::mapPoint(const Vec3& world, const Rect& rect) const {
    // Pixels per metre, taken from the width alone: 180 pixels at range 90 is 1 pixel per metre.
    // The height uses the same scale, so a taller rectangle shows more ahead and behind. The range
    // counts as at least 1, which keeps the divisor above zero.
    const float scale = rect.width / (2.0f * std::max(1.0f, range));
    const Vec3 d = world - centre();
    float across = d.x, ahead = d.z;
    if (headingUp) {
        const Vec3 f = forwardDir();
        // The forward direction turned a quarter to the right: north (0, 0, 1) gives east (1, 0,
        // 0).
        const Vec3 r(f.z, 0.0f, -f.x);
        across = glm::dot(d, r);
        ahead = glm::dot(d, f);
    }
    const Vec2 c = rect.center();
    // Screen y grows downwards, so what lies ahead is subtracted.
    return {c.x + across * scale, c.y - ahead * scale};
}

Vec2 Minimap::goalPoint(const Vec3& world, const Rect& rect, bool& pinned) const {
    const Vec2 c = rect.center();
    const Vec2 p = mapPoint(world, rect);
    const float margin = std::max(4.0f, rect.width * 0.06f);
    const float hx = rect.width * 0.5f - margin, hy = rect.height * 0.5f - margin;
    const Vec2 d = p - c;
    // How many times too far out the point is, by the worse of the two axes. On a 200 by 200 map
    // the margin is 12 and the half sizes are 88; an offset of (176, 44) gives k = 2 and is pinned
    // at (88, 22), which keeps its direction from the middle.
    const float k = std::max(std::fabs(d.x) / std::max(hx, 1.0f), std::fabs(d.y) / std::max(hy, 1.0f));
    pinned = k > 1.0f;
    return pinned ? c + d / k : p;
}

std::vector<MinimapMarker*> Minimap::goals() const {
    std::vector<MinimapMarker*> out;
    for (MinimapMarker* m : MinimapMarker::shown())
        if (m->isGoal()) out.push_back(m);
    // A stable sort leaves goals of equal order in scene order, so the first one here is also what
    // currentGoal picks.
    std::stable_sort(out.begin(), out.end(), [](const MinimapMarker* a, const MinimapMarker* b) { return a->order < b->order; });
    return out;
}

MinimapMarker* Minimap::currentGoal() const {
    MinimapMarker* best = nullptr;
    // The strict comparison keeps the earlier marker in the scene when two share the lowest order.
    for (MinimapMarker* m : MinimapMarker::shown())
        if (m->isGoal() && (!best || m->order < best->order)) best = m;
    return best;
}

void Minimap::lateUpdate() { updateRoute(); }

// Runs in three steps: find where on the way the player is, decide whether to search again, then
// rebuild the part ahead. The order matters, since the search decision needs the distance from the
// first step and a new way sets the cursor back to 0.
void Minimap::updateRoute() {
    MinimapMarker* goal = currentGoal();
    if (!goal || !player) {
        // Clearing this makes the next goal start with a search, even if it is the same marker at
        // the same place.
        hasWay_ = false;
        way_.clear();
        ahead_.clear();
        aheadLength_ = 0.0f;
        return;
    }
    const Vec3 at = player.position();
    const Vec3 goalAt = goal->object().position();
    // Compared with the goal's place at the last search, not at the last frame, so slow movement
    // adds up: at 0.5 m a frame the fifth frame searches again.
    bool search = !hasWay_ || goal->handle() != wayGoal_ || glm::length(goalAt - wayGoalAt_) > 2.0f;
    // Where on the way the player is: the nearest segment from the one it was on.
    float off = 0.0f;
    if (!search && way_.size() >= 2) {
        float best = std::numeric_limits<float>::max();
        size_t seg = cursor_;
        // Starts at the current segment and never looks back, so progress along the way only goes
        // forward until a new search.
        for (size_t i = cursor_; i + 1 < way_.size(); ++i) {
            const Vec3 a = way_[i], ab = way_[i + 1] - way_[i];
            // Nearest point on the segment as a fraction from 0 to 1; the small minimum keeps a
            // segment of no length from dividing by zero.
            const float t = std::clamp(glm::dot(at - a, ab) / std::max(1e-6f, glm::dot(ab, ab)), 0.0f, 1.0f);
            const float d = glm::length(at - (a + ab * t));
            // At a corner two segments are equally near; the 1 cm margin keeps the earlier one, so
            // the cursor does not flicker.
            if (d < best - 0.01f) {
                best = d;
                seg = i;
            }
        }
        cursor_ = seg;
        off = best;
    } else if (!search) {
        off = glm::length(at - searchedFrom_);   // no way there: try again once the player has moved
    }
    if (!search && off > strayDistance) search = true;
    // Put somewhere else (the level's start, the hand-back after a cutscene): the way from the
    // new place and heading may run another way round.
    if (!search && glm::length(at - lastAt_) > kJump) search = true;
    // Facing against the way for a while (turned round in the street): perhaps the way ahead is
    // as good now. Not at the goal itself, which a vehicle may stop just past.
    const float turn = routeTurnFrom(at);
    // `turn` rests on the last update's ahead_, which is rebuilt only further down. With
    // strayDistance 12 this counts while more than 30 m remain.
    const bool against = (turn > 120.0f || turn < -120.0f) && aheadLength_ > 2.5f * strayDistance;
    // One frame facing along the way again sets the count to 0, so only an unbroken spell leads to
    // a search.
    againstFor_ = against ? againstFor_ + Time::deltaTime() : 0.0f;
    if (!search && againstFor_ > kAgainstTime) search = true;
    lastAt_ = at;
    if (search) {
        againstFor_ = 0.0f;
        // Set even when the search finds nothing; otherwise a goal without a way would be searched
        // for every frame.
        hasWay_ = true;
        wayGoal_ = goal->handle();
        wayGoalAt_ = goalAt;
        searchedFrom_ = at;
        cursor_ = 0;
        ++searches_;
        RoadNetwork* net = roads();
        if (net) {
            RoadNetwork::Way w = net->wayBetween(at, goalAt, player.forward());
            way_ = std::move(w.points);
            onStreets_ = w.onStreets;
        } else {
            // Without a network the way is the straight line, marked as off the streets.
            way_ = {at, goalAt};
            onStreets_ = false;
        }
    }
    ahead_.clear();
    aheadLength_ = 0.0f;
    // No way was found: the route stays empty, and the player's distance from searchedFrom_
    // decides when to try again.
    if (way_.size() < 2) return;
    if (!onStreets_) {
        // A straight line keeps to the player and to the goal as both move.
        ahead_ = {at, goalAt};
        aheadLength_ = glm::length(goalAt - at);
        return;
    }
    // cursor_ + 1 is a valid index: the loop above picks only segments with an end point, and a
    // new way starts at 0 with at least two points.
    const Vec3 a = way_[cursor_], ab = way_[cursor_ + 1] - a;
    const float t = std::clamp(glm::dot(at - a, ab) / std::max(1e-6f, glm::dot(ab, ab)), 0.0f, 1.0f);
    // Starts at the player's nearest point on the way, not at the player, so the drawn line stays
    // on the street.
    ahead_.push_back(a + ab * t);
    for (size_t i = cursor_ + 1; i < way_.size(); ++i) {
        aheadLength_ += glm::length(way_[i] - ahead_.back());
        ahead_.push_back(way_[i]);
    }
}

float Minimap::routeTurn() const { return player ? routeTurnFrom(player.position()) : 0.0f; }

// Signed angle from the heading to a point on ahead_, from -180 to 180. Zero also stands for no
// player or no route.
float Minimap::routeTurnFrom(const Vec3& at) const {
    if (!player || ahead_.size() < 2) return 0.0f;
    // The point 15 m on along the way.
    float left = 15.0f;
    // Used when less than 15 m remain: the goal itself.
    Vec3 p = ahead_.back();
    for (size_t i = 0; i + 1 < ahead_.size(); ++i) {
        const float d = glm::length(ahead_[i + 1] - ahead_[i]);
        if (d >= left) {
            // With legs of 10 m and 20 m, the first uses up 10, leaving 5, so the point lies a
            // quarter of the way along the second.
            p = ahead_[i] + (ahead_[i + 1] - ahead_[i]) * (left / d);
            break;
        }
        left -= d;
    }
    const Vec3 f = forwardDir();
    const Vec3 r(f.z, 0.0f, -f.x);
    const Vec3 d(p.x - at.x, 0.0f, p.z - at.z);
    // Standing on the point leaves no direction to measure.
    if (glm::length(d) < 1e-3f) return 0.0f;
    return glm::degrees(std::atan2(glm::dot(d, r), glm::dot(d, f)));
}

// Each shape is laid over a slightly larger one in the outline colour. A name not listed here is
// drawn as a dot.
void Minimap::paintIcon(UiPainter& p, const std::string& icon, const Vec2& at, float r, const Vec4& color,
                        const Vec4& outline) {
    if (icon == "hospital") {
        const float h = r * 1.05f;
        p.roundedRect(Rect{at.x - h - 2, at.y - h - 2, 2 * h + 4, 2 * h + 4}, h * 0.35f + 2, outline);
        p.roundedRect(Rect{at.x - h, at.y - h, 2 * h, 2 * h}, h * 0.35f, color);
        const Vec4 red(0.85f, 0.12f, 0.12f, 1.0f);
        const float arm = h * 0.62f, w = h * 0.42f;
        p.rect(Rect{at.x - arm, at.y - w * 0.5f, 2 * arm, w}, red);
        p.rect(Rect{at.x - w * 0.5f, at.y - arm, w, 2 * arm}, red);
    } else if (icon == "crash") {
        // A warning sign: a triangle with an exclamation mark.
        const float h = r * 1.25f;
        const Vec2 top(at.x, at.y - h), left(at.x - h * 1.1f, at.y + h * 0.75f), right(at.x + h * 1.1f, at.y + h * 0.75f);
        const float o = std::max(2.0f, r * 0.3f);
        p.triangle(top + Vec2(0.0f, -o * 1.6f), left + Vec2(-o * 1.4f, o), right + Vec2(o * 1.4f, o), outline);
        p.triangle(top, left, right, color);
        const Vec4 white(1.0f);
        p.line(Vec2(at.x, at.y - h * 0.45f), Vec2(at.x, at.y + h * 0.2f), std::max(1.5f, h * 0.22f), white);
        p.circle(Vec2(at.x, at.y + h * 0.5f), std::max(1.0f, h * 0.13f), white);
    } else if (icon == "gate") {
        p.circle(at, r + 2.0f, outline);
        // The ring leaves the middle open, so the outline disc shows through as a dark or light
        // centre.
        p.ring(at, r * 0.45f, r, color);
    } else if (icon == "goal") {
        p.ring(at, r * 0.7f, r, Vec4(1.0f));
        p.circle(at, r * 0.45f, color);
    } else {
        p.circle(at, r + 2.0f, outline);
        p.circle(at, r, color);
    }
}

// `up` must have length 1, since it scales the shape. With s = 10 the tip is 13 pixels ahead, the
// tail corners are 10 back and 8.5 to each side, and the notch is 4.5 back.
void Minimap::paintPlayer(UiPainter& p, const Vec2& at, const Vec2& up, float s, const Vec4& color, const Vec4& outline) {
    const Vec2 side(-up.y, up.x);
    const Vec2 tip = at + up * (s * 1.3f), left = at - up * s + side * (s * 0.85f), right = at - up * s - side * (s * 0.85f);
    const Vec2 notch = at - up * (s * 0.45f);
    const float o = s * 0.22f;
    p.triangle(tip + up * o, left + (left - at) * 0.25f, right + (right - at) * 0.25f, outline);
    // The notch makes the arrow concave, so it is built from two triangles that share the line
    // from tip to notch.
    p.triangle(tip, left, notch, color);
    p.triangle(tip, notch, right, color);
}

void MinimapIcon::reflect(TypeBuilder<MinimapIcon>& t) {
    t.field("icon", &MinimapIcon::icon).field("color", &MinimapIcon::color);
}

void MinimapIcon::paintUi(UiPainter& p, const Rect& rect, float scale) {
    const Vec2 c = rect.center();
    const float r = std::min(rect.width, rect.height) * 0.36f;
    const Vec4 outline(0.05f, 0.06f, 0.08f, 1.0f);
    // The arrow reaches 1.04 r forward but only 0.8 r back; moving it down by 0.1 r gives 0.94 r
    // above the middle and 0.9 r below.
    if (icon == "player") Minimap::paintPlayer(p, c + Vec2(0.0f, r * 0.1f), Vec2(0.0f, -1.0f), r * 0.8f, color, outline);
    else Minimap::paintIcon(p, icon, c, r, color, outline);
    (void)scale;
}

// Paints from back to front, so later steps cover earlier ones: areas, streets, route, places,
// goals, player. Everything after pushClip must reach popClip at the end, so do not return in
// between.
void Minimap::paintUi(UiPainter& p, const Rect& rect, float scale) {
    const float radius = std::min(rect.width, rect.height) * 0.08f;
    p.roundedRect(Rect{rect.x - 3 * scale, rect.y - 3 * scale, rect.width + 6 * scale, rect.height + 6 * scale}, radius + 3 * scale,
                  frameColor);
    p.roundedRect(rect, radius, groundColor);
    p.pushClip(rect);
    // Pixels per metre, by the same formula as in mapPoint, so widths and radii match the
    // positions.
    const float metres = rect.width / (2.0f * std::max(1.0f, range));

    std::vector<MinimapMarker*> all = MinimapMarker::shown();
    // One sorted list serves all three marker passes; each picks its own kind, so `order` counts
    // only within a kind.
    std::stable_sort(all.begin(), all.end(), [](const MinimapMarker* a, const MinimapMarker* b) { return a->order < b->order; });
    // Areas first (water, parks, the hospital grounds), under the streets.
    for (MinimapMarker* m : all) {
        if (!m->isArea()) continue;
        const SceneObject o = m->object();
        const Vec3 f = flatNormal(o.forward());
        const Vec3 r(f.z, 0.0f, -f.x);
        const Vec3 c = o.position();
        const Vec3 ax = r * (m->size.x * 0.5f), az = f * (m->size.y * 0.5f);
        // Corners in turn round the rectangle, from back left; the two triangles share the
        // diagonal from a to d. Turning each corner through mapPoint keeps the area right when the
        // map turns.
        const Vec2 a = mapPoint(c - ax - az, rect), b = mapPoint(c + ax - az, rect);
        const Vec2 d = mapPoint(c + ax + az, rect), e = mapPoint(c - ax + az, rect);
        p.triangle(a, b, d, m->color);
        p.triangle(a, d, e, m->color);
    }
    if (RoadNetwork* net = roads()) {
        const float width = std::max(2.0f * scale, net->roadWidth * metres);
        const auto& nodes = net->nodes;
        const int n = static_cast<int>(nodes.size());
        // `roads` holds pairs of node indices, one pair per street; a single index left at the end
        // is ignored.
        for (size_t i = 0; i + 1 < net->roads.size(); i += 2) {
            const int a = net->roads[i], b = net->roads[i + 1];
            // An index without a node would read outside the list, so that street is skipped.
            if (a < 0 || b < 0 || a >= n || b >= n) continue;
            const Vec2 pa = mapPoint(nodes[a], rect), pb = mapPoint(nodes[b], rect);
            // Widened by the line's width, so a street whose middle lies just outside still shows
            // its edge.
            if (!mayCross(pa, pb, Rect{rect.x - width, rect.y - width, rect.width + 2 * width, rect.height + 2 * width})) continue;
            p.line(pa, pb, width, roadColor);
        }
        // Round the corners where streets meet.
        for (const Vec3& node : nodes) {
            const Vec2 q = mapPoint(node, rect);
            if (rect.contains(q)) p.circle(q, width * 0.5f, roadColor);
        }
    }
    // The way to the goal, over the streets.
    if (ahead_.size() >= 2) {
        // 45% of the street's width, so the street stays visible on both sides: 8 m at 1 pixel per
        // metre gives 3.6 pixels. The minimum keeps it readable on a wide range.
        const float w = std::max(3.0f * scale, (roads() ? roads()->roadWidth : 8.0f) * 0.45f * metres);
        const Rect wide{rect.x - w, rect.y - w, rect.width + 2 * w, rect.height + 2 * w};
        Vec2 prev = mapPoint(ahead_[0], rect);
        for (size_t i = 1; i < ahead_.size(); ++i) {
            const Vec2 q = mapPoint(ahead_[i], rect);
            if (mayCross(prev, q, wide)) {
                p.line(prev, q, w, routeColor);
                if (rect.contains(q)) p.circle(q, w * 0.5f, routeColor);
            }
            // Moves on even when the piece was skipped, so the next one starts at the right point.
            prev = q;
        }
    }
    const Vec4 outline = frameColor;
    for (MinimapMarker* m : all) {
        if (m->kind != "place") continue;
        // size.x is a diameter in metres. Small places are kept visible by a minimum, 3 pixels at
        // scale 1 for a plain dot and 6 for an icon with detail.
        const float r = std::max(3.0f * scale, m->size.x * 0.5f * metres);
        if (m->icon == "dot") p.circle(mapPoint(m->object().position(), rect), r, m->color);
        else paintIcon(p, m->icon, mapPoint(m->object().position(), rect), std::max(r, 6.0f * scale), m->color, outline);
    }
    // Goals on top, the current one ringed; one off the map is pinned to the edge with a pointer
    // outwards.
    const Vec2 mid = rect.center();
    const MinimapMarker* goal = currentGoal();
    for (MinimapMarker* m : all) {
        if (!m->isGoal()) continue;
        bool pinned = false;
        const Vec2 q = goalPoint(m->object().position(), rect, pinned);
        // At 1 pixel per metre the default size of 6 m would give 3 pixels, so the minimum of 5
        // applies at scale 1.
        const float r = std::max(5.0f * scale, m->size.x * 0.5f * metres);
        if (m == goal) p.ring(q, r + 2.5f * scale, r + 5.0f * scale, Vec4(1.0f));
        paintIcon(p, m->icon, q, r, m->color, frameColor);
        if (pinned) {
            Vec2 d = q - mid;
            const float l = glm::length(d);
            if (l > 1e-3f) {
                d /= l;
                const Vec2 side(-d.y, d.x);
                // The base runs through the goal's centre and the tip stands out 7 pixels beyond
                // its radius at scale 1.
                p.triangle(q + d * (r + 7.0f * scale), q + side * r, q - side * r, m->color);
            }
        }
    }
    // The player: an arrow in the middle along the heading.
    {
        // A map that turns with the player always has the heading at the top; only the north-up
        // map turns the arrow, where east (1, 0, 0) becomes screen right (1, 0).
        Vec2 up(0.0f, -1.0f);
        if (!headingUp && player) {
            const Vec3 f = forwardDir();
            up = Vec2(f.x, -f.z);
        }
        paintPlayer(p, mid, up, 9.0f * scale, playerColor, frameColor);
    }
    p.popClip();
}

} // namespace ll
