#pragma once
// CarHolderSwitch: keeps the one vehicle rig the running level is played with and clears away the
// others. All ten levels share the gameplay scene, which holds two road-vehicle rigs and the
// helicopter rig; on creation the rig of `currentLevel` is switched on, the chase camera (road
// rigs only) and the minimap follow it, the traffic spawner rides along with it, and the other
// rigs go, with the objects only the unused kind of vehicle needs (the helicopter's objects for a
// road level, the on-screen driving controls for a helicopter level). A level number outside
// 0 to 9 leaves the scene as designed.
#include <array>
#include <cstdint>

#include "platform/core/reflection.h"

namespace ll {

class CarHolderSwitch : public Component {
    LL_COMPONENT(CarHolderSwitch)
public:
    // The rig each level is played with, by level number: 1 and 2 the road rigs, 3 the helicopter.
    static constexpr std::array<int, 10> kRigOfLevel = {1, 1, 3, 1, 3, 1, 2, 1, 1, 2};
    // The rig of level `levelNum`, or 0 for a number without one.
    static int rigOf(int levelNum) {
        return levelNum >= 0 && levelNum < static_cast<int>(kRigOfLevel.size()) ? kRigOfLevel[levelNum] : 0;
    }

    SceneObject Player1;          // first road-vehicle rig
    SceneObject Player2;          // second road-vehicle rig
    SceneObject Player3;          // helicopter rig
    SceneObject DrvCamera;        // carries the driving package's chase camera
    SceneObject DrvCanvas;        // the driving package's on-screen controls
    SceneObject Map;              // carries the minimap
    SceneObject HelicopterAsset;  // objects only the helicopter rig needs
    SceneObject trafficSpawner;   // the traffic package's spawner

    static void reflect(TypeBuilder<CarHolderSwitch>& t);

    // Creation: sets up the rig of the running level.
    void awake() override;

    void switchCar(int levelNum);
    void CarPlayer1();
    void CarPlayer2();
    void CarPlayer3();

private:
    // Points the follower on `holder` (chase camera, minimap) at `rig`.
    void follow(SceneObject holder, const char* field, SceneObject rig) const;
    // Hangs the traffic spawner under `rig`, at its origin.
    void carryTraffic(SceneObject rig) const;
    void activate(SceneObject o, const char* field) const;
    void destroy(SceneObject o, const char* field) const;
};

} // namespace ll
