#pragma once
namespace ll {
// Registers every component type of the engine with the reflection registry, and each
// subsystem's scenario commands and expectation forms beside its types. Safe to call again.
void registerPlatformTypes();
} // namespace ll
