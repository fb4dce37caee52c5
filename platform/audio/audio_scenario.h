#pragma once
namespace ll {
// Adds the sound's scenario expectation forms: `expect volume VALUE [~TOL]` (the listener),
// `expect playing SELECTOR` and `expect pitch SELECTOR VALUE [~TOL]` (its AudioSource).
void registerAudioScenario();
} // namespace ll
