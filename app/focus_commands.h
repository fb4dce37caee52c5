#pragma once
// Scenario commands that act as the window does when the app loses focus or goes to the background.
namespace ll::app {

class Window;

// `focus lost|gained` (the window loses or regains focus) and `background` / `foreground` (the app
// goes to the background and comes back). A run starts in the foreground, whatever the one before
// it did.
void registerFocusScenarioCommands(Window& window);

} // namespace ll::app
