/*
 * Runs the truck shop: it shows the cash balance, shows each of four slots as for sale or bought,
 * and carries out purchases. awake loads the purchase flags, start calls refresh to draw the
 * panel, and a successful purchase ends in refresh again. The code works on slot numbers 1 to 4,
 * which slot() maps to the matching members and shopSlotKey to the stored flag. The balance lives
 * in the static GameManager::PLAYER_CASH, which refresh reloads from the store.
 */
#include "game/progress/vehicleLockManager.h"

#include <string>

#include "game/frontend/MenuPanels.h"
#include "game/level/GameManager.h"
#include "game/progress/ProgressKeys.h"
#include "platform/host/log.h"
#include "platform/store/progress_store.h"
#include "platform/ui/text_label.h"

namespace ll {

void vehicleLockManager::reflect(TypeBuilder<vehicleLockManager>& t) {
    t.field("plyerCash", &vehicleLockManager::plyerCash)
        .field("outOfCash", &vehicleLockManager::outOfCash)
        .field("truckHolder", &vehicleLockManager::truckHolder)
        .field("buyBTN1", &vehicleLockManager::buyBTN1)
        .field("buyBTN2", &vehicleLockManager::buyBTN2)
        .field("buyBTN3", &vehicleLockManager::buyBTN3)
        .field("buyBTN4", &vehicleLockManager::buyBTN4)
        .field("playBTN1", &vehicleLockManager::playBTN1)
        .field("playBTN2", &vehicleLockManager::playBTN2)
        .field("playBTN3", &vehicleLockManager::playBTN3)
        .field("playBTN4", &vehicleLockManager::playBTN4)
        .field("priceBTN1", &vehicleLockManager::priceBTN1)
        .field("priceBTN2", &vehicleLockManager::priceBTN2)
        .field("priceBTN3", &vehicleLockManager::priceBTN3)
        .field("priceBTN4", &vehicleLockManager::priceBTN4)
        .state("firstTruckPrice", &vehicleLockManager::firstTruckPrice)
        .state("secondTruckPrice", &vehicleLockManager::secondTruckPrice)
        .state("thirdTruckPrice", &vehicleLockManager::thirdTruckPrice)
        .state("forthTruckPrice", &vehicleLockManager::forthTruckPrice)
        .state("firstTruckIsLocked", &vehicleLockManager::firstTruckIsLocked)
        .state("secondTruckIsLocked", &vehicleLockManager::secondTruckIsLocked)
        .state("thridTruckIsLocked", &vehicleLockManager::thridTruckIsLocked)
        .state("forthTruckIsLocked", &vehicleLockManager::forthTruckIsLocked)
        .method("refresh", &vehicleLockManager::refresh)
        .method("unlockFirstTruck", &vehicleLockManager::unlockFirstTruck)
        .method("unlockSecondTruck", &vehicleLockManager::unlockSecondTruck)
        .method("unlockThirdTruck", &vehicleLockManager::unlockThirdTruck)
        .method("unlockForthTruck", &vehicleLockManager::unlockForthTruck)
        .method("unlockVehicleONE", &vehicleLockManager::unlockVehicleONE)
        .method("unlockVehicleTWO", &vehicleLockManager::unlockVehicleTWO)
        .method("unlockVehicleThird", &vehicleLockManager::unlockVehicleThird)
        .method("unlockVehicleForth", &vehicleLockManager::unlockVehicleForth)
        .method("ShowOutOfCash", &vehicleLockManager::ShowOutOfCash)
        .method("backToSelection", &vehicleLockManager::backToSelection);
}

// Gathers one slot's members as pointers, so a write through the result, such as the flag in
// purchase, changes the component itself. The initialisers go by position: number, price, flag,
// buy button, play button, price tag.
vehicleLockManager::Slot vehicleLockManager::slot(int number) {
    switch (number) {
        case 1: return {1, &firstTruckPrice, &firstTruckIsLocked, &buyBTN1, &playBTN1, &priceBTN1};
        case 2: return {2, &secondTruckPrice, &secondTruckIsLocked, &buyBTN2, &playBTN2, &priceBTN2};
        case 3: return {3, &thirdTruckPrice, &thridTruckIsLocked, &buyBTN3, &playBTN3, &priceBTN3};
        // Any number other than 1 to 3 lands on the fourth slot, whereas shopSlotKey gives an
        // empty key outside 1 to 4. Callers must therefore pass 1 to 4.
        default: return {4, &forthTruckPrice, &forthTruckIsLocked, &buyBTN4, &playBTN4, &priceBTN4};
    }
}

// In this class the flags are read from the store only here; refresh redraws from the members.
void vehicleLockManager::awake() {
    const ProgressStore& store = ProgressStore::instance();
    firstTruckIsLocked = store.getInt(ProgressKeys::shopSlotKey(1));
    Log::info(std::to_string(firstTruckIsLocked) + kFlagLogText);
    secondTruckIsLocked = store.getInt(ProgressKeys::shopSlotKey(2));
    thridTruckIsLocked = store.getInt(ProgressKeys::shopSlotKey(3));
    forthTruckIsLocked = store.getInt(ProgressKeys::shopSlotKey(4));
}

void vehicleLockManager::start() { refresh(); }

// Cash comes from the store and replaces the value in memory, so a balance changed only in memory
// is lost here. A missing cash label is reported without keeping the slots from being drawn.
void vehicleLockManager::refresh() {
    GameManager::PLAYER_CASH = ProgressStore::instance().getInt(ProgressKeys::playerCash);
    if (plyerCash)
        plyerCash->setText(std::to_string(GameManager::PLAYER_CASH));
    else
        reportMissing("plyerCash");
    unlockFirstTruck();
    unlockSecondTruck();
    unlockThirdTruck();
    unlockForthTruck();
}

// Flag 0 shows the buy button and hides play; 1 or more hides the buy button and price tag and
// shows play. A negative flag touches nothing.
void vehicleLockManager::applySlot(int number) {
    const Slot s = slot(number);
    const std::string n = std::to_string(number);
    const int32_t f = *s.flag;
    if (f < 0) return;   // left as laid out
    const bool bought = f >= 1;
    MenuPanels::setActive(*this, *s.buy, "buyBTN" + n, !bought);
    // The tag is only ever hidden: an unbought slot relies on the layout to show it.
    if (bought) MenuPanels::setActive(*this, *s.tag, "priceBTN" + n, false);
    MenuPanels::setActive(*this, *s.play, "playBTN" + n, bought);
}

// These four take no argument, so each slot can be redrawn through a reflected method name of its
// own.
void vehicleLockManager::unlockFirstTruck() { applySlot(1); }
void vehicleLockManager::unlockSecondTruck() { applySlot(2); }
void vehicleLockManager::unlockThirdTruck() { applySlot(3); }
void vehicleLockManager::unlockForthTruck() { applySlot(4); }

// Works in a fixed order: check the balance, write the store, update memory, redraw. Each early
// return leaves both the cash and the flag in memory as they were.
void vehicleLockManager::purchase(int number) {
    const Slot s = slot(number);
    const int32_t price = *s.price;
    // Having exactly the price is enough: 500 in cash buys a truck costing 500 and leaves 0.
    if (GameManager::PLAYER_CASH < price) {
        ShowOutOfCash();
        return;
    }
    // The new balance and the slot's flag in one transaction: a game killed in between must not
    // keep the money and lose the vehicle.
    ProgressStore::Batch purchase;
    // The new balance is worked out without changing PLAYER_CASH yet: with 800 in cash and a price
    // of 500, the batch holds 300 and the flag 1.
    purchase.setInt(ProgressKeys::playerCash, GameManager::PLAYER_CASH - price).setInt(ProgressKeys::shopSlotKey(number), 1);
    if (!ProgressStore::instance().write(purchase)) {
        Log::error("Shop slot " + std::to_string(number) + ": the purchase could not be stored; nothing was bought");
        return;
    }
    // Memory follows only once the write has succeeded. The flag has to be set here because
    // refresh reloads the cash but not the flags; without it the slot would still be drawn as for
    // sale.
    GameManager::PLAYER_CASH -= price;
    *s.flag = 1;
    refresh();
}

void vehicleLockManager::unlockVehicleONE() { purchase(1); }
void vehicleLockManager::unlockVehicleTWO() { purchase(2); }
void vehicleLockManager::unlockVehicleThird() { purchase(3); }
void vehicleLockManager::unlockVehicleForth() { purchase(4); }

// The message takes the place of the trucks, so the two are not shown together; backToSelection
// reverses both switches.
void vehicleLockManager::ShowOutOfCash() {
    MenuPanels::setActive(*this, truckHolder, "truckHolder", false);
    MenuPanels::setActive(*this, outOfCash, "outOfCash", true);
}

// No refresh is needed, since a purchase refused for lack of cash changed neither balance nor
// flags.
void vehicleLockManager::backToSelection() {
    MenuPanels::setActive(*this, truckHolder, "truckHolder", true);
    MenuPanels::setActive(*this, outOfCash, "outOfCash", false);
}

} // namespace ll
