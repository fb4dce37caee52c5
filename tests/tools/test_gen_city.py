"""Checks of the city generator (tools/gen_city.py): the cutscene cameras keep a clear view of what
they show, the committed gameplay scene is the one the generator writes, and the cliffs stay a
place the helicopter can land on.

Run: python3 -m unittest -v test_gen_city   (from this folder; CTest runs it the same way)
"""
import json
import math
import os
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))

import gen_city  # noqa: E402
import gen_gameplay_scene  # noqa: E402


def building(name, pos, size, yaw=0.0):
    """A block of a fixture scene with the box that keeps vehicles out of it (standing on the ground)."""
    return gen_city.obj(name, [gen_city.box_collider(size, (0, size[1] / 2, 0))], pos=pos, rot=(0, yaw, 0))


def solids_of(objects):
    return [s for _, s in gen_city.scene_solids(objects)]


class SolidTest(unittest.TestCase):
    """Segments against turned and stretched boxes."""

    def test_segments_against_a_turned_stretched_box(self):
        # A 10 x 10 x 10 box turned 45 degrees, under a parent stretched twice as high: it reaches
        # 7.07 m from its centre along the diagonals, 5 m along the axes, and 20 m up.
        scene = [gen_city.obj("Parent", [], [building("Box", (0, 0, 0), (10, 10, 10), yaw=45)], scale=(1, 2, 1))]
        box, = solids_of(scene)
        cases = [
            # (from, to, hits)
            ((-20, 5, 0), (20, 5, 0), True),        # straight through
            ((-20, 5, 6.5), (20, 5, 6.5), True),    # past where an upright box would end, inside the turned one
            ((-20, 5, 7.5), (20, 5, 7.5), False),   # past its corner
            ((6, 5, 6), (20, 5, 20), False),        # inside its unturned bounds, outside the box
            ((0, 19, -20), (0, 19, 20), True),      # the stretched height
            ((0, 21, -20), (0, 21, 20), False),     # over it
            ((-20, 5, 0), (-8, 5, 0), False),       # stops short
            ((0, 5, 0), (20, 5, 20), True),         # starts inside
        ]
        for frm, to, hits in cases:
            with self.subTest(frm=frm, to=to):
                self.assertEqual(box.hit(frm, to) is not None, hits)

    def test_what_is_left_out_of_the_solids(self):
        scene = [
            building("House", (0, 0, 0), (8, 7, 8)),
            gen_city.obj("Gone", [gen_city.box_collider((8, 7, 8))], pos=(20, 3.5, 0), active=False),
            gen_city.obj("Water", [gen_city.box_collider((50, 3, 50), trigger=True)], pos=(0, 0, 40)),
            gen_city.obj("Kerb", [gen_city.box_collider((10, 0.3, 1))], pos=(0, 0.15, -10)),
            gen_city.obj("Tree", [gen_city.mesh("tree")], pos=(-20, 0, 0)),
            gen_city.obj("PlayerHolder", [], [building("Truck", (0, 0, 0), (3, 3, 8))]),
            gen_city.obj("LevelItems", [], [
                gen_city.obj("Level1Props", [], [gen_city.obj("Accident", [], [
                    building("Van", (0, 0, 30), (2, 2.5, 5)), building("Bakery", (10, 0, 30), (12, 5, 10))])]),
                gen_city.obj("Level2Props", [], [building("Shed", (0, 0, -30), (6, 4, 6))]),
            ]),
        ]
        found = {(lv, s.name) for lv, s in gen_city.scene_solids(scene)}
        self.assertEqual(found, {(0, "/LevelItems/Level1Props/Accident/Bakery"), (1, "/LevelItems/Level2Props/Shed"),
                                 (None, "/House"), (None, "/Tree")})


class ClearViewTest(unittest.TestCase):
    """A camera whose subject is hidden, or that stands before a wall, is moved; one with a clear
    view stays; one that cannot see its subject from anywhere stops the generator."""

    LOOK = (0.0, 0.0, 0.0)
    SHOW = [(0.0, 1.0, 0.0)]

    def test_a_clear_camera_stays(self):
        solids = solids_of([building("Aside", (30, 0, -20), (10, 20, 10))])
        frm = (0.0, 10.0, -30.0)
        self.assertIsNone(gen_city.view_fault(frm, self.LOOK, self.SHOW, 45.0, solids))
        self.assertEqual(gen_city.clear_place(frm, self.LOOK, self.SHOW, 45.0, solids), (frm, None))

    def test_hidden_subjects_and_walls_before_the_lens_move_the_camera(self):
        cases = [
            # (what stands there, where the camera is, fault)
            ([building("Tower", (0, 0, -15), (12, 40, 6))], (0, 10, -30), "behind /Tower"),
            # The subject shows over a low wall, but the wall fills the foot of the picture.
            ([building("Wall", (0, 0, -27), (30, 8.5, 2))], (0, 10, -30), "looks into /Wall close up"),
            ([building("Flats", (0, 0, -30), (12, 15, 12))], (0, 10, -30), "stands inside /Flats"),
            # A long shot with the side of a house 18 to 23 m away across a fifth of it.
            ([building("Side", (-12, 0, -37.5), (4, 30, 15))], (0, 10, -60), "20% of the picture taken by walls"),
        ]
        for blocks, frm, fault in cases:
            with self.subTest(fault=fault):
                solids = solids_of(blocks)
                self.assertIn(fault, gen_city.view_fault(frm, self.LOOK, self.SHOW, 45.0, solids))
                place, why = gen_city.clear_place(frm, self.LOOK, self.SHOW, 45.0, solids)
                self.assertIsNone(why)
                self.assertNotEqual(place, frm)
                self.assertIsNone(gen_city.view_fault(place, self.LOOK, self.SHOW, 45.0, solids))
                # Still a shot of the subject: not further than twice as far, never under the ground.
                self.assertLess(math.dist(place, self.LOOK), 2 * math.dist(frm, self.LOOK))
                self.assertGreaterEqual(place[1], 2.0)

    def test_faults_with_nothing_in_the_way(self):
        cases = [
            # (camera, subject, points shown, fault)
            ((0, 10, -30), (0, 0, 0), [(40, 1, 0)], "has (40, 1, 0) out of the picture"),
            ((0, 10, -30), (0, 0, 0), [(0, 1, -40)], "has (0, 1, -40) behind it"),
            # Right over its subject, the shot is of the ground.
            ((2, 4, 2), (0, 0, 0), [(0, 1, 0)], "stands 4.9 m from what it shows"),
        ]
        for frm, look, show, fault in cases:
            with self.subTest(fault=fault):
                self.assertEqual(gen_city.view_fault(frm, look, show, 45.0, []), fault)

    def test_a_subject_walled_in_all_round_stops_the_generator(self):
        walls = [building("North", (0, 0, 12), (30, 60, 4)), building("South", (0, 0, -12), (30, 60, 4)),
                 building("East", (12, 0, 0), (4, 60, 30)), building("West", (-12, 0, 0), (4, 60, 30)),
                 gen_city.obj("Roof", [gen_city.box_collider((30, 2, 30))], pos=(0, 61, 0))]
        cam = gen_city.obj("Camera", [gen_city.camera(20, 45.0)], pos=(0, 10, -30))
        shots = [{"level": 0, "camera": cam, "origin": (0.0, 0.0, 0.0), "look": self.LOOK, "show": self.SHOW,
                  "fov": 45.0, "name": "/LevelItems/Level1Props/Intro/Video1"}]
        with self.assertRaises(SystemExit) as raised:
            gen_city.frame_shots(walls, shots)
        self.assertIn("/LevelItems/Level1Props/Intro/Video1: no clear view of (0, 0, 0)", str(raised.exception))
        self.assertIn("behind /South", str(raised.exception))

    def test_the_camera_is_put_in_its_parents_space_looking_at_its_subject(self):
        # A destination camera under an object at (100, 0, 100); a tower hides the subject.
        origin = (100.0, 0.0, 100.0)
        cam = gen_city.obj("Camera", [gen_city.camera(21, 50.0)], pos=(0, 10, -30))
        scene = [building("Tower", (100, 0, 85), (12, 40, 6))]
        shots = [{"level": 3, "camera": cam, "origin": origin, "look": origin, "show": [(100.0, 1.0, 100.0)],
                  "fov": 50.0, "name": "/Shot"}]
        gen_city.frame_shots(scene, shots)
        world = gen_city.add(origin, cam["position"])
        self.assertIsNone(gen_city.view_fault(world, origin, [(100.0, 1.0, 100.0)], 50.0, solids_of(scene)))
        self.assertEqual(tuple(cam["rotation"]), gen_city.look_rotation(world, origin))


class RouteTest(unittest.TestCase):
    """The way the intro's second shot follows: along the streets, the shortest way round."""

    def setUp(self):
        # A block 100 m square with a long way round on its east side:
        #   NW --- NE
        #   |       \
        #   SW --- SE
        n = gen_city.Network()
        for name, p in (("SW", (0, 0, 0)), ("SE", (100, 0, 0)), ("NW", (0, 0, 100)), ("NE", (100, 0, 100)),
                        ("Far", (300, 0, 50))):
            n.node(name, p)
        for a, b in (("SW", "SE"), ("SW", "NW"), ("NW", "NE"), ("SE", "Far"), ("Far", "NE")):
            n.road(a, b)
        self.net = n

    def test_routes(self):
        cases = [
            # (from, to, the points of the way between the two ends)
            ((20, 0.5, 1), (80, 0, 0), []),                                              # the same street
            ((20, 0.5, 1), (0, 0, 60), [(20, 0, 0), (0, 0, 0), (0, 0, 60)]),             # round the corner
            # Near the far end of the long road: round the west side, the shorter way.
            ((90, 0.5, 0), (110, 0, 97.5), [(90, 0, 0), (0, 0, 0), (0, 0, 100), (100, 0, 100), (110, 0, 97.5)]),
            # Near its near end: along it.
            ((90, 0.5, 0), (280, 0, 55), [(90, 0, 0), (100, 0, 0), (300, 0, 50), (280, 0, 55)]),
        ]
        for frm, to, between in cases:
            with self.subTest(frm=frm, to=to):
                way = gen_city.route(self.net, frm, to)
                self.assertEqual(way[0], frm)
                self.assertEqual(way[-1], to)
                self.assertEqual([tuple(float(v) for v in p) for p in way[1:-1]],
                                 [tuple(float(v) for v in p) for p in between])

    def test_points_along_a_way(self):
        way = [(0, 0, 0), (30, 0, 0), (30, 0, 40)]
        self.assertEqual(gen_city.path_length(way), 70)
        for s, p in ((0, (0, 0, 0)), (15, (15, 0, 0)), (50, (30, 0, 20)), (90, (30, 0, 40))):
            with self.subTest(s=s):
                self.assertEqual(tuple(gen_city.point_along(way, s)), p)


def load_scene():
    with open(os.path.join(ROOT, "content", "scenes", "Gameplay.json")) as f:
        return f.read()


def find_path(objects, path):
    names = path.strip("/").split("/")
    o = None
    for name in names:
        o = next(c for c in objects if c["name"] == name)
        objects = o.get("children", [])
    return o


class GameplaySceneTest(unittest.TestCase):
    """The committed scene against the generator."""

    @classmethod
    def setUpClass(cls):
        cls.shots = []
        cls.generated = gen_gameplay_scene.build(cls.shots)

    def test_the_committed_scene_is_the_generated_one(self):
        text = json.dumps(self.generated, indent=1) + "\n"
        self.assertTrue(text == load_scene(),
                        "content/scenes/Gameplay.json differs from what tools/gen_gameplay_scene.py writes: "
                        "run tools/gen_all after changing the generators, and never edit the scene by hand")

    def test_every_level_has_its_shots_framed(self):
        names = {s["name"] for s in self.shots}
        for level in range(1, 11):
            base = "/LevelItems/Level%dProps" % level
            for shot in ("/Intro/Video1", "/Intro/Video2", "/RescueScene/GoTowardsPatient",
                         "/RescueScene/CarryPatient", "/Destination/DestinationCamera"):
                with self.subTest(shot=base + shot):
                    self.assertIn(base + shot, names)
                    # The camera framed is the one the scene holds.
                    cam = find_path(self.generated["objects"], base + shot + "/Camera")
                    self.assertIs(cam, next(s["camera"] for s in self.shots if s["name"] == base + shot))

    def test_the_rescue_shots_show_the_accident_they_hide(self):
        # The rescue hides the level's Accident while its two shots play: each shot carries the
        # same things at the same places, to be seen and never bumped into.
        def walk(o):
            yield o
            for c in o.get("children", []):
                yield from walk(c)
        for level in range(1, 11):
            base = "/LevelItems/Level%dProps" % level
            wreck = find_path(self.generated["objects"], base + "/Accident")["children"]
            for shot in ("GoTowardsPatient", "CarryPatient"):
                with self.subTest(shot=base + "/RescueScene/" + shot):
                    kids = {o["name"]: o for o in find_path(self.generated["objects"], base + "/RescueScene/" + shot)["children"]}
                    for o in wreck:
                        twin = kids.get(o["name"])
                        self.assertIsNotNone(twin, o["name"])
                        self.assertEqual((twin.get("position"), twin.get("rotation"), twin.get("scale")),
                                         (o.get("position"), o.get("rotation"), o.get("scale")))
                        self.assertEqual([c.get("mesh") for c in twin["components"] if c["type"] == "MeshRenderer"],
                                         [c.get("mesh") for c in o["components"] if c["type"] == "MeshRenderer"])
                        for part in walk(twin):
                            self.assertFalse({c["type"] for c in part["components"]} & {"BoxCollider", "RigidBody"})

    def test_the_first_levels_hospital_shot_sees_the_bay(self):
        # It used to stand a metre from the flats across the street, looking into their wall.
        shot = next(s for s in self.shots if s["name"] == "/LevelItems/Level1Props/Destination/DestinationCamera")
        solids = [b for lv, b in gen_city.scene_solids(self.generated["objects"]) if lv in (None, 0)]
        frm = gen_city.add(shot["origin"], shot["camera"]["position"])
        self.assertIsNone(gen_city.view_fault(frm, shot["look"], shot["show"], shot["fov"], solids))
        self.assertIsNotNone(gen_city.view_fault(gen_city.add(gen_city.DROP_OFF, (-16, 5, 16)), shot["look"],
                                                 shot["show"], shot["fov"], solids))


class CliffTest(unittest.TestCase):
    """The cliffs: rock the helicopter can land on where the cliff level's hiker lies."""

    @classmethod
    def setUpClass(cls):
        cliffs, top = gen_city.cliff_objects()
        cls.rocks = cliffs["children"]
        cls.solids = solids_of([cliffs])

    def test_the_hiker_lies_on_the_rock(self):
        site = gen_city.LEVELS[2]["site"]
        # Straight down from above the site, the first rock met is at the site's height.
        hits = [(s.hit((site[0], 200, site[2]), (site[0], 0, site[2])), s) for s in self.solids]
        first = min(t for t, _ in hits if t is not None)
        self.assertAlmostEqual(200 - 200 * first, site[1], places=3)

    def test_nothing_rises_round_the_landing_place(self):
        # The helicopter comes down inside the accident's trigger (18 m across) with its rotor
        # turning: no rock above the site's height within 15 m of it.
        site = gen_city.LEVELS[2]["site"]
        for s in self.solids:
            near = all(s.lo[i] - 15 < site[i] < s.hi[i] + 15 for i in (0, 2))
            if near:
                with self.subTest(rock=s.name):
                    self.assertLessEqual(s.hi[1], site[1] + 1e-6)

    def test_every_rock_drawn_is_solid(self):
        for o in self.rocks:
            with self.subTest(rock=o["name"]):
                kinds = {c["type"] for c in o["components"]}
                self.assertEqual(kinds, {"MeshRenderer", "BoxCollider"})

    def test_the_skyline_is_broken(self):
        # Seen from the town the tops must not line up into one flat edge: along the cliffs'
        # width, the highest rock changes height many times.
        x0, x1 = gen_city.CLIFF[0], gen_city.CLIFF[1]
        tops = []
        for x in range(int(x0) + 1, int(x1), 3):
            tops.append(max((s.hi[1] for s in self.solids if s.lo[0] <= x <= s.hi[0]), default=0.0))
        steps = sum(1 for a, b in zip(tops, tops[1:]) if abs(a - b) > 2.0)
        self.assertGreaterEqual(steps, 8)
        self.assertGreater(max(tops) - min(tops), 15.0)


if __name__ == "__main__":
    unittest.main()
