#pragma once
// vehicleLockManager: the buying side of the garage. Four vehicle slots with fixed prices; a slot
// not yet bought shows its buy button and price tag, a bought one its play button. Buying takes
// the price from the cash, stores the new balance and the slot's purchase flag, and refreshes the
// panel; too little cash opens the out-of-cash panel instead. The cash balance shows as a plain
// number.
//
// A purchase is stored as two writes (balance, then flag). If the balance cannot be stored the
// purchase is not made; if the flag cannot be stored the balance is put back, so a failing store
// never takes the cash without the vehicle.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/reflection.h"

namespace ll {

class TextLabel;

class vehicleLockManager : public Component {
    LL_COMPONENT(vehicleLockManager)
public:
    static constexpr const char* kFlagLogText = " this is my value";

    // --- designer fields -------------------------------------------------------------------------
    Ref<TextLabel> plyerCash;
    // Inactive as laid out.
    SceneObject outOfCash;
    // The vehicle display, hidden while the out-of-cash panel shows.
    SceneObject truckHolder;
    SceneObject buyBTN1, buyBTN2, buyBTN3, buyBTN4;
    SceneObject playBTN1, playBTN2, playBTN3, playBTN4;
    SceneObject priceBTN1, priceBTN2, priceBTN3, priceBTN4;

    static void reflect(TypeBuilder<vehicleLockManager>& t);

    // Creation: reads the four purchase flags.
    void awake() override;
    // First frame: the refresh.
    void start() override;

    // Reads the cash into GameManager::PLAYER_CASH, shows it, and applies the four slots.
    void refresh();
    void unlockFirstTruck();
    void unlockSecondTruck();
    void unlockThirdTruck();
    void unlockForthTruck();

    // Buy buttons.
    void unlockVehicleONE();
    void unlockVehicleTWO();
    void unlockVehicleThird();
    void unlockVehicleForth();

    void ShowOutOfCash();
    // The out-of-cash panel's button.
    void backToSelection();

private:
    struct Slot {
        int number;   // 1 to 4
        int32_t* price;
        int32_t* flag;
        SceneObject* buy;
        SceneObject* play;
        SceneObject* tag;
    };
    Slot slot(int number);
    void applySlot(int number);
    void purchase(int number);

    // Prices, fixed when the component is made.
    int32_t firstTruckPrice = 5000;
    int32_t secondTruckPrice = 10000;
    int32_t thirdTruckPrice = 15000;
    int32_t forthTruckPrice = 25000;
    // Stored purchase flags: 1 bought, 0 not.
    int32_t firstTruckIsLocked = 0;
    int32_t secondTruckIsLocked = 0;
    int32_t thridTruckIsLocked = 0;
    int32_t forthTruckIsLocked = 0;
};

} // namespace ll
