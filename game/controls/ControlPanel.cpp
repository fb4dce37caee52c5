/*
 * Polls the keys on every physics step and passes the held ones to the KeyPressed listeners, then
 * handles the music key separately. Listeners are called even when no key is held, with an empty
 * list, so they can notice a release.
 */
#include "game/controls/ControlPanel.h"

#include "platform/audio/audio_source.h"

namespace ll {

void ControlPanel::reflect(TypeBuilder<ControlPanel>& t) {
    t.field("MusicSound", &ControlPanel::MusicSound)
        .field("SpeedUp", &ControlPanel::SpeedUp)
        .field("SpeedDown", &ControlPanel::SpeedDown)
        .field("Forward", &ControlPanel::Forward)
        .field("Back", &ControlPanel::Back)
        .field("Left", &ControlPanel::Left)
        .field("Right", &ControlPanel::Right)
        .field("TurnLeft", &ControlPanel::TurnLeft)
        .field("TurnRight", &ControlPanel::TurnRight)
        .field("MusicOffOn", &ControlPanel::MusicOffOn)
        .state("keyCodes", &ControlPanel::keyCodes);
}

// The order must match PressedKeyCode, because heldKeys turns an index straight into that enum: W
// and D held give 2 and 5. Keys reassigned after this copy are not picked up.
void ControlPanel::awake() { keyCodes = {SpeedUp, SpeedDown, Forward, Back, Left, Right, TurnLeft, TurnRight}; }

std::vector<PressedKeyCode> ControlPanel::heldKeys() const {
    std::vector<PressedKeyCode> held;
    for (size_t i = 0; i < keyCodes.size(); ++i)
        if (keyCodes[i].held()) held.push_back(static_cast<PressedKeyCode>(i));
    return held;
}

void ControlPanel::fixedUpdate() {
    const std::vector<PressedKeyCode> held = heldKeys();
    if (!KeyPressed.empty()) KeyPressed(held);
    // The volume test keeps a held key from calling play again on every step once the music is at
    // full volume.
    if (MusicOffOn.held())
        if (AudioSource* music = MusicSound.get(); music && music->volume != 1.0f) {
            music->setVolume(1.0f);
            music->play();
        }
}

} // namespace ll
