/*
 * Gives the menu components one shared check for panel references: an unset one ends in an error
 * line and an early return, not a switch.
 */
#include "game/frontend/MenuPanels.h"

#include <string>

#include "platform/host/log.h"

namespace ll::MenuPanels {

void reportMissing(const Component& owner, std::string_view field) {
    Log::error(owner.typeName() + " on " + owner.object().path() + ": " + std::string(field) + " is not set");
}

void setActive(const Component& owner, SceneObject panel, std::string_view field, bool active) {
    if (!panel) {
        reportMissing(owner, field);
        return;
    }
    panel.setActive(active);
}

} // namespace ll::MenuPanels
