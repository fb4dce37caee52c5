/*
 * Moves the object by a step each frame while the pointer is held, sized by how far the pointer is
 * from where the press began. That origin stays fixed during the press, so a pointer held still
 * away from it keeps the camera moving.
 */
#include "game/controls/CameraDragMove.h"

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/screen.h"

namespace ll {

void CameraDragMove::reflect(TypeBuilder<CameraDragMove>& t) {
    t.field("dragSpeed", &CameraDragMove::dragSpeed)
        .state("dragOrigin", &CameraDragMove::dragOrigin)
        .field("cameraDragging", &CameraDragMove::cameraDragging)
        .field("outerLeft", &CameraDragMove::outerLeft)
        .field("outerRight", &CameraDragMove::outerRight);
}

void CameraDragMove::update() {
    const Vec2 p = Input::pointerPosition();
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    // The outer fifth of the screen on either side switches dragging on.
    if (p.x < 0.2f * w || p.x > w + w * -0.2f) cameraDragging = true;
    if (!cameraDragging) return;
    // The first frame of a press only records the origin; measuring at once would use the previous
    // press's origin.
    if (Input::pointerWentDown()) {
        dragOrigin = Vec3(p, 0.0f);
        return;
    }
    if (!Input::pointerHeld()) return;
    // The drag in the main camera's viewport units (a full-screen camera: pixels / screen width).
    float viewportX;
    if (const Camera* cam = Camera::current()) {
        viewportX = cam->screenToViewportPoint(Vec3(p, 0.0f), w, h).x - cam->screenToViewportPoint(dragOrigin, w, h).x;
    } else {
        viewportX = (p.x - dragOrigin.x) / w;
    }
    // With a full-screen camera 1000 pixels wide, a press at 400 held at 500 gives 0.1, times a
    // dragSpeed of 2 is 0.2 units per frame.
    const Vec3 move(viewportX * dragSpeed, 0.0f, 0.0f);
    const Vec3 at = object().position();
    // Each limit stops only movement towards it, so a camera resting at outerRight can still be
    // dragged left.
    if (move.x > 0.0f) {
        if (at.x < outerRight) object().setPosition(at + move);
    } else if (at.x > outerLeft) {
        object().setPosition(at + move);
    }
}

} // namespace ll
