#!/usr/bin/env python3
"""Writes the vehicle rigs as object trees (content/prefabs/*.json) and the drive test scene
(tests/scenes/DriveTest.json) that holds all of them.

The generated files are committed; the build never runs this script. Run tools/gen_all after
changing a rig here.

Every object path inside a rig is absolute and assumes the gameplay scene's layout (see
content/prefabs/README.md): the three rigs under /PlayerHolder, the driving camera and controls
at /DrvCamera and /DrvCanvas, the helicopter's camera and controls under /HelicopterAsset.
Layout of the on-screen controls is in reference pixels of a 1280x720 canvas (origin
bottom-left, y up).
"""
import os

from scenekit import at, binding, camera, canvas, generated, image, json_text, label, levels_of, mesh, obj, rect, stretch, write_outputs, WHITE

HOLDER = "/PlayerHolder"
TRUCK = HOLDER + "/TruckRig"
AMBULANCE = HOLDER + "/AmbulanceRig"
HELI = HOLDER + "/HelicopterRig"
DRV_CAMERA = "/DrvCamera"
DRV_CANVAS = "/DrvCanvas"
HELI_ASSET = "/HelicopterAsset"

BUTTON = [0.16, 0.45, 0.82, 0.85]
BUTTON_RED = [0.80, 0.22, 0.20, 0.85]
BUTTON_GREEN = [0.20, 0.62, 0.30, 0.85]
BUTTON_GREY = [0.30, 0.33, 0.38, 0.85]
PANEL = [0.09, 0.12, 0.18, 0.92]
YELLOW = [1.0, 0.85, 0.1, 1.0]


# --- building blocks ---------------------------------------------------------------------------

# The rigs' cameras see from 0.3 m to 800 m.
CLIPS = dict(near=0.3, far=800.0)


def button(name, anchor, pos, size, color, on_click=(), sprite="button", text=None, active=True, extra=(),
           hold=False):
    """`hold`: a control held down (gas, steering, flight): a finger already down presses it when it
    appears under the finger."""
    children = [obj("Label", [stretch(), label(text, 20)])] if text else None
    if text and sprite != "button":
        # A picture and a name: the picture above, the name below it, on a plain button.
        children = [obj("Icon", [rect((0.5, 0.64), (0.5, 0.64), size=(min(size) * 0.52,) * 2),
                                 image(WHITE, sprite=sprite, raycast=False)]),
                    obj("Label", [rect((0, 0.04), (1, 0.38)), label(text, 20)])]
        sprite = "button"
    b = {"type": "Button", "onClick": list(on_click)}
    if hold:
        b["takesHeldFinger"] = True
    return obj(name, [at(pos, size, anchor), image(color, sprite=sprite), b] + list(extra), children, active=active)


def hold_button(name, anchor, pos, size, color, down, up, sprite, text=None):
    """A hold-to-act button: its pointer-down and pointer-up events call `down` and `up`."""
    return button(name, anchor, pos, size, color, sprite=sprite, text=text, hold=True,
                  extra=[{"type": "PointerBindings", "onPointerDown": [down], "onPointerUp": [up]}])


def played_with(vehicle):
    """The levels played with `vehicle`, as a rig's comment lists them ("0 1 3")."""
    return " ".join(str(n) for n in levels_of(vehicle))


# --- road vehicles -----------------------------------------------------------------------------

def wheels(prefix_mesh, spots, radius, front_steers=True, rear_drive=True):
    names = ["WheelFL", "WheelFR", "WheelRL", "WheelRR"]
    out = []
    for i, (name, spot) in enumerate(zip(names, spots)):
        front = i < 2
        out.append(obj(name, [
            mesh(prefix_mesh),
            {"type": "VehicleWheel", "radius": radius, "steer": front and front_steers,
             "drive": (not front) if rear_drive else front, "handbrake": not front},
        ], pos=spot))
    return out


def mounted_cameras(left, right, front):
    """The three views the camera buttons switch to (looked up by their tags)."""
    return [
        obj("LeftCamera", [camera(5, 60.0, **CLIPS)], tag="Camera1", pos=left[0], rot=left[1]),
        obj("RightCamera", [camera(5, 60.0, **CLIPS)], tag="Camera2", pos=right[0], rot=right[1]),
        obj("FrontCamera", [camera(5, 70.0, **CLIPS)], tag="Camera3", pos=front[0], rot=front[1]),
    ]


def impact_feedback(rig, min_speed=3.0):
    """Crashes shaken, heard and sparking; the sound plays from the rig's ImpactSound child."""
    return {"type": "ImpactFeedback", "minImpactSpeed": min_speed, "fullImpactSpeed": 14.0,
            "impactSound": rig + "/ImpactSound", "sparkCount": 18, "cooldown": 0.3,
            "quietTags": ["Pedestrain", "FemalePedestrain"]}


def impact_sound():
    return obj("ImpactSound", [{"type": "AudioSource", "clip": "impact", "loop": False, "playOnAwake": False,
                                "volume": 0.9}])


def vehicle_controller(**tuning):
    c = {"type": "VehicleController", "playerControlled": True}
    c.update(tuning)
    return c


TRUCK_TUNING = dict(
    mass=6000, maxMotorTorque=9000, maxRpm=6000, idleRpm=800, gearRatio=12, reverseTorqueFactor=0.5,
    maxReverseSpeed=7, brakeTorque=6000, handbrakeTorque=12000, airDrag=4,
    maxSteerAngle=35, highSpeedSteerAngle=10, steerNarrowSpeed=25, steerSpeed=2.5,
    suspensionRestLength=0.35, suspensionTravel=0.3, suspensionStiffness=150000,
    suspensionCompressionDamping=15000, suspensionReboundDamping=20000, maxSuspensionForce=250000,
    tyreGrip=1.2, rollInfluence=0.3, rollingResistance=0.015, handbrakeGrip=0.45, airAngularDamping=2,
    engineSound=TRUCK, idlePitch=0.6, maxPitch=1.8)

AMBULANCE_TUNING = dict(
    mass=3500, maxMotorTorque=5000, maxRpm=6000, idleRpm=800, gearRatio=9.6, reverseTorqueFactor=0.5,
    maxReverseSpeed=7, brakeTorque=3500, handbrakeTorque=7000, airDrag=3,
    maxSteerAngle=38, highSpeedSteerAngle=10, steerNarrowSpeed=25, steerSpeed=3,
    suspensionRestLength=0.3, suspensionTravel=0.25, suspensionStiffness=86000,
    suspensionCompressionDamping=7800, suspensionReboundDamping=10500, maxSuspensionForce=150000,
    tyreGrip=1.2, rollInfluence=0.3, rollingResistance=0.015, handbrakeGrip=0.45, airAngularDamping=2,
    engineSound=AMBULANCE, idlePitch=0.7, maxPitch=1.9)


def truck_panel():
    """The truck's own buttons: power (two faces) and the scheme cycle (three faces)."""
    tsm = "TruckSwitchManager"
    cca = "ControlChangeAnim"
    schemes = [
        # The face shows the scheme a press switches to; both components hear the press.
        ("SchemeWheel", "wheel", "useStreeingNow", "Wheel", True),
        ("SchemeTilt", "arrow", "useTiltNow", "Tilt", False),
        ("SchemeButtons", "button", "useBTNnow", "Buttons", False),
    ]
    kids = [
        button("PowerNormal", (1, 0), (-80, 322), (120, 104), BUTTON_GREEN,
               [binding(TRUCK, tsm, "changePower")], text="Power"),
        button("PowerBoost", (1, 0), (-80, 322), (120, 104), BUTTON_RED,
               [binding(TRUCK, tsm, "changePower")], text="Boost"),
    ]
    for name, sprite, method, text, active in schemes:
        kids.append(button(name, (0, 1), (74, -150), (104, 104), BUTTON_GREY,
                           [binding(DRV_CANVAS, cca, method), binding(TRUCK, tsm, method)], sprite=sprite, text=text,
                           active=active))
    return obj("TruckPanel", [canvas(3)], kids)


def truck_rig():
    info_wheels = [(-1.06, 0.5, 2.45), (1.06, 0.5, 2.45), (-1.06, 0.5, -2.45), (1.06, 0.5, -2.45)]
    variants = [
        obj("p1", [mesh("truck_p1_body")], active=False, comment="ladder truck, truck index 0"),
        obj("p3", [mesh("truck_p3_body")], active=False, comment="heavy rescue truck, truck index 1"),
        obj("p4", [mesh("truck_p4_body")], active=False, comment="pumper, truck index 2"),
    ]
    # Out beside the cab's front corners, past the mirrors (which reach 1.47 m out at 3.7 m ahead),
    # looking ahead and a little outwards: the road, not the flank; and above the bumper.
    cams = mounted_cameras(((-2.4, 2.5, 2.8), (10, -6, 0)), ((2.4, 2.5, 2.8), (10, 6, 0)),
                           ((0.0, 2.9, 4.3), (6, 0, 0)))
    panel = TRUCK + "/TruckPanel"
    return obj("TruckRig", [
        {"type": "RigidBody", "centerOfMass": [0, 0.9, 0], "angularDrag": 0.1},
        {"type": "BoxCollider", "size": [2.5, 2.3, 8.2], "center": [0, 1.75, 0]},
        vehicle_controller(**TRUCK_TUNING),
        {"type": "AudioSource", "clip": "engine", "loop": True, "playOnAwake": True, "volume": 0.6},
        {"type": "TruckSwitchManager", "p1": TRUCK + "/p1", "p3": TRUCK + "/p3", "p4": TRUCK + "/p4",
         "CarCam": DRV_CAMERA, "btn6x": panel + "/PowerNormal", "btn4x": panel + "/PowerBoost",
         "streeing": panel + "/SchemeWheel", "btns": panel + "/SchemeButtons", "tlit": panel + "/SchemeTilt",
         "mVehicle": TRUCK},
        impact_feedback(TRUCK),
    ], variants + wheels("wheel_truck", info_wheels, 0.5) + cams + [truck_panel(), impact_sound()],
        tag="Player", active=False, pos=(0, 0.5, 0),
        comment="rescue truck rig, levels " + played_with("truck"))


def ambulance_rig():
    info_wheels = [(-0.94, 0.4, 1.85), (0.94, 0.4, 1.85), (-0.94, 0.4, -1.85), (0.94, 0.4, -1.85)]
    cams = mounted_cameras(((-2.2, 2.3, 2.3), (10, -6, 0)), ((2.2, 2.3, 2.3), (10, 6, 0)),
                           ((0.0, 2.4, 3.1), (6, 0, 0)))
    return obj("AmbulanceRig", [
        {"type": "RigidBody", "centerOfMass": [0, 0.8, 0], "angularDrag": 0.1},
        {"type": "BoxCollider", "size": [2.2, 2.2, 6.0], "center": [0, 1.65, 0]},
        vehicle_controller(**AMBULANCE_TUNING),
        {"type": "AudioSource", "clip": "engine", "loop": True, "playOnAwake": True, "volume": 0.6},
        impact_feedback(AMBULANCE),
    ], [obj("Body", [mesh("ambulance_body")])] + wheels("wheel_van", info_wheels, 0.4) + cams + [impact_sound()],
        tag="Player", active=False, pos=(0, 0.5, 0), comment="ambulance rig, levels " + played_with("ambulance"))


def drv_camera():
    return obj("DrvCamera", [
        camera(10, 60.0, **CLIPS),
        {"type": "ChaseCamera", "target": TRUCK, "distance": 10, "height": 4, "lookHeight": 1.5,
         "followSpeed": 5, "turnSpeed": 3, "snapDistance": 40},
    ], pos=(0, 4.5, -10), comment="the driving package's chase camera; the level points it at its rig")


def chooser_animator():
    """Slides the control chooser in from below the screen and out again."""
    panel = DRV_CANVAS + "/ControlChooser"
    out_y, in_y = -160, 120

    def slide(frm, to):
        return {"length": 0.3, "loop": False, "tracks": [
            {"target": panel, "property": "RectTransform.anchoredPosition.y", "from": frm, "to": to}]}
    return {
        "type": "Animator", "unscaledTime": True,
        "parameters": [{"name": "isShowing", "value": False}, {"name": "isHidding", "value": False}],
        "states": [{"name": "Hidden"}, {"name": "Showing", "clip": slide(out_y, in_y)}, {"name": "Shown"},
                   {"name": "Hiding", "clip": slide(in_y, out_y)}],
        "transitions": [
            {"from": "Hidden", "to": "Showing", "param": "isShowing", "value": True},
            {"from": "Hiding", "to": "Showing", "param": "isShowing", "value": True},
            {"from": "Showing", "to": "Shown", "atEnd": True},
            {"from": "Shown", "to": "Hiding", "param": "isHidding", "value": True},
            {"from": "Showing", "to": "Hiding", "param": "isHidding", "value": True},
            {"from": "Hiding", "to": "Hidden", "atEnd": True},
        ]}


def drv_canvas():
    dc = "DrivingControls"
    cca = "ControlChangeAnim"
    cc = "CameraController"
    cams = DRV_CANVAS + "/CameraButtons"
    chooser = obj("ControlChooser", [at((0, -160), (520, 150), (0.5, 0)), image(PANEL, sprite="panel"), chooser_animator()], [
        button("UseButtons", (0.5, 0.5), (-170, 0), (150, 110), BUTTON, [binding(DRV_CANVAS, cca, "useBTNnow")],
               sprite="button", text="Buttons"),
        button("UseWheel", (0.5, 0.5), (0, 0), (150, 110), BUTTON, [binding(DRV_CANVAS, cca, "useStreeingNow")],
               sprite="button", text="Wheel"),
        button("UseTilt", (0.5, 0.5), (170, 0), (150, 110), BUTTON, [binding(DRV_CANVAS, cca, "useTiltNow")],
               sprite="button", text="Tilt"),
    ])
    # Below the 320x50 top-centre banner the level shows while driving: on a 4:3 screen that banner
    # reaches 58 reference pixels down and 185 to either side of the middle, less on wider screens.
    camera_buttons = obj("CameraButtons", [at((0, -120), (640, 104), (0.5, 1)),
                                           {"type": cc, "DrvCamera": DRV_CAMERA}], [
        button("Left", (0, 0.5), (52, 0), (104, 104), BUTTON_GREY, [binding(cams, cc, "LeftCameraActive")],
               sprite="arrow_left"),
        button("Front", (0, 0.5), (164, 0), (104, 104), BUTTON_GREY, [binding(cams, cc, "UpCameraActive")],
               sprite="arrow_up"),
        button("Middle", (0.5, 0.5), (0, 0), (120, 104), BUTTON, [binding(cams, cc, "MiddlePressed")], text="View"),
        button("Chase", (1, 0.5), (-164, 0), (104, 104), BUTTON_GREY, [binding(cams, cc, "DownCameraActive")],
               sprite="arrow_down"),
        button("Right", (1, 0.5), (-52, 0), (104, 104), BUTTON_GREY, [binding(cams, cc, "RightCameraActive")],
               sprite="arrow"),
    ])
    return obj("DrvCanvas", [
        canvas(2),
        {"type": dc, "gasButton": DRV_CANVAS + "/Gas", "brakeButton": DRV_CANVAS + "/Brake",
         "handbrakeButton": DRV_CANVAS + "/Handbrake",
         "leftButton": DRV_CANVAS + "/Buttons/Left", "rightButton": DRV_CANVAS + "/Buttons/Right",
         "buttonsGroup": DRV_CANVAS + "/Buttons", "wheelGroup": DRV_CANVAS + "/Wheel",
         "tiltGroup": DRV_CANVAS + "/Tilt", "steeringWheel": DRV_CANVAS + "/Wheel/SteeringWheel",
         "wheelMarker": DRV_CANVAS + "/Wheel/SteeringWheel/Marker",
         "wheelMaxAngle": 180, "wheelDeadZone": 0.1, "wheelCurve": 1.5, "wheelReturnSpeed": 400,
         "tiltMaxAngle": 30, "tiltDeadZone": 0.05},
        {"type": cca, "showBTN": DRV_CANVAS + "/ShowControls", "hideBTN": DRV_CANVAS + "/HideControls",
         "mAnimator": DRV_CANVAS + "/ControlChooser"},
    ], [
        button("Gas", (1, 0), (-90, 110), (130, 150), BUTTON_GREEN, sprite="arrow_up", text="Gas", hold=True),
        button("Brake", (1, 0), (-240, 90), (120, 110), BUTTON_RED, sprite="arrow_down", text="Brake", hold=True),
        button("Handbrake", (1, 0), (-240, 208), (104, 104), BUTTON_GREY, sprite="button", text="Hand", hold=True),
        obj("Buttons", [at((190, 100), (360, 150), (0, 0))], [
            button("Left", (0, 0.5), (75, 0), (140, 140), BUTTON, sprite="arrow_left", hold=True),
            button("Right", (1, 0.5), (-75, 0), (140, 140), BUTTON, sprite="arrow", hold=True),
        ]),
        obj("Wheel", [at((170, 150), (260, 260), (0, 0))], [
            obj("SteeringWheel", [stretch(), image([1, 1, 1, 0.9], sprite="wheel")], [
                obj("Marker", [at((0, 104), (34, 34), (0.5, 0.5)), image(YELLOW, sprite="knob", raycast=False)]),
            ]),
        ], active=False),
        obj("Tilt", [at((170, 110), (260, 90), (0, 0))], [
            obj("Hint", [stretch(), image(PANEL, sprite="rounded", raycast=False)], [
                obj("Label", [stretch(), label("Tilt to steer", 24)]),
            ]),
        ], active=False),
        # Between Gas (up to 185) and the truck's power button (from 270), clear of the handbrake.
        obj("Speedometer", [at((-90, 228), (130, 66), (1, 0)), image(PANEL, sprite="rounded", raycast=False),
                            {"type": "Speedometer", "chaseCamera": DRV_CAMERA, "readout": DRV_CANVAS + "/Speedometer/Value"}], [
            obj("Value", [at((0, -23), (120, 42), (0.5, 1)), label("0", 32)]),
            obj("Unit", [at((0, 12), (120, 20), (0.5, 0)), label("km/h", 16)]),
        ]),
        button("ShowControls", (0, 1), (184, -150), (104, 104), BUTTON_GREY,
               [binding(DRV_CANVAS, cca, "showControlNow")], sprite="gear"),
        button("HideControls", (0, 1), (184, -150), (104, 104), BUTTON_GREY,
               [binding(DRV_CANVAS, cca, "hideControlNow")], sprite="cross", active=False),
        chooser,
        camera_buttons,
    ], comment="the driving package's on-screen controls")


# --- helicopter --------------------------------------------------------------------------------

def helicopter_rig():
    return obj("HelicopterRig", [
        {"type": "RigidBody", "mass": 1500, "drag": 0.5, "angularDrag": 1.5, "centerOfMass": [0, 1.4, 0]},
        {"type": "BoxCollider", "size": [2.4, 1.9, 5.0], "center": [0, 1.75, 0]},
        {"type": "HelicopterController",
         "HelicopterSound": HELI, "ControlPanel": HELI_ASSET + "/KeyPanel", "HelicopterModel": HELI,
         "MainRotorController": HELI + "/MainRotor", "SubRotorController": HELI + "/TailRotor",
         "TurnForce": 3.0, "ForwardForce": 10.0, "ForwardTiltForce": 20.0, "TurnTiltForce": 30.0,
         "EffectiveHeight": 100.0, "turnTiltForcePercent": 1.5, "turnForcePercent": 1.3,
         # An engine force of 15 hovers and Down stops a climb within 2 s; the air thins from 70 m
         # so that full force holds the helicopter at 100 m, below the horizon's reach.
         "gravity": 15.0, "verticalDrag": 0.7, "thinAirHeight": 70.0, "ceilingHeight": 100.0},
        {"type": "AudioSource", "clip": "helicopter", "loop": True, "playOnAwake": True, "volume": 0.7,
         "pitch": 0.0},
        # A landing is no crash; coming down hard or flying into a wall is.
        impact_feedback(HELI, min_speed=4.0),
    ], [impact_sound(), 
        obj("Body", [mesh("helicopter")]),
        obj("Skids", [{"type": "BoxCollider", "size": [2.2, 0.3, 3.4], "center": [0, 0.15, 0]}]),
        obj("TailBoom", [{"type": "BoxCollider", "size": [0.6, 0.6, 4.2], "center": [0, 2.05, -4.2]}]),
        obj("MainRotor", [mesh("rotor_main"), {"type": "HeliRotorController", "RotateAxis": "Y"}],
            pos=(0.0, 2.75, 0.3)),
        obj("TailRotor", [mesh("rotor_tail"), {"type": "HeliRotorController", "RotateAxis": "X"}],
            pos=(0.32, 2.05, -6.35)),
        obj("CameraAnchor", [], pos=(0, 6, -16), comment="where the helicopter's follow camera goes"),
    ], tag="Player", active=False, pos=(0, 0.2, 0), comment="helicopter rig, levels " + played_with("helicopter"))


def helicopter_asset():
    hcm = "HeliControlsMobile"
    controls = HELI_ASSET + "/HeliControls"

    def heli_button(name, pos, sprite, down, up):
        return hold_button(name, (1, 0), pos, (120, 120), BUTTON, binding(controls, hcm, down), binding(controls, hcm, up),
                           sprite)
    return obj("HelicopterAsset", [], [
        obj("HeliCamera", [
            camera(11, 60.0, **CLIPS),
            {"type": "FollowTargetCamera", "Target": HELI + "/CameraAnchor", "PositionFolowForce": 5.0,
             "RotationFolowForce": 5.0},
        ], pos=(0, 6, -16)),
        obj("KeyPanel", [
            {"type": "ControlPanel", "MusicSound": HELI_ASSET + "/KeyPanel",
             "SpeedUp": "Space", "SpeedDown": "C", "Forward": "W", "Back": "S", "Left": "A", "Right": "D",
             "TurnLeft": "Q", "TurnRight": "E", "MusicOffOn": "M"},
            {"type": "AudioSource", "clip": "levelMusic", "loop": True, "playOnAwake": False, "volume": 0.0},
        ], comment="the designers' desktop key panel"),
        obj("HeliControls", [
            canvas(2),
            {"type": hcm},
        ], [
            heli_button("Up", (-90, 250), "arrow_up", "OnPointerDownUpButton", "OnPointerUpUPButton"),
            heli_button("Down", (-90, 100), "arrow_down", "OnPointerDownDownButton", "OnPointerUpDownButton"),
            heli_button("Left", (-370, 100), "arrow_left", "OnPointerDownLeftButton", "OnPointerUpLeftButton"),
            heli_button("Right", (-230, 100), "arrow", "OnPointerDownRightButton", "OnPointerUpRightButton"),
            obj("JoyStick", [at((170, 170), (240, 240), (0, 0)), image([1, 1, 1, 0.6], sprite="joystick"),
                             {"type": "Joystick", "knob": controls + "/JoyStick/Knob", "horizontalAxis": "Horizontal",
                              "verticalAxis": "Vertical", "range": 1.0, "deadZone": 0.05}], [
                obj("Knob", [at((0, 0), (90, 90), (0.5, 0.5)), image(WHITE, sprite="knob", raycast=False)]),
            ]),
        ], comment="the helicopter's on-screen flight controls"),
    ], comment="objects only the helicopter levels need")


# --- files -------------------------------------------------------------------------------------

def prefab(name, placement, tree, about):
    return {"comment": generated("gen_vehicle_rigs.py", about), "placement": placement, "objects": [tree]}


# The prefabs by file name: what tools/gen_city.py puts into the gameplay scene.
PREFABS = {
    "truck_rig": lambda: prefab("TruckRig", HOLDER, truck_rig(),
                                "The rescue truck with its three bodies, mounted cameras and panel."),
    "ambulance_rig": lambda: prefab("AmbulanceRig", HOLDER, ambulance_rig(), "The ambulance with its mounted cameras."),
    "helicopter_rig": lambda: prefab("HelicopterRig", HOLDER, helicopter_rig(),
                                     "The helicopter: body, rotors, engine sound."),
    "driving_rig": lambda: {"comment": generated("gen_vehicle_rigs.py", "The chase camera and the on-screen driving "
                                                 "controls, at the root of the scene."),
                            "placement": "/", "objects": [drv_camera(), drv_canvas()]},
    "helicopter_asset": lambda: prefab("HelicopterAsset", "/", helicopter_asset(),
                                       "The helicopter's follow camera, key panel and on-screen flight controls."),
}


def drive_test_scene():
    ground = obj("Ground", [{"type": "BoxCollider", "size": [200, 1, 200]}], [
        obj("Grass", [mesh("ground")], pos=(0, 0, 0), scale=(2, 1, 2)),
    ], pos=(0, -0.5, 0))
    # A 3 m ramp over 15 m (11 degrees) up to a plateau, and a wall off to the side.
    ramp = obj("Ramp", [{"type": "MeshCollider", "ramp": [10, 3, 15]}], [
        # The ramp mesh rises towards -Z; the collider's ramp towards +Z.
        obj("Look", [mesh("ramp")], pos=(0, 1.5, 0), rot=(0, 180, 0), scale=(10, 3, 15)),
    ], pos=(0, 0, 40))
    plateau_look = obj("Look", [mesh("box")], scale=(10, 3, 20))
    plateau = obj("Plateau", [{"type": "BoxCollider", "size": [10, 3, 20]}], [plateau_look], pos=(0, 1.5, 57.5))
    wall = obj("Wall", [{"type": "BoxCollider", "size": [12, 3, 1]}], [obj("Look", [mesh("box")], scale=(12, 3, 1))],
               pos=(-30, 1.5, 30))
    sun = obj("Sun", [{"type": "Light", "intensity": 1.0}], rot=(50, -30, 0))
    setup = obj("LevelSetup", [{"type": "CarHolderSwitch", "Player1": TRUCK, "Player2": AMBULANCE, "Player3": HELI,
                                "DrvCamera": DRV_CAMERA, "DrvCanvas": DRV_CANVAS, "Map": "/HUD/Minimap",
                                "HelicopterAsset": HELI_ASSET, "trafficSpawner": "/TrafficSpawner"}],
                comment="keeps the rig of currentLevel: 0 the truck, 6 the ambulance, 2 the helicopter")
    hud = obj("HUD", [canvas(1)], [
        obj("Minimap", [at((-110, -110), (180, 180), (1, 1)), {"type": "Minimap"}]),
    ])
    holder = obj("PlayerHolder", [], [truck_rig(), ambulance_rig(), helicopter_rig()])
    return {"comment": generated("gen_vehicle_rigs.py", "A flat ground with a ramp, a plateau and a wall, and every "
                                 "vehicle rig."),
            "scene": "DriveTest",
            "objects": [sun, ground, ramp, plateau, wall, obj("TrafficSpawner", []), holder, drv_camera(), drv_canvas(),
                        helicopter_asset(), hud, setup]}


def outputs():
    """The files this generator writes: {path from the repository's root: text}."""
    files = {f"content/prefabs/{name}.json": json_text(make()) for name, make in PREFABS.items()}
    files["tests/scenes/DriveTest.json"] = json_text(drive_test_scene())
    return files


if __name__ == "__main__":
    write_outputs(outputs())
