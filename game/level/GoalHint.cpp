/*
 * Polls the minimap's current goal each frame and rewrites the label only when the goal's handle
 * differs from the last one shown.
 */
#include "game/level/GoalHint.h"

#include "platform/minimap/minimap.h"
#include "platform/ui/text_label.h"

namespace ll {

void GoalHint::reflect(TypeBuilder<GoalHint>& t) {
    t.field("Map", &GoalHint::Map).field("Hint", &GoalHint::Hint).field("idleText", &GoalHint::idleText);
}

void GoalHint::onEnable() { refresh(true); }

void GoalHint::update() { refresh(false); }

void GoalHint::refresh(bool force) {
    Minimap* map = Map.get();
    TextLabel* hint = Hint.get();
    if (!map || !hint) return;
    MinimapMarker* goal = map->currentGoal();
    const ComponentHandle h = goal ? goal->handle() : ComponentHandle{};
    // Without `any_`, a first look that finds no goal would match the empty `shown_` and skip the
    // idle text.
    if (!force && any_ && h == shown_) return;
    shown_ = h;
    any_ = true;
    hint->setText(goal && !goal->label.empty() ? goal->label : idleText);
}

} // namespace ll
