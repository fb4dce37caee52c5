/*
 * Follows one finger per stick: each update finds it among the touches, turns its offset from the
 * centre into a value within the unit circle, passes that to Axes and moves the knob. `finger_`
 * holds the touch id, or -1 when the stick is free. letGo is the single way back to rest, for a
 * lifted finger, an empty rectangle or a disabled component.
 */
#include "platform/ui/joystick.h"

#include <cmath>

#include "platform/input/axes.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"

namespace ll {

void Joystick::reflect(TypeBuilder<Joystick>& t) {
    t.field("knob", &Joystick::knob)
        .field("horizontalAxis", &Joystick::horizontalAxis)
        .field("verticalAxis", &Joystick::verticalAxis)
        .field("range", &Joystick::range)
        .field("deadZone", &Joystick::deadZone)
        .state("value", &Joystick::value)
        .state("dragging", &Joystick::dragging);
}

void Joystick::update() {
    const std::optional<Rect> rect = ui::screenRectOf(object());
    if (!rect || rect->width <= 0.0f || rect->height <= 0.0f) {
        letGo();
        return;
    }
    const Vec2 centre = rect->center();
    const float circle = 0.5f * std::min(rect->width, rect->height);
    // A 200 by 100 rectangle has a circle of 50 pixels; with range 0.5 full travel is 25. A range
    // of 0 or less counts as 1, which keeps the division below valid.
    const float travel = circle * (range > 0.0f ? range : 1.0f);

    const Touch* held = nullptr;
    for (const Touch& t : Input::touches())
        if (t.id == finger_ && t.held) held = &t;
    // Released before the search, so a new touch can take the stick in the same update.
    if (!held && finger_ >= 0) letGo();
    if (finger_ < 0) {
        for (const Touch& t : Input::touches())
            if (t.began && t.held && glm::length(t.position - centre) <= circle) {
                finger_ = t.id;
                held = &t;
                break;
            }
    }
    if (!held) return;

    Vec2 offset = (held->position - centre) / travel;
    offset.y = -offset.y;   // screen y points down
    const float len = glm::length(offset);
    if (len > 1.0f) offset /= len;
    // The dead zone cuts without rescaling: at 0.05 a length of 0.04 reads 0 and 0.06 stays 0.06.
    value = len < deadZone ? Vec2(0.0f) : offset;
    dragging = true;
    Axes::setStick(this, horizontalAxis, value.x);
    Axes::setStick(this, verticalAxis, value.y);
    showKnob();
}

void Joystick::onDisable() { letGo(); }

void Joystick::letGo() {
    finger_ = -1;
    dragging = false;
    value = Vec2(0.0f);
    Axes::clearStick(this);
    showKnob();
}

void Joystick::showKnob() {
    if (!knob) return;
    RectTransform* k = knob.getComponent<RectTransform>();
    RectTransform* base = object().getComponent<RectTransform>();
    if (!k) return;
    // Reference pixels, unlike the screen pixels in update, because anchoredPosition is in that
    // space; y is up in both it and `value`.
    const Vec2 size = base ? base->rectSize() : Vec2(0.0f);
    const float travel = 0.5f * std::min(size.x, size.y) * (range > 0.0f ? range : 1.0f);
    k->anchoredPosition = value * travel;
}

} // namespace ll
