#pragma once
// ControlPanel: the keyboard panel of the designers' desktop test environment. Every physics step
// it tells its listeners which of its eight keys are held, and the music key starts the music.
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/input/key_code.h"

namespace ll {

class AudioSource;

// A key's place in `keyCodes`.
enum class PressedKeyCode : int {
    SpeedUpPressed = 0,
    SpeedDownPressed = 1,
    ForwardPressed = 2,
    BackPressed = 3,
    LeftPressed = 4,
    RightPressed = 5,
    TurnLeftPressed = 6,
    TurnRightPressed = 7,
};

// A list of listeners called with the held keys; each subscription has an id to leave by.
class KeyPressedEvent {
public:
    using Listener = std::function<void(const std::vector<PressedKeyCode>&)>;
    int subscribe(Listener fn) {
        listeners_.emplace_back(++lastId_, std::move(fn));
        return lastId_;
    }
    void unsubscribe(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    bool empty() const { return listeners_.empty(); }
    void operator()(const std::vector<PressedKeyCode>& keys) const {
        // A listener may leave while being called: call a copy.
        const auto copy = listeners_;
        for (const auto& [id, fn] : copy) fn(keys);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int lastId_ = 0;
};

class ControlPanel : public Component {
    LL_COMPONENT(ControlPanel)
public:
    Ref<AudioSource> MusicSound;
    KeyCode SpeedUp = "Space";
    KeyCode SpeedDown = "C";
    KeyCode Forward = "W";
    KeyCode Back = "S";
    KeyCode Left = "A";
    KeyCode Right = "D";
    KeyCode TurnLeft = "Q";
    KeyCode TurnRight = "E";
    KeyCode MusicOffOn = "M";
    // The eight keys in the order of PressedKeyCode (set on creation).
    std::vector<KeyCode> keyCodes;
    KeyPressedEvent KeyPressed;

    static void reflect(TypeBuilder<ControlPanel>& t);

    void awake() override;
    void fixedUpdate() override;
    // The positions in keyCodes of the keys held now, ascending.
    std::vector<PressedKeyCode> heldKeys() const;
};

} // namespace ll
