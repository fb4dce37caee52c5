#pragma once
// HeliControlsMobile: the four hold-to-act buttons of the helicopter levels (up, down, left,
// right). Their pointer-down and pointer-up events are bound to the handlers below; the flight
// model reads the flags every physics step through `instance`, the newest set of buttons.
#include "platform/core/reflection.h"

namespace ll {

class HeliControlsMobile : public Component {
    LL_COMPONENT(HeliControlsMobile)
public:
    // The most recently created buttons; reads empty once that component is gone.
    static Ref<HeliControlsMobile> instance;

    bool isUpButton = false;
    bool isDownButton = false;
    bool isLeftTiltButton = false;
    bool isRightTiltButton = false;

    static void reflect(TypeBuilder<HeliControlsMobile>& t);

    void awake() override;
    // Hidden buttons cannot be held (a cutscene hides the panel under a finger).
    void onDisable() override;

    void OnPointerDownUpButton() { isUpButton = true; }
    void OnPointerUpUPButton() { isUpButton = false; }
    void OnPointerDownDownButton() { isDownButton = true; }
    void OnPointerUpDownButton() { isDownButton = false; }
    void OnPointerDownLeftButton() { isLeftTiltButton = true; }
    void OnPointerUpLeftButton() { isLeftTiltButton = false; }
    void OnPointerDownRightButton() { isRightTiltButton = true; }
    void OnPointerUpRightButton() { isRightTiltButton = false; }
};

} // namespace ll
