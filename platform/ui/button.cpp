/*
 * Tracks how many pointers are down on a button, derives its tint from that, and runs its clicks;
 * PointerBindings runs bindings on the down and up events themselves. The pointer handlers of
 * Button only count, and the click sequence starts when click() is called.
 */
#include "platform/ui/button.h"

#include "platform/audio/ui_sound.h"

namespace ll {

void Button::reflect(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("takesHeldFinger", &Button::takesHeldFinger)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor)
        .property<bool>("pressed", [](const Button& b) { return b.isPressed(); })
        .method("click", &Button::click);
}

bool Button::canBePressed() const { return interactable && isActiveAndEnabled() && !isDestroyed(); }

// The disabled tint wins even while a pointer is held, since clearing `interactable` leaves the
// pointer count alone.
Vec4 Button::currentTint() const {
    if (!interactable) return disabledColor;
    return isPressed() ? pressedColor : normalColor;
}

void Button::click() {
    if (!canBePressed()) return;
    UiSound::click();
    const std::string where = "Button on " + object().path();
    // Copies: a handler may change the bindings or add listeners.
    const std::vector<ButtonBinding> bindings = onClick;
    for (const ButtonBinding& b : bindings) b.invoke(where);
    // Copied after the bindings have run, so a listener added by a binding is called in this same
    // click, while one added by a listener waits for the next.
    const auto listeners = listeners_;
    for (const auto& fn : listeners)
        if (fn) fn();
}

void Button::onPointerDown(const PointerEvent&) { ++pressedPointers_; }

void Button::onPointerUp(const PointerEvent&) {
    // With two fingers down, lifting one leaves the count at 1 and the button pressed. The guard
    // matters after onDisable has zeroed the count: a late up would make it -1, and the next press
    // would then not show.
    if (pressedPointers_ > 0) --pressedPointers_;
}

void PointerBindings::reflect(TypeBuilder<PointerBindings>& t) {
    t.field("onPointerDown", &PointerBindings::downBindings).field("onPointerUp", &PointerBindings::upBindings);
}

void PointerBindings::onPointerDown(const PointerEvent&) {
    const std::string where = "PointerBindings on " + object().path();
    // The loop runs over a copy because a binding may change the list it came from.
    const std::vector<ButtonBinding> bindings = downBindings;
    for (const ButtonBinding& b : bindings) b.invoke(where);
}

void PointerBindings::onPointerUp(const PointerEvent&) {
    const std::string where = "PointerBindings on " + object().path();
    const std::vector<ButtonBinding> bindings = upBindings;
    for (const ButtonBinding& b : bindings) b.invoke(where);
}

} // namespace ll
