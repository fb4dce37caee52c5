/*
 * Chooses what the vehicle heads for and lets go of the controls. Each frame update() finds the
 * player's vehicle and passes it to fly() or drive(), which both ask currentGoal() for their
 * target. That call also renews the cached handles and buttons once lookupAge_, advanced by
 * update(), has run past a second. release() is the common way out when the vehicle or the goal is
 * gone or the component is disabled.
 */
#include "game/autopilot/Autopilot.h"

#include "game/autopilot/autopilot_support.h"
#include "game/controls/HelicopterController.h"
#include "game/level/Checkpoint.h"
#include "game/level/CheckpointController.h"
#include "game/level/DestinationManager.h"
#include "game/world/MidleVideoManager.h"
#include "platform/input/axes.h"
#include "platform/input/gamepad.h"
#include "platform/time/time.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_events.h"
#include "platform/vehicle/vehicle_controller.h"

namespace ll {

using namespace autopilot;

void Autopilot::reflect(TypeBuilder<Autopilot>& t) {
    t.field("cruiseSpeed", &Autopilot::cruiseSpeed)
        .field("cornerAcceleration", &Autopilot::cornerAcceleration)
        .field("braking", &Autopilot::braking)
        .field("flightHeight", &Autopilot::flightHeight)
        .field("obeySignals", &Autopilot::obeySignals)
        .state("goalName", &Autopilot::goalName)
        .state("targetSpeed", &Autopilot::targetSpeed)
        .state("replans", &Autopilot::replans)
        .state("reason", &Autopilot::reason);
}

void Autopilot::refreshLookups() {
    lookupAge_ = 0.0f;
    // Handles are kept instead of pointers because a component may be destroyed before the next
    // lookup; currentGoal() resolves and checks each one when it uses it.
    auto handles = [](auto list) {
        std::vector<ComponentHandle> out;
        for (auto* c : list) out.push_back(c->handle());
        return out;
    };
    checkpointControllers_ = handles(live<CheckpointController>(true));
    midTriggers_ = handles(live<MidleVideoManager>(true));
    destinations_ = handles(live<DestinationManager>(true));
    buttons_.clear();
    for (PointerBindings* p : live<PointerBindings>(true))
        for (const ButtonBinding& b : p->downBindings) buttons_.push_back({b.method, p->object()});
}

// Gives the first surviving object bound to that method, or an empty one. The list is filled
// through currentGoal(), so that has to run first, as it does in fly().
SceneObject Autopilot::button(const char* downMethod) {
    for (const auto& [method, o] : buttons_)
        if (method == downMethod && o) return o;
    return {};
}

SceneObject Autopilot::currentGoal(Vec3& point) {
    // The age starts at 1e9, so the first call fills the lists. With frames of 0.25 s, the fourth
    // reaches exactly 1.0 and the fifth renews them.
    if (lookupAge_ > 1.0f) refreshLookups();
    World& w = World::instance();
    auto activeOf = [&w](ComponentHandle h) -> Component* {
        Component* c = w.component(h);
        return c && !c->isDestroyed() && c->isActiveAndEnabled() ? c : nullptr;
    };
    // A controller without a current checkpoint, or whose checkpoint is switched off, is passed
    // over, which lets the later goals take their turn.
    for (ComponentHandle h : checkpointControllers_)
        if (auto* c = static_cast<CheckpointController*>(activeOf(h)))
            if (Checkpoint* cp = c->CurrentCheckpoint.get())
                if (cp->object().activeInHierarchy()) {
                    point = volumeCentre(cp->object());
                    return cp->object();
                }
    for (ComponentHandle h : midTriggers_)
        if (Component* m = activeOf(h)) {
            point = volumeCentre(m->object());
            return m->object();
        }
    for (ComponentHandle h : destinations_)
        if (Component* d = activeOf(h)) {
            point = volumeCentre(d->object());
            return d->object();
        }
    // `point` is left as it was, so callers must test the returned object first.
    return {};
}

void Autopilot::onDisable() { release(); }

void Autopilot::release() {
    Gamepad::setAxis(GamepadAxis::LeftX, 0.0f);
    Gamepad::setAxis(GamepadAxis::RightTrigger, 0.0f);
    Gamepad::setAxis(GamepadAxis::LeftTrigger, 0.0f);
    Axes::clearStick(this);
    if (upHeld_) ui::releaseButton(button("OnPointerDownUpButton"));
    if (downHeld_) ui::releaseButton(button("OnPointerDownDownButton"));
    // With the flags cleared, repeated calls, one per frame while no vehicle is found, leave the
    // lift buttons alone.
    upHeld_ = downHeld_ = false;
}

void Autopilot::update() {
    // Unscaled, so lookups keep ageing when game time is slowed or stopped.
    const float dt = Time::unscaledDeltaTime();
    lookupAge_ += dt;
    // The search runs again only when the remembered vehicle is gone, inactive or no longer tagged
    // as the player's.
    if (!vehicle_ || !vehicle_.activeInHierarchy() || !vehicle_.compareTag("Player"))
        vehicle_ = World::instance().findWithTag("Player");
    const SceneObject vehicle = vehicle_;
    if (!vehicle) {
        release();
        return;
    }
    if (vehicle.getComponent<HelicopterController>()) fly(vehicle, dt);
    else if (vehicle.getComponent<VehicleController>()) drive(vehicle, dt);
}

} // namespace ll
