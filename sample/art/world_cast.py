"""The world's cast as glTF models: the avatar's body with its weapons, wing and mount, and two
monsters. Every character is boxes on a skeleton, shaded through a palette texture; its clips
are written twice, with the model and with its animator controller, which names them."""

import json

from world_gltf import Mesh, Model, euler
from world_paint import Palette

# Names that the character views look for (docs/characters.md).
PROP1, PROP2, PROP3, BACK, SEAT = "Bip001 Prop1", "Bip001 Prop2", "Bip001 Prop3", "back", "back_"

# The state ids that the scripts register (game.Avatar) and the trigger values that reach them.
STATES = {"stand": 1, "attack": 2, "ride": 3, "city": 4}


class Figure:
    """A skeleton (bones at world places in the bind pose) with boxes on its bones."""

    def __init__(self, palette):
        self.palette = palette
        self.bones = []  # (name, parent name, world position, joint)
        self.boxes = []  # (bone, centre, size, colour)

    def bone(self, name, parent, at, joint=True):
        self.bones.append((name, parent, at, joint))

    def box(self, bone, centre, size, colour):
        self.boxes.append((bone, centre, size, colour))

    def model(self, animator=True, clips=(), with_mesh=True):
        m = Model()
        if animator:
            m.scene_extras = {"components": [{"type": "Tessel.Animator"}]}
        joints = [b[0] for b in self.bones if b[3]]
        index = {}
        body = None
        if with_mesh:
            mesh = Mesh("Shape")
            for bone, centre, size, colour in self.boxes:
                mesh.box(centre, size, lambda face, c=colour: self.palette.uv(c, face), joints.index(bone))
            body = m.add_mesh(mesh)
            m.node("body", mesh=body, skinned=True)
        world = {}
        for name, parent, at, joint in self.bones:
            world[name] = at
            rel = at if parent is None else tuple(at[i] - world[parent][i] for i in range(3))
            index[name] = m.node(name, parent=None if parent is None else index[parent], at=rel)
        if with_mesh:
            m.skin_joints([index[j] for j in joints])
        for name, channels in clips:
            m.clip(name, [(index[bone], path, times, values) for bone, path, times, values in channels])
        return m


def _rot(times_angles, axis="x"):
    """Times and rotations about one axis from (time, degrees) pairs."""
    times = [t for t, _ in times_angles]
    values = [euler(**{axis: a}) for _, a in times_angles]
    return times, values


def _pos(base, times_offsets):
    times = [t for t, _ in times_offsets]
    values = [(base[0] + o[0], base[1] + o[1], base[2] + o[2]) for _, o in times_offsets]
    return times, values


def controller(name, stem, has_attack=True, has_ride=False):
    states = [{"name": "stand", "blend": {"parameter": "speed", "motions": [
        {"clip": stem + "/idle", "threshold": 0}, {"clip": stem + "/run", "threshold": 1}]}},
        {"name": "city", "motion": stem + "/idle"}]
    transitions = []
    if has_attack:
        states.append({"name": "attack", "motion": stem + "/attack"})
        transitions += [
            {"from": "stand", "to": "attack", "duration": 0.08,
             "conditions": [{"parameter": "trigger", "mode": "Equals", "threshold": STATES["attack"]}]},
            {"from": "attack", "to": "stand", "hasExitTime": True, "exitTime": 1, "duration": 0.15}]
    if has_ride:
        states.append({"name": "ride", "motion": stem + "/ride"})
    return json.dumps({"name": name,
                       "parameters": [{"name": "trigger", "type": "Int", "default": -1},
                                      {"name": "speed", "type": "Float"}],
                       "layers": [{"name": "Base Layer", "defaultState": "stand", "states": states,
                                   "transitions": transitions}]}, indent=1).encode("utf-8")


# -- the avatar --

SKIN, HAIR, TUNIC, TRIM = (0.93, 0.76, 0.62), (0.36, 0.22, 0.14), (0.22, 0.42, 0.70), (0.88, 0.72, 0.30)
TROUSERS, BOOTS, EYE, BELT = (0.30, 0.28, 0.36), (0.38, 0.26, 0.17), (0.08, 0.08, 0.12), (0.46, 0.30, 0.18)


def humanoid(palette, s=1.0, colours=None, bulky=1.0, hair=True):
    """A person-shaped figure `s` times the avatar's size; `colours` replaces the avatar's by name."""
    c = {"skin": SKIN, "hair": HAIR, "tunic": TUNIC, "trim": TRIM, "trousers": TROUSERS, "boots": BOOTS,
         "eye": EYE, "belt": BELT}
    c.update(colours or {})
    f = Figure(palette)

    def p(x, y, z):
        return (x * s, y * s, z * s)

    def z(x, y, zz):
        return (x * s * bulky, y * s, zz * s * bulky)

    f.bone("Hips", None, p(0, 0.95, 0))
    f.bone("Spine", "Hips", p(0, 1.2, 0))
    f.bone("Head", "Spine", p(0, 1.58, 0))
    f.bone("ArmR", "Spine", p(0.29 * bulky, 1.5, 0))
    f.bone("HandR", "ArmR", p(0.29 * bulky, 1.05, 0))
    f.bone("ArmL", "Spine", p(-0.29 * bulky, 1.5, 0))
    f.bone("HandL", "ArmL", p(-0.29 * bulky, 1.05, 0))
    f.bone("LegR", "Hips", p(0.12 * bulky, 0.9, 0))
    f.bone("LegL", "Hips", p(-0.12 * bulky, 0.9, 0))
    f.box("Hips", p(0, 0.93, 0), z(0.34, 0.18, 0.21), c["trousers"])
    f.box("Hips", p(0, 1.03, 0), z(0.37, 0.06, 0.23), c["belt"])
    f.box("Spine", p(0, 1.27, 0), z(0.40, 0.42, 0.24), c["tunic"])
    f.box("Spine", p(0, 1.47, 0), z(0.30, 0.05, 0.20), c["trim"])
    f.box("Head", p(0, 1.53, 0), z(0.10, 0.08, 0.10), c["skin"])
    f.box("Head", p(0, 1.71, 0.01), (0.26 * s, 0.28 * s, 0.25 * s), c["skin"])
    if hair:
        f.box("Head", p(0, 1.86, -0.01), (0.28 * s, 0.07 * s, 0.28 * s), c["hair"])
        f.box("Head", p(0, 1.74, -0.12), (0.28 * s, 0.24 * s, 0.05 * s), c["hair"])
    for side in (1, -1):
        f.box("Head", p(0.06 * side, 1.73, 0.135), (0.045 * s, 0.045 * s, 0.012 * s), c["eye"])
        arm, hand, leg = ("ArmR", "HandR", "LegR") if side > 0 else ("ArmL", "HandL", "LegL")
        x = 0.29 * bulky * side
        f.box(arm, p(x, 1.3, 0), z(0.12, 0.40, 0.12), c["tunic"])
        f.box(arm, p(x, 1.49, 0), z(0.16, 0.07, 0.16), c["trim"])
        f.box(hand, p(x, 1.0, 0), z(0.10, 0.12, 0.10), c["skin"])
        lx = 0.12 * bulky * side
        f.box(leg, p(lx, 0.5, 0), z(0.15, 0.80, 0.16), c["trousers"])
        f.box(leg, p(lx, 0.07, 0.03), z(0.17, 0.14, 0.24), c["boots"])
    return f


def humanoid_clips(s=1.0, ride=True):
    hips = (0, 0.95 * s, 0)
    idle = [("Hips", "translation", *_pos(hips, [(0, (0, 0, 0)), (1, (0, -0.015 * s, 0)), (2, (0, 0, 0))])),
            ("ArmR", "rotation", *_rot([(0, 0), (1, 3), (2, 0)], "z")),
            ("ArmL", "rotation", *_rot([(0, 0), (1, -3), (2, 0)], "z")),
            ("Head", "rotation", *_rot([(0, 0), (1, -2), (2, 0)]))]
    run = [("Hips", "translation", *_pos(hips, [(0, (0, 0, 0)), (0.15, (0, 0.05 * s, 0)), (0.3, (0, 0, 0)),
                                                (0.45, (0, 0.05 * s, 0)), (0.6, (0, 0, 0))])),
           ("Spine", "rotation", *_rot([(0, 8), (0.6, 8)])),
           ("LegR", "rotation", *_rot([(0, -35), (0.3, 35), (0.6, -35)])),
           ("LegL", "rotation", *_rot([(0, 35), (0.3, -35), (0.6, 35)])),
           ("ArmR", "rotation", *_rot([(0, 30), (0.3, -30), (0.6, 30)])),
           ("ArmL", "rotation", *_rot([(0, -30), (0.3, 30), (0.6, -30)]))]
    attack = [("ArmR", "rotation", *_rot([(0, 0), (0.22, -160), (0.42, 25), (0.7, 0)])),
              ("Spine", "rotation", *_rot([(0, 0), (0.22, -8), (0.42, 12), (0.7, 0)])),
              ("Hips", "translation", *_pos(hips, [(0, (0, 0, 0)), (0.42, (0, -0.05 * s, 0.08 * s)),
                                                   (0.7, (0, 0, 0))]))]
    clips = [("idle", idle), ("run", run), ("attack", attack)]
    if ride:
        seat = [("Hips", "translation", *_pos((0, 0.12 * s, 0), [(0, (0, 0, 0)), (0.5, (0, 0.02 * s, 0)),
                                                                 (1, (0, 0, 0))])),
                ("LegR", "rotation", [0, 1], [euler(x=-55, z=28), euler(x=-55, z=28)]),
                ("LegL", "rotation", [0, 1], [euler(x=-55, z=-28), euler(x=-55, z=-28)]),
                ("ArmR", "rotation", *_rot([(0, -25), (1, -25)])),
                ("ArmL", "rotation", *_rot([(0, -25), (1, -25)]))]
        clips.append(("ride", seat))
    return clips


def hero():
    palette = Palette([SKIN, HAIR, TUNIC, TRIM, TROUSERS, BOOTS, EYE, BELT])
    f = humanoid(palette)
    f.bone(PROP1, "HandR", (0.29, 0.97, 0.04), joint=False)
    f.bone(PROP2, "HandL", (-0.36, 1.08, 0.0), joint=False)
    f.bone(PROP3, "Spine", (0.1, 1.25, -0.17), joint=False)
    f.bone(BACK, "Spine", (0, 1.36, -0.14), joint=False)
    return f, humanoid_clips()


STONE, EMBER, DARK = (0.42, 0.40, 0.44), (1.0, 0.55, 0.18), (0.24, 0.22, 0.26)


def golem():
    palette = Palette([STONE, EMBER, DARK, (0.55, 0.50, 0.46)])
    f = humanoid(palette, s=1.3, bulky=1.35, hair=False,
                 colours={"skin": STONE, "tunic": (0.55, 0.50, 0.46), "trim": EMBER, "trousers": DARK,
                          "boots": DARK, "eye": EMBER, "belt": EMBER})
    return f, humanoid_clips(1.3, ride=False)


MOSS, MOSS_DARK, GOO = (0.36, 0.62, 0.30), (0.22, 0.42, 0.20), (0.70, 0.86, 0.46)


def slime():
    palette = Palette([MOSS, MOSS_DARK, GOO, EYE, (0.95, 0.95, 0.9)])
    f = Figure(palette)
    f.bone("Core", None, (0, 0, 0))
    f.bone("Top", "Core", (0, 0.5, 0))
    f.box("Core", (0, 0.3, 0), (0.9, 0.55, 0.8), MOSS)
    f.box("Core", (0, 0.05, 0), (1.0, 0.1, 0.9), MOSS_DARK)
    f.box("Top", (0, 0.64, -0.02), (0.62, 0.22, 0.56), GOO)
    for side in (1, -1):
        f.box("Top", (0.16 * side, 0.5, 0.405), (0.14, 0.14, 0.02), (0.95, 0.95, 0.9))
        f.box("Top", (0.16 * side, 0.49, 0.42), (0.06, 0.07, 0.02), EYE)
    idle = [("Core", "scale", [0, 0.6, 1.2], [(1, 1, 1), (1.06, 0.9, 1.06), (1, 1, 1)])]
    run = [("Core", "translation", [0, 0.25, 0.5], [(0, 0, 0), (0, 0.25, 0), (0, 0, 0)]),
           ("Core", "scale", [0, 0.25, 0.5], [(1.1, 0.85, 1.1), (0.94, 1.1, 0.94), (1.1, 0.85, 1.1)])]
    attack = [("Core", "translation", [0, 0.3, 0.5, 0.8], [(0, 0, 0), (0, 0.1, -0.15), (0, 0.2, 0.55), (0, 0, 0)]),
              ("Top", "rotation", *_rot([(0, 0), (0.3, 15), (0.5, -20), (0.8, 0)]))]
    return f, [("idle", idle), ("run", run), ("attack", attack)]


FUR, MANE, HOOF, SADDLE = (0.62, 0.50, 0.37), (0.30, 0.22, 0.16), (0.20, 0.18, 0.16), (0.58, 0.18, 0.15)


def strider():
    palette = Palette([FUR, MANE, HOOF, SADDLE, TRIM, EYE])
    f = Figure(palette)
    f.bone("Body", None, (0, 1.0, 0))
    f.bone("Neck", "Body", (0, 1.25, 0.72))
    f.bone("Head", "Neck", (0, 1.62, 0.95))
    legs = {"FL": (-0.22, 0.85, 0.6), "FR": (0.22, 0.85, 0.6), "BL": (-0.22, 0.85, -0.6), "BR": (0.22, 0.85, -0.6)}
    for name, at in legs.items():
        f.bone(name, "Body", at)
    f.bone("Tail", "Body", (0, 1.18, -0.82))
    f.bone(SEAT, "Body", (0, 1.3, -0.08), joint=False)
    f.box("Body", (0, 1.05, 0), (0.58, 0.48, 1.6), FUR)
    f.box("Body", (0, 1.3, -0.08), (0.62, 0.05, 0.56), SADDLE)
    f.box("Body", (0, 1.22, -0.08), (0.64, 0.16, 0.04), TRIM)
    f.box("Neck", (0, 1.38, 0.82), (0.30, 0.55, 0.34), FUR)
    f.box("Neck", (0, 1.5, 0.66), (0.1, 0.5, 0.22), MANE)
    f.box("Head", (0, 1.64, 1.12), (0.28, 0.28, 0.52), FUR)
    f.box("Head", (0, 1.82, 0.95), (0.08, 0.14, 0.06), MANE)
    for side in (1, -1):
        f.box("Head", (0.145 * side, 1.68, 1.2), (0.012, 0.05, 0.05), EYE)
    for name, (x, y, z) in legs.items():
        f.box(name, (x, 0.48, z), (0.16, 0.78, 0.18), FUR)
        f.box(name, (x, 0.06, z + 0.02), (0.19, 0.12, 0.22), HOOF)
    f.box("Tail", (0, 1.02, -0.9), (0.1, 0.42, 0.1), MANE)
    body = (0, 1.0, 0)
    idle = [("Body", "translation", *_pos(body, [(0, (0, 0, 0)), (1.2, (0, 0.02, 0)), (2.4, (0, 0, 0))])),
            ("Head", "rotation", *_rot([(0, 0), (1.2, 5), (2.4, 0)])),
            ("Tail", "rotation", *_rot([(0, 0), (1.2, 10), (2.4, 0)], "z"))]
    run = [("Body", "translation", *_pos(body, [(0, (0, 0, 0)), (0.2, (0, 0.07, 0)), (0.4, (0, 0, 0))])),
           ("FL", "rotation", *_rot([(0, -35), (0.2, 35), (0.4, -35)])),
           ("BR", "rotation", *_rot([(0, -35), (0.2, 35), (0.4, -35)])),
           ("FR", "rotation", *_rot([(0, 35), (0.2, -35), (0.4, 35)])),
           ("BL", "rotation", *_rot([(0, 35), (0.2, -35), (0.4, 35)])),
           ("Neck", "rotation", *_rot([(0, -6), (0.2, 4), (0.4, -6)]))]
    return f, [("idle", idle), ("run", run)]


# -- pieces without skeletons --

STEEL, GOLD, LEATHER, WOOD, CRYSTAL, SHIELD = ((0.78, 0.80, 0.86), (0.90, 0.72, 0.28), (0.42, 0.26, 0.16),
                                               (0.50, 0.34, 0.20), (0.50, 0.92, 1.0), (0.26, 0.38, 0.66))
WEAPON_PALETTE = Palette([STEEL, GOLD, LEATHER, WOOD, CRYSTAL, SHIELD])
WING_PALETTE = Palette([(0.96, 0.94, 0.88), (0.86, 0.78, 0.56), (0.70, 0.60, 0.40)])


def piece(palette, boxes):
    m = Model()
    mesh = Mesh("Shape")
    for centre, size, colour in boxes:
        mesh.box(centre, size, lambda face, c=colour: palette.uv(c, face))
    m.node("body", mesh=m.add_mesh(mesh))
    return m


def sword():
    return piece(WEAPON_PALETTE, [((0, 0, 0), (0.045, 0.045, 0.2), LEATHER), ((0, 0, 0.11), (0.24, 0.045, 0.05), GOLD),
                                  ((0, 0, 0.52), (0.075, 0.022, 0.78), STEEL), ((0, 0, -0.11), (0.06, 0.06, 0.06), GOLD)])


def shield():
    return piece(WEAPON_PALETTE, [((-0.03, 0, 0), (0.04, 0.46, 0.40), SHIELD), ((-0.052, 0, 0), (0.02, 0.12, 0.12), GOLD),
                                  ((-0.03, 0.235, 0), (0.05, 0.03, 0.42), GOLD),
                                  ((-0.03, -0.235, 0), (0.05, 0.03, 0.42), GOLD)])


def staff():
    return piece(WEAPON_PALETTE, [((0, 0, 0), (0.04, 1.3, 0.04), WOOD), ((0, 0.66, 0), (0.1, 0.05, 0.1), GOLD),
                                  ((0, 0.76, 0), (0.09, 0.16, 0.09), CRYSTAL)])


def wing():
    boxes = []
    for side in (1, -1):
        for i, (x, y, w, h) in enumerate(((0.2, 0.1, 0.3, 0.55), (0.45, 0.2, 0.28, 0.46), (0.68, 0.3, 0.24, 0.34),
                                          (0.86, 0.38, 0.16, 0.2))):
            colour = WING_PALETTE.colours[min(i, 2) if i < 3 else 1]
            boxes.append(((x * side, y, -0.06), (w, h, 0.035), colour))
    return piece(WING_PALETTE, boxes)


def warning_circle():
    """The ground warning: a ring and the fill that grows inside it (child 1 of child 0), one
    metre across its radius, drawn just above the ground."""
    import math
    m = Model()
    m.scene_extras = {"components": [{"type": "MMO.SC.Flag.WarningPro"}]}
    edge_mat = m.material("Edge", (1.0, 0.62, 0.2, 1))
    fill_mat = m.material("Fill", (0.78, 0.18, 0.10, 1))
    ring, disc = Mesh("Ring"), Mesh("Disc")
    n = 40
    for i in range(n):
        a0, a1 = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
        c0, s0, c1, s1 = math.cos(a0), math.sin(a0), math.cos(a1), math.sin(a1)
        ring.quad([(c0 * 0.9, 0.02, s0 * 0.9), (c0, 0.02, s0), (c1, 0.02, s1), (c1 * 0.9, 0.02, s1 * 0.9)],
                  (0, 1, 0), [(0, 0)] * 4)
        disc.quad([(0, 0.01, 0), (c0 * 0.9, 0.01, s0 * 0.9), (c1 * 0.9, 0.01, s1 * 0.9), (0, 0.01, 0)],
                  (0, 1, 0), [(0, 0)] * 4)
    area = m.node("area")
    m.node("edge", parent=area, mesh=m.add_mesh(ring, edge_mat))
    m.node("fill", parent=area, mesh=m.add_mesh(disc, fill_mat))
    return m
