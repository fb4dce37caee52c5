#include "game/level/Checkpoint.h"

#include <algorithm>

#include "platform/host/log.h"

namespace ll {

void Checkpoint::reflect(TypeBuilder<Checkpoint>& t) {
    t.property<int>("CheckpointActivated",
                    [](const Checkpoint& c) { return static_cast<int>(c.CheckpointActivated.size()); });
}

void Checkpoint::onTriggerEnter(const Contact&) {
    Log::info(kActivateLog);
    // A listener may remove itself (the controller moving on to the next gate) or add others
    // while the list runs: the listeners present at entry run, each at most once.
    const std::vector<Listener> listeners = CheckpointActivated;
    for (const Listener& l : listeners)
        if (l.owner && l.run) l.run();
}

void Checkpoint::addActivated(Component* owner, std::function<void()> run) {
    CheckpointActivated.push_back({Ref<Component>(owner), std::move(run)});
}

void Checkpoint::removeActivated(const Component* owner) {
    std::erase_if(CheckpointActivated, [owner](const Listener& l) { return l.owner.get() == owner || !l.owner; });
}

} // namespace ll
