#pragma once
// SelectionManager: the garage's vehicle carousel. Left and right step through three vehicle
// displays with their descriptions, wrapping at both ends; a select button stores the truck
// variant to drive and opens the level selection; the back button reloads the start menu.
#include <cstdint>
#include <vector>

#include "platform/core/reflection.h"

namespace ll {

class SelectionManager : public Component {
    LL_COMPONENT(SelectionManager)
public:
    // Scene the back button loads.
    static constexpr const char* kStartMenuScene = "StartMenu";
    // Carousel positions 0 to kPositions - 1, whatever the arrays hold.
    static constexpr int kPositions = 3;

    // Vehicle displays and their descriptions, one per position.
    std::vector<SceneObject> vehicles;
    std::vector<SceneObject> descriptions;
    SceneObject ShopScene;
    SceneObject levelSelectionScene;

    static void reflect(TypeBuilder<SelectionManager>& t);

    // Creation: the game back at normal speed.
    void awake() override;

    void moveRight();
    void moveLeft();
    // Exactly entry `number` of `vehicles` active.
    void showAndHide(int number);
    // Exactly entry `number` of `descriptions` active.
    void changeDiscription(int number);
    // A select button: stores `num` as the truck variant and opens the level selection.
    void vehiclesSelection(int num);
    void backToMain();

private:
    void showOnly(const std::vector<SceneObject>& entries, int number);
    // Current position; the layout shows position 0.
    int32_t index = 0;
};

} // namespace ll
