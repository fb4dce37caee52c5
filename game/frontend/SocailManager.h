#pragma once
// SocailManager: the start-menu panel's options. Whenever the start menu opens it shows the
// start-menu panel, turns the sound on, makes sure the cash key exists and puts the game back to
// normal speed. Its buttons switch the sound, open the studio's pages, open the level selection,
// store the (empty) player name and quit.
//
// In a menu scene that also has the panel switcher, the switcher's choice of panel stands after
// the first frame (see GameScenesManager): if the switcher has already routed in this frame, the
// start menu hands the panels back to it right after its own first-frame steps.
#include <string>

#include "platform/core/reflection.h"

namespace ll {

class SocailManager : public Component {
    LL_COMPONENT(SocailManager)
public:
    // Visible while the sound is off / on.
    SceneObject SoundOnBtn;
    SceneObject SoundOffBtn;
    // The four panels.
    SceneObject StartMenuScene;
    SceneObject ShopScene;
    SceneObject levelSelectionScene;
    SceneObject loadingScene;

    static void reflect(TypeBuilder<SocailManager>& t);

    // First frame: start-menu panel, sound on (stored 1), cash key created if absent, speed 1.
    void start() override;

    void SoundOn();
    void SoundOff();
    // Asks the host to open `link`; the host refuses anything but web and mail addresses.
    void openThisLink(const std::string& link);
    // Opens the level selection (despite the name).
    void gotoShop();
    // Stores the empty text as the player name.
    void getUserName();
    void quitGame();

private:
    void setSound(bool on);
};

} // namespace ll
