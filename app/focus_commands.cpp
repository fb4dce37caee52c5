/*
 * Registers scenario commands that drive the same Window calls as real window events do, so a
 * script can change focus without a display. The lambdas hold the window by reference, so it must
 * outlive the commands.
 */
#include "app/focus_commands.h"

#include "app/window.h"
#include "platform/engine/engine.h"
#include "platform/scenario/scenario_api.h"

namespace ll::app {

void registerFocusScenarioCommands(Window& window) {
    using scenario::Args;
    using scenario::ScenarioError;
    scenario::registerCommand("focus", [&window](const Args& args) {
        if (args.size() != 1 || (args[0] != "lost" && args[0] != "gained"))
            throw ScenarioError("usage: focus lost|gained");
        if (args[0] == "lost")
            window.enterBackground();
        else
            window.leaveBackground();
    });
    scenario::registerCommand("background", [&window](const Args& args) {
        if (!args.empty()) throw ScenarioError("usage: background");
        window.enterBackground();
    });
    scenario::registerCommand("foreground", [&window](const Args& args) {
        if (!args.empty()) throw ScenarioError("usage: foreground");
        window.leaveBackground();
    });
    // Does nothing when the window is already in the foreground, so the hook runs only after a
    // script that ended in the background.
    Engine::addRunReset("focus", [&window] { window.leaveBackground(); });
}

} // namespace ll::app
