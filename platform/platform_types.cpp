/*
 * Fills the process-wide type registry with the platform's component classes, one add call per
 * class, and runs each subsystem's own registration function between those calls. The includes
 * follow from that: a class named as a template argument needs its header here, and so does each
 * free function called below.
 */
#include "platform/platform_types.h"

#include "platform/audio/audio_scenario.h"
#include "platform/audio/audio_source.h"
#include "platform/core/reflection.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_scenario.h"
#include "platform/ui/joystick.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_scenario.h"
#include "platform/physics/rigid_body.h"
#include "platform/minimap/minimap.h"
#include "platform/minimap/target_pointer.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_scenario.h"
#include "platform/render/render_settings.h"
#include "platform/render/ui_model_view.h"
#include "platform/scenario/layout_check.h"
#include "platform/scenario/scenario_probe.h"
#include "platform/traffic/road_network.h"
#include "platform/traffic/traffic_spawner.h"
#include "platform/traffic/traffic_stop.h"
#include "platform/scenario/transform_expectations.h"
#include "platform/ui/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/store/store_scenario.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_scenario.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/impact_feedback.h"
#include "platform/vehicle/speedometer.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"
#include "platform/vehicle/vehicle_wheel.h"

namespace ll {

// Works as one straight list with no branches, and neither returns nor checks a result, so a
// caller learns nothing about how a registration went. A new component needs both its include
// above and an add line here; with the include alone, this function would not register it.
void registerPlatformTypes() {
    // Bound by reference so that the adds below land in the shared registry itself and not in a
    // local copy.
    auto& r = TypeRegistry::instance();
    r.add<Camera>();
    r.add<MeshRenderer>();
    r.add<Light>();
    r.add<RenderSettings>();
    r.add<UiModelView>();
    // The free functions in this list take no arguments, so r is not handed to them; whatever they
    // register into, they must reach by themselves.
    registerLayoutScenario();
    registerRenderScenario();
    r.add<Canvas>();
    r.add<RectTransform>();
    r.add<Image>();
    r.add<TextLabel>();
    r.add<Button>();
    r.add<PointerBindings>();
    r.add<Slider>();
    r.add<Animator>();
    registerUiScenario();
    r.add<AudioSource>();
    registerAudioScenario();
    registerStoreScenario();
    r.add<ScenarioProbe>();
    r.add<RigidBody>();
    r.add<Collider>();
    r.add<BoxCollider>();
    r.add<SphereCollider>();
    r.add<CapsuleCollider>();
    r.add<MeshCollider>();
    registerPhysicsScenarioCommands();
    r.add<RoadNetwork>();
    r.add<TrafficStop>();
    r.add<TrafficSpawner>();
    r.add<MinimapMarker>();
    r.add<Minimap>();
    r.add<MinimapIcon>();
    r.add<TargetPointer>();
    // Not an add on r but a separate setup call, so calling this function does more than fill in
    // the type list.
    installInputDevices();
    registerInputScenario();
    r.add<Joystick>();
    registerTransformExpectations();
    r.add<VehicleSettings>();
    r.add<VehicleWheel>();
    r.add<VehicleController>();
    r.add<DrivingControls>();
    r.add<ChaseCamera>();
    r.add<Speedometer>();
    r.add<ImpactFeedback>();
    r.add<ImpactSpark>();
}

} // namespace ll
