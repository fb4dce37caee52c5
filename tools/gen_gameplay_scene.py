#!/usr/bin/env python3
"""Writes content/scenes/Gameplay.json: the gameplay scene's level flow, timer, set-up and UI.

The generated file is committed; the build never runs this script. Run tools/gen_all after
changing the layout here.

Layout is in reference pixels of a 1280x720 canvas (origin bottom-left, y up). During play the
top-centre banner takes the middle of the top edge and the big banner (300x250) the top-left
corner behind every panel, so the HUD sits top-right and the panels leave the top-left free.

The canvas expands, so every screen shape shows the whole 1280x720 layout; widgets placed with
at() are anchored in the screen's safe area (a phone's notch and rounded corners), the
dimmers and the block-out reach the screen's edges. Whatever takes a press is at least 104
reference pixels across (9 mm on the smallest phone checked, tests/scenarios/layout_*.scenario).
"""
from scenekit import (WHITE, ad_facade, at, binding, canvas, generated, image, json_text, label, levels, obj,
                      stretch, write_outputs)

GM = "/GameManager"

# Palette (r, g, b, a).
DIM = [0.0, 0.0, 0.0, 0.6]
PANEL = [0.09, 0.12, 0.18, 0.94]
BUTTON = [0.16, 0.45, 0.82, 1.0]
BUTTON_RED = [0.80, 0.22, 0.20, 1.0]
BUTTON_GREEN = [0.20, 0.62, 0.30, 1.0]
BUTTON_GREY = [0.30, 0.33, 0.38, 1.0]
YELLOW = [1.0, 235 / 255, 4 / 255, 1.0]
STAR_OFF = [0.22, 0.24, 0.28, 1.0]
BLACK = [0.0, 0.0, 0.0, 1.0]


def text_obj(name, text, pos, size, font=28, color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5)):
    return obj(name, [at(pos, size, anchor), label(text, font, color, align)])


def button(name, caption, method, pos, size=(300, 70), color=BUTTON, anchor=(0.5, 0.5), active=True,
           children=None, target=GM, type_="GameManager"):
    kids = [obj("Label", [stretch(), label(caption, 28)])]
    if children:
        kids += children
    return obj(name, [at(pos, size, anchor), image(color),
                      {"type": "Button", "onClick": [binding(target, type_, method)]}],
               kids, active=active)


def panel(name, box_size, box_children, box_pos=(0, 0), active=True):
    """A full-screen dimmer that swallows touches, with a box in it."""
    return obj(name, [stretch(), image(DIM)],
               [obj("Box", [at(box_pos, box_size), image(PANEL)], box_children)], active=active)


def end_panel(name, title, line, buttons):
    return panel(name, (620, 470), [
        text_obj("Title", title, (0, 180), (560, 70), font=46),
        text_obj("Message", line, (0, 100), (560, 70), font=24),
    ] + buttons, box_pos=(150, -40))


def hud():
    return obj("HUD", [stretch()], [
        obj("TimeDisplay", [at((-20, -20), (240, 64), (1, 1), pivot=(1, 1)),
                            image(PANEL, raycast=False), label("00:00:00", 36)]),
        button("PauseButton", "II", "pauseGame", (-72, -148), (104, 104), anchor=(1, 1)),
        button("SettingsButton", "Settings", "Setting", (-208, -148), (150, 104), color=BUTTON_GREY, anchor=(1, 1)),
    ])


def objective_panel():
    return panel("ObjectivePanel", (860, 460), [
        text_obj("Title", "Your Mission", (0, 170), (780, 70), font=46, color=YELLOW),
        text_obj("ObjectiveText", "Drive to the marked destination before the time runs out.", (0, 30),
                 (780, 210), font=30),
        button("StartButton", "Start", "readForGame", (0, -160), (320, 104), color=BUTTON_GREEN),
    ], box_pos=(150, -40))


def pause_panel():
    # Two rows of two: four buttons a thumb wide each fit the box on the smallest screen.
    return panel("PausePanel", (580, 360), [
        text_obj("Title", "Paused", (0, 120), (500, 70), font=46),
        button("ResumeButton", "Resume", "resumeGame", (-135, 15), (250, 104), color=BUTTON_GREEN),
        button("RestartButton", "Restart", "restartGame", (135, 15), (250, 104)),
        button("SettingsButton", "Settings", "Setting", (-135, -105), (250, 104), color=BUTTON_GREY),
        button("MainMenuButton", "Main Menu", "backToMain", (135, -105), (250, 104), color=BUTTON_RED),
    ], box_pos=(150, -40))


def complete_panel():
    star_slots = []
    for i in range(3):
        x = (i - 1) * 120
        # A grey star with the earned yellow one drawn over it.
        star_slots.append(obj("StarSlot%d" % (i + 1), [at((x, 0), (100, 100)), label("★", 84, STAR_OFF)], [
            obj("Star%d" % (i + 1), [stretch(), label("★", 84, YELLOW)]),
        ]))
    return panel("LevelCompletePanel", (620, 520), [
        text_obj("Title", "Level Complete", (0, 205), (560, 70), font=46, color=YELLOW),
        obj("Stars", [at((0, 105), (380, 110))], star_slots),
        text_obj("CashText", "Cash Earned 0", (0, 20), (560, 50), font=32),
        button("NextLevelButton", "Next Level", "nextLevel", (0, -75), (420, 104), color=BUTTON_GREEN),
        button("RestartButton", "Restart", "restartGame", (-108, -190), (204, 104)),
        button("MainMenuButton", "Main Menu", "backToMain", (108, -190), (204, 104), color=BUTTON_RED),
    ], box_pos=(150, -40))


def settings_panel():
    def marker(name, pos, active):
        # A frame around the chosen quality button, drawn under the button.
        return obj(name, [at(pos, (166, 120)), image(YELLOW, raycast=False)], active=active)

    medium_button = button("MediumButton", "Medium", "MediumQuality", (0, -115), (150, 104), color=WHITE)
    medium_button["children"][0]["components"][1]["color"] = BLACK
    return panel("SettingsPanel", (600, 570), [
        text_obj("Title", "Settings", (0, 238), (540, 60), font=46),
        text_obj("MusicCaption", "Music", (-170, 148), (200, 60), font=30, align="MiddleLeft"),
        button("MusicOnButton", "Music: ON", "SettingMusicOff", (110, 148), (260, 104), color=BUTTON_GREEN),
        button("MusicOffButton", "Music: OFF", "SettingMusicOn", (110, 148), (260, 104), color=BUTTON_GREY,
               active=False),
        text_obj("SoundCaption", "Sound", (-170, 36), (200, 60), font=30, align="MiddleLeft"),
        button("SoundOffButton", "Sound: ON", "SoundOff", (110, 36), (260, 104), color=BUTTON_GREEN),
        button("SoundOnButton", "Sound: OFF", "SoundOn", (110, 36), (260, 104), color=BUTTON_GREY, active=False),
        text_obj("QualityCaption", "Graphics", (0, -38), (540, 34), font=24),
        marker("LowMarker", (-170, -115), False),
        marker("HighMarker", (170, -115), True),
        button("LowButton", "Low", "LowQuality", (-170, -115), (150, 104), color=BUTTON_GREY),
        medium_button,
        button("HighButton", "High", "HighQuality", (170, -115), (150, 104), color=BUTTON_GREY),
        button("BackButton", "Back", "SettingBackBtn", (0, -231), (260, 104), color=BUTTON_RED),
    ], box_pos=(150, -40), active=False)


def loading_overlay():
    sweep_track = {"target": "/Canvas/LoadingOverlay/Bar/Sweep", "property": "RectTransform.anchoredPosition.x",
                   "keys": [{"time": 0, "value": -170}, {"time": 0.8, "value": 170}, {"time": 1.6, "value": -170}]}
    pulse_track = {"target": "/Canvas/LoadingOverlay/LoadingText", "property": "TextLabel.color.a",
                   "keys": [{"time": 0, "value": 1}, {"time": 0.8, "value": 0.35}, {"time": 1.6, "value": 1}]}
    return obj("LoadingOverlay", [
        stretch(), image([0.03, 0.04, 0.07, 1.0]),
        {"type": "Animator", "states": [{"name": "Loading", "clip": {"length": 1.6, "loop": True,
                                                                     "tracks": [sweep_track, pulse_track]}}]},
    ], [
        text_obj("LoadingText", "Loading...", (0, 40), (600, 80), font=44),
        obj("Bar", [at((0, -40), (400, 16)), image(PANEL, raycast=False)], [
            obj("Sweep", [at((0, 0), (60, 16)), image(YELLOW, raycast=False)]),
        ]),
    ], active=False)


def canvas_root():
    # Above the driving controls (sort orders 1 to 3 on the rigs), so the panels cover them and take
    # their presses. Nothing of it that stays up during play catches a press: the HUD's layers are bare
    # rects, its time display lets presses through, and the panels and the block-out are off.
    return obj("Canvas", [canvas(10)], [
        hud(),
        # Hides the vehicle's jump to its spawn point; drawn above the HUD, below the panels.
        obj("BlockOut", [stretch(), image(BLACK)]),
        objective_panel(),
        pause_panel(),
        end_panel("TimesUpPanel", "Time's Up", "The patient could not wait any longer.", [
            button("RestartButton", "Try Again", "restartGame", (0, -20), (300, 104), color=BUTTON_GREEN),
            button("MainMenuButton", "Main Menu", "backToMain", (0, -135), (300, 104), color=BUTTON_RED),
        ]),
        end_panel("LevelFailedPanel", "Level Failed", "Drive with care: lives depend on you.", [
            button("RestartButton", "Try Again", "restartGame", (0, -20), (300, 104), color=BUTTON_GREEN),
            button("MainMenuButton", "Main Menu", "backToMain", (0, -135), (300, 104), color=BUTTON_RED),
        ]),
        complete_panel(),
        settings_panel(),
        loading_overlay(),
    ])


def level_setup():
    # tools/gen_city.py places the spawn points and fills the prop groups and the holder.
    count = len(levels())
    spawn_points = [obj("Level%dSpawn" % (i + 1), [], []) for i in range(count)]
    props = [obj("Level%dProps" % (i + 1), [], [], comment="props of level number %d" % i) for i in range(count)]
    return [
        obj("SpawnPoints", [], spawn_points),
        obj("LevelItems", [], props),
        obj("PlayerHolder", []),
        obj("PlayerPositionManager", [{
            "type": "PlayerPositionManager",
            "playerPositions": ["/SpawnPoints/" + o["name"] for o in spawn_points],
            "levelItems": ["/LevelItems/" + o["name"] for o in props],
            "playerHolder": "/PlayerHolder",
            "blockOut": "/Canvas/BlockOut",
        }]),
    ]


def game_manager():
    c = "/Canvas"
    return obj("GameManager", [{
        "type": "GameManager",
        "pauseMenu": c + "/PausePanel",
        "levelFailedMenu": c + "/LevelFailedPanel",
        "levelCompleteMenu": c + "/LevelCompletePanel",
        "timesUp": c + "/TimesUpPanel",
        "objectiveMenu": c + "/ObjectivePanel",
        "objText": c + "/ObjectivePanel/Box/ObjectiveText",
        "mPellion": "levels.json",
        "mAudioSource": "/BackgroundMusic",
        "bgMusic": "levelMusic",
        "animatedLoading": c + "/LoadingOverlay",
        "onStars": [c + "/LevelCompletePanel/Box/Stars/StarSlot%d/Star%d" % (i, i) for i in (1, 2, 3)],
        "cashEarn": c + "/LevelCompletePanel/Box/CashText",
        "mTimeManager": "/LevelTimer",
        "SettingManu": c + "/SettingsPanel",
        "backgroundMusic": "/BackgroundMusic",
        "MusicOnBtn": c + "/SettingsPanel/Box/MusicOnButton",
        "MusicOffBtn": c + "/SettingsPanel/Box/MusicOffButton",
        "SoundOnBtn": c + "/SettingsPanel/Box/SoundOnButton",
        "SoundOffBtn": c + "/SettingsPanel/Box/SoundOffButton",
        "Low": c + "/SettingsPanel/Box/LowMarker",
        "Medium": c + "/SettingsPanel/Box/MediumButton",
        "High": c + "/SettingsPanel/Box/HighMarker",
    }])


def scene():
    objects = [
        AD_FACADE,
        game_manager(),
        obj("LevelTimer", [{"type": "TimeManager", "mPellion": "levels.json", "mGameManager": "/GameManager",
                            "timeText": "/Canvas/HUD/TimeDisplay"}]),
        # Plays whenever it is switched on, so the settings panel's Music on is heard again; the level
        # flow starts it over on the first frame.
        obj("BackgroundMusic", [{"type": "AudioSource", "clip": "levelMusic", "loop": True, "playOnAwake": True,
                                 "volume": 0.7}]),
    ] + level_setup() + [canvas_root()]
    return {"comment": generated("gen_gameplay_scene.py"),
            "scene": "Gameplay", "objects": objects}


# The ad facade the level asks for banners and full-screen ads; a copy brought by a later load
# removes itself when one already lives.
AD_FACADE = obj("AdFacade", [ad_facade()])


def safe_play_hud(doc):
    """The city's map layer (minimap, legend, hints, target pointer) and the flight hint stay in
    the safe area too."""
    def walk(o):
        if o["name"] in ("PlayHud", "FlightHint"):
            for c in o["components"]:
                if c["type"] == "RectTransform":
                    c["safeArea"] = True
        for child in o.get("children", []):
            walk(child)
    for o in doc["objects"]:
        walk(o)
    return doc


def build(shots=None):
    """The whole gameplay scene: this file's objects, the city, its traffic and the levels' content
    (tools/gen_city.py); `shots` collects the cutscene shots gen_city frames."""
    import gen_city
    return safe_play_hud(gen_city.add_city(scene(), shots))


def outputs():
    """The files this generator writes: {path from the repository's root: text}."""
    return {"content/scenes/Gameplay.json": json_text(build())}


if __name__ == "__main__":
    write_outputs(outputs())
