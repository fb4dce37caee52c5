#!/usr/bin/env python3
"""The city of the gameplay scene: streets, river, lake, hills, buildings, traffic, the three
vehicle rigs, the cameras, the on-screen controls, the minimap and the ten levels' content.

tools/gen_gameplay_scene.py builds the level's panels and calls add_city() on its scene before
writing content/scenes/Gameplay.json. Run tools/gen_all after changing anything here.

Axes: X east, Z north, Y up, metres. A yaw of 0 faces north (+Z), 90 east. The street grid has
junctions every 90 m at x, z in {-180, -90, 0, 90, 180}; the river runs north-south between
x = 240 and 270 with two bridges; the east side holds the factory and the hill road; the lake lies
north-west with an island and the cliffs beyond it.
"""
import copy
import json
import math
import random

import gen_vehicle_rigs
from scenekit import (box_collider, building_sizes, camera, find, image, json_text, label, levels, levels_of, mesh,
                      obj, rect)

# ----------------------------------------------------------------------------------------------
# Small builders

def yaw_of(dx, dz):
    return math.degrees(math.atan2(dx, dz)) % 360.0


def look_rotation(frm, to):
    """Euler angles (degrees) of an object at `frm` whose forward (+Z) points at `to`."""
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    yaw = math.degrees(math.atan2(dx, dz))
    flat = math.hypot(dx, dz)
    pitch = -math.degrees(math.atan2(dy, flat))   # +X rotation tips the nose down
    return (round(pitch, 3), round(yaw % 360.0, 3), 0.0)


def rotate_y(v, yaw_deg):
    a = math.radians(yaw_deg)
    x, y, z = v
    return (x * math.cos(a) + z * math.sin(a), y, -x * math.sin(a) + z * math.cos(a))


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def scale_v(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def norm2(dx, dz):
    l = math.hypot(dx, dz)
    return (dx / l, dz / l) if l > 1e-9 else (0.0, 1.0)


def shot(name, frm, to, depth=20, fov=50.0, children=None, active=False):
    """A shot of a cutscene: a camera at `frm` looking at `to`, with the figures it shows. The shot
    object sits at its parent's origin, so the figures keep the places they are given."""
    cam = obj("Camera", [camera(depth, fov, far=900.0, clear=SKY)], pos=frm, rot=look_rotation(frm, to))
    return obj(name, [], [cam] + (children or []), active=active)


# Palette.
SKY = (0.45, 0.62, 0.82, 1.0)   # what a cutscene camera clears to behind the far land
ASPHALT = (0.25, 0.26, 0.28, 1)
PAVING = (0.62, 0.61, 0.58, 1)
CONCRETE = (0.70, 0.69, 0.66, 1)
GRASS = (0.36, 0.52, 0.27, 1)
HILL = (0.42, 0.50, 0.30, 1)
ROCK = (0.48, 0.45, 0.42, 1)
SAND = (0.80, 0.74, 0.58, 1)
RED = (1.0, 0.12, 0.1, 1)
AMBER = (1.0, 0.66, 0.05, 1)
GREEN = (0.15, 1.0, 0.35, 1)
WARM_WALLS = [(0.85, 0.78, 0.66, 1), (0.78, 0.66, 0.55, 1), (0.92, 0.88, 0.80, 1), (0.70, 0.74, 0.78, 1),
              (0.86, 0.72, 0.60, 1), (0.75, 0.80, 0.72, 1)]

XS = [-180, -90, 0, 90, 180]
ZS = [-180, -90, 0, 90, 180]
RIVER_X = (240.0, 270.0)
LAKE = (-330.0, -30.0, 230.0, 400.0)   # x0, x1, z0, z1
CLIFF = (-330.0, -30.0, 405.0, 470.0, 30.0)   # x0, x1, z0, z1, height
ISLAND = (-175.0, 315.0, 22.0)   # x, z, half size
HOSPITAL = (45.0, -25.0)
HELIPAD = (45.0, 14.0, -25.0)
HALF_ROAD = 4.0
PAVE = 5.5          # middle of the pavement from the street's centre line (the kerb at 4)
WALK = 6.0          # where people walk: the outer side of the pavement, away from the kerb
CORNER = 8.0        # where people turn the corner at a junction: clear of a turning truck's swing
CORNER_REACH = 9.5  # the paved square at a junction's corner reaches this far from its centre
# Where the lanes stop short of a junction's centre: room for a truck to turn.
JUNCTION_RADIUS = 11.0
BRIDGE_ZS = [-90, 90]


# ----------------------------------------------------------------------------------------------
# The street network (the traffic's graph, the minimap's streets and the autopilot's map)

class Network:
    def __init__(self):
        self.nodes = []
        self.names = {}
        self.roads = []
        self.walk_nodes = []
        self.walkways = []
        self.crossings = []

    def node(self, name, p):
        self.names[name] = len(self.nodes)
        self.nodes.append(tuple(float(v) for v in p))
        return self.names[name]

    def road(self, a, b):
        self.roads.append((self.names[a], self.names[b]))

    def degree(self, i):
        return sum(1 for a, b in self.roads if a == i or b == i)

    def walk_node(self, p):
        self.walk_nodes.append(tuple(round(float(v), 3) for v in p))
        return len(self.walk_nodes) - 1


def j(x, z):
    return "J%d_%d" % (x, z)


def build_network():
    n = Network()
    for x in XS:
        for z in ZS:
            n.node(j(x, z), (x, 0, z))
    for z in ZS:
        for a, b in zip(XS, XS[1:]):
            n.road(j(a, z), j(b, z))
    for x in XS:
        for a, b in zip(ZS, ZS[1:]):
            n.road(j(x, a), j(x, b))
    # East side over the two bridges; the factory yard; the hill road above the river.
    n.node("EastSouth", (330, 0, -90))
    n.node("EastNorth", (330, 0, 90))
    n.node("Factory", (430, 0, -90))
    n.road(j(180, -90), "EastSouth")
    n.road(j(180, 90), "EastNorth")
    n.road("EastSouth", "EastNorth")
    n.road("EastSouth", "Factory")
    hill = hill_points()
    prev = "EastNorth"
    for name, p in hill:
        n.node(name, p)
        n.road(prev, name)
        prev = name
    return n


def hill_points():
    """The winding hill road, bottom to top: bends on flat pads, ramps between their edges."""
    bends = [("HillFoot", (330, 0, 160)), ("HillBend1", (330, 7, 236)), ("HillBend2", (392, 13, 272)),
             ("HillTop", (384, 20, 368))]
    pts = [bends[0]]
    for (na, a), (nb, b) in zip(bends, bends[1:]):
        ux, uz = norm2(b[0] - a[0], b[2] - a[2])
        if a[1] > 0:   # leave the lower pad at its edge
            pts.append((na + "Out", (a[0] + ux * HILL_PAD, a[1], a[2] + uz * HILL_PAD)))
        pts.append((nb + "In", (b[0] - ux * HILL_PAD, b[1], b[2] - uz * HILL_PAD)))
        pts.append((nb, b))
    return pts


# Half the size of the flat pads at the hill road's bends: room for a truck to turn.
HILL_PAD = 12.0


def walk_graph(n):
    """Pavements round every block of the grid and zebra crossings in the middle of some streets."""
    corners = {}
    for x in XS:
        for z in ZS:
            for sx in (-1, 1):
                for sz in (-1, 1):
                    corners[(x, z, sx, sz)] = n.walk_node((x + sx * CORNER, 0.15, z + sz * CORNER))
    zebras = set(ZEBRAS)
    def side(a, b, mid=None):
        if mid is None:
            n.walkways.append((a, b))
        else:
            n.walkways.append((a, mid))
            n.walkways.append((mid, b))
    for z in ZS:
        for a, b in zip(XS, XS[1:]):
            m = ((a + b) / 2, z)
            if m in zebras:
                north = n.walk_node((m[0], 0.15, z + WALK))
                south = n.walk_node((m[0], 0.15, z - WALK))
                side(corners[(a, z, 1, 1)], corners[(b, z, -1, 1)], north)
                side(corners[(a, z, 1, -1)], corners[(b, z, -1, -1)], south)
                n.walkways.append((north, south))
                n.crossings.append((north, south))
            else:
                side(corners[(a, z, 1, 1)], corners[(b, z, -1, 1)])
                side(corners[(a, z, 1, -1)], corners[(b, z, -1, -1)])
    for x in XS:
        for a, b in zip(ZS, ZS[1:]):
            m = (x, (a + b) / 2)
            if m in zebras:
                east = n.walk_node((x + WALK, 0.15, m[1]))
                west = n.walk_node((x - WALK, 0.15, m[1]))
                side(corners[(x, a, 1, 1)], corners[(x, b, 1, -1)], east)
                side(corners[(x, a, -1, 1)], corners[(x, b, -1, -1)], west)
                n.walkways.append((east, west))
                n.crossings.append((east, west))
            else:
                side(corners[(x, a, 1, 1)], corners[(x, b, 1, -1)])
                side(corners[(x, a, -1, 1)], corners[(x, b, -1, -1)])


# Zebra crossings, by the middle of the street they cross.
ZEBRAS = [(20, 0), (-45, 90), (70, 90), (90, 160), (135, 90), (-45, 180), (0, 45), (-90, -135), (135, 0)]
# Junctions with traffic lights.
SIGNALS = [(0, 0), (90, 0), (0, 90), (90, 90), (-90, 0), (180, -90)]


def network_component(n):
    flat = lambda pairs: [v for p in pairs for v in p]
    return {"type": "RoadNetwork", "nodes": [list(p) for p in n.nodes], "roads": flat(n.roads),
            "laneOffset": 2.0, "junctionRadius": JUNCTION_RADIUS, "roadWidth": 8.0,
            "walkNodes": [list(p) for p in n.walk_nodes], "walkways": flat(n.walkways),
            "crossings": flat(n.crossings)}


# The streets' names, as the level texts and the advice on screen call them. The grid's streets
# are named along their whole line; the ring road runs over both bridges and up the east side.
STREETS_ALONG_X = {-180: "Station Road", -90: "Church Street", 0: "High Street", 90: "Park Road",
                   180: "Harbour Road"}   # by their z
STREETS_ALONG_Z = {-180: "West Street", -90: "Market Street", 0: "King Street", 90: "Central Avenue",
                   180: "River Street"}   # by their x


def road_name(net, a, b):
    """The name of the street between nodes a and b."""
    names = {v: k for k, v in net.names.items()}
    na, nb = names[a], names[b]
    pa, pb = net.nodes[a], net.nodes[b]
    if na.startswith("J") and nb.startswith("J"):
        return STREETS_ALONG_X[pa[2]] if pa[2] == pb[2] else STREETS_ALONG_Z[pa[0]]
    if "Factory" in (na, nb):
        return "Factory Lane"
    if na.startswith("Hill") or nb.startswith("Hill"):
        return "Hill Road"
    return "Ring Road"


def street_at(net, p):
    """The name of the street nearest to `p`."""
    _, a, b, _ = nearest_road(net, p)
    return road_name(net, a, b)


# ----------------------------------------------------------------------------------------------
# Street surfaces

def has_square(n, i):
    """Whether node i gets a junction square: where three or more streets meet, or two at an angle."""
    ends = [b if a == i else a for a, b in n.roads if i in (a, b)]
    if len(ends) >= 3:
        return True
    if len(ends) != 2:
        return False
    p = n.nodes[i]
    d = [norm2(n.nodes[e][0] - p[0], n.nodes[e][2] - p[2]) for e in ends]
    return d[0][0] * d[1][0] + d[0][1] * d[1][1] > -0.99


def sign(v):
    return (v > 1e-9) - (v < -1e-9)


def corner_quadrants(n, i, grid):
    """The corners (sx, sz) of node i that get a square of paving: all four at a junction of the
    flat grid, where people walk round the blocks; at another flat junction square, each corner
    between two of its streets."""
    p = n.nodes[i]
    if p[1] != 0:
        return set()
    if (p[0], p[2]) in grid:
        return {(sx, sz) for sx in (-1, 1) for sz in (-1, 1)}
    if not has_square(n, i):
        return set()
    dirs = set()
    for a, b in n.roads:
        if i in (a, b):
            q = n.nodes[b if a == i else a]
            dirs.add((sign(q[0] - p[0]), sign(q[2] - p[2])))
    return {(sx, sz) for sx in (-1, 1) for sz in (-1, 1) if (sx, 0) in dirs and (0, sz) in dirs}


def street_objects(n):
    out = []
    k = 0
    kp = 0
    grid = set((x, z) for x in XS for z in ZS)
    for a, b in n.roads:
        pa, pb = n.nodes[a], n.nodes[b]
        ux, uz = norm2(pb[0] - pa[0], pb[2] - pa[2])
        flat_len = math.hypot(pb[0] - pa[0], pb[2] - pa[2])
        start = 4.0 if has_square(n, a) else 0.0
        end = flat_len - (4.0 if has_square(n, b) else 0.0)
        yaw = yaw_of(ux, uz)
        rise = pb[1] - pa[1]
        slope = rise / flat_len
        pitch = -math.degrees(math.atan2(rise, flat_len))
        if end - start <= 0.1:
            continue
        crosses_river = rise == 0 and abs(uz) < 0.01 and min(pa[0], pb[0]) < RIVER_X[0] < max(pa[0], pb[0])
        in_grid = (pa[0], pa[2]) in grid and (pb[0], pb[2]) in grid
        if crosses_river:
            # Road up to the bank, the bridge over the water, road again; the deck carries the vehicles.
            x0 = min(pa[0], pb[0])
            b0, b1 = RIVER_X[0] - 4 - x0, RIVER_X[1] + 4 - x0
            pieces = [("road", start, b0), ("bridge", b0, b1), ("road", b1, end)]
            cz = pa[2]
            span = RIVER_X[1] - RIVER_X[0] + 8
            out.append(obj("BridgeDeck%d" % k, [box_collider((span, 1, 10), (0, -0.5, 0)),
                                                 box_collider((span, 1.2, 0.4), (0, 0.6, 4.9)),
                                                 box_collider((span, 1.2, 0.4), (0, 0.6, -4.9))],
                           pos=((RIVER_X[0] + RIVER_X[1]) / 2, 0, cz)))
        else:
            pieces = [("road", start, end)]
        for kind, s0, s1 in pieces:
            seg = s1 - s0
            count = max(1, int(round(seg / 10.0)))
            tile = seg / count
            for i in range(count):
                s = s0 + tile * (i + 0.5)
                p = (pa[0] + ux * s, pa[1] + slope * s + 0.01, pa[2] + uz * s)
                if kind == "bridge":
                    out.append(obj("Bridge%d" % k, [mesh("bridge")], pos=(p[0], 0.0, p[2]), rot=(0, yaw, 0),
                                   scale=(1, 1, tile / 10.0)))
                else:
                    out.append(obj("Road%d" % k, [mesh("road")], pos=p, rot=(pitch, yaw, 0),
                                   scale=(1, 1, tile / 10.0 * math.sqrt(1 + slope * slope))))
                k += 1
        if rise == 0 and pa[1] == 0:
            # The pavements run between the paved corners of the junctions and never under them:
            # two paving surfaces at the same height over each other flicker.
            for sgn in (-1, 1):
                rx, rz = uz * sgn, -ux * sgn
                def reach(node, dx, dz):
                    # Past the paved corner on this side at `node`, the street going (dx, dz).
                    corner = (sign(dx + rx), sign(dz + rz))
                    return CORNER_REACH if corner in corner_quadrants(n, node, grid) else None
                p0 = reach(a, ux, uz) or start
                p1 = flat_len - reach(b, -ux, -uz) if reach(b, -ux, -uz) else end
                for kind, s0, s1 in pieces:
                    s0, s1 = max(s0, p0), min(s1, p1)
                    if kind != "road" or s1 - s0 <= 0.1:
                        continue
                    count = max(1, int(round((s1 - s0) / 10.0)))
                    tile = (s1 - s0) / count
                    for i in range(count):
                        s = s0 + tile * (i + 0.5)
                        p = (pa[0] + ux * s, 0.0, pa[2] + uz * s)
                        if on_bridge_approach(p):
                            continue
                        out.append(obj("Pavement%d_%d" % (kp, sgn), [mesh("sidewalk")],
                                       pos=(p[0] + rx * PAVE, 0.0, p[2] + rz * PAVE), rot=(0, yaw, 0),
                                       scale=(1, 1, tile / 10.0)))
                        kp += 1
    # Junction squares and the corners of their pavements.
    for i, p in enumerate(n.nodes):
        if has_square(n, i):
            out.append(obj("Junction%d" % i, [mesh("road_crossing")], pos=(p[0], p[1] + 0.012, p[2])))
        half = (CORNER_REACH - HALF_ROAD) / 2
        for sx in (-1, 1):
            for sz in (-1, 1):
                if (sx, sz) in corner_quadrants(n, i, grid):
                    # The pavement's corner, widened into the block where people turn.
                    out.append(obj("Corner%d_%d_%d" % (i, sx, sz), [mesh("box", PAVING)],
                                   pos=(p[0] + sx * (HALF_ROAD + half), 0.075, p[2] + sz * (HALF_ROAD + half)),
                                   scale=(2 * half, 0.15, 2 * half)))
    # Zebra markings.
    for (mx, mz) in ZEBRAS:
        along_x = mz in ZS and mx not in XS
        out.append(obj("Zebra_%d_%d" % (mx, mz), [mesh("road_zebra")], pos=(mx, 0.02, mz),
                       rot=(0, 90 if along_x else 0, 0)))
    return out


def on_bridge_approach(p):
    return RIVER_X[0] - 6 < p[0] < RIVER_X[1] + 6


# ----------------------------------------------------------------------------------------------
# Land, water, hills

def ground_objects():
    out = []
    lands = [
        ("CityGround", -460, RIVER_X[0], -460, LAKE[2]),
        ("EastGround", RIVER_X[1], 640, -460, 640),
        ("LakeWestGround", -460, LAKE[0], LAKE[2], 640),
        ("LakeEastGround", LAKE[1], RIVER_X[0], LAKE[2], 640),
        ("NorthGround", LAKE[0], LAKE[1], LAKE[3], 640),
    ]
    for name, x0, x1, z0, z1 in lands:
        w, d = x1 - x0, z1 - z0
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        tiles = []
        nx, nz = max(1, int(round(w / 100))), max(1, int(round(d / 100)))
        tw, td = w / nx, d / nz
        for ix in range(nx):
            for iz in range(nz):
                tiles.append(obj("Grass%d_%d" % (ix, iz), [mesh("ground", GRASS, shadows=False)],
                                 pos=(x0 + tw * (ix + 0.5) - cx, 0.0, z0 + td * (iz + 0.5) - cz),
                                 scale=(tw / 100.0, 1, td / 100.0)))
        out.append(obj(name, [box_collider((w, 4, d), (0, -2, 0))], tiles, pos=(cx, 0, cz)))
    # The river and the lake: a water volume (fatal), the surface and the bed.
    out.append(water_body("River", RIVER_X[0], RIVER_X[1], -460, 640))
    out.append(water_body("Lake", LAKE[0], LAKE[1], LAKE[2], LAKE[3]))
    out += cliff_objects()
    out += far_land()
    # The island in the lake.
    ix, iz, hs = ISLAND
    out.append(obj("Island", [mesh("box", SAND), box_collider((1, 1, 1))], [
        obj("Meadow", [mesh("box", GRASS, shadows=False)], pos=(0, 0.5, 0), scale=(0.8, 0.05, 0.8)),
    ], pos=(ix, -0.4, iz), scale=(hs * 2, 1.6, hs * 2)))
    return out


# The country round the city, out past the cameras' far plane: flat fields and the river running
# on, with no colliders (nothing drives there); the fog turns them into the haze of the horizon,
# so that no height the helicopter reaches shows the world's edge.
FAR_REACH = 3000.0
WORLD_EDGE = (-460.0, 640.0)   # the city's land, both ways


def far_land():
    lo, hi = WORLD_EDGE
    far_lo, far_hi = lo - FAR_REACH, hi + FAR_REACH
    out = []

    def field(name, x0, x1, z0, z1):
        out.append(obj(name, [mesh("ground", GRASS, shadows=False)], pos=((x0 + x1) / 2, -0.02, (z0 + z1) / 2),
                       scale=((x1 - x0) / 100.0, 1, (z1 - z0) / 100.0)))

    field("FarWest", far_lo, lo, far_lo, far_hi)
    field("FarEast", hi, far_hi, far_lo, far_hi)
    for side, (z0, z1) in (("South", (far_lo, lo)), ("North", (hi, far_hi))):
        field("Far%sWest" % side, lo, RIVER_X[0], z0, z1)
        field("Far%sEast" % side, RIVER_X[1], hi, z0, z1)
        out.append(obj("Far%sRiver" % side, [mesh("water", shadows=False)], pos=(sum(RIVER_X) / 2, -0.6, (z0 + z1) / 2),
                       scale=((RIVER_X[1] - RIVER_X[0]) / 10.0, 1, (z1 - z0) / 10.0)))
    return [obj("FarLand", [], out)]


# The cliffs north of the lake, west to east: (x where the block ends, height of its top). The
# block over the accident of the cliff level is flat at CLIFF's height, where the helicopter lands;
# the others step up and down round it so that the skyline seen from the town is broken.
CLIFF_BLOCKS = [(-284, 38.0), (-238, 26.0), (-202, 34.0), (-138, CLIFF[4]), (-101, 42.0), (-63, 32.0), (-30, 23.0)]
# Higher crags further back, clear of the landing block: (x0, x1, z0, z1, height).
CLIFF_CRAGS = [(-322, -276, 452, 492, 50.0), (-246, -208, 458, 490, 45.0), (-124, -78, 450, 494, 53.0)]
# Rock in weathered tones, from dark grey to a brownish grey; slabs side by side differ.
ROCK_TONES = [(0.44, 0.41, 0.38, 1), (0.52, 0.46, 0.39, 1), (0.37, 0.36, 0.36, 1), (0.48, 0.42, 0.35, 1),
              (0.40, 0.39, 0.42, 1), (0.46, 0.40, 0.34, 1)]


def cliff_objects():
    """The cliffs north of the lake: a plateau no road reaches, in blocks of different heights with
    slabs of rock standing out of its face, crags behind, boulders at the foot and pines on top."""
    x0, x1, z0, z1, h = CLIFF
    rng = random.Random(21)
    rock = lambda name, pos, size, tone, yaw=0.0: obj(name, [mesh("box", tone), box_collider((1, 1, 1))],
                                                      pos=pos, rot=(0, yaw, 0) if yaw else None, scale=size)
    cliff, top = [], []
    west = x0
    for i, (east, hh) in enumerate(CLIFF_BLOCKS):
        w = east - west
        cliff.append(rock("Block%d" % i, ((west + east) / 2, hh / 2, (z0 + z1) / 2), (w, hh, z1 - z0),
                          ROCK_TONES[(i * 2 + 1) % len(ROCK_TONES)]))
        top.append(obj("Turf%d" % i, [mesh("box", HILL, shadows=False)], pos=((west + east) / 2, hh + 0.05, (z0 + z1) / 2),
                       scale=(w - 1, 0.1, z1 - z0 - 1)))
        west = east
    # The face towards the lake: slabs standing out of it, some a little turned, none higher than
    # the block behind by more than a few metres, so the plateau's edge stays broken but landable.
    k, x = 0, x0
    while x < x1 - 4:
        w = min(rng.uniform(16, 30), x1 - x)
        behind = next(hh for east, hh in CLIFF_BLOCKS if x + w / 2 < east)
        hh = behind * rng.uniform(0.55, 1.0) + rng.uniform(0.0, 3.0)
        depth = rng.uniform(4, 8)
        cliff.append(rock("Face%d" % k, (x + w / 2, hh / 2, z0 + depth / 2 - rng.uniform(2.0, 3.5)), (w + 0.5, hh, depth),
                          ROCK_TONES[(k * 5 + 1) % len(ROCK_TONES)], rng.uniform(-6, 6)))
        x += w
        k += 1
    for i, (a, b, c, d, hh) in enumerate(CLIFF_CRAGS):
        cliff.append(rock("Crag%d" % i, ((a + b) / 2, hh / 2, (c + d) / 2), (b - a, hh, d - c),
                          ROCK_TONES[(i * 2) % len(ROCK_TONES)], rng.uniform(-8, 8)))
    for i in range(12):
        top.append(obj("Boulder%d" % i, [mesh("rock", ROCK_TONES[i % len(ROCK_TONES)])],
                       pos=(x0 + 14 + i * 24 + (i % 3) * 3, 0, z0 - 3 - (i % 2)), scale=(6 + i % 3, 5 + i % 4, 5)))
    # Pines stand on the blocks' tops, back from the edge.
    for i in range(8):
        px = x0 + 24 + i * 36
        hh = next(hh for east, hh in CLIFF_BLOCKS if px < east)
        top.append(obj("CliffPine%d" % i, [mesh("tree_pine")], pos=(px, hh + 0.1, z1 - 12 - (i % 3) * 6)))
    return [obj("Cliffs", [], cliff), obj("CliffTop", [], top)]


def water_body(name, x0, x1, z0, z1):
    w, d = x1 - x0, z1 - z0
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    surface = []
    nx, nz = max(1, int(round(w / 40))), max(1, int(round(d / 40)))
    tw, td = w / nx, d / nz
    for ix in range(nx):
        for iz in range(nz):
            surface.append(obj("Surface%d_%d" % (ix, iz), [mesh("water", shadows=False)],
                               pos=(x0 + tw * (ix + 0.5) - cx, -0.6, z0 + td * (iz + 0.5) - cz),
                               scale=(tw / 10.0, 1, td / 10.0)))
    return obj(name, [box_collider((w, 3.4, d), (0, -2.5, 0), trigger=True)], [
        obj(name + "Bed", [box_collider((1, 1, 1)), mesh("box", (0.28, 0.3, 0.26, 1), shadows=False)],
            pos=(0, -4.7, 0), scale=(w, 1, d)),
        obj(name + "Surface", [], surface),
        obj(name + "Map", [{"type": "MinimapMarker", "kind": "area", "color": [0.25, 0.5, 0.85, 1], "size": [w, d],
                             "order": 0}]),
    ], pos=(cx, 0, cz), tag="Water")


def hill_objects(n):
    """The hill: a slab under every ramp, pads at the bends, a plateau on top; grass-coloured."""
    out = []
    names = [nm for nm, _ in hill_points()]
    idx = [n.names[nm] for nm in names]
    k = 0
    for a, b in zip(idx, idx[1:]):
        pa, pb = n.nodes[a], n.nodes[b]
        if pa[1] == pb[1]:
            continue
        ux, uz = norm2(pb[0] - pa[0], pb[2] - pa[2])
        rx, rz = uz, -ux
        w = 11.0
        verts = []
        # The slope, with a flat run of 4 m at each end's height into the pad beyond, so that the
        # road meets the round pads with no step or gap.
        ends = [(pa[0] - ux * 4, pa[1], pa[2] - uz * 4), pa, pb, (pb[0] + ux * 4, pb[1], pb[2] + uz * 4)]
        for p in ends:
            for sgn in (-1, 1):
                verts.append([p[0] + rx * w / 2 * sgn, 0.0, p[2] + rz * w / 2 * sgn])
                verts.append([p[0] + rx * w / 2 * sgn, p[1], p[2] + rz * w / 2 * sgn])
        # Per section k (0..3): 4k left-bottom, 4k+1 left-top, 4k+2 right-bottom, 4k+3 right-top.
        tris = []
        for k in range(3):
            a0, b0 = 4 * k, 4 * (k + 1)
            tris += [a0 + 1, a0 + 3, b0 + 3, a0 + 1, b0 + 3, b0 + 1,   # top
                     a0, b0, b0 + 2, a0, b0 + 2, a0 + 2,               # bottom
                     a0, a0 + 1, b0 + 1, a0, b0 + 1, b0,               # left side
                     a0 + 2, b0 + 2, b0 + 3, a0 + 2, b0 + 3, a0 + 3]   # right side
        tris += [0, 2, 3, 0, 3, 1, 12, 13, 15, 12, 15, 14]              # the two ends
        length = math.hypot(pb[0] - pa[0], pb[2] - pa[2])
        mid = ((pa[0] + pb[0]) / 2, (pa[2] + pb[2]) / 2)
        yaw = yaw_of(ux, uz)
        lo, hi = min(pa[1], pb[1]), max(pa[1], pb[1])
        kids = []
        if lo > 0:
            kids.append(obj("Base", [mesh("box", HILL)], pos=(mid[0], lo / 2, mid[1]), rot=(0, yaw, 0),
                            scale=(w, lo, length)))
        # The "ramp" model slopes down towards +Z: turned round so it climbs towards b.
        kids.append(obj("Slope", [mesh("ramp", HILL)], pos=(mid[0], lo + (hi - lo) / 2, mid[1]),
                        rot=(0, (yaw + 180) % 360, 0), scale=(w, hi - lo, length)))
        out.append(obj("HillRamp%d" % k, [{"type": "MeshCollider", "vertices": verts, "indices": tris}], kids))
        k += 1
    # Round pads at the bends (within the ramps' ends whichever way they come in).
    for nm in ("HillBend1", "HillBend2"):
        p = n.nodes[n.names[nm]]
        r = HILL_PAD - 0.5
        ring = [(math.cos(math.radians(22.5 + 45 * i)) * r, math.sin(math.radians(22.5 + 45 * i)) * r) for i in range(8)]
        verts = [[x, 0.0, z] for x, z in ring] + [[x, p[1], z] for x, z in ring]
        tris = []
        for i in range(8):
            j2 = (i + 1) % 8
            tris += [i, j2, 8 + j2, i, 8 + j2, 8 + i]
        for i in range(1, 7):
            tris += [8, 8 + i, 8 + i + 1, 0, i + 1, i]
        out.append(obj(nm + "Pad", [{"type": "MeshCollider", "vertices": verts, "indices": tris}], [
            obj("Ground", [mesh("cylinder", HILL)], pos=(0, p[1] / 2, 0), scale=(2 * r, p[1], 2 * r)),
        ], pos=(p[0], 0, p[2])))
    top = n.nodes[n.names["HillTop"]]
    # The road ends in the middle of the hill top: room to turn round.
    # (It begins where the last ramp ends, so the ramp meets its edge flush.)
    out.append(obj("HillPlateau", [mesh("box", HILL), box_collider((1, 1, 1))],
                   pos=(top[0], top[1] / 2, top[2] - HILL_PAD + 26), scale=(64, top[1], 52)))
    for i in range(6):
        out.append(obj("HillTopRock%d" % i, [mesh("rock", ROCK)], pos=(top[0] - 28 + i * 11, top[1], top[2] + 36 + (i % 2) * 3),
                       scale=(2.5, 2, 2.5)))
        out.append(obj("HillTopFence%d" % i, [mesh("fence")], pos=(top[0] - 31, top[1], top[2] - 6 + i * 8),
                       rot=(0, 90, 0), scale=(0.8, 1, 1)))
    # Trees on the slopes.
    rng = random.Random(11)
    for i in range(18):
        x = rng.uniform(290, 460)
        z = rng.uniform(180, 380)
        if abs(x - 384) < 40 and abs(z - 375) < 40:
            continue
        out.append(obj("HillTree%d" % i, [mesh(rng.choice(["tree_pine", "tree"]))], pos=(x, 0, z),
                       scale=(1.2, 1.2, 1.2)))
    return out


# ----------------------------------------------------------------------------------------------
# Buildings and the places the levels visit

# Each building model's outer box (width, height, depth), as the game's models are built to it.
BUILDING_SIZE = building_sizes()


def solid(kind, color=None):
    """A building model with the box that keeps vehicles out of it."""
    w, h, d = BUILDING_SIZE[kind]
    return [mesh(kind, color), box_collider((w, h, d), (0, h / 2, 0))]


def building(name, kind, pos, yaw=0, scale=1.0, color=None, children=None):
    return obj(name, solid(kind, color), children, pos=pos, rot=(0, yaw, 0), scale=(scale, scale, scale))


def block_bounds(bx, bz):
    """Inner bounds of the block between grid lines bx..bx+1 and bz..bz+1 (inside the pavements)."""
    x0, x1 = XS[bx] + 7.5, XS[bx + 1] - 7.5
    z0, z1 = ZS[bz] + 7.5, ZS[bz + 1] - 7.5
    return x0, x1, z0, z1


def facing_street(x, z, x0, x1, z0, z1):
    """The yaw that turns a building's front (+Z) to the nearest street of its block."""
    d = {0: z1 - z, 180: z - z0, 90: x1 - x, 270: x - x0}
    return min(d, key=d.get)


def perimeter_row(prefix, bx, bz, kinds, rng, depth=8.0, spacing=None, skip=()):
    """Buildings round the edge of a block, fronts to the streets."""
    x0, x1, z0, z1 = block_bounds(bx, bz)
    out = []
    spots = []
    step = spacing or 19.0
    x = x0 + step / 2
    while x < x1 - step / 2 + 0.1:
        spots.append((x, z1 - depth))
        spots.append((x, z0 + depth))
        x += step
    z = z0 + depth + step
    while z < z1 - depth - step + 0.1:
        spots.append((x0 + depth, z))
        spots.append((x1 - depth, z))
        z += step
    for i, (x, z) in enumerate(spots):
        if any(abs(x - sx) < 12 and abs(z - sz) < 12 for sx, sz in skip):
            continue
        kind = rng.choice(kinds)
        yaw = facing_street(x, z, x0, x1, z0, z1)
        out.append(building("%s%d" % (prefix, i), kind, (x, 0, z), yaw, color=rng.choice(WARM_WALLS)))
    return out


def plaza(name, bx, bz, color=PAVING):
    x0, x1, z0, z1 = block_bounds(bx, bz)
    return obj(name, [mesh("box", color, shadows=False)], pos=((x0 + x1) / 2, 0.03, (z0 + z1) / 2),
               scale=(x1 - x0, 0.06, z1 - z0))


def city_blocks():
    rng = random.Random(5)
    out = []
    # North row: old town (west), the park, downtown (east).
    out += perimeter_row("OldTownHouse", 0, 3, ["building_house", "building_brick", "building_house"], rng,
                         skip=[(-135, 172)])
    out += perimeter_row("OldTownNorth", 1, 3, ["building_shop", "building_brick", "building_shop"], rng, depth=7.0)
    out += park_block()
    out.append(plaza("DowntownPlaza", 3, 3))
    out += perimeter_row("Tower", 3, 3, ["building_tall", "building_tall", "building"], rng, depth=9.0, spacing=24.0)
    # Second row: old town, the market, flats, downtown.
    out += perimeter_row("MarketWest", 0, 2, ["building_shop", "building_shop", "building_brick"], rng, depth=7.0)
    out.append(plaza("MarketSquare", 1, 2))
    out += perimeter_row("MarketShop", 1, 2, ["building_shop", "building_shop", "building"], rng, depth=7.0)
    out += perimeter_row("Flats", 2, 2, ["building", "building_brick"], rng)
    out.append(plaza("OfficePlaza", 3, 2))
    out += perimeter_row("Office", 3, 2, ["building_tall", "building"], rng, depth=9.0, spacing=24.0)
    # Third row: flats, the fire station, the hospital, offices.
    out += perimeter_row("WestFlats", 0, 1, ["building", "building_house"], rng)
    out += fire_station()
    out += hospital()
    out += perimeter_row("Bank", 3, 1, ["building_brick", "building_tall", "building"], rng, depth=8.0, spacing=22.0)
    # South row: the old railway station, the building site, flats, warehouses.
    out += railway_station()
    out += perimeter_row("SiteNeighbour", 1, 0, ["building", "building_house"], rng, skip=[(-45, -172), (-60, -172), (-30, -172)])
    out += perimeter_row("SouthFlats", 2, 0, ["building", "building_brick"], rng)
    out += perimeter_row("Warehouse", 3, 0, ["building_shop", "building_brick"], rng, depth=8.0, spacing=24.0)
    # Outskirts: houses to the west and south, the quay by the lake, the riverside.
    for i in range(14):
        z = -170 + i * 26
        out.append(building("WestHouse%d" % i, "building_house", (-205, 0, z), 90, color=rng.choice(WARM_WALLS)))
        out.append(obj("WestTree%d" % i, [mesh("tree")], pos=(-222, 0, z + 12)))
    for i in range(16):
        x = -170 + i * 22
        out.append(obj("SouthTree%d" % i, [mesh(rng.choice(["tree", "tree_pine"]))], pos=(x, 0, -198)))
    for i in range(10):
        z = -170 + i * 38
        out.append(obj("RiverTree%d" % i, [mesh("tree")], pos=(225, 0, z)))
        out.append(obj("RiverBench%d" % i, [mesh("bench")], pos=(232, 0, z + 8), rot=(0, 90, 0)))
    for i in range(12):
        x = -320 + i * 25
        out.append(obj("QuayLamp%d" % i, [mesh("street_lamp")], pos=(x, 0, 222)))
        out.append(obj("QuayFence%d" % i, [mesh("fence")], pos=(x + 12, 0, 228)))
    for i in range(8):
        out.append(obj("LakeTree%d" % i, [mesh("tree_pine")], pos=(-20 + i * 3, 0, 250 + i * 18)))
    out += factory()
    # Street lamps along the avenues.
    k = 0
    for z in ZS:
        for x in range(-170, 180, 30):
            if x in XS or (x + 0.0, z) in ZEBRAS:
                continue
            out.append(obj("Lamp%d" % k, [mesh("street_lamp")], pos=(x + 7, 0.15, z + 6.8), rot=(0, 180, 0)))
            k += 1
    return out


def park_block():
    x0, x1, z0, z1 = block_bounds(2, 3)
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    out = [obj("CityPark", [{"type": "MinimapMarker", "kind": "area", "color": [0.33, 0.6, 0.3, 1],
                              "size": [x1 - x0, z1 - z0], "order": 1}], pos=(cx, 0, cz))]
    rng = random.Random(9)
    for i in range(22):
        x, z = rng.uniform(x0 + 4, x1 - 4), rng.uniform(z0 + 4, z1 - 4)
        if math.hypot(x - cx, z - cz) < 16:
            continue
        out.append(obj("ParkTree%d" % i, [mesh(rng.choice(["tree", "tree", "bush"]))], pos=(x, 0, z)))
    # The fountain in the middle, paths to it and benches round it.
    out.append(obj("Fountain", [mesh("cylinder", (0.75, 0.74, 0.7, 1)), box_collider((1, 1, 1))], [
        obj("Basin", [mesh("disc", (0.35, 0.55, 0.8, 1), emission=0.15)], pos=(0, 0.51, 0), scale=(0.9, 1, 0.9)),
        obj("Spout", [mesh("cylinder", (0.8, 0.8, 0.78, 1))], pos=(0, 1.2, 0), scale=(0.15, 1.6, 0.15)),
    ], pos=(cx, 0.4, cz), scale=(9, 0.8, 9)))
    out.append(obj("ParkPathNS", [mesh("box", SAND, shadows=False)], pos=(cx, 0.02, cz), scale=(3, 0.04, z1 - z0)))
    out.append(obj("ParkPathEW", [mesh("box", SAND, shadows=False)], pos=(cx, 0.02, cz), scale=(x1 - x0, 0.04, 3)))
    for i, (dx, dz, yaw) in enumerate([(8, 0, 270), (-8, 0, 90), (0, 8, 180), (0, -8, 0)]):
        out.append(obj("ParkBench%d" % i, [mesh("bench")], pos=(cx + dx, 0, cz + dz), rot=(0, yaw, 0)))
    return out


def fire_station():
    x0, x1, z0, z1 = block_bounds(1, 1)
    rng = random.Random(3)
    out = [plaza("StationApron", 1, 1, CONCRETE),
           obj("FireStation", solid("building_brick", (0.72, 0.24, 0.2, 1)), pos=(-45, 0, -30), rot=(0, 0, 0),
               scale=(2.2, 0.6, 1.6)),
           obj("FireStationTower", solid("building_brick", (0.7, 0.25, 0.22, 1)), pos=(-72, 0, -36), scale=(0.7, 1.2, 0.7)),
           obj("FireStationPlace", [{"type": "MinimapMarker", "kind": "place", "color": [0.85, 0.2, 0.15, 1],
                                     "size": [10, 10], "order": 2}], pos=(-45, 0, -25))]
    out += perimeter_row("StationRow", 1, 1, ["building_house"], rng, skip=[(-45, -15), (-45, -40), (-70, -15),
                                                                             (-20, -15), (-70, -40), (-20, -40),
                                                                             (-45, -80), (-70, -80), (-20, -80)])
    return out


def hospital():
    hx, hz = HOSPITAL
    return [
        plaza("HospitalGrounds", 2, 1, CONCRETE),
        obj("Hospital", solid("hospital"), pos=(hx, 0, hz), scale=(1, 1, 1)),
        obj("HospitalWing", solid("building", (0.92, 0.93, 0.95, 1)),
            pos=(hx + 26, 0, hz - 12)),
        obj("HospitalEastWing", solid("building", (0.92, 0.93, 0.95, 1)), pos=(hx - 26, 0, hz - 12)),
        obj("Helipad", [mesh("helipad")], pos=HELIPAD),
        obj("HospitalPlace", [{"type": "MinimapMarker", "kind": "place", "color": [0.95, 0.95, 0.95, 1],
                               "size": [12, 12], "order": 2, "icon": "hospital"}], pos=(hx, 0, hz)),
        obj("AmbulanceBayRoof", [mesh("box", (0.85, 0.85, 0.88, 1))], pos=(hx, 4.2, hz + 13), scale=(14, 0.3, 5)),
        obj("AmbulanceBayPost1", [mesh("cylinder", (0.8, 0.8, 0.8, 1))], pos=(hx - 6.5, 2.1, hz + 15), scale=(0.3, 4.2, 0.3)),
        obj("AmbulanceBayPost2", [mesh("cylinder", (0.8, 0.8, 0.8, 1))], pos=(hx + 6.5, 2.1, hz + 15), scale=(0.3, 4.2, 0.3)),
        obj("ParkedAmbulance", [mesh("ambulance")], pos=(hx - 24, 0, hz + 16), rot=(0, 90, 0)),
    ]


def railway_station():
    x0, x1, z0, z1 = block_bounds(0, 0)
    out = [plaza("StationForecourt", 0, 0),
           obj("OldStation", solid("building_brick", (0.66, 0.5, 0.38, 1)), pos=(-135, 0, -150), rot=(0, 0, 0),
               scale=(3.6, 0.55, 1.8)),
           obj("StationClock", solid("building_brick", (0.62, 0.45, 0.35, 1)), pos=(-135, 0, -140), scale=(0.6, 1.1, 0.6))]
    # The tracks south of the station, beyond the town's edge.
    for i in range(2):
        out.append(obj("Track%d" % i, [mesh("box", (0.35, 0.3, 0.28, 1), shadows=False)], pos=(-60, 0.05, -214 - i * 5),
                       scale=(420, 0.1, 2.6)))
    out.append(obj("Platform", [mesh("box", CONCRETE)], pos=(-135, 0.4, -207), scale=(70, 0.8, 5)))
    return out


def factory():
    out = [obj("FactoryYard", [mesh("box", CONCRETE, shadows=False)], pos=(470, 0.03, -90), scale=(110, 0.06, 90)),
           obj("PaintFactory", solid("building_shop", (0.7, 0.72, 0.75, 1)),
               pos=(480, 0, -60), scale=(4.5, 2.4, 2.4)),
           obj("FactoryHall", solid("building_brick", (0.55, 0.5, 0.48, 1)), pos=(500, 0, -125), rot=(0, 270, 0),
               scale=(2, 0.9, 3)),
           obj("FactoryPlace", [{"type": "MinimapMarker", "kind": "place", "color": [0.6, 0.6, 0.65, 1],
                                 "size": [14, 14], "order": 2}], pos=(480, 0, -70))]
    for i in range(4):
        out.append(obj("PaintTank%d" % i, [mesh("cylinder", (0.85, 0.85, 0.82, 1)), box_collider((1, 1, 1))],
                       pos=(455 + i * 9, 5, -128), scale=(6, 10, 6)))
    for i in range(6):
        out.append(obj("FactoryFence%d" % i, [mesh("fence")], pos=(420 + i * 10, 0, -136)))
    return out


# ----------------------------------------------------------------------------------------------
# Traffic lights: eight light states per junction, a stop line per approach

APPROACHES = [(0, 1), (0, -1), (1, 0), (-1, 0)]   # travel directions into the junction


def signal_objects():
    out = []
    for (jx, jz) in SIGNALS:
        base = "/TrafficLights/Lights_%d_%d" % (jx, jz)
        phases = []
        for ph in range(8):
            lamps = []
            for (dx, dz) in APPROACHES:
                ns = dx == 0
                green = (ph in (0, 4)) if ns else (ph in (2, 6))
                amber = (ph in (1, 5)) if ns else (ph in (3, 7))
                colour, offset = (GREEN, (0, 2.98, 0.19)) if green else ((AMBER, (0, 3.30, 0.19)) if amber else (RED, (0, 3.62, 0.19)))
                pole, yaw = pole_place(jx, jz, dx, dz)
                lp = add(pole, rotate_y(offset, yaw))
                lamps.append(obj("Lamp_%d_%d" % (dx, dz), [mesh("traffic_lamp", colour, emission=1.0, shadows=False)],
                                 pos=(lp[0] - jx, lp[1], lp[2] - jz), rot=(0, yaw, 0)))
            phases.append(obj("Phase%d" % ph, [], lamps, active=(ph == 0)))
        poles = []
        stops = []
        for (dx, dz) in APPROACHES:
            pole, yaw = pole_place(jx, jz, dx, dz)
            poles.append(obj("Pole_%d_%d" % (dx, dz), [mesh("traffic_light"), box_collider((0.4, 4, 0.4), (0, 2, 0))],
                             pos=(pole[0] - jx, 0.15, pole[2] - jz), rot=(0, yaw, 0)))
            ns = dx == 0
            red = [2, 3, 6, 7] if ns else [0, 1, 4, 5]
            amber = [1, 5] if ns else [3, 7]
            rx, rz = dz, -dx
            stops.append(obj("Stop_%d_%d" % (dx, dz), [{
                "type": "TrafficStop",
                "redWhile": [base + "/Phase%d" % p for p in red],
                "yellowWhile": [base + "/Phase%d" % p for p in amber],
                "reach": 8.0}], pos=(-dx * JUNCTION_RADIUS + rx * 2, 0, -dz * JUNCTION_RADIUS + rz * 2), rot=(0, yaw_of(dx, dz), 0)))
        out.append(obj("Lights_%d_%d" % (jx, jz), [{"type": "TrafficLightSystem",
                                                   "trafficLights": [base + "/Phase%d" % p for p in range(8)]}],
                       phases + poles + stops, pos=(jx, 0, jz)))
    return obj("TrafficLights", [], out)


def pole_place(jx, jz, dx, dz):
    """Where the light for traffic arriving along (dx, dz) stands: on the right-hand corner before
    the junction, facing the arriving traffic."""
    # Back from the corner, where a turning truck does not sweep.
    rx, rz = dz, -dx
    p = (jx - dx * (JUNCTION_RADIUS + 1.0) + rx * 7.3, 0.15, jz - dz * (JUNCTION_RADIUS + 1.0) + rz * 7.3)
    return p, yaw_of(-dx, -dz)


# ----------------------------------------------------------------------------------------------
# The three vehicle rigs, the chase camera, the driving controls and the helicopter's objects:
# the driving package's prefabs (content/prefabs, see its README), with what the level adds.

def prefab(name):
    """The objects of a prefab as the rig generator writes its file."""
    return json.loads(json_text(gen_vehicle_rigs.PREFABS[name]()))["objects"]


def rigs(net):
    truck, = prefab("truck_rig")
    ambulance, = prefab("ambulance_rig")
    heli, = prefab("helicopter_rig")
    # Each rig stands where the first level played with it starts.
    for rig, vehicle in ((truck, "truck"), (ambulance, "ambulance"), (heli, "helicopter")):
        p, yaw = spawn_of(net, levels_of(vehicle)[0])
        rig["position"] = list(p)
        rig["rotation"] = [0, yaw, 0]
        rig["tag"] = "Player"
        rig["active"] = False
        # Water and people end the level.
        rig["components"].append({"type": "PlayerCollisionDetector", "mGameManager": "/GameManager",
                                  "failedMessage": "/Canvas/LevelFailedPanel/Box/Message"})
    # The route pointer of the checkpoint levels rides above the truck's cab.
    truck["children"].append(obj("ArrowAnchor", [], pos=(0, 5.2, 1.0)))
    # The ambulance's siren.
    ambulance["children"].append(obj("Siren", [{"type": "AudioSource", "clip": "siren", "loop": True,
                                                "playOnAwake": True, "volume": 0.35}]))
    # The helicopter takes its lift-off advice (added in vehicle_roots) away once it has flown.
    flight = next(c for c in heli["components"] if c["type"] == "HelicopterController")
    flight["flightHint"] = "/HelicopterAsset/HeliControls/FlightHint"
    return [truck, ambulance, heli]


def vehicle_roots():
    roots = prefab("driving_rig") + prefab("helicopter_asset")
    heli_asset = find(roots, "HelicopterAsset")
    controls = find(heli_asset["children"], "HeliControls")
    controls.setdefault("children", []).append(
        obj("FlightHint", [rect((0.5, 0), (0.5, 0), (0, 40), (700, 40)),
                           label("Hold UP to lift off, push the stick to fly", 22)]))
    return roots


# ----------------------------------------------------------------------------------------------
# The ten levels

# The levels as the level table (content/levels.json) has them: each entry's "scene" (where the
# vehicle starts and its yaw, where the patient is: the mid-level trigger on the street or a landing
# spot, what the accident looks like, the point its cameras look at, the advice on screen on the way
# there and back, the gates of the route) and the vehicle it is played with. Trucks start in front
# of the fire station, the ambulance in front of the hospital, the helicopter on the hospital's roof
# pad; spawn_of puts a road vehicle on its street.
LEVELS = [dict(level["scene"], vehicle=level["vehicle"]) for level in levels()]


def by_air(level):
    return LEVELS[level]["vehicle"] == "helicopter"


BACK_BY_ROAD = "Bring the patient to the hospital"
BACK_BY_AIR = "Fly back and land on the hospital helipad"
GATES = "Drive through gate {n} of {count} on {street}"
def first_goal(level):
    """Where level `level` sends the player first: its first gate, or the accident."""
    L = LEVELS[level]
    return tuple(L["checkpoints"][0]) if L.get("checkpoints") else tuple(L["site"])


LANE = 2.0   # the lanes' offset from the centre line: traffic keeps to the right


def spawn_of(net, level):
    """Where level `level`'s vehicle starts and its yaw: the helicopter as the table has it; a road
    vehicle at its place in the table on the street, in the right-hand lane facing along the
    shortest way to its first goal, so the first thing a player does is drive on."""
    p, yaw = LEVELS[level]["spawn"], LEVELS[level]["yaw"]
    if by_air(level):
        return p, yaw
    _, a, b, t = nearest_road(net, p)
    start = tuple(net.nodes[a][i] + (net.nodes[b][i] - net.nodes[a][i]) * t for i in range(3))
    way = route(net, p, first_goal(level))
    ahead = next(q for q in way[1:] + [first_goal(level)] if math.hypot(q[0] - start[0], q[2] - start[2]) > 1.0)
    ux, uz = norm2(ahead[0] - start[0], ahead[2] - start[2])
    # Along the street the vehicle stands on (the way's first stretch runs along it).
    sx, sz = norm2(net.nodes[b][0] - net.nodes[a][0], net.nodes[b][2] - net.nodes[a][2])
    if ux * sx + uz * sz < 0:
        sx, sz = -sx, -sz
    pos = (round(start[0] + sz * LANE, 3), p[1], round(start[2] - sx * LANE, 3))
    return pos, round(yaw_of(sx, sz), 3)


# The drop-off: the hospital's emergency bay over both lanes of the street in front of it, or the
# roof pad for the helicopter.
DROP_OFF = (45.0, 1.5, -4.5)
DROP_OFF_SIZE = (16.0, 3.0, 15.0)


def level_props(level, net, shots):
    """Everything only level `level` shows: its accident, the trigger and the cutscene there, the
    destination, the intro and, in some levels, checkpoints. Its cameras go into `shots`, to be
    checked for a clear view once the city stands (frame_shots)."""
    L = LEVELS[level]
    air = by_air(level)
    base = "/LevelItems/Level%dProps" % (level + 1)
    site = L["site"]
    kids = []
    up = lambda p, h: (p[0], p[1] + h, p[2])

    def framed(o, look, show, path, origin=(0.0, 0.0, 0.0)):
        """The shot `o`, its camera to be kept clear of buildings, showing the points `show`."""
        cam = o["children"][0]
        shots.append({"level": level, "camera": cam, "origin": origin, "look": add(origin, look),
                      "show": [add(origin, p) for p in show], "fov": cam["components"][0]["fieldOfView"],
                      "name": base + path + "/" + o["name"]})
        return o
    # The accident scene: the wreck and the casualties, and the marker that leads the player there.
    props = accident_props(L["accident"], site)
    patients = [o for o in props if o["name"].startswith(PATIENT_NAMES)]
    wreck = [o for o in props if not o["name"].startswith(PATIENT_NAMES)]
    kids.append(obj("Accident", [], wreck))
    # The marker sits at the site: the patients are placed relative to it.
    for o in patients:
        o["position"] = [o["position"][0] - site[0], o["position"][1] - site[1], o["position"][2] - site[2]]
    kids.append(obj("AccidentMarker", [{"type": "MinimapMarker", "kind": "goal", "color": [1.0, 0.25, 0.2, 1],
                                        "size": [9, 9], "order": 5, "icon": "crash",
                                        "label": L["goal"].format(street=street_at(net, site))}],
                    [obj("Ring", [mesh("marker", (1.0, 0.3, 0.2, 1), emission=0.8, shadows=False)],
                         scale=(1.5, 1.5, 1.5) if not air else (3, 3, 3))] + patients,
                    pos=site))
    # The mid-level trigger and its two shots.
    trig_size = (14, 8, 14) if not air else (18, 60, 18)
    trig_centre = (site[0], site[1] + trig_size[1] / 2 - (0.5 if not air else 0), site[2])
    arrival = (site[0] + 14, site[1] + 6, site[2] - 12)
    crew_at = add(site, (3, 0, 4))
    if air:
        seq = {"type": "HelicopterMidlelVideoStartManager", "GoTowardsPatient": base + "/RescueScene/GoTowardsPatient",
               "CarryPatient": base + "/RescueScene/CarryPatient", "Accident": base + "/Accident",
               "previousDestination": base + "/AccidentMarker", "nextDestination": base + "/Destination",
               "HelicopterJoyStick": "/HelicopterAsset/HeliControls"}
    else:
        seq = {"type": "MidleVideoStartManager", "GoTowardsPatient": base + "/RescueScene/GoTowardsPatient",
               "CarryPatient": base + "/RescueScene/CarryPatient", "DrvCarCamera": "/DrvCamera",
               "Accident": base + "/Accident", "previousDestination": base + "/AccidentMarker",
               "nextDestination": base + "/Destination", "trafficSpwaner": "/TrafficSpawner"}
    # Cameras over the street the site is on (never inside a building), or round the landing spot.
    (ux, uz), (rx, rz) = street_frame(net, site) if not air else ((0.0, 1.0), (1.0, 0.0))
    along = lambda d, side, up: (site[0] + ux * d + rx * side, site[1] + up, site[2] + uz * d + rz * side)
    # The crew walks up the street to the patient: the camera waits further on, past what happened.
    ahead_of_site = ux * (L["look"][0] - site[0]) + uz * (L["look"][2] - site[2])
    go_cam = along(max(16, ahead_of_site + 14), 3, 3.5) if not air else add(site, (-10, 6, -10))
    carry_cam = along(-13, -2, 3.0) if not air else add(site, (12, 5, 8))
    kids.append(obj("RescueScene", [seq], [
        framed(shot("GoTowardsPatient", go_cam, L["look"], children=crew("Crew", site, L["look"], 0) + scenery(wreck)),
               L["look"], [up(L["look"], 1.0)], "/RescueScene"),
        framed(shot("CarryPatient", carry_cam, crew_at, children=crew("Stretcher", site, crew_at, 1) + scenery(wreck)),
               crew_at, [up(crew_at, 1.0)], "/RescueScene"),
    ], active=False))
    kids.append(obj("AccidentTrigger", [box_collider(trig_size, trigger=True),
                                         {"type": "MidleVideoManager", "MidleVideo": base + "/RescueScene",
                                          "StartingVideo": base + "/Intro/Beacon"}], pos=trig_centre))
    # The destination: the hospital bay (or the roof pad), off until the patient is aboard.
    if air:
        dpos = (HELIPAD[0], HELIPAD[1] + 25, HELIPAD[2])
        dsize = (18, 50, 18)
        car_cam = "/HelicopterAsset/HeliCamera"
        # Over the hospital's corner, down at the pad.
        dlook = (0, -18, 0)
        dcam = framed(shot("DestinationCamera", (25, 14, 20), dlook, depth=21), dlook,
                      [(0, -dpos[1] + HELIPAD[1] + 1.0, 0)], "/Destination", dpos)
    else:
        dpos = DROP_OFF
        dsize = DROP_OFF_SIZE
        car_cam = "/DrvCamera"
        # Up over the street to the west, along the front of the hospital at the bay and the door.
        dlook = (2, 1.5, -8)
        dcam = framed(shot("DestinationCamera", (-28, 10, 8), dlook, depth=21), dlook,
                      [(0, 0, 0), (0, 4.5, -9.5)], "/Destination", dpos)
    # The destination on the map: the hospital; in the air the pad itself, under the volume.
    goal_marker = {"type": "MinimapMarker", "kind": "goal", "color": [0.2, 0.9, 0.35, 1], "size": [10, 10],
                   "order": 6, "icon": "hospital", "label": L.get("back", BACK_BY_AIR if air else BACK_BY_ROAD)}
    glow = obj("Glow", [mesh("marker", (0.2, 1.0, 0.4, 1), emission=0.8, shadows=False)],
               pos=(0, -dsize[1] / 2 + 0.1 if not air else -dsize[1] / 2 + 0.2, 0),
               scale=(1.8, 1.8, 1.8) if not air else (2, 2, 2))
    landing = []
    if air:
        # The landing marker: a flashing ring round the pad's edge where the minimap and the
        # pointer send the pilot.
        landing = [obj("LandingMarker", [goal_marker, mesh("marker", (1.0, 0.85, 0.2, 1), emission=1.0, flashing=True,
                                                          shadows=False)],
                       pos=(0, -dsize[1] / 2 + 0.3, 0), scale=(2.15, 0.6, 2.15))]
    kids.append(obj("Destination", [box_collider(dsize, trigger=True),
                                     {"type": "DestinationManager", "carCamra": car_cam,
                                      "DestinationCamra": base + "/Destination/DestinationCamera", "Tag": "Player"}]
                    + ([] if air else [goal_marker]),
                    [dcam, glow] + landing, pos=dpos, active=False))
    # The intro: the place of the accident, then the way there, then a beacon that stays on.
    spawn, syaw = spawn_of(net, level)
    beacon = obj("Beacon", [mesh("marker", (1.0, 0.55, 0.1, 1), emission=1.0, shadows=False)],
                 pos=(site[0], site[1] + 0.2, site[2]), scale=(1.2, 2.5, 1.2), active=False)
    v1_from = along(-30, 5, 10) if not air else add(L["look"], (22, 20, -22))
    # The place of the accident: between the marker and what happened when they lie apart.
    v1_to = L["look"] if math.dist(site, L["look"]) < 15 else tuple((a + b) / 2 for a, b in zip(site, L["look"]))
    # The way there: from high behind the vehicle along the first stretch of its route (the
    # streets, or the straight line of a flight), the accident too when it is near.
    way = [spawn, site] if air else route(net, spawn, site)
    v2_to = up(point_along(way, min(0.5 * path_length(way), 150.0 if air else 110.0)), 0.0 if air else -spawn[1])
    bx, bz = norm2(v2_to[0] - spawn[0], v2_to[2] - spawn[2])
    back, high = (80, 45) if air else (60, 40)
    v2_from = add(spawn, (-bx * back, high, -bz * back))
    v2_show = [up(spawn, 1.5), up(v2_to, 1.5)] + ([up(site, 1.0)] if math.dist(v2_from, site) < 220 else [])
    if air:
        intro = {"type": "levelHelicopterVideoManager", "Video1": base + "/Intro/Video1", "Video2": base + "/Intro/Video2",
                 "Video3": base + "/Intro/Beacon", "DrvCarCamera": "/DrvCamera",
                 "DRVUi": "/HelicopterAsset/HeliControls/FlightHint", "UICanvas": "/Canvas/PlayHud",
                 "GeneralCanvas": "/Canvas/PlayHud/Hints", "HelicopterJoyStick": "/HelicopterAsset/HeliControls"}
    else:
        # The map layer holds the line of advice too, so the third layer the intro hides is the
        # truck's own panel (wheel scheme and power), or the advice again in the ambulance levels.
        third = "/PlayerHolder/TruckRig/TruckPanel" if L["vehicle"] != "ambulance" else "/Canvas/PlayHud/Hints"
        intro = {"type": "LevelVideoManager", "Video1": base + "/Intro/Video1", "Video2": base + "/Intro/Video2",
                 "Video3": base + "/Intro/Beacon", "DrvCarCamera": "/DrvCamera", "DRVUi": "/DrvCanvas",
                 "UICanvas": "/Canvas/PlayHud", "GeneralCanvas": third, "trafficSpawner": "/TrafficSpawner"}
    kids.append(obj("Intro", [intro], [
        framed(shot("Video1", v1_from, v1_to, fov=45.0), v1_to, [up(L["look"], 1.0), up(site, 1.0)], "/Intro"),
        framed(shot("Video2", v2_from, v2_to, fov=60.0), v2_to, v2_show, "/Intro"),
        beacon,
    ]))
    # Checkpoints on the way, with the pointer above the vehicle.
    cps = L.get("checkpoints")
    if cps:
        gates = []
        for i, p in enumerate(cps):
            gates.append(obj("Gate%d" % (i + 1), [box_collider(gate_size(net, p), (0, 3, 0), trigger=True), {"type": "Checkpoint"},
                                                  {"type": "MinimapMarker", "kind": "goal", "color": [0.2, 0.75, 1.0, 1],
                                                   "size": [7, 7], "order": 4, "icon": "gate",
                                                   "label": GATES.format(n=i + 1, count=len(cps),
                                                                         street=street_at(net, p))}],
                             [obj("Ring", [mesh("marker", (0.25, 0.7, 1.0, 1), emission=0.9, shadows=False)],
                                  scale=(1.5, 1.5, 1.5))], pos=p))
        kids.append(obj("Route", [{"type": "CheckpointController",
                                   "CheckpointsList": [base + "/Route/Gate%d" % (i + 1) for i in range(len(cps))],
                                   "Arrow": base + "/RouteArrow"}], gates))
        kids.append(obj("RouteArrow", [
            {"type": "FollowTargetCamera", "Target": "/PlayerHolder/TruckRig/ArrowAnchor", "PositionFolowForce": 20,
             "RotationFolowForce": 0},
            {"type": "LookAtTargetController", "smooth": True, "damping": 8.0}], [
            obj("Pointer", [mesh("cone", (0.25, 0.75, 1.0, 1), emission=0.6, shadows=False)], rot=(90, 0, 0),
                scale=(0.9, 1.8, 0.9)),
        ], pos=add(spawn, (0, 5.2, 0))))
    return kids


def nearest_road(net, p):
    """The road nearest to `p`: (distance, a, b, t) with the point a + t * (b - a) on it."""
    best = None
    for a, b in net.roads:
        pa, pb = net.nodes[a], net.nodes[b]
        dx, dz = pb[0] - pa[0], pb[2] - pa[2]
        t = max(0.0, min(1.0, ((p[0] - pa[0]) * dx + (p[2] - pa[2]) * dz) / (dx * dx + dz * dz)))
        d = math.hypot(p[0] - (pa[0] + dx * t), p[2] - (pa[2] + dz * t))
        if best is None or d < best[0]:
            best = (d, a, b, t)
    return best


def route(net, frm, to):
    """The shortest way along the streets from `frm` to `to`: a list of points, both ends included."""
    _, a0, b0, t0 = nearest_road(net, frm)
    _, a1, b1, t1 = nearest_road(net, to)
    at = lambda a, b, t: tuple(net.nodes[a][i] + (net.nodes[b][i] - net.nodes[a][i]) * t for i in range(3))
    if {a0, b0} == {a1, b1}:
        return [frm, to]
    links = {}
    for a, b in net.roads:
        d = math.dist(net.nodes[a], net.nodes[b])
        links.setdefault(a, []).append((b, d))
        links.setdefault(b, []).append((a, d))
    start, goal = at(a0, b0, t0), at(a1, b1, t1)
    dist = {a0: math.dist(start, net.nodes[a0]), b0: math.dist(start, net.nodes[b0])}
    prev = {}
    todo = set(dist)
    done = set()
    while todo:
        n = min(todo, key=dist.get)
        todo.discard(n)
        done.add(n)
        for m, d in links.get(n, []):
            if m not in done and dist[n] + d < dist.get(m, float("inf")):
                dist[m], prev[m] = dist[n] + d, n
                todo.add(m)
    last = min((a1, b1), key=lambda n: dist[n] + math.dist(net.nodes[n], goal))
    nodes = [last]
    while nodes[-1] in prev:
        nodes.append(prev[nodes[-1]])
    return [frm, start] + [net.nodes[n] for n in reversed(nodes)] + [goal, to]


def path_length(points):
    return sum(math.dist(p, q) for p, q in zip(points, points[1:]))


def point_along(points, s):
    """The point `s` metres along the polyline `points`."""
    for p, q in zip(points, points[1:]):
        d = math.dist(p, q)
        if s <= d and d > 0:
            return tuple(p[i] + (q[i] - p[i]) * s / d for i in range(3))
        s -= d
    return points[-1]


def street_frame(net, site):
    """The direction of the street nearest to `site` and its right-hand side, in the ground plane."""
    _, a, b, _ = nearest_road(net, site)
    pa, pb = net.nodes[a], net.nodes[b]
    ux, uz = norm2(pb[0] - pa[0], pb[2] - pa[2])
    return (ux, uz), (uz, -ux)


def scenery(objects):
    """What a rescue shot shows of the accident: the rescue hides the accident's own objects while
    it plays, so each of its shots carries a copy to look at, with nothing solid in it."""
    out = copy.deepcopy(objects)
    todo = list(out)
    while todo:
        o = todo.pop()
        o["components"] = [c for c in o["components"] if c["type"] not in ("BoxCollider", "RigidBody", "MeshCollider")]
        todo += o.get("children", [])
    return out


def crew(name, site, look, shot_index):
    """The crew of a shot: firefighters or paramedics going to the patient, or carrying them back."""
    out = []
    if shot_index == 0:
        for i, (dx, dz) in enumerate([(-3, -4), (-1.5, -5), (0.5, -4.5)]):
            p = add(site, (dx, 0, dz))
            out.append(obj("%s%d" % (name, i), [mesh("firefighter" if i != 1 else "paramedic")],
                           pos=p, rot=(0, yaw_of(look[0] - p[0], look[2] - p[2]), 0)))
    else:
        out.append(obj("Stretcher", [mesh("stretcher")], pos=add(site, (2, 0, 3))))
        for i, (dx, dz) in enumerate([(2, 1.4), (2, 4.6)]):
            out.append(obj("%s%d" % (name, i), [mesh("paramedic")], pos=add(site, (dx, 0, dz))))
    return out


PATIENT_NAMES = ("Casualty", "Injured", "Resident", "Hiker", "Fisherman", "Worker", "Passenger", "Collapsed", "Cyclist")


def accident_props(kind, site):
    x, y, z = site
    P = lambda dx, dy, dz: (x + dx, y + dy, z + dz)
    out = []
    if kind == "van_lamp":
        out += [obj("CrashedVan", [mesh("van")], pos=P(-6.5, 0, 4), rot=(0, 200, 6)),
                obj("BentLamp", [mesh("street_lamp")], pos=P(-7.5, 0.15, 7), rot=(0, 0, 24)),
                obj("Casualty", [mesh("person")], pos=P(-4.5, 0.15, 2), rot=(90, 30, 0))]
    elif kind == "fire":
        out += [obj("Bakery", solid("building_shop", (0.92, 0.85, 0.7, 1)), pos=P(5, 0, 14), rot=(0, 180, 0)),
                obj("FlatAbove", [mesh("building_house", (0.85, 0.78, 0.7, 1))], pos=P(5, 5, 14), rot=(0, 180, 0)),
                obj("Smoke", [mesh("fire", flashing=True)], pos=P(5, 11, 12), scale=(2, 2, 2)),
                obj("Flames", [mesh("fire", flashing=True)], pos=P(3, 7, 9.5), scale=(1.4, 1.4, 1.4)),
                obj("Resident", [mesh("person_female")], pos=P(0, 0.15, 7), rot=(0, 200, 0))]
    elif kind == "cliff":
        out += [obj("Hiker", [mesh("person_female")], pos=P(2, 0, 4), rot=(90, 120, 0)),
                obj("Backpack", [mesh("box", (0.8, 0.3, 0.1, 1))], pos=P(3.5, 0.3, 3), scale=(0.5, 0.6, 0.35)),
                obj("CliffRock", [mesh("rock", ROCK)], pos=P(-6, 0, 6), scale=(4, 3, 4))]
    elif kind == "bridge_crash":
        # Two cars locked together in the westbound lane; the traffic behind them waits.
        out += [obj("CrashCarA", [mesh("car_blue"), box_collider((1.8, 1.3, 4.3), (0, 0.9, 0)),
                                  {"type": "RigidBody", "mass": 1300}], pos=P(6, 0.05, 4.2), rot=(0, 250, 0)),
                obj("CrashCarB", [mesh("car_yellow"), box_collider((1.8, 1.3, 4.3), (0, 0.9, 0)),
                                  {"type": "RigidBody", "mass": 1300}], pos=P(10.5, 0.05, 3.0), rot=(0, 300, 0)),
                obj("Cone1", [mesh("traffic_cone")], pos=P(1, 0, 1.2)),
                obj("Cone2", [mesh("traffic_cone")], pos=P(14, 0, 1.2)),
                obj("Injured", [mesh("person")], pos=P(4, 0, 6.5), rot=(90, 0, 0))]
    elif kind == "island":
        out += [obj("Fisherman", [mesh("person")], pos=P(4, 0.4, 5), rot=(90, 60, 0)),
                obj("Boat", [mesh("box", (0.7, 0.45, 0.25, 1))], pos=P(-4, -0.3, 25), scale=(2, 0.8, 5)),
                obj("Hut", [mesh("building_house", (0.6, 0.45, 0.3, 1))], pos=P(-10, 0.4, -8), scale=(0.7, 0.6, 0.7)),
                obj("IslandTree1", [mesh("tree_pine")], pos=P(12, 0.4, -10)),
                obj("IslandTree2", [mesh("tree")], pos=P(-12, 0.4, 8))]
    elif kind == "scaffold":
        out += [obj("SiteFence", [mesh("fence")], pos=P(6, 0.15, 6)),
                obj("SiteFence2", [mesh("fence")], pos=P(-6, 0.15, 6)),
                obj("NewBuilding", [mesh("box", (0.65, 0.63, 0.6, 1))], pos=P(5, 6, 22), scale=(22, 12, 14)),
                obj("FallenPole1", [mesh("box", (0.75, 0.62, 0.2, 1))], pos=P(3, 0.3, 10), rot=(0, 30, 80), scale=(0.2, 9, 0.2)),
                obj("FallenPole2", [mesh("box", (0.75, 0.62, 0.2, 1))], pos=P(6, 0.3, 11), rot=(0, 75, 85), scale=(0.2, 8, 0.2)),
                obj("FallenBoards", [mesh("box", (0.6, 0.45, 0.3, 1))], pos=P(4, 0.25, 12), rot=(0, 20, 10), scale=(5, 0.2, 1.2)),
                obj("Worker1", [mesh("person")], pos=P(2, 0.15, 9), rot=(90, 10, 0)),
                obj("Worker2", [mesh("person")], pos=P(7, 0.15, 8.5), rot=(90, 200, 0)),
                obj("Barrier1", [mesh("barrier")], pos=P(-2, 0.15, 7)),
                obj("Cone1", [mesh("traffic_cone")], pos=P(-5, 0.15, 7))]
    elif kind == "fountain":
        out += [obj("Collapsed", [mesh("person")], pos=P(0, 0.15, 26), rot=(90, 140, 0)),
                obj("Helper", [mesh("person_female")], pos=P(1.5, 0.15, 27.5), rot=(0, 220, 0))]
    elif kind == "bus":
        out += [obj("SkiddedBus", [mesh("bus")], pos=P(4, 0, 14), rot=(6, 250, 14)),
                obj("Passenger1", [mesh("person")], pos=P(0, 0, 8), rot=(90, 10, 0)),
                obj("Passenger2", [mesh("person_female")], pos=P(2, 0, 10), rot=(0, 160, 0)),
                obj("Skid", [mesh("box", (0.15, 0.15, 0.15, 1), shadows=False)], pos=P(-1, 0.02, 5), rot=(0, 40, 0),
                    scale=(0.5, 0.02, 12))]
    elif kind == "factory":
        out += [obj("FactoryFire", [mesh("fire", flashing=True)], pos=P(52, 12, 32), scale=(3, 3, 3)),
                obj("FactoryFire2", [mesh("fire", flashing=True)], pos=P(42, 5, 26), scale=(2, 2, 2)),
                obj("Worker", [mesh("person")], pos=P(8, 0.05, 6), rot=(90, 80, 0)),
                obj("Drums", [mesh("cylinder", (0.3, 0.45, 0.8, 1))], pos=P(12, 0.6, 10), scale=(1, 1.2, 1))]
    elif kind == "cyclist":
        out += [obj("Cyclist", [mesh("person")], pos=P(-3.2, 0.02, 4), rot=(90, 280, 0)),
                obj("BentBicycle", [mesh("box", (0.2, 0.5, 0.9, 1))], pos=P(-4.5, 0.3, 6), rot=(0, 30, 80), scale=(0.1, 1.6, 1.0)),
                obj("Onlooker", [mesh("person_female")], pos=P(-6.5, 0.15, 2), rot=(0, 90, 0)),
                obj("Onlooker2", [mesh("person")], pos=P(-6.5, 0.15, 5), rot=(0, 100, 0))]
    return out


# ----------------------------------------------------------------------------------------------
# Cameras, controls, minimap, traffic

def cameras():
    return [
        obj("Sun", [{"type": "Light", "intensity": 1.05, "shadows": True, "shadowStrength": 0.55}], rot=(50, 30, 0)),
    ]


def minimap_ui():
    # Under the truck's scheme and gear buttons in the top left corner.
    return obj("Minimap", [rect((0, 1), (0, 1), (22, -210), (190, 190), pivot=(0, 1)),
                           {"type": "Minimap", "network": "/Roads", "range": 110.0}])


def minimap_legend():
    """What the minimap's icons mean, in a row under it."""
    items = [("Player", "player", (0.15, 0.55, 1.0, 1), "You", 50), ("Goal", "goal", (1.0, 0.78, 0.1, 1), "Goal", 58),
             ("Hospital", "hospital", (0.95, 0.95, 0.95, 1), "Hospital", 82)]
    kids, x = [], 0
    for name, icon, color, text, width in items:
        kids.append(obj(name, [rect((0, 0.5), (0, 0.5), (x, 0), (width, 26), pivot=(0, 0.5))], [
            obj("Icon", [rect((0, 0.5), (0, 0.5), (11, 0), (22, 22)), {"type": "MinimapIcon", "icon": icon,
                                                                         "color": list(color)}]),
            obj("Label", [rect((0, 0), (1, 1), (12, 0), (-24, 0)),
                          dict(label(text, 15), alignment="MiddleLeft")]),
        ]))
        x += width
    return obj("MinimapLegend", [rect((0, 1), (0, 1), (22, -404), (190, 26), pivot=(0, 1)),
                                 image((0.05, 0.06, 0.08, 0.55), raycast=False)], kids)


def target_pointer():
    """The arrow that points the way to the current goal, with its distance; over the whole screen."""
    return obj("TargetPointer", [rect((0, 0), (1, 1)),
                                 {"type": "TargetPointer", "map": "/Canvas/PlayHud/Minimap"}])


def traffic_spawner(net):
    return obj("TrafficSpawner", [{"type": "TrafficSpawner", "network": "/Roads", "carCount": 24, "pedestrianCount": 36,
                                   "spawnRadius": 150.0, "despawnRadius": 190.0, "minSpawnDistance": 55.0,
                                   "cruiseSpeed": 11.0, "seed": 7, "closedRoads": [v for s in gate_streets(net) for v in s]}],
               pos=LEVELS[0]["spawn"])


# The marked gates of the checkpoint levels: any body passing one counts, so each stands on a
# street closed to the traffic (its cars never turn into it), across the carriageway between the
# kerbs, clear of the junctions' turning curves and of the zebra crossings: nothing but the
# player's vehicle passes through.
GATE_LENGTH = 12.0
GATE_HEIGHT = 6.0


def gate_size(net, p):
    """The gate's volume at `p`: along its street, kerb to kerb across it."""
    (ux, uz), _ = street_frame(net, p)
    across = 2 * HALF_ROAD
    return (GATE_LENGTH, GATE_HEIGHT, across) if abs(ux) > abs(uz) else (across, GATE_HEIGHT, GATE_LENGTH)


def gate_streets(net):
    """The streets (node pairs) under the gates of every level, checked to hold a gate whole."""
    streets = []
    for level, L in enumerate(LEVELS):
        for p in L.get("checkpoints", []):
            d, a, b, t = nearest_road(net, p)
            pa, pb = net.nodes[a], net.nodes[b]
            length = math.hypot(pb[0] - pa[0], pb[2] - pa[2])
            where = "level %d's gate at %s" % (level, p)
            assert d < 0.01, where + " is off its street's centre line"
            for end, s in ((a, t * length), (b, (1 - t) * length)):
                if net.degree(end) >= 3:
                    assert s - GATE_LENGTH / 2 > JUNCTION_RADIUS, where + " reaches into a junction"
            for ca, cb in net.crossings:
                mid = [(net.walk_nodes[ca][i] + net.walk_nodes[cb][i]) / 2 for i in (0, 2)]
                assert math.hypot(mid[0] - p[0], mid[1] - p[2]) > GATE_LENGTH, where + " stands on a zebra crossing"
            if (a, b) not in streets and (b, a) not in streets:
                streets.append((a, b))
    # Every junction keeps two open streets at least, so no car has to turn round in one.
    for i in range(len(net.nodes)):
        if net.degree(i) >= 3:
            closed = sum(1 for a, b in streets if i in (a, b))
            assert net.degree(i) - closed >= 2, "the gates close all but one street of junction %s" % (net.nodes[i],)
    return streets


# ----------------------------------------------------------------------------------------------
# Shots with a clear view
#
# Every cutscene camera is first put where its shot means it to stand, then checked against the
# solid boxes of the finished city (buildings, walls, trees, the cliffs, the level's own props):
# what the shot shows must be in the picture with nothing in front of it, and nothing may stand
# right before the lens. A camera that fails is moved round its subject (higher, further back,
# another side) to the nearest place that passes; if none does, the generator stops with the
# shot's name rather than write a scene whose camera looks into a wall.

# The box of a model the renderer draws without a collider of its own: (centre, size) in the
# model's space. Models missing here are too small or too thin to hide a shot's subject.
MODEL_BOXES = {kind: ((0, h / 2, 0), (w, h, d)) for kind, (w, h, d) in BUILDING_SIZE.items()}
MODEL_BOXES.update({
    "box": ((0, 0, 0), (1, 1, 1)),
    "cylinder": ((0, 0, 0), (1, 1, 1)),
    "tree": ((0, 3.4, 0), (3.2, 2.8, 3.2)),         # the crown
    "tree_pine": ((0, 3.2, 0), (2.8, 4.2, 2.8)),
    "rock": ((0, 0.35, 0), (1.8, 1.1, 1.5)),
})


def mat_trs(pos, rot, scale):
    """The 3x4 matrix (rows) of a position, Euler rotation (yaw, then pitch, then roll) and scale."""
    ax, ay, az = (math.radians(v) for v in rot)
    cx, sx, cy, sy, cz, sz = math.cos(ax), math.sin(ax), math.cos(ay), math.sin(ay), math.cos(az), math.sin(az)
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]
    r = mat3_mul(mat3_mul(ry, rx), rz)
    return [[r[i][0] * scale[0], r[i][1] * scale[1], r[i][2] * scale[2], pos[i]] for i in range(3)]


def mat3_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def mat_mul(a, b):
    """Two 3x4 affine matrices, a after b."""
    return [[sum(a[i][k] * b[k][j] for k in range(3)) + (a[i][3] if j == 3 else 0) for j in range(4)]
            for i in range(3)]


def mat3_inverse(m):
    (a, b, c), (d, e, f), (g, h, i) = m
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    if abs(det) < 1e-12:
        return None
    k = 1.0 / det
    return [[(e * i - f * h) * k, (c * h - b * i) * k, (b * f - c * e) * k],
            [(f * g - d * i) * k, (a * i - c * g) * k, (c * d - a * f) * k],
            [(d * h - e * g) * k, (b * g - a * h) * k, (a * e - b * d) * k]]


class Solid:
    """A box in the world, any way turned and stretched: the points axes * u + centre, |u| <= 1."""

    def __init__(self, name, matrix, centre, size):
        lin = [[matrix[i][j] * size[j] / 2.0 for j in range(3)] for i in range(3)]
        self.name = name
        self.centre = tuple(sum(matrix[i][j] * centre[j] for j in range(3)) + matrix[i][3] for i in range(3))
        self.inv = mat3_inverse(lin)
        reach = [sum(abs(lin[i][j]) for j in range(3)) for i in range(3)]
        self.lo = tuple(self.centre[i] - reach[i] for i in range(3))
        self.hi = tuple(self.centre[i] + reach[i] for i in range(3))
        # How far a point may be from the box in each of its own axes, per metre.
        self.per_metre = [1.0 / max(1e-9, math.sqrt(sum(lin[i][j] ** 2 for i in range(3)))) for j in range(3)]

    def local(self, p):
        d = [p[i] - self.centre[i] for i in range(3)]
        return [sum(self.inv[i][j] * d[j] for j in range(3)) for i in range(3)]

    def contains(self, p, margin=0.0):
        u = self.local(p)
        return all(abs(u[i]) <= 1.0 + margin * self.per_metre[i] for i in range(3))

    def hit(self, p, q):
        """Where the segment p..q first enters the box, as a fraction of its length, or None."""
        if any(max(p[i], q[i]) < self.lo[i] or min(p[i], q[i]) > self.hi[i] for i in range(3)):
            return None
        u = self.local(p)
        v = [a - b for a, b in zip(self.local(q), u)]
        t0, t1 = 0.0, 1.0
        for i in range(3):
            if abs(v[i]) < 1e-12:
                if abs(u[i]) > 1.0:
                    return None
                continue
            a, b = (-1.0 - u[i]) / v[i], (1.0 - u[i]) / v[i]
            if a > b:
                a, b = b, a
            t0, t1 = max(t0, a), min(t1, b)
            if t0 > t1:
                return None
        return t0


def scene_solids(objects):
    """The solid boxes of a scene that can stand in a camera's way, as (level, Solid): level is the
    index of the level prop group they belong to, or None for the city every level shares. Inactive
    objects, triggers, the vehicles, the UI and anything lower than a railing are left out, and so
    are the small things of an accident (cars, people, cones): they are what its shots show."""
    out = []
    skip_roots = {"PlayerHolder", "HelicopterAsset", "DrvCamera", "DrvCanvas", "Canvas", "SpawnPoints"}

    def walk(o, parent, path, level):
        if not o.get("active", True):
            return
        m = mat_mul(parent, mat_trs(o.get("position", (0, 0, 0)), o.get("rotation", (0, 0, 0)),
                                    o.get("scale", (1, 1, 1))))
        boxes = [(c.get("center", (0, 0, 0)), c["size"]) for c in o["components"]
                 if c["type"] == "BoxCollider" and not c.get("isTrigger")]
        if not boxes:
            boxes = [MODEL_BOXES[c["mesh"]] for c in o["components"]
                     if c["type"] == "MeshRenderer" and c["mesh"] in MODEL_BOXES]
        for centre, size in boxes:
            s = Solid(path, m, centre, size)
            small = max(s.hi[i] - s.lo[i] for i in range(3)) < 6.0
            if s.inv is not None and s.hi[1] > 1.5 and not (small and "/Accident/" in path):
                out.append((level, s))
        for c in o.get("children", []):
            walk(c, m, path + "/" + c["name"], level)

    ident = [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0]]
    for o in objects:
        if o["name"] in skip_roots:
            continue
        if o["name"] == "LevelItems":
            for i, group in enumerate(o.get("children", [])):
                walk(group, ident, "/LevelItems/" + group["name"], i)
        else:
            walk(o, ident, "/" + o["name"], None)
    return out


def camera_axes(frm, to):
    """Forward, right and up of a camera at `frm` looking at `to` (as look_rotation turns it)."""
    pitch, yaw, _ = (math.radians(v) for v in look_rotation(frm, to))
    f = (math.sin(yaw) * math.cos(pitch), -math.sin(pitch), math.cos(yaw) * math.cos(pitch))
    r = (math.cos(yaw), 0.0, -math.sin(yaw))
    u = (math.sin(yaw) * math.sin(pitch), math.cos(pitch), math.cos(yaw) * math.sin(pitch))
    return f, r, u


ASPECT = 16.0 / 9.0
CLEAR_AHEAD = 14.0   # metres before the lens nothing may stand (less for a close shot)
SHORT_OF = 2.5       # a point shown may sit just inside its own box: the sight line stops this short
CLOSEST = 8.0        # metres a camera stands from what it shows at least
NEAR_WALL = 25.0     # metres within which walls (nearer than half the subject's distance) may take
NEAR_SHARE = 0.12    # this share of the picture at most


def view_fault(frm, look, show, fov, solids):
    """Why a camera at `frm` looking at `look` does not show the points `show` clearly, or None."""
    f, r, u = camera_axes(frm, look)
    tv = math.tan(math.radians(fov) / 2)
    th = tv * ASPECT
    dist = math.dist(frm, look)
    if dist < CLOSEST:
        return "stands %.1f m from what it shows" % dist
    near = [s for s in solids if s.contains(frm, 1.0)]
    if near:
        return "stands inside " + near[0].name
    for p in show:
        d = [p[i] - frm[i] for i in range(3)]
        depth = sum(d[i] * f[i] for i in range(3))
        if depth <= 0:
            return "has %s behind it" % (fmt_point(p),)
        x = sum(d[i] * r[i] for i in range(3)) / (depth * th)
        y = sum(d[i] * u[i] for i in range(3)) / (depth * tv)
        if abs(x) > 0.9 or abs(y) > 0.9:
            return "has %s out of the picture" % (fmt_point(p),)
        length = math.dist(frm, p)
        q = tuple(frm[i] + d[i] * max(0.0, length - SHORT_OF) / length for i in range(3))
        for s in solids:
            if s.hit(frm, q) is not None:
                return "sees %s behind %s" % (fmt_point(p), s.name)
    # Nothing right before the lens, and little of the picture taken by anything much nearer than
    # the subject: a wall at the edge of a street shot may fill a strip, not a quarter of it.
    ahead = min(CLEAR_AHEAD, 0.45 * dist)
    near_wall = max(ahead, min(NEAR_WALL, 0.5 * dist))
    close = 0
    rays = [(a / 4.0 * 0.9, b / 2.0 * 0.9) for a in range(-4, 5) for b in range(-2, 3)]
    for a, b in rays:
        d = [f[i] + r[i] * a * th + u[i] * b * tv for i in range(3)]
        k = near_wall / math.sqrt(sum(v * v for v in d))
        q = tuple(frm[i] + d[i] * k for i in range(3))
        t = min((t for t in (s.hit(frm, q) for s in solids) if t is not None), default=None)
        if t is None:
            continue
        if t * near_wall < ahead:
            return "looks into %s close up" % next(s.name for s in solids if s.hit(frm, q) == t)
        close += 1
    if close > NEAR_SHARE * len(rays):
        return "has %d%% of the picture taken by walls near it" % round(100.0 * close / len(rays))
    return None


def fmt_point(p):
    return "(%.0f, %.0f, %.0f)" % tuple(p)


def clear_place(frm, look, show, fov, solids, lowest=2.0):
    """The place nearest to `frm` from which the shot at `look` is clear: round its subject, higher
    up or further back. Returns (place, None), or (None, why the wanted place fails)."""
    dx, dy, dz = (frm[i] - look[i] for i in range(3))
    dist = math.dist(frm, look)
    az0 = math.degrees(math.atan2(dx, dz))
    el0 = math.degrees(math.asin(max(-1.0, min(1.0, dy / dist))))
    # Only the boxes near the shot can be in its way.
    reach = dist * 2.2 + 20
    near = [s for s in solids if all(s.lo[i] < look[i] + reach and s.hi[i] > look[i] - reach for i in (0, 2))]
    first = view_fault(frm, look, show, fov, near)
    if first is None:
        return frm, None
    tries = []
    for daz in (0, 15, -15, 30, -30, 45, -45, 60, -60, 90, -90, 120, -120, 150, -150, 180):
        for rise in (0, 6, 12, 18, 26, 34):
            for k in (1.0, 1.2, 0.85, 1.45, 1.75):
                cost = abs(daz) / 15.0 + rise / 6.0 * 0.8 + abs(math.log(k)) / math.log(1.2)
                tries.append((cost, daz, rise, k))
    tries.sort()
    for _, daz, rise, k in tries:
        el = min(60.0, el0 + rise)
        az = math.radians(az0 + daz)
        d = dist * k
        flat = d * math.cos(math.radians(el))
        p = (look[0] + math.sin(az) * flat, look[1] + d * math.sin(math.radians(el)), look[2] + math.cos(az) * flat)
        if p[1] < lowest:
            continue
        if view_fault(p, look, show, fov, near) is None:
            return tuple(round(v, 2) for v in p), None
    return None, first


def frame_shots(objects, shots):
    """Moves every camera in `shots` to a place with a clear view of its subject in the finished
    scene; see clear_place. A shot: {"level", "camera" (its object), "origin" (its parent's world
    position), "look", "show", "fov", "name"}."""
    solids = scene_solids(objects)
    for s in shots:
        mine = [b for lv, b in solids if lv is None or lv == s["level"]]
        cam = s["camera"]
        origin = s["origin"]
        frm = add(origin, cam["position"])
        place, why = clear_place(frm, s["look"], s["show"], s["fov"], mine)
        if place is None:
            raise SystemExit("%s: no clear view of %s from anywhere near %s: the camera %s"
                             % (s["name"], fmt_point(s["look"]), fmt_point(frm), why))
        cam["position"] = [round(place[i] - origin[i], 3) for i in range(3)]
        cam["rotation"] = list(look_rotation(place, s["look"]))


# ----------------------------------------------------------------------------------------------
# Putting it into the gameplay scene

def add_city(scene, shots=None):
    """Puts the city and the levels into `scene`; `shots`, when given, gets the cutscene cameras
    as frame_shots placed them."""
    objects = scene["objects"]
    net = build_network()
    walk_graph(net)

    # Spawn points, prop groups and rigs of the level set-up.
    for i, o in enumerate(find(objects, "SpawnPoints")["children"]):
        p, yaw = spawn_of(net, i)
        o["position"] = list(p)
        o["rotation"] = [0, yaw, 0]
    shots = [] if shots is None else shots
    for i, o in enumerate(find(objects, "LevelItems")["children"]):
        o["children"] = level_props(i, net, shots)
    holder = find(objects, "PlayerHolder")
    holder["children"] = rigs(net)
    objects.append(obj("RigSwitch", [{"type": "CarHolderSwitch", "Player1": "/PlayerHolder/TruckRig",
                                      "Player2": "/PlayerHolder/AmbulanceRig", "Player3": "/PlayerHolder/HelicopterRig",
                                      "DrvCamera": "/DrvCamera", "DrvCanvas": "/DrvCanvas", "Map": "/Canvas/PlayHud/Minimap",
                                      "HelicopterAsset": "/HelicopterAsset", "trafficSpawner": "/TrafficSpawner"}]))

    # The HUD gets the minimap; the canvas the vehicle panel.
    canvas = find(objects, "Canvas")
    # The map layer goes under the HUD (time, pause, settings stay usable while an intro plays),
    # with the map's legend, the line of advice naming the goal and the pointer to it; the intros
    # hide it.
    canvas["children"].insert(0, obj("PlayHud", [rect((0, 0), (1, 1))], [
        minimap_ui(),
        minimap_legend(),
        obj("Hints", [rect((0.5, 1), (0.5, 1), (0, -178), (560, 36), pivot=(0.5, 1)),
                      image((0.05, 0.06, 0.08, 0.6), raycast=False), label("", 22),
                      {"type": "GoalHint", "Map": "/Canvas/PlayHud/Minimap", "Hint": "/Canvas/PlayHud/Hints"}]),
        target_pointer(),
    ]))

    world = [obj("Roads", [network_component(net)])]
    world += cameras()
    # Below the horizon, past everything drawn, the sky shows the haze the far land fades into.
    world.append(obj("RenderSettings", [{"type": "RenderSettings", "fog": True, "fogStart": 180.0, "fogEnd": 420.0,
                                         "skyGroundColor": [0.74, 0.84, 0.93]}]))
    world += [obj("Ground", [], ground_objects()), obj("Streets", [], street_objects(net)),
              obj("Hill", [], hill_objects(net)), obj("Buildings", [], city_blocks()), signal_objects(),
              traffic_spawner(net)] + vehicle_roots()
    scene["objects"] = objects[:1] + world + objects[1:]
    frame_shots(scene["objects"], shots)
    return scene
