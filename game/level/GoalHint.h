#pragma once
// GoalHint: the line of advice on the play screen names what to do next ("Drive to the crash on
// Market Street", "Bring the patient to the hospital"). It shows the words of the minimap's
// current goal, and changes the moment that goal changes: the next gate, the accident, the
// destination once the patient is aboard.
#include <string>

#include "platform/core/reflection.h"

namespace ll {

class Minimap;
class TextLabel;

class GoalHint : public Component {
    LL_COMPONENT(GoalHint)
public:
    Ref<Minimap> Map;
    Ref<TextLabel> Hint;
    // Shown while no goal is on (the level is won, or has none).
    std::string idleText;

    static void reflect(TypeBuilder<GoalHint>& t);
    void onEnable() override;
    void update() override;

private:
    void refresh(bool force);
    ComponentHandle shown_;
    bool any_ = false;
};

} // namespace ll
