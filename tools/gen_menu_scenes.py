#!/usr/bin/env python3
"""Writes the splash scene and the three menu scenes of content/scenes/.

The generated files are committed; the build never runs this script. Run tools/gen_all after
changing the layout here.

Scenes (build indices in content/build_list.json):
  Splash.json     "Splash"                 the studio splash; opens "startMenu" after 4 seconds
  AllScenes.json  "startMenu", "AllScenes" the menu entered from the splash and from every level:
                                           its panel switcher opens the panel the level's exit
                                           asked for (start menu, loading, level selection)
  StartMenu.json  "StartMenu"              the menu the garage's back button opens: start menu
  Shop.json       "shop"                   the menu the level selection's garage button opens:
                                           it opens on the garage

All three menus hold the same four panels, buttons and bindings. They differ in three designer
choices only:
  - whether the panel switcher (/MenuManager/PanelSwitcher) is active. Only the menu entered from
    a level routes by the level's return code; "StartMenu" and "shop" are reached from the menus
    themselves, where an old return code must not pull the player to another panel. There the
    switcher's object stays inactive: it never routes, and its buttons still call it;
  - where the start-menu options sit: on /MenuManager (its first frame runs when the scene opens)
    or, in "shop", on the start-menu panel (its first frame runs when that panel first shows);
  - which panel is active as laid out.

Layout is in reference pixels of a 1280x720 canvas (origin bottom-left, y up). The menus' big
banner (300x250) takes the top-left corner, so titles and buttons keep clear of it.

Every screen shape shows the whole 1280x720 layout: the canvases expand (a wider phone adds room
at the sides, a tablet at the top and bottom), and every widget placed with at() is anchored in
the screen's safe area (a phone's notch and rounded corners), backgrounds to the screen's edges.
Whatever takes a press is at least 104 reference pixels across: 9 mm on the smallest phone the
layout is checked on (tests/scenarios/layout_*.scenario).
"""
from scenekit import (WHITE, ad_facade, at, binding, block_text, camera, canvas, generated, image, label, levels, mesh,
                      obj, rect, stretch, write_outputs)

# The studio's own pages, opened by the start menu's link buttons.
PRIVACY_URL = "https://www.lifelinerescue.games/privacy"
MORE_GAMES_URL = "https://www.lifelinerescue.games/games"
SUPPORT_URL = "mailto:support@lifelinerescue.games"

# The scene the loading panel loads.
GAMEPLAY_SCENE = "Gameplay"

# Palette (r, g, b, a).
NIGHT = [0.05, 0.08, 0.14, 1.0]
SKYLINE = [0.09, 0.13, 0.21, 1.0]
CARD = [0.11, 0.15, 0.23, 1.0]
DIM = [0.0, 0.0, 0.0, 0.72]
BOX = [0.10, 0.13, 0.20, 0.97]
BLUE = [0.16, 0.45, 0.82, 1.0]
GREEN = [0.18, 0.62, 0.30, 1.0]
RED = [0.80, 0.20, 0.18, 1.0]
GREY = [0.30, 0.33, 0.38, 1.0]
AMBER = [0.95, 0.62, 0.10, 1.0]
PALE = [0.80, 0.85, 0.92, 1.0]
YELLOW = [1.0, 0.84, 0.20, 1.0]
STAR_OFF = [0.28, 0.30, 0.36, 1.0]
LOCK = [0.13, 0.16, 0.22, 1.0]
TYRE = [0.06, 0.06, 0.07, 1.0]
GLASS = [0.55, 0.75, 0.92, 1.0]
LOCKED_TINT = [0.62, 0.64, 0.70, 1.0]

# The three truck variants of the carousel (index = the variant the gameplay scene keeps).
CAROUSEL = [
    {"name": "City Rescue Truck", "body": [0.85, 0.18, 0.16, 1.0], "stripe": WHITE,
     "text": "The crew's all-rounder: quick off the line, easy to steer through traffic and roomy "
             "enough for a full medical team."},
    {"name": "Heavy Rescue Truck", "body": [0.95, 0.62, 0.10, 1.0], "stripe": [0.15, 0.15, 0.15, 1.0],
     "text": "Winch, cutters and a reinforced cab. Slower through the corners, but nothing on the "
             "road pushes it aside."},
    {"name": "Rapid Response Pumper", "body": [0.96, 0.96, 0.94, 1.0], "stripe": [0.10, 0.45, 0.85, 1.0],
     "text": "Light, fast and loud, with its own water tank: built to reach the scene first and beat "
             "the clock back to the hospital."},
]

# The four vehicles of the showroom: name, price tag, the truck variant its drive button picks.
SHOWROOM = [
    {"name": "Street Medic", "price": "5,000", "variant": 2, "body": [0.92, 0.92, 0.90, 1.0]},
    {"name": "Ladder Unit", "price": "10,000", "variant": 0, "body": [0.78, 0.12, 0.12, 1.0]},
    {"name": "Tow & Recovery", "price": "15,000", "variant": 1, "body": [0.90, 0.55, 0.08, 1.0]},
    {"name": "Night Patrol Rescue", "price": "25,000", "variant": 0, "body": [0.12, 0.16, 0.30, 1.0]},
]

# The level selection's captions, one per level of the level table (content/levels.json): each
# names the emergency that level's objective describes.
LEVEL_NAMES = [level["name"] for level in levels()]


# --- building blocks -----------------------------------------------------------------------------

def text(name, words, pos, size, font=28, color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return obj(name, [rect(anchor, anchor, pos, size, pivot), label(words, font, color, align)])


def box(name, pos, size, color, anchor=(0.5, 0.5), children=None, active=True):
    return obj(name, [at(pos, size, anchor), image(color, raycast=False)], children, active=active)


def button(name, caption, call, pos, size=(300, 70), color=BLUE, font=30, anchor=(0.5, 0.5),
           active=True, children=None, interactable=True):
    comps = [at(pos, size, anchor), image(color), {"type": "Button", "onClick": [call]}]
    if not interactable:
        comps[2]["interactable"] = False
    kids = [obj("Label", [stretch(), label(caption, font)])]
    return obj(name, comps, kids + (children or []), active=active)


# The garage's vehicles are the game's own 3D models, each turning on a stand in a corner of the
# world that nothing else uses, seen by its own camera through the rectangle of its Stage.
TRUCK_MESHES = ["truck_p1", "truck_p3", "truck_p4"]   # by truck variant
STAND = [0.20, 0.23, 0.30, 1.0]
MODEL_SPOT_X = 500.0   # the first stand; the others every 40 m along x


def model_view(spot, frame, variant, body):
    """The 3D vehicle of truck variant `variant` painted `body`, on a stand at stand number `spot`,
    and the camera that shows it in the rectangle of `frame` (the display's Stage)."""
    x = MODEL_SPOT_X + 40.0 * spot
    model = obj("Model", [], [
        obj("Vehicle", [mesh(TRUCK_MESHES[variant], body, flashing=True)]),
        obj("Stand", [mesh("cylinder", STAND)], pos=(0, -0.15, 0), scale=(8.8, 0.3, 8.8)),
    ], pos=(x, 0, 0), rot=(0, 35, 0))
    model_path = frame.rsplit("/", 1)[0] + "/Model"
    view = obj("ModelCamera", [
        camera(1, 30, near=1.0, far=40.0, clear_depth_only=True),
        {"type": "UiModelView", "frame": frame, "model": model_path, "turnSpeed": 18},
    ], pos=(x, 3.2, 11.0), rot=(8, 180, 0))
    return [model, view]


# --- the splash ------------------------------------------------------------------------------------

def splash_scene():
    return {
        "comment": generated("gen_menu_scenes.py", "The studio splash: four seconds, then the menu."),
        "objects": [
            obj("SplashManager", [{"type": "SplashManager"}]),
            obj("AdmobScript", [ad_facade()],
                comment="The ad facade starts here, so that it is ready before the menu's first frame."),
            obj("Canvas", [canvas()], [
                obj("Background", [stretch(), image(NIGHT, raycast=False)]),
                obj("Skyline", [rect((0, 0), (1, 0), (0, 90), (0, 180)), image(SKYLINE, raycast=False)]),
                obj("Stripe", [rect((0, 0.5), (1, 0.5), (0, -70), (0, 10)), image(RED, raycast=False)]),
                text("Logo", "LIFELINE", (0, 80), (900, 140), font=120),
                text("Tagline", "City Rescue Driver", (0, -10), (700, 50), font=36, color=YELLOW),
                text("Studio", "Lifeline Rescue Games", (0, 60), (700, 40), font=24, color=PALE, anchor=(0.5, 0)),
                text("Loading", "Loading...", (0, 20), (400, 30), font=20, color=PALE, anchor=(0.5, 0)),
            ]),
        ],
    }


# --- the menus ---------------------------------------------------------------------------------------

MANAGER = "/MenuManager"
SWITCHER = "/MenuManager/PanelSwitcher"
CANVAS = "/Canvas"
START = CANVAS + "/StartMenuPanel"
SHOP = CANVAS + "/ShopPanel"
LEVELS = CANVAS + "/LevelSelectionPanel"
LOADING = CANVAS + "/LoadingPanel"
HOLDER = SHOP + "/TruckHolder"
SHOWROOM_PATH = SHOP + "/Showroom"


def panels_of(prefix=""):
    return {"StartMenuScene": START, "ShopScene": SHOP, "levelSelectionScene": LEVELS, "loadingScene": LOADING}


def start_menu_panel(socail_here, options_path, active):
    def options(method, arg=None):
        return binding(options_path, "SocailManager", method, arg)

    comps = [stretch()]
    if socail_here:
        comps.append(socail_component())
    return obj("StartMenuPanel", comps, [
        obj("Background", [stretch(), image(NIGHT)]),
        obj("Skyline", [rect((0, 0), (1, 0), (0, 80), (0, 160)), image(SKYLINE, raycast=False)]),
        obj("Stripe", [rect((0, 0.5), (1, 0.5), (0, 126), (0, 8)), image(RED, raycast=False)]),
        text("Title", "LIFELINE", (100, 252), (820, 120), font=100),
        text("Tagline", "City Rescue Driver", (100, 165), (700, 50), font=34, color=YELLOW),
        button("PlayButton", "PLAY", options("gotoShop"), (100, 60), (420, 104), GREEN, font=48),
        button("GarageButton", "GARAGE", binding(SWITCHER, "GameScenesManager", "goToShop"), (100, -58),
               (420, 104), BLUE, font=34),
        button("QuitButton", "QUIT", options("quitGame"), (100, -174), (420, 104), RED, font=30),
        # The sound is on whenever the start menu opens: the "off" button shows.
        button("SoundOffButton", "SOUND: ON", options("SoundOff"), (150, 72), (240, 104), GREY, font=26,
               anchor=(0, 0)),
        button("SoundOnButton", "SOUND: OFF", options("SoundOn"), (150, 72), (240, 104), GREY, font=26,
               anchor=(0, 0), active=False),
        button("GuestButton", "PLAY AS GUEST", options("getUserName"), (150, 186), (240, 104), GREY, font=22,
               anchor=(0, 0)),
        button("PrivacyButton", "PRIVACY POLICY", options("openThisLink", PRIVACY_URL), (-160, 300), (260, 104),
               GREY, font=22, anchor=(1, 0)),
        button("MoreGamesButton", "MORE GAMES", options("openThisLink", MORE_GAMES_URL), (-160, 186), (260, 104),
               GREY, font=22, anchor=(1, 0)),
        button("SupportButton", "CONTACT SUPPORT", options("openThisLink", SUPPORT_URL), (-160, 72), (260, 104),
               GREY, font=22, anchor=(1, 0)),
    ], active=active)


def socail_component():
    c = {"type": "SocailManager",
         "SoundOnBtn": START + "/SoundOnButton", "SoundOffBtn": START + "/SoundOffButton"}
    c.update(panels_of())
    return c


def carousel():
    vehicles = []
    descriptions = []
    for i, v in enumerate(CAROUSEL):
        display = f"{HOLDER}/Vehicles/Vehicle{i}"
        vehicles.append(obj(f"Vehicle{i}", [at((140, 115), (560, 300))], [
            text("Name", v["name"], (0, 134), (520, 44), font=32, color=YELLOW),
            obj("Stage", [at((0, 20), (540, 176))]),
        ] + model_view(i, display + "/Stage", i, v["body"]) + [
            button("SelectButton", "DRIVE THIS", binding(SHOP, "SelectionManager", "vehiclesSelection", i),
                   (0, -96), (260, 104), GREEN, font=26),
        ], active=(i == 0)))
        descriptions.append(text(f"Description{i}", v["text"], (140, -66), (820, 64), font=22, color=PALE)
                            | ({} if i == 0 else {"active": False}))
    return obj("TruckHolder", [stretch()], [
        obj("Vehicles", [stretch()], vehicles),
        obj("Descriptions", [stretch()], descriptions),
        button("LeftButton", "<", binding(SHOP, "SelectionManager", "moveLeft"), (-215, 140), (104, 120), BLUE, font=48),
        button("RightButton", ">", binding(SHOP, "SelectionManager", "moveRight"), (495, 140), (104, 120), BLUE,
               font=48),
    ])


def showroom():
    slots = []
    for i, v in enumerate(SHOWROOM):
        n = i + 1
        x = -435 + 290 * i
        slot = f"{SHOWROOM_PATH}/Slot{n}"
        slots.append(obj(f"Slot{n}", [at((x, -238), (270, 200))], [
            text("Name", v["name"], (0, 82), (250, 32), font=22, color=WHITE),
            obj("Stage", [at((0, 34), (260, 64))]),
        ] + model_view(3 + i, slot + "/Stage", v["variant"], v["body"]) + [
            box("PriceTag", (-62, -46), (120, 56), [0.08, 0.10, 0.15, 1.0],
                children=[obj("Label", [stretch(), label(v["price"], 24, YELLOW)])]),
            button("BuyButton", "BUY", binding(SHOP, "vehicleLockManager", f"unlockVehicle{['ONE', 'TWO', 'Third', 'Forth'][i]}"),
                   (62, -46), (120, 104), GREEN, font=24),
            button("PlayButton", "DRIVE", binding(SHOP, "SelectionManager", "vehiclesSelection", v["variant"]),
                   (0, -46), (240, 104), BLUE, font=24, active=False),
        ]))
    return obj("Showroom", [stretch()], [
        text("Heading", "SHOWROOM", (0, -117), (500, 36), font=24, color=YELLOW),
    ] + slots)


def shop_panel(active):
    shop_components = [stretch(),
                       {"type": "vehicleLockManager", "plyerCash": SHOP + "/CashBox/Amount",
                        "outOfCash": SHOP + "/OutOfCashPanel", "truckHolder": HOLDER,
                        **{f"buyBTN{n}": f"{SHOWROOM_PATH}/Slot{n}/BuyButton" for n in range(1, 5)},
                        **{f"playBTN{n}": f"{SHOWROOM_PATH}/Slot{n}/PlayButton" for n in range(1, 5)},
                        **{f"priceBTN{n}": f"{SHOWROOM_PATH}/Slot{n}/PriceTag" for n in range(1, 5)}},
                       {"type": "SelectionManager",
                        "vehicles": [f"{HOLDER}/Vehicles/Vehicle{i}" for i in range(3)],
                        "descriptions": [f"{HOLDER}/Descriptions/Description{i}" for i in range(3)],
                        "ShopScene": SHOP, "levelSelectionScene": LEVELS}]
    return obj("ShopPanel", shop_components, [
        # The backdrop is the camera's clear colour, so that the vehicles' cameras, drawn before the
        # UI, show through; the clear image still takes the presses that miss every button.
        obj("Background", [stretch(), image([0, 0, 0, 0])]),
        obj("BackdropCamera", [{"type": "Camera", "orthographic": True, "orthographicSize": 1, "nearClip": 0.3,
                                "farClip": 1.0, "clearColor": NIGHT}], pos=(0, 5000, 0), rot=(-90, 0, 0)),
        text("Title", "GARAGE", (140, 312), (500, 70), font=56),
        obj("CashBox", [at((-30, -25), (300, 70), (1, 1), pivot=(1, 1)), image(CARD, raycast=False)], [
            text("Caption", "CASH", (20, 0), (100, 50), font=24, color=PALE, align="MiddleLeft", anchor=(0, 0.5),
                 pivot=(0, 0.5)),
            text("Amount", "0", (-20, 0), (170, 50), font=34, color=YELLOW, align="MiddleRight", anchor=(1, 0.5),
                 pivot=(1, 0.5)),
        ]),
        carousel(),
        showroom(),
        button("BackButton", "BACK", binding(SHOP, "SelectionManager", "backToMain"), (110, 40), (180, 104), GREY,
               font=28, anchor=(0, 0.5)),
        obj("OutOfCashPanel", [stretch(), image(DIM)], [
            box("Box", (0, 0), (640, 330), BOX, children=[
                text("Title", "NOT ENOUGH CASH", (0, 105), (580, 60), font=44, color=YELLOW),
                text("Message", "Finish more rescues to earn cash, then come back for this vehicle.",
                     (0, 20), (560, 80), font=26, color=PALE),
                button("OkButton", "OK", binding(SHOP, "vehicleLockManager", "backToSelection"), (0, -96),
                       (240, 104), GREEN, font=30),
            ]),
        ], active=False),
    ], active=active)


def level_button(n):
    """Level number n - 1. Levels past the first carry their lock overlay as child 1: it hides the
    stars (child 0) of a locked level and leaves its number (drawn after it) readable."""
    col = (n - 1) % 5
    row = (n - 1) // 5
    x = -420 + 210 * col
    y = 88 - 176 * row
    stars = obj("Stars", [at((0, -38), (130, 36))], [
        obj(f"StarSlot{k}", [at((-42 + 42 * (k - 1), 0), (40, 40)), label("★", 34, STAR_OFF)], [
            obj("Star", [stretch(), label("★", 34, YELLOW)], active=False),
        ]) for k in range(1, 4)
    ])
    kids = [stars]
    if n > 1:
        kids.append(obj("Lock", [stretch(), image(LOCK, raycast=False)], [
            text("Caption", "LOCKED", (0, -38), (170, 36), font=24, color=PALE),
        ]))
    kids.append(obj("Number", [at((0, 18), (160, 58)), label(str(n), 48)]))
    kids.append(text("Name", LEVEL_NAMES[n - 1], (0, -75), (204, 26), font=18, color=PALE))
    # A locked button greys itself and everything on it; its grey stays opaque, so that the lock
    # covers the stars instead of letting them show through.
    return obj(f"Level{n}Button", [at((x, y), (180, 120)), image(BLUE),
                                    {"type": "Button", "disabledColor": LOCKED_TINT,
                                     "onClick": [binding(LEVELS, "LevelLockManager", "startLevel", n - 1)]}],
               kids)


def level_selection_panel(active):
    def stars_of(n):
        return [f"{LEVELS}/Grid/Level{n}Button/Stars/StarSlot{k}/Star" for k in range(1, 4)]

    words = ["One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"]
    manager = {"type": "LevelLockManager",
               **{f"OnStarsLevel{w}": stars_of(i + 1) for i, w in enumerate(words)},
               "buttons": [f"{LEVELS}/Grid/Level{n}Button" for n in range(2, len(LEVEL_NAMES) + 1)],
               "loadingScene": LOADING, "levelSelectionScene": LEVELS, "StartMenuScene": START}
    return obj("LevelSelectionPanel", [stretch(), manager], [
        obj("Background", [stretch(), image(NIGHT)]),
        text("Title", "SELECT LEVEL", (140, 305), (620, 70), font=54),
        text("Subtitle", "Ten emergencies across the city. Finish a level to open the next one.",
             (140, 250), (820, 36), font=22, color=PALE),
        obj("Grid", [at((60, -38), (1100, 400))], [level_button(n) for n in range(1, len(LEVEL_NAMES) + 1)]),
        button("BackButton", "BACK", binding(LEVELS, "LevelLockManager", "backToMain"), (-170, 58), (300, 104), GREY,
               font=28, anchor=(0.5, 0)),
        button("GarageButton", "GARAGE", binding(LEVELS, "LevelLockManager", "backToShop"), (170, 58), (300, 104),
               BLUE, font=28, anchor=(0.5, 0)),
    ], active=active)


def loading_panel():
    manager = {"type": "LoadingManager", "Music": "/MenuMusic", "loadingText": LOADING + "/LoadingText",
               "LevelName": GAMEPLAY_SCENE, "loadingSlider": LOADING + "/LoadingBar"}
    return obj("LoadingPanel", [stretch(), manager], [
        obj("Background", [stretch(), image(NIGHT)]),
        obj("Stripe", [rect((0, 0.5), (1, 0.5), (0, 95), (0, 8)), image(RED, raycast=False)]),
        text("Title", "LIFELINE", (0, 170), (800, 110), font=90),
        text("Tip", "Tip: stay out of the river. A rescue truck does not swim.", (0, 10), (900, 40), font=24,
             color=PALE),
        text("LoadingText", "Loading...", (0, -110), (600, 50), font=34, color=YELLOW),
        obj("LoadingBar", [at((0, -170), (800, 34)), image(CARD, raycast=False),
                           {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0,
                            "fillRect": LOADING + "/LoadingBar/Fill"}], [
            obj("Fill", [rect((0, 0), (0, 1)), image(AMBER, raycast=False)]),
        ]),
    ], active=False)


NOTICE = CANVAS + "/ProgressNoticePanel"


def progress_notice_panel():
    """Over every panel: the player is told once that progress cannot be saved (the code writes
    the message and shows the panel)."""
    return obj("ProgressNoticePanel", [stretch(), image(DIM)], [
        box("Box", (0, 0), (760, 330), BOX, children=[
            text("Title", "PROGRESS CANNOT BE SAVED", (0, 110), (700, 60), font=40, color=YELLOW),
            text("Message", "", (0, 15), (700, 120), font=22, color=PALE),
            button("OkButton", "OK", binding("/ProgressNotice", "ProgressNotice", "dismiss"), (0, -102), (240, 104),
                   GREEN, font=30),
        ]),
    ], active=False)


def menu_scene(comment, router_active, socail_on_manager, opens_on):
    manager_components = [socail_component()] if socail_on_manager else []
    switcher = obj("PanelSwitcher", [{"type": "GameScenesManager", **panels_of()}], active=router_active,
                   comment=None if router_active else
                   "Inactive: this menu is not entered from a level, so it never routes by the level's "
                   "return code. Its buttons still call it.")
    options_path = MANAGER if socail_on_manager else START
    return {
        "comment": generated("gen_menu_scenes.py", comment),
        "objects": [
            obj("AdmobScript", [ad_facade()],
                comment="Every menu carries the ad facade; a copy finding one alive removes itself."),
            obj("MenuMusic", [{"type": "AudioSource", "clip": "menuMusic", "loop": True, "playOnAwake": True,
                               "volume": 0.8},
                              {"type": "MusicManager"}]),
            obj("MenuManager", manager_components, [switcher]),
            obj("ProgressNotice", [{"type": "ProgressNotice", "panel": NOTICE, "message": NOTICE + "/Box/Message"}]),
            obj("Canvas", [canvas()], [
                start_menu_panel(not socail_on_manager, options_path, active=(opens_on == "start")),
                shop_panel(active=(opens_on == "shop")),
                level_selection_panel(active=False),
                loading_panel(),
                progress_notice_panel(),
            ]),
        ],
    }


def outputs():
    """The files this generator writes: {path from the repository's root: text}."""
    scenes = {
        "Splash.json": splash_scene(),
        "AllScenes.json": menu_scene(
            "The menu entered from the splash and from every level; its panel switcher opens the panel the "
            "level's exit asked for.", router_active=True, socail_on_manager=True, opens_on="start"),
        "StartMenu.json": menu_scene(
            "The menu the garage's back button opens, on the start menu.", router_active=False,
            socail_on_manager=True, opens_on="start"),
        "Shop.json": menu_scene(
            "The menu the level selection's garage button opens, on the garage.", router_active=False,
            socail_on_manager=False, opens_on="shop"),
    }
    return {"content/scenes/" + name: block_text(scene) for name, scene in scenes.items()}


if __name__ == "__main__":
    write_outputs(outputs())
