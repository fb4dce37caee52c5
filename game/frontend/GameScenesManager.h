#pragma once
// GameScenesManager: the menu's panel switcher. When a menu scene opens it shows the panel that
// the way the player left the last level asks for (GameManager::Scene: 0 start menu, 1 loading,
// i.e. the same level again, 2 level selection; any other code leaves the panels as laid out),
// then asks the ad facade for the big banner.
//
// Agreement with the start menu: SocailManager shows the start-menu panel on its own first frame,
// and the engine does not order the first frames of different components. Whichever runs second,
// the choice made here stands: when this component runs second its routing simply comes later,
// and when the start menu runs second it hands the panels back through `reapplyRoute`, which
// repeats this frame's routing (and nothing else: the banner is asked for once). Both happen
// within the first-frame pass, before any input of that frame is handled.
#include <cstdint>

#include "platform/core/reflection.h"

namespace ll {

class GameScenesManager : public Component {
    LL_COMPONENT(GameScenesManager)
public:
    // The four panels.
    SceneObject StartMenuScene;
    SceneObject ShopScene;
    SceneObject levelSelectionScene;
    SceneObject loadingScene;

    static void reflect(TypeBuilder<GameScenesManager>& t);

    // First frame: routes by the return code, then asks for the big banner.
    void start() override;

    // Start menu (code 0).
    void Idle();
    // Loading panel (code 1): the level that was running loads again.
    void goToLoading();
    // Level selection (code 2).
    void goToLevelSelection();
    // Shop panel (a button).
    void goToShop();

    // Repeats the routing of this component's first frame if that was the current frame; false
    // (and nothing changes) at any later moment or before it has routed.
    bool reapplyRoute();

private:
    // Shows the panel for `code`; false for a code that routes nowhere.
    bool route(int32_t code);
    int64_t routedFrame_ = -1;
};

} // namespace ll
