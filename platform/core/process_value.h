#pragma once
// Process-wide values (a component's static members: the selected truck, the level's time left)
// outlive scenes, so every run must find them as the game starts. Each is declared once with its
// initial value, and that declaration also enrols it for the reset between runs:
//
//   int32_t TruckSwitchManager::SELECTED_TRUCK = processValue(TruckSwitchManager::SELECTED_TRUCK, 0);
//
// The engine's resetForRun puts every enrolled value back to the value it was declared with.
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace ll {

namespace ProcessValues {
// Enrols a restore action; used by processValue.
void enrol(std::function<void()> restore);
// Puts every enrolled value back to its initial value, in the order they were declared.
void resetAll();
// How many values are enrolled (for tests and diagnostics).
std::size_t count();
} // namespace ProcessValues

// Returns `initial` for the definition of `value` and enrols `value` to be restored to it.
template <class T>
T processValue(T& value, std::type_identity_t<T> initial) {
    ProcessValues::enrol([&value, initial] { value = initial; });
    return initial;
}

} // namespace ll
