#pragma once
namespace ll {
// Adds the ad commands and expectations to the scenario runner: `ads NETWORK WHAT STATE`,
// `clearads`, `expect adcalls|adrequests|adshown ...` and `expect adbanners ...` (the banners on
// screen now), and a reset that, at every scenario start, empties the ad journals, puts every
// sandbox network back to filled and forgets the registered ad facade.
void registerAdScenarioCommands();
} // namespace ll
