/*
 * Keeps the held state of the four helicopter buttons and publishes the component that holds it.
 * Pointer events set and clear the flags, awake makes the component reachable through `instance`,
 * and disabling it releases everything.
 */
#include "game/controls/HeliControlsMobile.h"

#include "platform/core/process_value.h"
#include "platform/scenario/scenario_api.h"

namespace ll {

Ref<HeliControlsMobile> HeliControlsMobile::instance = processValue(HeliControlsMobile::instance, {});

// The handlers are registered under text names, so a binding that refers to one by name depends on
// these strings staying the same.
void HeliControlsMobile::reflect(TypeBuilder<HeliControlsMobile>& t) {
    t.global("instance", &HeliControlsMobile::instance)
        .state("isUpButton", &HeliControlsMobile::isUpButton)
        .state("isDownButton", &HeliControlsMobile::isDownButton)
        .state("isLeftTiltButton", &HeliControlsMobile::isLeftTiltButton)
        .state("isRightTiltButton", &HeliControlsMobile::isRightTiltButton)
        .method("OnPointerDownUpButton", &HeliControlsMobile::OnPointerDownUpButton)
        .method("OnPointerUpUPButton", &HeliControlsMobile::OnPointerUpUPButton)
        .method("OnPointerDownDownButton", &HeliControlsMobile::OnPointerDownDownButton)
        .method("OnPointerUpDownButton", &HeliControlsMobile::OnPointerUpDownButton)
        .method("OnPointerDownLeftButton", &HeliControlsMobile::OnPointerDownLeftButton)
        .method("OnPointerUpLeftButton", &HeliControlsMobile::OnPointerUpLeftButton)
        .method("OnPointerDownRightButton", &HeliControlsMobile::OnPointerDownRightButton)
        .method("OnPointerUpRightButton", &HeliControlsMobile::OnPointerUpRightButton);
}

// The last to awake replaces any earlier one.
void HeliControlsMobile::awake() { instance = this; }

// Otherwise a flag whose pointer-up never arrives would stay true. After re-enabling, a new press
// is needed.
void HeliControlsMobile::onDisable() {
    isUpButton = isDownButton = isLeftTiltButton = isRightTiltButton = false;
}

} // namespace ll
