/*
 * Runs a route as a chain: each activation of the current gate calls CheckpointActivated, which
 * advances CheckpointId and hands the next gate to SetCurrentCheckpoint. That method is the one
 * place where the controller starts listening to a gate.
 */
#include "game/level/CheckpointController.h"

#include <string>

namespace ll {

void CheckpointController::reflect(TypeBuilder<CheckpointController>& t) {
    t.field("CheckpointsList", &CheckpointController::CheckpointsList)
        .field("Arrow", &CheckpointController::Arrow)
        .state("CurrentCheckpoint", &CheckpointController::CurrentCheckpoint)
        .state("CheckpointId", &CheckpointController::CheckpointId)
        .method("CheckpointActivated", &CheckpointController::CheckpointActivated);
}

void CheckpointController::start() {
    if (CheckpointsList.empty()) return;
    for (const Ref<Checkpoint>& checkpoint : CheckpointsList)
        if (checkpoint) checkpoint->object().setActive(false);
    CheckpointId = 0;
    SetCurrentCheckpoint(CheckpointsList[0].get());
}

void CheckpointController::SetCurrentCheckpoint(Checkpoint* checkpoint) {
    // The old gate is released before the new one is set up, so a gate listed twice in a row is
    // switched off, then listened to and switched on again.
    if (Checkpoint* previous = CurrentCheckpoint.get()) {
        previous->object().setActive(false);
        previous->removeActivated(this);
    }
    CurrentCheckpoint = checkpoint;
    if (!checkpoint) {
        // With no gate listening, nothing can advance the route any more.
        reportMissing("CheckpointsList[" + std::to_string(CheckpointId) + "]", "the route stops there");
        return;
    }
    checkpoint->addActivated(this, [this] { CheckpointActivated(); });
    pointAt(*checkpoint);
    // Switched on last, so the listener and the pointer are in place before anything can enter.
    checkpoint->object().setActive(true);
}

void CheckpointController::CheckpointActivated() {
    CheckpointId += 1;
    // With three gates the index goes 0, 1, 2; entering the last makes it 3, which ends the route.
    if (CheckpointId < static_cast<int32_t>(CheckpointsList.size())) {
        SetCurrentCheckpoint(CheckpointsList[CheckpointId].get());
        return;
    }
    // The route is done: no gate stays, and the pointer goes.
    if (Checkpoint* last = CurrentCheckpoint.get()) {
        last->object().setActive(false);
        last->removeActivated(this);
    }
    if (LookAtTargetController* arrow = Arrow.get())
        arrow->object().setActive(false);
    else
        reportMissing("Arrow");
}

void CheckpointController::pointAt(Checkpoint& checkpoint) {
    if (LookAtTargetController* arrow = Arrow.get())
        arrow->Target = checkpoint.object();
    else
        reportMissing("Arrow");
}

} // namespace ll
