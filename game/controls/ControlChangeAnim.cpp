/*
 * Writes the steering choice into static flags of VehicleSettings, which belong to no single
 * component; awake therefore resets them instead of relying on their defaults. The chooser panel
 * is separate: opening or closing it drives the animator and swaps the two buttons, without
 * touching the steering flags.
 */
#include "game/controls/ControlChangeAnim.h"

#include "platform/host/log.h"
#include "platform/ui/animator.h"
#include "platform/vehicle/vehicle_settings.h"

namespace ll {

void ControlChangeAnim::reflect(TypeBuilder<ControlChangeAnim>& t) {
    t.field("showBTN", &ControlChangeAnim::showBTN)
        .field("hideBTN", &ControlChangeAnim::hideBTN)
        .field("mAnimator", &ControlChangeAnim::mAnimator)
        .method("useBTNnow", &ControlChangeAnim::useBTNnow)
        .method("useStreeingNow", &ControlChangeAnim::useStreeingNow)
        .method("useTiltNow", &ControlChangeAnim::useTiltNow)
        .method("showControlNow", &ControlChangeAnim::showControlNow)
        .method("hideControlNow", &ControlChangeAnim::hideControlNow);
}

// The player's choice is not kept: each gameplay scene starts with the buttons.
void ControlChangeAnim::awake() { useBTNnow(); }

// Buttons have no flag of their own: they are the scheme in use when both flags are off.
void ControlChangeAnim::useBTNnow() {
    VehicleSettings::useSteeringWheel = false;
    VehicleSettings::useTilt = false;
}

// Each scheme method writes both flags, so going from tilt to wheel cannot leave the two on
// together.
void ControlChangeAnim::useStreeingNow() {
    VehicleSettings::useSteeringWheel = true;
    VehicleSettings::useTilt = false;
}

void ControlChangeAnim::useTiltNow() {
    VehicleSettings::useSteeringWheel = false;
    VehicleSettings::useTilt = true;
}

// The two parameters always go as a pair, so the panel is either showing or hiding.
void ControlChangeAnim::setPanel(bool showing) {
    Animator* a = mAnimator.get();
    if (!a) {
        Log::error(object().path() + ": ControlChangeAnim has no mAnimator; the chooser panel cannot move");
        return;
    }
    a->setBool("isShowing", showing);
    a->setBool("isHidding", !showing);
}

// The buttons swap even when setPanel finds no animator and only logs the error.
void ControlChangeAnim::showControlNow() {
    setPanel(true);
    showBTN.setActive(false);
    hideBTN.setActive(true);
}

void ControlChangeAnim::hideControlNow() {
    setPanel(false);
    showBTN.setActive(true);
    hideBTN.setActive(false);
}

} // namespace ll
