#pragma once
namespace ll {
// Registers every component type of the engine with the reflection registry.
void registerPlatformTypes();
} // namespace ll
