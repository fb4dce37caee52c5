#pragma once
// EnabledList: the components of one type whose onEnable has run and onDisable not since, kept
// by the components themselves, so that what a frame needs of them (the cameras that draw, the
// places a map shows) is not found by searching the whole world.
#include <algorithm>
#include <vector>

#include "platform/core/component.h"

namespace ll {

// The listed components that are live, enabled and active in a showing scene, in scene order
// (depth first, an object's components before its children), as a search of the world would
// list them.
std::vector<Component*> inSceneOrder(const std::vector<Component*>& listed);

template <class T>
class EnabledList {
public:
    // From the member's onEnable.
    void join(T* c) {
        if (std::find(members_.begin(), members_.end(), c) == members_.end()) members_.push_back(c);
    }
    // From its onDisable and onDestroy.
    void leave(T* c) { members_.erase(std::remove(members_.begin(), members_.end(), c), members_.end()); }

    std::vector<T*> inSceneOrder() const {
        const std::vector<Component*> ordered = ll::inSceneOrder(members_);
        std::vector<T*> out;
        out.reserve(ordered.size());
        for (Component* c : ordered) out.push_back(static_cast<T*>(c));
        return out;
    }

private:
    std::vector<Component*> members_;
};

} // namespace ll
