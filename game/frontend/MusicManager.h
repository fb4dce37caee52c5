#pragma once
// MusicManager: one menu music object plays across the menu scenes. The first menu scene's music
// object becomes the instance and survives scene loads; every later menu scene brings its own,
// which removes itself when it finds the instance alive. Once a scene past the menus (build index
// above 3) is current, the surviving object removes itself, and the next menu scene's music takes
// over.
#include "platform/core/reflection.h"

namespace ll {

class MusicManager : public Component {
    LL_COMPONENT(MusicManager)
public:
    // The build index of the last scene in which the menu music plays.
    static constexpr int kLastMenuBuildIndex = 3;

    // The live menu music; a destroyed one counts as none.
    static Ref<MusicManager> instance;

    static void reflect(TypeBuilder<MusicManager>& t);

    // First frame: becomes the instance, or leaves when one is alive.
    void start() override;
    // Every frame: survives loads within the menus, leaves past them.
    void update() override;

private:
    void leave();
    bool leaving_ = false;
};

} // namespace ll
