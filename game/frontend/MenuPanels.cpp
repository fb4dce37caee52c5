/*
 * Switches one menu panel, returning after the report when the reference holds no object.
 */
#include "game/frontend/MenuPanels.h"

namespace ll::MenuPanels {

void setActive(const Component& owner, SceneObject panel, std::string_view field, bool active) {
    if (!panel) {
        owner.reportMissing(field);
        return;
    }
    panel.setActive(active);
}

} // namespace ll::MenuPanels
