/*
 * Puts the start menu into a fixed opening state and answers its buttons. On start it sets the
 * panels, stored sound flag, listener volume and time scale, then lets a panel switcher found in
 * the scene apply its route over that choice. Later sound changes go through setSound, which moves
 * the buttons, the stored flag and the volume together.
 */
#include "game/frontend/SocailManager.h"

#include "game/frontend/GameScenesManager.h"
#include "game/frontend/MenuPanels.h"
#include "game/progress/ProgressKeys.h"
#include "platform/audio/audio_listener.h"
#include "platform/host/host.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"

namespace ll {

void SocailManager::reflect(TypeBuilder<SocailManager>& t) {
    t.field("SoundOnBtn", &SocailManager::SoundOnBtn)
        .field("SoundOffBtn", &SocailManager::SoundOffBtn)
        .field("StartMenuScene", &SocailManager::StartMenuScene)
        .field("ShopScene", &SocailManager::ShopScene)
        .field("levelSelectionScene", &SocailManager::levelSelectionScene)
        .field("loadingScene", &SocailManager::loadingScene)
        .method("SoundOn", &SocailManager::SoundOn)
        .method("SoundOff", &SocailManager::SoundOff)
        .method("openThisLink", &SocailManager::openThisLink)
        .method("gotoShop", &SocailManager::gotoShop)
        .method("getUserName", &SocailManager::getUserName)
        .method("quitGame", &SocailManager::quitGame);
}

void SocailManager::start() {
    MenuPanels::setActive(*this, StartMenuScene, "StartMenuScene", true);
    MenuPanels::setActive(*this, ShopScene, "ShopScene", false);
    MenuPanels::setActive(*this, levelSelectionScene, "levelSelectionScene", false);
    MenuPanels::setActive(*this, loadingScene, "loadingScene", false);
    // The sound is on whenever the start menu opens; the buttons stay as they are.
    ProgressStore& store = ProgressStore::instance();
    // The stored flag is overwritten without being read, so a mute from an earlier visit ends
    // here.
    store.setInt(ProgressKeys::SoundControll, 1);
    AudioListener::setVolume(1.0f);
    // Written only when the key is absent, so an existing balance survives a return to the menu.
    if (!store.hasKey(ProgressKeys::playerCash)) store.setInt(ProgressKeys::playerCash, 0);
    Time::setTimeScale(1.0f);

    // The panel switcher of this scene routed earlier in this same first-frame pass: its choice
    // stands.
    if (auto* router = findObjectOfType<GameScenesManager>()) router->reapplyRoute();
}

void SocailManager::setSound(bool on) {
    // Hides the button for the state just chosen and then shows its opposite: with on = true,
    // SoundOnBtn goes and SoundOffBtn appears.
    MenuPanels::setActive(*this, on ? SoundOnBtn : SoundOffBtn, on ? "SoundOnBtn" : "SoundOffBtn", false);
    MenuPanels::setActive(*this, on ? SoundOffBtn : SoundOnBtn, on ? "SoundOffBtn" : "SoundOnBtn", true);
    ProgressStore::instance().setInt(ProgressKeys::SoundControll, on ? 1 : 0);
    AudioListener::setVolume(on ? 1.0f : 0.0f);
}

void SocailManager::SoundOn() { setSound(true); }
void SocailManager::SoundOff() { setSound(false); }

void SocailManager::openThisLink(const std::string& link) { Host::openURL(link); }

void SocailManager::gotoShop() {
    // Swaps just these two panels; ShopScene and loadingScene keep the state they had.
    MenuPanels::setActive(*this, levelSelectionScene, "levelSelectionScene", true);
    MenuPanels::setActive(*this, StartMenuScene, "StartMenuScene", false);
}

void SocailManager::getUserName() { ProgressStore::instance().setText(ProgressKeys::playerName, ""); }

void SocailManager::quitGame() { Host::quit(); }

} // namespace ll
