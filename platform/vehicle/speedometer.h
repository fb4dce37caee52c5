#pragma once
// Speedometer: the driving HUD's speed readout. Every frame it shows the speed of the vehicle the
// chase camera follows, in whole km/h (forwards or backwards alike), on its label.
#include "platform/core/reflection.h"

namespace ll {

class ChaseCamera;
class TextLabel;

class Speedometer : public Component {
    LL_COMPONENT(Speedometer)
public:
    Ref<ll::ChaseCamera> chaseCamera;   // whose target is the vehicle driven
    Ref<TextLabel> readout;              // shows the number alone ("48")
    int kmh = 0;                         // what it shows now

    static void reflect(TypeBuilder<Speedometer>& t);

    void update() override;
    // Whole km/h for a speed in m/s.
    static int kmhOf(float metresPerSecond);

private:
    int shown_ = -1;
};

} // namespace ll
