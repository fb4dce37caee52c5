#pragma once
// Checkpoint: one gate of a route. Any body entering its trigger volume activates it: it logs
// "Activate" and runs what is listening (the route's controller, while this is the current gate).
// There is no tag filter; a gate that is not current is switched off and so cannot be entered.
#include <functional>
#include <vector>

#include "platform/core/reflection.h"

namespace ll {

class Checkpoint : public Component {
    LL_COMPONENT(Checkpoint)
public:
    static constexpr const char* kActivateLog = "Activate";

    // A listener: run on activation while its owner lives.
    struct Listener {
        Ref<Component> owner;
        std::function<void()> run;
    };
    // What runs when a body enters; empty by default.
    std::vector<Listener> CheckpointActivated;

    static void reflect(TypeBuilder<Checkpoint>& t);

    void onTriggerEnter(const Contact& other) override;

    void addActivated(Component* owner, std::function<void()> run);
    // Removes every listener of `owner`.
    void removeActivated(const Component* owner);
};

} // namespace ll
