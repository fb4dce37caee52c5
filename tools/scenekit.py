"""The building blocks every content generator writes scenes with: objects, their components, the
level table, and the two ways a generated file is laid out.

Every generator (tools/gen_*.py) builds its scenes from these and nothing else defines them, so an
object, a rectangle or a picture means the same in every scene: a value a generator leaves out
gets the one default written here. tools/gen_all runs the generators in their order and checks
the committed files against what they write.
"""
import json
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
CONTENT = os.path.join(ROOT, "content")

WHITE = [1.0, 1.0, 1.0, 1.0]


# --- the level table ----------------------------------------------------------------------------

LEVEL_TABLE = os.path.join(CONTENT, "levels.json")
VEHICLES = ("truck", "ambulance", "helicopter")
# What each entry's "scene" holds for the gameplay scene's generator: (key, kind, required).
_SCENE_KEYS = [("spawn", "point", True), ("yaw", "number", True), ("site", "point", True),
               ("accident", "text", True), ("look", "point", True), ("goal", "text", True),
               ("back", "text", False), ("checkpoints", "points", False)]


def _is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def _is_point(v):
    return isinstance(v, list) and len(v) == 3 and all(_is_number(x) for x in v)


def levels(path=LEVEL_TABLE):
    """The level table, level 0 first: each entry as the file has it, the points of its "scene" as
    tuples. A malformed table stops the generator with a message naming the entry and the key."""
    where = os.path.relpath(path, ROOT)
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        raise SystemExit(f"{where}: {e}")
    out = []
    for i, entry in enumerate(doc.get("levels", [])):
        def fault(what):
            raise SystemExit(f"{where}: entry {i}: {what}")
        for key, ok, what in (("name", lambda v: isinstance(v, str) and v, "a non-empty text"),
                              ("vehicle", lambda v: v in VEHICLES, "one of " + ", ".join(VEHICLES)),
                              ("scene", lambda v: isinstance(v, dict), "an object")):
            if key not in entry:
                fault(f'no "{key}"')
            if not ok(entry[key]):
                fault(f"{key}: expected {what}, got {json.dumps(entry[key])}")
        scene = dict(entry["scene"])
        for key, kind, required in _SCENE_KEYS:
            if key not in scene:
                if required:
                    fault(f'scene: no "{key}"')
                continue
            v = scene[key]
            good = {"point": _is_point(v), "number": _is_number(v), "text": isinstance(v, str) and bool(v),
                    "points": isinstance(v, list) and bool(v) and all(_is_point(q) for q in v)}[kind]
            if not good:
                fault(f"scene.{key}: expected {'a list of ' if kind == 'points' else 'a '}"
                      f"{'point [x, y, z]' if kind in ('point', 'points') else kind}, got {json.dumps(v)}")
            if kind == "point":
                scene[key] = tuple(v)
            elif kind == "points":
                scene[key] = [tuple(q) for q in v]
        unknown = sorted(set(scene) - {k for k, _, _ in _SCENE_KEYS})
        if unknown:
            fault(f'scene: unknown key "{unknown[0]}"')
        out.append(dict(entry, scene=scene))
    if not out:
        raise SystemExit(f"{where}: no levels")
    return out


def levels_of(vehicle, table=None):
    """The numbers of the levels played with `vehicle`."""
    return [i for i, level in enumerate(table or levels()) if level["vehicle"] == vehicle]


# --- the building models ------------------------------------------------------------------------

BUILDING_TABLE = os.path.join(ROOT, "platform", "render", "building_sizes.h")
_BUILDING_LINE = re.compile(r'^\s*\{"(\w+)", (-?\d+), ([\d.]+), ([\d.]+), ([\d.]+)\},')


def _metres(text):
    return int(text) if text.isdigit() else float(text)


def building_sizes(path=BUILDING_TABLE):
    """Each building model's outer box {mesh: (width, height, depth)}, read from the game's own table
    (platform/render/building_sizes.h), which the models are built to."""
    where = os.path.relpath(path, ROOT)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if "kBuildingSizes[] = {" not in text:
        raise SystemExit(f"{where}: no kBuildingSizes table")
    table = text.split("kBuildingSizes[] = {", 1)[1].split("};", 1)[0]
    sizes = {}
    for n, line in enumerate(table.splitlines()[1:], 1):
        if not line.strip():
            continue
        m = _BUILDING_LINE.match(line)
        if not m:
            raise SystemExit(f"{where}: kBuildingSizes line {n}: expected {{\"mesh\", style, width, height, depth}}, "
                             f"got {line.strip()!r}")
        sizes[m.group(1)] = tuple(_metres(m.group(i)) for i in (3, 4, 5))
    return sizes


# --- objects ---------------------------------------------------------------------------------------

def _vector(values, digits):
    return [round(float(v), digits) for v in values]


def obj(name, components=None, children=None, *, pos=None, rot=None, scale=None, tag=None, active=True,
        comment=None):
    """A scene object. Positions and rotations (Euler degrees) are written to the millimetre and the
    thousandth of a degree, scales to four places."""
    o = {"name": name}
    if comment:
        o["comment"] = comment
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = _vector(pos, 3)
    if rot is not None:
        o["rotation"] = _vector(rot, 3)
    if scale is not None:
        o["scale"] = _vector(scale, 4)
    o["components"] = components or []
    if children:
        o["children"] = children
    return o


def find(objects, name):
    """The object named `name` among `objects` (not their children)."""
    for o in objects:
        if o["name"] == name:
            return o
    raise KeyError(name)


# --- 3D components -----------------------------------------------------------------------------------

def mesh(name, color=None, emission=None, flashing=None, shadows=True):
    c = {"type": "MeshRenderer", "mesh": name}
    if color is not None:
        c["color"] = [round(v, 3) for v in color]
    if emission is not None:
        c["emission"] = emission
    if flashing:
        c["flashing"] = True
    if not shadows:
        c["castShadows"] = False
    return c


def box_collider(size, center=(0, 0, 0), trigger=False):
    c = {"type": "BoxCollider", "size": [round(v, 3) for v in size]}
    if any(center):
        c["center"] = [round(v, 3) for v in center]
    if trigger:
        c["isTrigger"] = True
    return c


def camera(depth, fov, *, near=None, far=None, clear=None, clear_depth_only=False):
    """A camera drawing over those of lower `depth`; the engine's clip planes and sky where left out."""
    c = {"type": "Camera", "depth": depth, "fieldOfView": fov}
    if near is not None:
        c["nearClip"] = near
    if far is not None:
        c["farClip"] = far
    if clear is not None:
        c["clearColor"] = list(clear)
    if clear_depth_only:
        c["clearDepthOnly"] = True
    return c


# --- the on-screen layer -----------------------------------------------------------------------------

def canvas(sort_order=None):
    """A canvas showing the whole 1280x720 reference layout on any screen shape: a wider screen adds
    room at the sides, a taller one above and below."""
    c = {"type": "Canvas", "referenceResolution": [1280, 720], "scaleMode": "Expand"}
    if sort_order is not None:
        c["sortOrder"] = sort_order
    return c


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    """A rectangle in reference pixels (origin bottom-left, y up) placed against its anchors on the
    whole screen."""
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    """A rectangle covering its parent."""
    return rect((0, 0), (1, 1))


def at(pos, size, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    """A rectangle of `size` at `pos` from its anchor point in the screen's safe area, clear of a
    phone's notch and rounded corners."""
    return rect(anchor, anchor, pos, size, pivot) | {"safeArea": True}


def image(color, raycast=True, sprite=None):
    """A picture of one colour (or `sprite` tinted by it); `raycast`: it takes the presses on it."""
    c = {"type": "Image", "color": list(color), "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    return c


def label(text, size=28, color=WHITE, align="MiddleCenter"):
    return {"type": "TextLabel", "text": text, "fontSize": size, "color": list(color), "alignment": align}


def binding(target, type_, method, arg=None):
    """A call of `method` on the component `type_` of the object at `target` (a button's press, a
    pointer event)."""
    b = {"target": target, "type": type_, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


# --- the ad facade -----------------------------------------------------------------------------------

# The game's ad unit identifiers, set on the ad facade (AdmobScript) of every generated scene that
# holds one. content/ads.json keeps fallbacks for the hand-written test scenes, whose facades leave
# these fields empty; the video network's game identifier and the second network's placement
# identifier are values of the build.
AD_UNITS = {
    "admobAndroidAapID": "lifeline-android-app",
    "admobAndroidBannerID": "lifeline-android-banner",
    "admobAndroidBigBannerID": "lifeline-android-big-banner",
    "admobAndroidIntertestialID": "lifeline-android-interstitial",
    "admobAndroidRewadedAdId": "lifeline-android-rewarded",
    "admobIOSAapID": "lifeline-ios-app",
    "admobIOSBannerID": "lifeline-ios-banner",
    "admobIOSIntertestialID": "lifeline-ios-interstitial",
    "admobIOSRewadedAdId": "lifeline-ios-rewarded",
}


def ad_facade():
    """The facade's component as a scene sets it."""
    return dict({"type": "AdmobScript"}, **AD_UNITS)


# --- files ---------------------------------------------------------------------------------------------

def generated(script, about=""):
    """The comment at the top of every generated file: where it comes from, then what it is."""
    return f"Generated by tools/{script}; edit the script, not this file." + (" " + about if about else "")


def json_text(doc):
    """A document as the scene files and prefabs are written: one value a line, indented by one."""
    return json.dumps(doc, indent=1) + "\n"


def _compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def _block(o, depth):
    pad = "  " * depth
    head = pad + "{ " + ", ".join(f"{_compact(k)}: {_compact(v)}" for k, v in o.items()
                                  if k not in ("components", "children"))
    parts = []
    if o.get("components"):
        parts.append(pad + '  "components": [\n' + ",\n".join(pad + "    " + _compact(c) for c in o["components"])
                     + " ]")
    if o.get("children"):
        parts.append(pad + '  "children": [\n' + ",\n".join(_block(c, depth + 2) for c in o["children"]) + " ]")
    if parts:
        return head + ",\n" + ",\n".join(parts) + " }"
    return head + " }"


def block_text(scene):
    """A scene laid out for reading: one object per block, its own keys and each component on one
    line, children nested."""
    body = ",\n".join(_block(o, 1) for o in scene["objects"])
    return "{\n" + f' "comment": {_compact(scene["comment"])},\n "objects": [\n' + body + " ]\n}\n"


def write_outputs(outputs, root=ROOT, quiet=False):
    """Writes a generator's files ({path from the repository's root: text}) under `root`."""
    for rel, text in outputs.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        if not quiet:
            print("wrote", rel)
