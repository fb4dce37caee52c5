#pragma once
// A small driving context: the physics context with a truck built in code (chassis box, four ray
// wheels, a VehicleController driven by the test), and helpers that drive it.
#include "platform/platform_types.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/raycast_vehicle.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_wheel.h"
#include "tests/unit/platform/physics/physics_test_support.h"

namespace ll::test {

class VehicleTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        registerPlatformTypes();
    }

    // A truck like the game's rescue truck: 6 t, wheels 0.5 m at (±1.06, 0.5, ±2.45), rear drive,
    // its chassis origin on the ground under it, at `position` facing +Z (or turned by `yaw`).
    static VehicleController* truck(const Vec3& position, float yaw = 0.0f) {
        SceneObject chassis = object("Truck", position);
        chassis.setRotation(quatFromEulerDegrees(Vec3(0.0f, yaw, 0.0f)));
        auto* box = chassis.addComponent<BoxCollider>();
        box->size = Vec3(2.4f, 1.6f, 8.0f);
        box->center = Vec3(0.0f, 1.5f, 0.0f);
        box->refresh();
        auto* rb = chassis.addComponent<RigidBody>();
        rb->centerOfMass = Vec3(0.0f, 0.9f, 0.0f);
        rb->angularDrag = 0.1f;
        const Vec3 spots[4] = {{-1.06f, 0.5f, 2.45f}, {1.06f, 0.5f, 2.45f}, {-1.06f, 0.5f, -2.45f}, {1.06f, 0.5f, -2.45f}};
        for (int i = 0; i < 4; ++i) {
            SceneObject w = object(i < 2 ? "FrontWheel" : "RearWheel", spots[i], chassis);
            auto* wheel = w.addComponent<VehicleWheel>();
            wheel->radius = 0.5f;
            wheel->steer = i < 2;
            wheel->drive = i >= 2;
            wheel->handbrake = i >= 2;
        }
        auto* v = chassis.addComponent<VehicleController>();
        v->playerControlled = false;
        return v;
    }

    static void drive(VehicleController* v, float throttle, float steer = 0.0f, float brake = 0.0f, bool handbrake = false) {
        DrivingInput in;
        in.throttle = throttle;
        in.steer = steer;
        in.brake = brake;
        in.handbrake = handbrake;
        v->setInput(in);
    }

    // Physics steps (0.02 s frames) until `done` holds or `maxSteps` have run; the steps run.
    template <class Done>
    static int stepsUntil(Done done, int maxSteps) {
        for (int i = 0; i < maxSteps; ++i) {
            if (done()) return i;
            steps(1);
        }
        return maxSteps;
    }
};

} // namespace ll::test
