#pragma once
// The menu scenes hold their screens as panels; several menu components switch them. A panel
// reference the designer left empty is reported once per use, naming the component, its object
// and the field, and the other panels still switch.
#include <string_view>

#include "platform/core/component.h"

namespace ll::MenuPanels {

// Activates or deactivates `panel`; an empty or destroyed reference is reported, naming `field`.
void setActive(const Component& owner, SceneObject panel, std::string_view field, bool active);

} // namespace ll::MenuPanels
