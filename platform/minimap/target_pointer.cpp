#include "platform/minimap/target_pointer.h"

#include <algorithm>
#include <cmath>

#include "platform/minimap/minimap.h"
#include "platform/render/camera.h"
#include "platform/render/font.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"

namespace ll {
namespace {

// The distance as a player reads it: whole metres near, steps of 5 and 10 further off, so the
// figure does not flicker while the vehicle rolls.
int roundedMetres(float d) {
    if (d < 100.0f) return static_cast<int>(std::lround(d));
    if (d < 500.0f) return static_cast<int>(std::lround(d / 5.0f)) * 5;
    return static_cast<int>(std::lround(d / 10.0f)) * 10;
}

float canvasScale(SceneObject o) {
    for (SceneObject a = o; a; a = a.parent())
        if (auto* c = a.getComponent<Canvas>()) return c->scaleFactor();
    return 1.0f;
}

} // namespace

void TargetPointer::reflect(TypeBuilder<TargetPointer>& t) {
    t.field("map", &TargetPointer::map)
        .field("lift", &TargetPointer::lift)
        .field("margin", &TargetPointer::margin)
        .field("radius", &TargetPointer::radius)
        .field("vehicleLift", &TargetPointer::vehicleLift)
        .field("size", &TargetPointer::size)
        .field("hideWithin", &TargetPointer::hideWithin)
        .field("color", &TargetPointer::color)
        .property<bool>("visible", [](const TargetPointer& p) { return p.visible(); })
        .property<bool>("overGoal", [](const TargetPointer& p) { return p.overGoal(); })
        .property<float>("bearing", [](const TargetPointer& p) { return p.bearing(); })
        .property<float>("angle", [](const TargetPointer& p) { return p.angle(); })
        .property<float>("distance", [](const TargetPointer& p) { return p.distance(); })
        .property<float>("placeX", [](const TargetPointer& p) { return p.place().x; })
        .property<float>("placeY", [](const TargetPointer& p) { return p.place().y; })
        .property<std::string>("distanceText", [](const TargetPointer& p) { return p.distanceText(); });
}

void TargetPointer::lateUpdate() {
    visible_ = false;
    Minimap* m = map.get();
    MinimapMarker* goal = m ? m->currentGoal() : nullptr;
    if (!goal || !m->player) return;
    const Vec3 from = m->player.position();
    const Vec3 to = goal->object().position();
    distance_ = glm::length(to - from);
    if (distance_ < hideWithin) return;
    visible_ = true;
    const int metres = roundedMetres(distance_);
    if (metres != shownMetres_) {
        shownMetres_ = metres;
        text_ = std::to_string(metres) + " m";
    }

    // The view: the camera on screen, or the player's own heading without one.
    const Camera* cam = Camera::current();
    const SceneObject eye = cam ? cam->object() : m->player;
    Vec3 f = eye.forward();
    f.y = 0.0f;
    if (glm::length(f) < 1e-4f) {   // looking straight down: the top of the picture is ahead
        f = eye.up();
        f.y = 0.0f;
    }
    f = glm::length(f) > 1e-4f ? glm::normalize(f) : Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 r(f.z, 0.0f, -f.x);
    const Vec3 d(to.x - eye.position().x, 0.0f, to.z - eye.position().z);
    bearing_ = glm::degrees(std::atan2(glm::dot(d, r), glm::dot(d, f)));

    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float k = canvasScale(object());
    const float mx = std::min(0.45f, margin * k / w), my = std::min(0.45f, margin * k / h);
    overGoal_ = false;
    if (cam) {
        const Vec3 v = cam->worldToViewportPoint(to + Vec3(0.0f, lift, 0.0f), w / h);
        if (v.z > 0.0f && v.x >= mx && v.x <= 1.0f - mx && v.y >= my && v.y <= 1.0f - my) {
            overGoal_ = true;
            place_ = Vec2(v.x, 1.0f - v.y);
            angle_ = 180.0f;
            return;
        }
    }
    // Round a point over the vehicle, the way the goal lies: ahead above it, behind below it. The
    // middle of the screen, clear of the controls along its edges.
    angle_ = bearing_;
    Vec2 centre(0.5f, 0.55f);
    if (cam) {
        const Vec3 v = cam->worldToViewportPoint(from + Vec3(0.0f, vehicleLift, 0.0f), w / h);
        if (v.z > 0.0f) centre = Vec2(v.x, 1.0f - v.y);
    }
    centre.x = std::clamp(centre.x, 0.3f, 0.7f);
    centre.y = std::clamp(centre.y, 0.4f, 0.7f);
    const float a = glm::radians(bearing_);
    place_ = centre + Vec2(std::sin(a) * radius * k / w, -std::cos(a) * radius * k / h);
}

void TargetPointer::paintUi(UiPainter& p, const Rect& rect, float scale) {
    if (!visible_) return;
    const Vec2 at(rect.x + place_.x * rect.width, rect.y + place_.y * rect.height);
    const float a = glm::radians(angle_);
    const Vec2 dir(std::sin(a), -std::cos(a)), side(-dir.y, dir.x);
    const float s = size * scale;
    const Vec4 outline(0.05f, 0.06f, 0.08f, 0.9f);
    // The arrow: its tip at `at` plus half its length along its direction.
    const Vec2 tip = at + dir * s, back = at - dir * s;
    const Vec2 l = back + side * (s * 0.8f), rr = back - side * (s * 0.8f), notch = at - dir * (s * 0.35f);
    const float o = 3.0f * scale;
    p.triangle(tip + dir * o * 1.6f, l + (l - at) * (o / s) - dir * o, rr + (rr - at) * (o / s) - dir * o, outline);
    p.triangle(tip, l, notch, color);
    p.triangle(tip, notch, rr, color);
    // The distance: above the arrow over the goal, beyond its tip round the vehicle (never on it).
    Font* font = Font::get("");
    if (!font || text_.empty()) return;
    const float px = 22.0f * scale;
    const float tw = font->measure(text_, px) + 14.0f * scale, th = px * 1.35f;
    const float beyond = s + 4.0f * scale + std::fabs(dir.x) * tw * 0.5f + std::fabs(dir.y) * th * 0.5f;
    Vec2 c = overGoal_ ? at - Vec2(0.0f, s + th * 0.5f + 4.0f * scale) : at + dir * beyond;
    c.x = std::clamp(c.x, rect.x + tw * 0.5f, rect.x + rect.width - tw * 0.5f);
    c.y = std::clamp(c.y, rect.y + th * 0.5f, rect.y + rect.height - th * 0.5f);
    const Rect box{c.x - tw * 0.5f, c.y - th * 0.5f, tw, th};
    p.roundedRect(box, th * 0.3f, Vec4(0.05f, 0.06f, 0.08f, 0.72f));
    p.text(text_, box, px, Vec4(1.0f), 0.5f, 0.5f, font);
}

} // namespace ll
