#pragma once
// Input: keyboard keys by name, the pointer (mouse or first touch) and every touch, and the
// queue of pointer events for the UI. The app's event loop and the scenario runner feed it;
// game code reads it.
//
// Per-frame edges: a key or pointer that went down or up since the previous beginFrame() reads
// as down/up "this frame" from that beginFrame() until the next one. The UI's input step calls
// beginFrame() at the start of each frame's input step, so feed events between frames.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace ll {

enum class PointerPhase { Down, Move, Up };

// One event of the UI's queue.
struct PointerInput {
    int id = 0;
    PointerPhase phase = PointerPhase::Down;
    Vec2 position{0.0f};   // screen pixels, origin top-left
};

// One finger (or the mouse, id kMousePointer) that is down, or came up this frame.
struct Touch {
    int id = 0;
    Vec2 position{0.0f};
    Vec2 startPosition{0.0f};
    bool held = false;       // still down
    bool began = false;      // went down this frame
    bool ended = false;      // came up this frame
};

class Input {
public:
    static constexpr int kMousePointer = 0;

    // --- keys -----------------------------------------------------------------------------
    // Names: "A".."Z", "0".."9", "Space", "Escape", "Return", "Tab", "Backspace", "Left",
    // "Right", "Up", "Down", "LeftShift", "RightShift", "LeftControl", "RightControl",
    // "LeftAlt", "RightAlt", "F1".."F12". Letters are accepted in either case.
    static bool isKnownKey(std::string_view name);
    // The canonical spelling of a key name, or empty when unknown.
    static std::string canonicalKey(std::string_view name);
    // Feed: a key held or released. Unknown names are logged and ignored.
    static void setKey(std::string_view name, bool held);
    static bool key(std::string_view name);       // held now
    static bool keyDown(std::string_view name);   // went down this frame
    static bool keyUp(std::string_view name);     // came up this frame
    static bool anyKey();
    // Our key name for an SDL scancode, or empty for keys the game does not use.
    static std::string keyNameForSdlScancode(int scancode);

    // --- pointer and touches ----------------------------------------------------------------
    // Feed: a finger (or the mouse as kMousePointer) went down, moved or came up. Each also
    // queues the event for the UI (at most 1024 wait; beyond that the oldest are dropped). A move
    // or up of a pointer that is not down is ignored.
    static void pointerDown(int id, Vec2 position);
    static void pointerMove(int id, Vec2 position);
    static void pointerUp(int id, Vec2 position);
    // What is drawn over the whole game (the sandbox ads) sees each press first: a press the
    // catcher takes (returns true for) never becomes a touch nor reaches the UI's queue, and that
    // finger's moves and coming up are ignored with it. Null: nothing catches.
    using PressCatcher = std::function<bool(int id, Vec2 position)>;
    static void setPressCatcher(PressCatcher catcher);

    // The primary pointer: the earliest touch still down (or the last one seen).
    static Vec2 pointerPosition();
    static bool pointerHeld();
    static bool pointerWentDown();   // this frame
    static bool pointerWentUp();     // this frame
    // Every touch down now or ended this frame, in the order they went down.
    static const std::vector<Touch>& touches();
    static int touchCount();         // touches held now

    // --- frame --------------------------------------------------------------------------------
    // Rolls the per-frame edges (see above), then runs the frame steps added below.
    static void beginFrame();
    // Input that other packages add (device tilt, virtual axes, on-screen sticks) rolls its own
    // per-frame state here, after the keys and touches; adding a key again replaces its step.
    static void addFrameStep(const std::string& key, std::function<void()> step);
    // Takes the queued pointer events (the UI's dispatch).
    static std::vector<PointerInput> takePointerEvents();
    // Everything released and forgotten (new scenario).
    static void reset();
};

} // namespace ll
