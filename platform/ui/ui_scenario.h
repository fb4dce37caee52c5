#pragma once
namespace ll {
// Adds the UI's scenario commands and expectation forms: `tap`, `press` and `release SELECTOR`
// (a finger on that object's button), and `expect text`, `interactable`, `slider`, `color` and
// `animator`, which read the widgets.
void registerUiScenario();
} // namespace ll
