#pragma once
// TargetPointer: an arrow on the play screen that shows the way to the minimap's current goal and
// how far it is. While the goal is in view the arrow stands over it, pointing down at it; when it
// is not, the arrow circles the vehicle like a compass needle and points the way the
// goal lies (ahead: up, to the right: right, behind: down), in the middle of the screen where the
// controls along its edges leave room. The distance in metres stands beside it.
//
// It sits on a full-screen UI object, so it shows and hides with its layer of the HUD; it looks
// through the camera that renders the view, and takes the player and the goal from the minimap.
#include <string>

#include "platform/core/reflection.h"
#include "platform/render/ui_custom_paint.h"

namespace ll {

class Minimap;

class TargetPointer : public Component, public UiCustomPaint {
    LL_COMPONENT(TargetPointer)
public:
    Ref<Minimap> map;
    float lift = 4.0f;        // metres above the goal's marker the arrow points at
    float margin = 64.0f;     // reference pixels from the screen's edge within which a goal counts as in view
    float radius = 110.0f;    // reference pixels from the middle of the vehicle to the arrow
    float vehicleLift = 1.5f; // metres above the vehicle's origin the arrow circles
    float size = 24.0f;       // the arrow's half length in reference pixels
    float hideWithin = 6.0f;  // metres: at the goal there is nothing left to point at
    Vec4 color{1.0f, 0.78f, 0.1f, 1.0f};

    static void reflect(TypeBuilder<TargetPointer>& t);
    void lateUpdate() override;
    void paintUi(UiPainter& painter, const Rect& rect, float scale) override;

    // Where it stands this frame (worked out in lateUpdate).
    bool visible() const { return visible_; }
    // The goal is in view: the arrow stands over it.
    bool overGoal() const { return overGoal_; }
    // Degrees from the view's heading to the goal, clockwise seen from above (0 ahead, 90 to the
    // right, 180 behind).
    float bearing() const { return bearing_; }
    // Degrees clockwise from the screen's up in which the arrow points.
    float angle() const { return angle_; }
    float distance() const { return distance_; }
    // Its place as fractions of the screen (0..1, origin top-left).
    Vec2 place() const { return place_; }
    // "240 m".
    const std::string& distanceText() const { return text_; }

private:
    bool visible_ = false;
    bool overGoal_ = false;
    float bearing_ = 0.0f;
    float angle_ = 0.0f;
    float distance_ = 0.0f;
    Vec2 place_{0.5f, 0.5f};
    std::string text_;
    int shownMetres_ = -1;
};

} // namespace ll
