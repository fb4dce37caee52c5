#pragma once
namespace ll {
// Adds the physics commands and expectations to the scenario runner: `move SELECTOR X Y Z`,
// `moveto SELECTOR OTHER` and `expect kinematic SELECTOR true|false`.
void registerPhysicsScenarioCommands();
} // namespace ll
