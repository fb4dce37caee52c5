#pragma once
// Joystick: an on-screen stick. A finger that goes down inside the circle of the object's
// rectangle takes the stick; dragging moves the value within the unit circle (x to the right, y
// up; the edge of the circle is full travel), and the virtual axes read it (see axes.h). Letting
// go, or the object going inactive, centres it. The knob, when given, follows the finger.
#include <string>

#include "platform/core/reflection.h"

namespace ll {

class Joystick : public Component {
    LL_COMPONENT(Joystick)
public:
    // A child with a RectTransform, moved within the circle to show the value.
    SceneObject knob;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    // Full travel at this fraction of the circle's radius.
    float range = 1.0f;
    // Values closer to the middle than this read 0.
    float deadZone = 0.05f;

    // The value now, and whether a finger holds the stick.
    Vec2 value{0.0f};
    bool dragging = false;

    static void reflect(TypeBuilder<Joystick>& t);

    void update() override;
    void onDisable() override;

private:
    void letGo();
    void showKnob();
    int finger_ = -1;
};

} // namespace ll
