#pragma once
// Pointer dispatch for the on-screen UI: turns the pointer events queued by Input into presses,
// releases and clicks on widgets, and gives the scenario runner its tap/press/release.
//
// Hit testing: among the objects active in the hierarchy under a Canvas that carry an enabled
// Image with raycastTarget or an enabled Button, the topmost whose screen rectangle holds the
// point wins (higher Canvas sortOrder first, then the one drawn later: later in depth-first
// hierarchy order). The event goes to the nearest object at or above the hit that carries a
// Button or PointerBindings (otherwise the hit itself), and to every enabled component on it.
// An object whose Button is not interactable takes the hit and does nothing with it.
//
// A pointer coming up goes to the object it went down on (if still active); it is a click when
// it comes up over that same object and its Button can still be pressed.
#include <vector>

#include "platform/ui/rect_transform.h"

namespace ll::ui {

// Installs the frame's input step (Input::beginFrame, then dispatchPointerEvents), the sandbox
// ads' first look at every press (they are drawn over the UI and take the presses that land on
// them) and the scenario reset of input and UI state. Safe to call more than once.
void initUi();

// Handles every pointer event queued since the last call, in order.
void dispatchPointerEvents();

// The object the UI would give a press at `screenPos` (after bubbling to its Button), or none.
SceneObject raycast(Vec2 screenPos);
// The topmost raycast target under the point, before bubbling.
SceneObject hitTest(Vec2 screenPos);

// A finger down / up on that object directly (the scenario's press, release and tap). An
// inactive object, or one with a non-interactable or disabled Button, ignores them; a release
// without a press does nothing. Nothing here is an error.
void pressButton(SceneObject o);
void releaseButton(SceneObject o);
void tap(SceneObject o);

// One widget in drawing order, for the renderer.
struct DrawEntry {
    SceneObject object;
    Rect rect;          // screen pixels
    float scale = 1.0f; // screen pixels per reference pixel of its canvas (font sizes)
};
// Every object active in the hierarchy under a Canvas, in drawing order (back to front).
std::vector<DrawEntry> drawList();

// Forgets presses in progress (new scenario, scene swap in tests).
void resetUi();

} // namespace ll::ui
