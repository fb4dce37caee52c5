#pragma once
// CheckpointController: drives a route of checkpoints in order. On the first frame every gate is
// switched off and the first becomes current: it is switched on, the controller listens to it and
// the pointer faces it. Entering the current gate hides it and makes the next one current; after
// the last one no gate remains and the pointer is switched off. An empty route changes nothing.
#include <cstdint>
#include <vector>

#include "game/level/Checkpoint.h"
#include "game/level/LookAtTargetController.h"
#include "platform/core/reflection.h"

namespace ll {

class CheckpointController : public Component {
    LL_COMPONENT(CheckpointController)
public:
    // --- designer fields -------------------------------------------------------------------------
    std::vector<Ref<Checkpoint>> CheckpointsList;   // in route order
    Ref<LookAtTargetController> Arrow;              // turns toward the current gate

    // --- set by code -----------------------------------------------------------------------------
    Ref<Checkpoint> CurrentCheckpoint;   // none until the first frame
    int32_t CheckpointId = 0;            // index of the current gate in the route

    static void reflect(TypeBuilder<CheckpointController>& t);

    void start() override;

    void SetCurrentCheckpoint(Checkpoint* checkpoint);
    // The current gate was entered.
    void CheckpointActivated();

private:
    void pointAt(Checkpoint& checkpoint);
};

} // namespace ll
