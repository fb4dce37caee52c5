#pragma once
// TruckSwitchManager: keeps, before the first frame, the one truck body that the player picked in
// the garage carousel and destroys the other two; runs the power button (the truck pulls harder
// and revs higher while powered up) and the scheme buttons of the truck's panel.
#include <cstdint>

#include "platform/core/reflection.h"

namespace ll {

class VehicleController;

class TruckSwitchManager : public Component {
    LL_COMPONENT(TruckSwitchManager)
public:
    // The truck variant to drive, 0 to 2; set by the garage carousel, 0 in a new process.
    static int32_t SELECTED_TRUCK;

    SceneObject p1;        // kept for truck 0
    SceneObject p3;        // kept for truck 1
    SceneObject p4;        // kept for truck 2
    SceneObject CarCam;    // the road vehicle's camera, switched on before the first frame
    SceneObject btn6x;     // power button shown in normal power
    SceneObject btn4x;     // power button shown while powered up
    SceneObject streeing;  // scheme button named for the steering wheel
    SceneObject btns;      // scheme button named for the buttons
    SceneObject tlit;      // scheme button named for tilt
    // The truck the power mode acts on; when empty, the VehicleController on this object or the
    // nearest one above it.
    Ref<VehicleController> mVehicle;

    bool isPoweredUP = false;
    bool isStreering = false;

    // Power mode: the offsets over the truck's own engine while powered up. The defaults are the
    // offsets in normal power (none); the added values are worked out before the first frame.
    float defaultEngineTourque = 0.0f;
    float defaultEngineRPM = 0.0f;
    float defaultTruckSpeed = 0.0f;
    float addedEngineTourque = 0.0f;
    float addedEngineRPM = 0.0f;
    float addedTruckSpeed = 0.0f;

    static void reflect(TypeBuilder<TruckSwitchManager>& t);

    void start() override;

    void switchManager(int truck);
    void nowInP1();
    void nowInP3();
    void nowInP4();
    void useBTNnow();
    void useStreeingNow();
    void useTiltNow();
    void toggleControls();
    void changePower();
    void toggleGear();

private:
    VehicleController* vehicle() const;
    void applyPower();
};

} // namespace ll
