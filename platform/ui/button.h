#pragma once
// Button: a pressable widget. A click is a pointer going down and coming up on the same button
// while it is interactable and active; it plays the interface's click sound, calls every `onClick`
// binding in order, then the listeners added by code. A non-interactable button swallows presses
// and does nothing.
#include <functional>
#include <vector>

#include "platform/ui/binding.h"

namespace ll {

class Button : public Component {
    LL_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<ButtonBinding> onClick;
    // A hold control (gas, a flight button): a finger already down that comes over it (the button
    // appears under the finger, or the finger slides onto it) presses it as if it went down there.
    bool takesHeldFinger = false;
    // Tints the renderer multiplies into the button's Image, by state.
    Vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    static void reflect(TypeBuilder<Button>& t);

    // A pointer went down on the button and has not come up yet.
    bool isPressed() const { return pressedPointers_ > 0; }
    // The tint for the current state (disabled, pressed or normal).
    Vec4 currentTint() const;
    // Interactable, enabled and on an object active in the hierarchy.
    bool canBePressed() const;

    // Runs the click now (bindings, then listeners) if the button can be pressed. The pointer
    // dispatch calls it; code may too.
    void click();
    // Called on every click after the bindings (code that owns the button, e.g. ad overlays).
    void addClickListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onDisable() override { pressedPointers_ = 0; }

private:
    int pressedPointers_ = 0;
    std::vector<std::function<void()>> listeners_;
};

// Bindings run when a pointer goes down on / comes up from this object (hold-to-act buttons).
// Like every component, it gets the events only while enabled and active, and not while the
// object's Button is non-interactable.
class PointerBindings : public Component {
    LL_COMPONENT(PointerBindings)
public:
    // Scene files name them "onPointerDown" and "onPointerUp".
    std::vector<ButtonBinding> downBindings;
    std::vector<ButtonBinding> upBindings;

    static void reflect(TypeBuilder<PointerBindings>& t);

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
};

} // namespace ll
