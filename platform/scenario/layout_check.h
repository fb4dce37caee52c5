#pragma once
// The layout check behind the scenario's `expect layout`: what a player would see as broken on
// the current screen, found in the UI as it is laid out now.
//
// Among the objects shown on a canvas (active in the hierarchy), under `root` when given:
//  - two widgets that take presses (a Button, PointerBindings, an on-screen stick or the driving
//    wheel) overlap, where a press can reach them (a full-screen panel over them takes it first);
//  - a widget that is drawn (an Image, a text, a custom picture) sticks out of the screen (one
//    wholly outside it is parked there and counts as not shown);
//  - a widget that takes presses, or the lines of a text, leave the screen's safe area;
//  - a text does not fit its box at its font size, by the UI's own font metrics (a word wider
//    than the box, or more lines than its height holds);
//  - on a phone (Screen::isPhone), a widget that takes presses is less than kMinTouchMm across.
// Each fault names the objects by path.
#include <string>
#include <vector>

#include "platform/core/scene_object.h"

namespace ll {

constexpr float kMinTouchMm = 9.0f;

std::vector<std::string> layoutFaults(SceneObject root = SceneObject());

// The `screen`, `safearea` commands and `expect layout` (see the README's Scenarios section).
void registerLayoutScenario();

} // namespace ll
