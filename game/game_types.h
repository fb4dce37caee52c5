#pragma once
namespace ll {
// Registers every component type of the game with the reflection registry (scene files, buttons,
// delayed calls and scenarios find them by name).
void registerGameTypes();
} // namespace ll
