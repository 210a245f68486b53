"""The sample's world: two maps, the cast, the fight's sprites and markers, and the sounds.

Each map is laid out once below, as boxes and areas; from that one layout come its scene (ground
tiles, walls, a slope up to a terrace, water and a portal), the ground model that the packer bakes
navigation from, the off-mesh link across the water, the light map of its ground, the minimap
camera data and the minimap picture."""

import json
import math
import struct

import world_cast as cast
import world_paint as paint
import world_sound as sound
from world_gltf import Mesh, Model

ROOT = "Vesk/World"
TILE = 6.0  # metres a ground tile covers; its texture covers it once
WALKABLE, ROLE = 12, 11  # the layers of the ground's colliders and of characters


def _write(dest, folder, files, marker=None):
    path = dest / folder
    path.mkdir(parents=True, exist_ok=True)
    (path / "bundle.json").write_text(json.dumps(marker or {}) + "\n")
    for name, data in files.items():
        (path / name).write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


def _json(value):
    return json.dumps(value, indent=1).encode("utf-8")


# -- layouts --

class Layout:
    """A map: a square of side `size` centred on the origin. Solid things are boxes (x0, z0, x1,
    z1, height); `gaps` are strips without ground, `terrace` a raised walkable box reached by
    `ramp` (x0, z0, x1, z1, low z end, high z end)."""

    def __init__(self, name, size, floor, walls, gaps, terrace, ramp, link, portal, props, obstacle, palette):
        self.name, self.size = name, size
        self.floor, self.walls, self.gaps, self.terrace, self.ramp = floor, walls, gaps, terrace, ramp
        self.link, self.portal, self.props, self.obstacle, self.palette = link, portal, props, obstacle, palette
        self.half = size / 2

    def in_gap(self, x, z):
        return any(g[0] <= x <= g[2] and g[1] <= z <= g[3] for g in self.gaps)

    def in_terrace(self, x, z):
        t = self.terrace
        return t[0] <= x <= t[2] and t[1] <= z <= t[3]


def meadow():
    h = 24
    walls = [(-h, -h, h, -h + 1, 3), (-h, h - 1, h, h, 3), (-h, -h, -h + 1, h, 3), (h - 1, -h, h, h, 3),
             (-7, 0.6, 3, 1.4, 2.4), (2.2, 1.4, 3, 5, 2.4)]  # the old wall in the middle, bent north
    return Layout(
        "Meadow", 48, "grass", walls,
        gaps=[(-18, -h + 1, -12, h - 1)],
        terrace=(8, 8, 20, 20, 1.5), ramp=(11, 2, 16, 8),
        link=((-11.3, 0, 12), (-18.7, 0, 12)),
        portal=(-20.7, 17.5),
        props=[("tree", (-4, -14)), ("tree", (8, -17)), ("tree", (18, -6)), ("tree", (-8, 16)), ("tree", (0, 18)),
               ("tree", (-20, -4)), ("rock", (5, 6)), ("rock", (-6, -6)), ("rock", (-19, 18)),
               ("stones", (-15, 12))],
        obstacle=("Crates", (6, 0, -12), (3, 1.2, 1.2)),
        palette={"ground": (0.38, 0.54, 0.24), "wall": (0.62, 0.58, 0.52), "water": (0.2, 0.42, 0.58),
                 "terrace": (0.5, 0.62, 0.32), "tree": (0.20, 0.40, 0.18), "portal": (0.5, 0.8, 1.0)})


def grotto():
    h = 18
    walls = [(-h, -h, h, -h + 1, 3.5), (-h, h - 1, h, h, 3.5), (-h, -h, -h + 1, h, 3.5), (h - 1, -h, h, h, 3.5),
             (-3, -4, -1.5, -2.5, 3.5), (4, -4, 5.5, -2.5, 3.5), (-9, 9, -7.5, 10.5, 3.5), (8, 10, 9.5, 11.5, 3.5)]
    return Layout(
        "Grotto", 36, "stone", walls,
        gaps=[(-h + 1, 0, h - 1, 6)],
        terrace=(-17, -12, -11, -6, 1.2), ramp=(-11, -10.5, -7, -7.5),
        link=((8, 0, -0.7), (8, 0, 6.7)),
        portal=(0, -13),
        props=[("rock", (12, -12)), ("rock", (-12, 13)), ("rock", (13, 14)), ("stones", (8, 3))],
        obstacle=("Rubble", (4, 0, -9), (2.5, 1, 1.5)),
        palette={"ground": (0.40, 0.40, 0.46), "wall": (0.32, 0.30, 0.36), "water": (0.06, 0.10, 0.18),
                 "terrace": (0.48, 0.46, 0.52), "tree": (0.3, 0.3, 0.3), "portal": (0.5, 0.8, 1.0)})


# -- the ramp is turned: it rises towards the terrace, in whichever direction that lies --

def _ramp_quad(layout):
    x0, z0, x1, z1 = layout.ramp
    top = layout.terrace[4]
    if layout.name == "Grotto":  # this one rises westwards, towards the terrace on its west
        return [(x1, 0, z0), (x0, top, z0), (x0, top, z1), (x1, 0, z1)]
    return [(x0, 0, z0), (x0, top, z1), (x1, top, z1), (x1, 0, z0)]


def _ramp_height(layout, x, z):
    x0, z0, x1, z1 = layout.ramp
    if not (x0 <= x <= x1 and z0 <= z <= z1):
        return None
    top = layout.terrace[4]
    if layout.name == "Grotto":
        return top * (x1 - x) / (x1 - x0)
    return top * (z - z0) / (z1 - z0)


# -- the scene set: meshes and materials that the scene's objects use --

def _face_uv(face):
    return [(0, 0), (0, 1), (1, 1), (1, 0)]


def scene_set(layout):
    m = Model()
    ground_png = paint.grass() if layout.floor == "grass" else paint.stone_floor()
    mats = {
        "Ground": m.material("Ground", png=ground_png),
        "Terrace": m.material("Terrace", png=paint.stone_floor(tint=(0.66, 0.60, 0.50)) if layout.floor == "grass"
                              else paint.stone_floor(tint=(0.56, 0.52, 0.58))),
        "Wall": m.material("Wall", png=paint.wall(tint=(0.60, 0.56, 0.50) if layout.floor == "grass"
                                                  else (0.36, 0.34, 0.40))),
        "Water": m.material("Water", png=paint.water()),
        "Wood": m.material("Wood", png=paint.bark_and_leaves()),
        "Crate": m.material("Crate", png=paint.crate()),
        "Glow": m.material("Glow", png=paint.glow()),
    }
    meshes = {}

    def add(name, mesh, mat):
        # The packer writes the meshes that nodes show, so each has a node of its own; the scene's
        # objects name the meshes and materials by these names.
        mesh.name = name
        meshes[name] = (m.add_mesh(mesh, mats[mat]), mat)
        m.node(name, mesh=meshes[name][0])

    s = TILE / 2
    for name, mat in (("Tile", "Ground"), ("TerraceTile", "Terrace")):
        tile = Mesh(name)
        tile.quad([(-s, 0, -s), (-s, 0, s), (s, 0, s), (s, 0, -s)], (0, 1, 0), [(0, 0), (0, 1), (1, 1), (1, 0)])
        add(name, tile, mat)
    water = Mesh("WaterTile")
    water.quad([(-s, 0, -s), (-s, 0, s), (s, 0, s), (s, 0, -s)], (0, 1, 0), [(0, 0), (0, 1), (1, 1), (1, 0)])
    add("WaterTile", water, "Water")
    block = Mesh("Block")  # a wall block of 1 x 1 x 1, scaled by its object
    block.box((0, 0.5, 0), (1, 1, 1), _face_uv)
    add("Block", block, "Wall")
    ramp = Mesh("Ramp")
    ramp.quad(_ramp_quad(layout), (0, 1, 0), [(0, 0), (0, 1), (1, 1), (1, 0)])
    add("Ramp", ramp, "Terrace")
    crate = Mesh("CrateBox")
    crate.box((0, 0.5, 0), (1, 1, 1), _face_uv)
    add("CrateBox", crate, "Crate")
    tree = Mesh("Tree")
    trunk = lambda face: [(0.05, 0.1), (0.05, 0.9), (0.45, 0.9), (0.45, 0.1)]
    leaves = lambda face: [(0.55, 0.1), (0.55, 0.9), (0.95, 0.9), (0.95, 0.1)]
    tree.box((0, 1.0, 0), (0.45, 2.0, 0.45), trunk)
    tree.box((0, 2.6, 0), (2.4, 1.4, 2.4), leaves)
    tree.box((0, 3.6, 0), (1.6, 1.0, 1.6), leaves)
    tree.box((0.3, 4.3, -0.2), (0.8, 0.6, 0.8), leaves)
    add("Tree", tree, "Wood")
    rock = Mesh("Rock")
    rock.box((0, 0.35, 0), (1.4, 0.7, 1.1), _face_uv)
    rock.box((0.2, 0.8, 0.1), (0.8, 0.4, 0.7), _face_uv)
    add("Rock", rock, "Wall")
    disc = Mesh("PortalDisc")
    n = 24
    for i in range(n):
        a0, a1 = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
        disc.quad([(0, 0.04, 0), (math.cos(a0) * 1.2, 0.04, math.sin(a0) * 1.2),
                   (math.cos(a1) * 1.2, 0.04, math.sin(a1) * 1.2), (0, 0.04, 0)], (0, 1, 0),
                  [(0.5, 0.5), (0.5 + math.cos(a0) * 0.5, 0.5 + math.sin(a0) * 0.5),
                   (0.5 + math.cos(a1) * 0.5, 0.5 + math.sin(a1) * 0.5), (0.5, 0.5)])
    add("PortalDisc", disc, "Glow")
    stone = Mesh("Stepping")
    stone.box((0, -0.1, 0), (1.1, 0.2, 0.9), _face_uv)
    add("Stepping", stone, "Terrace")
    return m, meshes


def _object(name, mesh, at=(0, 0, 0), scale=(1, 1, 1), rotation=(0, 0, 0), collider=False, stem=""):
    comps = [{"type": "Tessel.MeshFilter", "fields": {"mesh": {"asset": stem + "/" + mesh[0]}}},
             {"type": "Tessel.MeshRenderer", "fields": {"sharedMaterial": {"asset": stem + "/" + mesh[1]}}}]
    if collider:
        comps.append({"type": "Tessel.MeshCollider", "fields": {"sharedMesh": {"asset": stem + "/" + mesh[0]}}})
    o = {"name": name, "position": [round(v, 4) for v in at], "components": comps}
    if scale != (1, 1, 1):
        o["scale"] = [round(v, 4) for v in scale]
    if rotation != (0, 0, 0):
        o["rotation"] = list(rotation)
    if collider:
        o["layer"] = WALKABLE
    return o


def _blocks_of(box):
    """A wall (x0, z0, x1, z1, height) as blocks about three metres long, each of which shows its
    texture once: (centre x, centre z, size)."""
    x0, z0, x1, z1, height = box
    along_x = (x1 - x0) >= (z1 - z0)
    count = max(1, int(round(max(x1 - x0, z1 - z0) / 3.0)))
    out = []
    for k in range(count):
        if along_x:
            bx0, bx1, bz0, bz1 = x0 + (x1 - x0) * k / count, x0 + (x1 - x0) * (k + 1) / count, z0, z1
        else:
            bx0, bx1, bz0, bz1 = x0, x1, z0 + (z1 - z0) * k / count, z0 + (z1 - z0) * (k + 1) / count
        out.append(((bx0 + bx1) / 2, (bz0 + bz1) / 2, (bx1 - bx0, height, bz1 - bz0)))
    return out


def scene(layout, meshes):
    """The scene file; lit renderers record their places in the light map under the root."""
    stem = layout.name + "Set"
    names = {k: (k, v[1]) for k, v in meshes.items()}
    ground, lit = [], []
    half = layout.half
    n = int(layout.size / TILE)
    side = layout.size

    def place_in_light(cx, cz):
        # A tile's own coordinates 0..1 become its square of the whole map's light map.
        return [TILE / side, TILE / side, (cx - TILE / 2 + half) / side, (cz - TILE / 2 + half) / side]

    for j in range(n):
        for i in range(n):
            cx, cz = -half + (i + 0.5) * TILE, -half + (j + 0.5) * TILE
            if layout.in_gap(cx, cz):  # gaps lie on whole tiles
                continue
            ground.append(_object("Tile%d_%d" % (i, j), names["Tile"], (cx, 0, cz), collider=True, stem=stem))
            lit.append(("/0/%d" % (len(ground) - 1), place_in_light(cx, cz)))
    t = layout.terrace
    tx, tz = int((t[2] - t[0]) / TILE), int((t[3] - t[1]) / TILE)
    for j in range(tz):
        for i in range(tx):
            cx, cz = t[0] + (i + 0.5) * TILE, t[1] + (j + 0.5) * TILE
            ground.append(_object("Terrace%d_%d" % (i, j), names["TerraceTile"], (cx, t[4], cz), collider=True,
                                  stem=stem))
            lit.append(("/0/%d" % (len(ground) - 1), place_in_light(cx, cz)))
    ground.append(_object("Ramp", names["Ramp"], collider=True, stem=stem))

    walls = []

    def blocks(box, prefix):
        for k, (x, z, size) in enumerate(_blocks_of(box)):
            walls.append(_object("%s%d" % (prefix, k), names["Block"], (x, 0, z), size, stem=stem))

    for w, box in enumerate(layout.walls):
        blocks(box, "Wall%d_" % w)
    # The terrace's sides: stone from the ground up to its top, open where the ramp meets it.
    x0, z0, x1, z1, top = t
    blocks((x0, z0 - 0.01, x1, z0 + 0.01, top), "TerraceSouth")
    blocks((x0, z1 - 0.01, x1, z1 + 0.01, top), "TerraceNorth")
    blocks((x0 - 0.01, z0, x0 + 0.01, z1, top), "TerraceWest")
    blocks((x1 - 0.01, z0, x1 + 0.01, z1, top), "TerraceEast")

    water = []
    for g, (x0, z0, x1, z1) in enumerate(layout.gaps):
        # Water in pieces along the gap, each about a tile long, so its texture is not stretched.
        along_x = (x1 - x0) > (z1 - z0)
        length = (x1 - x0) if along_x else (z1 - z0)
        count = max(1, int(round(length / TILE)))
        for k in range(count):
            a, b = k / count, (k + 1) / count
            if along_x:
                cx, cz, sx, sz = x0 + (x1 - x0) * (a + b) / 2, (z0 + z1) / 2, (x1 - x0) / count, z1 - z0
            else:
                cx, cz, sx, sz = (x0 + x1) / 2, z0 + (z1 - z0) * (a + b) / 2, x1 - x0, (z1 - z0) / count
            water.append(_object("Water%d_%d" % (g, k), names["WaterTile"], (cx, -0.6, cz), (sx / TILE, 1, sz / TILE),
                                 stem=stem))
        # Banks: the cut edges of the ground, down to the water; not where the gap meets a wall.
        edges = [(x0 - 0.1, z0, x0, z1), (x1, z0, x1 + 0.1, z1)] if not along_x else \
            [(x0, z0 - 0.1, x1, z0), (x0, z1, x1, z1 + 0.1)]
        for e, edge in enumerate(edges):
            for k, (x, z, size) in enumerate(_blocks_of(edge + (0.6,))):
                walls.append(_object("Bank%d_%d_%d" % (g, e, k), names["Block"], (x, -0.6, z), size, stem=stem))

    props = []
    for p, (kind, where) in enumerate(layout.props):
        x, z = where
        if kind == "tree":
            props.append(_object("Tree%d" % p, names["Tree"], (x, 0, z), rotation=(0, (p * 47) % 90, 0), stem=stem))
        elif kind == "rock":
            props.append(_object("Rock%d" % p, names["Rock"], (x, 0, z), rotation=(0, (p * 31) % 90, 0), stem=stem))
        elif kind == "stones":
            (sx, _, sz), (ex, _, ez) = layout.link
            for k in range(3):
                f = (k + 1) / 4
                props.append(_object("Stepping%d_%d" % (p, k), names["Stepping"],
                                     (sx + (ex - sx) * f, -0.32, sz + (ez - sz) * f), stem=stem))

    px, pz = layout.portal
    portal = [_object("Disc", names["PortalDisc"], (px, 0, pz), stem=stem)]
    for k in range(5):
        a = 2 * math.pi * k / 5 + 0.3
        portal.append(_object("Stone%d" % k, names["Block"], (px + math.cos(a) * 1.7, 0, pz + math.sin(a) * 1.7),
                              (0.45, 1.6 + 0.3 * (k % 2), 0.45), rotation=(0, k * 17, 0), stem=stem))

    name, at, size = layout.obstacle
    crates = _object(name, names["CrateBox"], at, size, stem=stem)
    crates["components"].append({"type": "Tessel.NavMeshObstacle", "fields": {
        "shape": 1, "size": [size[0] + 0.4, 2, size[2] + 0.4], "center": [0, 0.5, 0], "carving": True,
        "carvingTimeToStationary": 0}})

    info = {"type": "Vesk.VeskEngine.Game.LightMapRenderInfo", "fields": {
        "Mode": 0, "_hasData": True, "length": len(lit), "id": [0] * len(lit),
        "_relativePath": [p for p, _ in lit], "scale_offset": [[round(v, 6) for v in so] for _, so in lit]}}
    root = {"name": layout.name, "components": [info], "children": [
        {"name": "Ground", "children": ground},
        {"name": "Walls", "children": walls},
        {"name": "Water", "children": water},
        {"name": "Props", "children": props},
        {"name": "Portal", "children": portal}]}
    return {"roots": [root, {"name": "Obstacles", "children": [crates]}]}


# -- navigation --

def ground_model(layout):
    """The walkable ground, the terrace and ramp, and the walls (not walkable) for the baker."""
    m = Model()
    half = layout.half
    ground = Mesh("Ground")
    # The floor in strips between the gaps.
    cuts = sorted(layout.gaps)
    spans = []
    for g in cuts:
        if g[3] - g[1] > g[2] - g[0]:  # a gap running north-south cuts the floor into west and east
            spans = spans or [(-half, -half, half, half)]
            out = []
            for (x0, z0, x1, z1) in spans:
                if g[0] > x0:
                    out.append((x0, z0, g[0], z1))
                if g[2] < x1:
                    out.append((g[2], z0, x1, z1))
            spans = out
        else:
            spans = spans or [(-half, -half, half, half)]
            out = []
            for (x0, z0, x1, z1) in spans:
                if g[1] > z0:
                    out.append((x0, z0, x1, g[1]))
                if g[3] < z1:
                    out.append((x0, g[3], x1, z1))
            spans = out
    for (x0, z0, x1, z1) in spans or [(-half, -half, half, half)]:
        ground.quad([(x0, 0, z0), (x0, 0, z1), (x1, 0, z1), (x1, 0, z0)], (0, 1, 0), [(0, 0)] * 4)
    t = layout.terrace
    ground.quad([(t[0], t[4], t[1]), (t[0], t[4], t[3]), (t[2], t[4], t[3]), (t[2], t[4], t[1])], (0, 1, 0),
                [(0, 0)] * 4)
    ground.quad(_ramp_quad(layout), (0, 1, 0), [(0, 0)] * 4)
    m.node("Floor", mesh=m.add_mesh(ground))
    walls = Mesh("Walls")
    for (x0, z0, x1, z1, h) in layout.walls:
        walls.box(((x0 + x1) / 2, h / 2, (z0 + z1) / 2), (x1 - x0, h, z1 - z0), _face_uv)
    for kind, (x, z) in layout.props:
        if kind == "tree":
            walls.box((x, 1, z), (0.9, 2, 0.9), _face_uv)
        elif kind == "rock":
            walls.box((x, 0.5, z), (1.6, 1, 1.6), _face_uv)
    px, pz = layout.portal
    for k in range(5):
        a = 2 * math.pi * k / 5 + 0.3
        walls.box((px + math.cos(a) * 1.7, 0.8, pz + math.sin(a) * 1.7), (0.6, 1.6, 0.6), _face_uv)
    m.node("Walls", mesh=m.add_mesh(walls))
    return m


def navigation(layout):
    return {"model": layout.name + "Ground.gltf",
            "areas": ["Walkable", "Not Walkable", "Jump", "Safe", "Flyable"],
            "nodeAreas": {"Walls": "Not Walkable"},
            "settings": {"agentRadius": 0.4, "agentHeight": 2, "agentClimb": 0.4, "agentSlope": 40,
                         "cellSize": 0.25, "cellHeight": 0.1, "tileSize": 64}}


def _string(text):
    """A string as the engine's binary writer stores one: its byte count in 7-bit groups, lowest
    first, then UTF-8."""
    data = text.encode("utf-8")
    n, prefix = len(data), bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        prefix.append(b | (0x80 if n else 0))
        if not n:
            break
    return bytes(prefix) + data


def link_file(layout):
    (sx, sy, sz), (ex, ey, ez) = layout.link
    record = json.dumps({"startPoint": {"x": sx, "y": sy, "z": sz}, "endPoint": {"x": ex, "y": ey, "z": ez},
                         "width": 1.5, "cost": -1, "area": 2, "agentTypeID": 0, "bidirectional": True,
                         "positon": {"x": 0, "y": 0, "z": 0}, "rotation": {"x": 0, "y": 0, "z": 0, "w": 1}},
                        separators=(",", ":"))
    return struct.pack("<i", 1) + _string(record)


# -- the minimap camera: straight down over the middle, its view just covering the map --

FOV = 60.0


def minimap_camera(layout):
    height = layout.half / math.tan(math.radians(FOV / 2))
    # Rows of the camera-to-world matrix: right is +x, up is +z, and the view looks down -z,
    # so its z axis points up to the sky.
    c2w = [[1, 0, 0, 0], [0, 0, 1, height], [0, 1, 0, 0], [0, 0, 0, 1]]
    w2c = [[1, 0, 0, 0], [0, 0, 1, 0], [0, 1, 0, -height], [0, 0, 0, 1]]
    near, far = 0.3, 1000.0
    f = 1 / math.tan(math.radians(FOV / 2))
    proj = [[f, 0, 0, 0], [0, f, 0, 0], [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)],
            [0, 0, -1, 0]]

    def matrix(m):
        return {"e%d%d" % (r, c): round(float(m[r][c]), 6) for r in range(4) for c in range(4)}
    data = json.dumps({"worldToCamera": matrix(w2c), "cameraToWorld": matrix(c2w), "projection": matrix(proj),
                       "fov": FOV}, separators=(",", ":"))
    return _string(data)


def minimap_picture(layout, size=256):
    pal = layout.palette

    def colour(x, z):
        if any(w[0] <= x <= w[2] and w[1] <= z <= w[3] for w in layout.walls):
            return pal["wall"]
        px, pz = layout.portal
        if math.hypot(x - px, z - pz) < 1.6:
            return pal["portal"]
        for kind, (tx, tz) in layout.props:
            if kind == "tree" and math.hypot(x - tx, z - tz) < 1.4:
                return pal["tree"]
        if layout.in_terrace(x, z):
            return pal["terrace"]
        if _ramp_height(layout, x, z) is not None:
            return paint.mix(pal["ground"], pal["terrace"], 0.5)
        if layout.in_gap(x, z):
            return pal["water"]
        n = paint.fractal((x + 100) / 40, (z + 100) / 40, 4, 2, 77)
        return tuple(c * (0.9 + 0.2 * n) for c in pal["ground"])
    return paint.minimap((-layout.half, -layout.half, layout.size), size, colour)


def light_map(layout, size=192):
    def surface(x, z):
        if layout.in_terrace(x, z):
            return layout.terrace[4]
        r = _ramp_height(layout, x, z)
        return r if r is not None else 0.0

    def occluder(x, z):
        h = surface(x, z)
        for w in layout.walls:
            if w[0] <= x <= w[2] and w[1] <= z <= w[3]:
                h = max(h, w[4])
        for kind, (px, pz) in layout.props:
            if kind == "tree" and math.hypot(x - px, z - pz) < 1.3:
                h = max(h, 4.0)
            elif kind == "rock" and abs(x - px) < 0.7 and abs(z - pz) < 0.6:
                h = max(h, 1.0)
        return h
    return paint.bake_light((-layout.half, -layout.half, layout.size), size, occluder, surface)


def make_map(dest, layout):
    base = ROOT + "/Maps/" + layout.name
    set_model, meshes = scene_set(layout)
    _write(dest, base, {layout.name + "Set.gltf": set_model.text(),
                        layout.name + ".scene.json": _json(scene(layout, meshes))})
    _write(dest, base + "Nav", {layout.name + "Ground.gltf": ground_model(layout).text(),
                                layout.name + "Nav.navmesh.json": _json(navigation(layout))})
    _write(dest, base + "Link", {layout.name + "Link.bytes": link_file(layout)})
    _write(dest, base + "Mini", {layout.name + "Mini.bytes": minimap_camera(layout)})
    _write(dest, base + "Light", {layout.name + "Light.png": light_map(layout)})
    _write(dest, base + "Map", {layout.name + "Map.png": minimap_picture(layout)})


# -- the cast --

def _material(texture_name, png):
    return {texture_name + ".png": png, texture_name.replace("Skin", "Mat") + ".material.json": _json({
        "shader": "Q5/Character/Monster/MonsterSelfLightingVertex",
        "textures": {"_MainTex": {"asset": texture_name}},
        "colors": {"_Color": [1, 1, 1, 1]}, "floats": {"_SpecIntensity": 0}})}


def make_cast(dest):
    role = ROOT + "/Role/"
    figures = {"Hero": cast.hero(), "Golem": cast.golem(), "Slime": cast.slime(), "Strider": cast.strider()}
    for name, (figure, clips) in figures.items():
        _write(dest, role + name, {name + ".gltf": figure.model().text()})
        _write(dest, role + name + "Mat", _material(name + "Skin", figure.palette.png()))
        attack = any(c[0] == "attack" for c in clips)
        ride = any(c[0] == "ride" for c in clips)
        _write(dest, role + name + "Anim", {
            name + ".gltf": figure.model(animator=False, clips=clips, with_mesh=False).text(),
            name + "Anim.controller.json": cast.controller(name + "Anim", name, attack, ride)})
    for name, model in (("Sword", cast.sword()), ("Shield", cast.shield()), ("Staff", cast.staff())):
        _write(dest, role + name, {name + ".gltf": model.text()})
    _write(dest, role + "WeaponMat", _material("WeaponSkin", cast.WEAPON_PALETTE.png()))
    _write(dest, role + "Wing", {"Wing.gltf": cast.wing().text()})
    _write(dest, role + "WingMat", _material("WingSkin", cast.WING_PALETTE.png()))
    _write(dest, ROOT + "/Fx/WarnCircle", {"WarnCircle.gltf": cast.warning_circle().text()})


# -- name plates and the fight's sprites --

def _rect(fields=None, name=None, components=(), children=(), active=True):
    o = {"name": name, "components": [{"type": "Tessel.RectTransform", "fields": fields or {}}] + list(components)}
    if not active:
        o["active"] = False
    if children:
        o["children"] = list(children)
    return o


def plate(name, mesh_text):
    """A name plate's seven rows, bottom up: blood, name with its realm icon, title, icon, effect,
    second icon and chat bubble."""
    stretch = {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}
    text_type = "Tessel.MeshText" if mesh_text else "Tessel.Text"
    label = {"type": text_type, "fields": {"_fontSize": 20, "_alignment": 4, "_horizontalOverflow": 1,
                                           "_verticalOverflow": 1, "_color": [1, 0.97, 0.88, 1]}}
    title = {"type": text_type, "fields": {"_fontSize": 16, "_alignment": 4, "_horizontalOverflow": 1,
                                           "_verticalOverflow": 1, "_color": [0.8, 0.9, 1, 1]}}
    image = {"type": "Tessel.Image", "fields": {"raycastTarget": False}}
    blood = _rect(name="blood", children=[_rect(
        {"_sizeDelta": [84, 10]}, "slider",
        [{"type": "Tessel.Slider", "fields": {"_fill": {"object": "blood/slider/area/fill"}}}],
        [_rect(stretch, "bg", [{"type": "Tessel.Image", "fields": {"_color": [1, 1, 1, 1], "raycastTarget": False}}]),
         _rect({"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [-4, -4]}, "area", (), [
             _rect(stretch, "fill", [{"type": "Tessel.Image", "fields": {
                 "_color": [0.86, 0.16, 0.12, 1] if not mesh_text else [0.30, 0.78, 0.32, 1],
                 "raycastTarget": False}}])])])])
    rows = [blood,
            _rect(name="name", children=[_rect(name="text", components=[label]),
                                         _rect(name="realm", components=[image])]),
            _rect(name="title", children=[_rect(name="text", components=[title])]),
            _rect(name="icon", children=[_rect(name="image", components=[image])]),
            _rect(name="effect"),
            _rect(name="icon1", children=[_rect(name="image", components=[image])]),
            # The bubble row comes switched off and shows by its background alone.
            _rect(name="cloud", active=False, children=[_rect(name="bg", components=[
                {"type": "Tessel.Image", "fields": {"_color": [0.96, 0.95, 0.88, 0.95], "raycastTarget": False}}],
                children=[_rect(name="text", components=[{"type": "Tessel.MeshText", "fields": {
                    "_fontSize": 18, "_alignment": 4, "_horizontalOverflow": 1, "_verticalOverflow": 1,
                    "_color": [0.12, 0.12, 0.14, 1]}}])])])]
    return _rect(name=name, children=rows)


def make_fight(dest):
    _write(dest, ROOT + "/Nick/Plate", {"Plate.template.json": _json(plate("Plate", False))})
    _write(dest, ROOT + "/Nick/Plate1", {"Plate1.template.json": _json(plate("Plate1", True))})
    png, sprites = paint.fight_atlas()
    atlas = "Fight_Nums"
    _write(dest, "Vesk/UI/Atlas/" + atlas, {
        atlas + "_tex.png": png,
        atlas + "_sprites.atlas.json": _json({"texture": {"asset": atlas + "_tex"}, "sprites": [
            {"name": n, "rect": [x, y, w, h]} for n, x, y, w, h in sprites]}),
        atlas + ".template.json": _json({"components": [{"type": "Vesk.Plugins.Components.AssetList",
                                                         "fields": {"list": [{"asset": atlas + "_sprites"}]}}]})})


def make_sounds(dest):
    base = ROOT + "/Sound/"
    for name, make in (("Step", sound.step), ("Hit", sound.hit), ("MeadowAir", sound.meadow_air),
                       ("GrottoAir", sound.grotto_air)):
        _write(dest, base + name, {name + ".wav": make()})


def generate(dest):
    for layout in (meadow(), grotto()):
        make_map(dest, layout)
    make_cast(dest)
    make_fight(dest)
    make_sounds(dest)
