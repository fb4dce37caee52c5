#pragma once
// TargetFollower: what a component that follows an object offers to the game, whatever package
// provides it: a chase camera its target, a minimap its tracked player. Game code points it at a
// vehicle without knowing the package (a component implements it beside deriving from Component).
#include "platform/core/world.h"

namespace ll {

class TargetFollower {
public:
    virtual ~TargetFollower() = default;
    // The object followed now; none when it has none.
    virtual SceneObject followTarget() const = 0;
    virtual void setFollowTarget(SceneObject target) = 0;

    // The first live component on `o` that follows a target, or null.
    static TargetFollower* on(SceneObject o) {
        if (!o) return nullptr;
        for (Component* c : o.components())
            if (!c->isDestroyed())
                if (auto* f = dynamic_cast<TargetFollower*>(c)) return f;
        return nullptr;
    }
};

} // namespace ll
