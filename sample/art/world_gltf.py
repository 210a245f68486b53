"""glTF 2.0 models for the world, written from shapes given in the game's own space.

The game's space is left-handed (x right, y up, z forward); glTF's is right-handed, and the packer
mirrors x when it imports a model. So positions, normals and rotations are mirrored here on the
way out, and texture rows are flipped to glTF's top-down convention: a model built here comes
back in the game exactly as it was described."""

import base64
import json
import math
import struct


def quat_axis(axis, degrees):
    """A rotation of `degrees` about the unit axis `axis`, as (x, y, z, w)."""
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def euler(x=0.0, y=0.0, z=0.0):
    """Euler angles in degrees, applied z, then x, then y, as the engine applies them."""
    return quat_mul(quat_axis((0, 1, 0), y), quat_mul(quat_axis((1, 0, 0), x), quat_axis((0, 0, 1), z)))


def _r(v):
    """Rounded so that the text of a model is the same on every machine."""
    return round(float(v), 5) + 0.0


class Mesh:
    """Triangles with normals, texture coordinates and, when skinned, one bone per vertex."""

    def __init__(self, name):
        self.name = name
        self.positions, self.normals, self.uvs, self.joints, self.indices = [], [], [], [], []

    def quad(self, corners, normal, uvs, joint=0):
        base = len(self.positions)
        for p, uv in zip(corners, uvs):
            self.positions.append(tuple(p))
            self.normals.append(tuple(normal))
            self.uvs.append(tuple(uv))
            self.joints.append(joint)
        self.indices += [base, base + 1, base + 2, base, base + 2, base + 3]

    def box(self, centre, size, uv_of_face, joint=0):
        """An axis-aligned box; `uv_of_face(face)` gives the four texture coordinates of a face
        named "top", "bottom", "north", "south", "east" or "west", in the corner order used here."""
        cx, cy, cz = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        x0, x1, y0, y1, z0, z1 = cx - hx, cx + hx, cy - hy, cy + hy, cz - hz, cz + hz
        faces = {
            "top": ([(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)], (0, 1, 0)),
            "bottom": ([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0)),
            "north": ([(x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1)], (0, 0, 1)),
            "south": ([(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)], (0, 0, -1)),
            "east": ([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1, 0, 0)),
            "west": ([(x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0)], (-1, 0, 0)),
        }
        for face, (corners, normal) in faces.items():
            self.quad(corners, normal, uv_of_face(face), joint)


class Model:
    """Nodes, meshes, materials (a colour or an embedded PNG), one skin and clips."""

    def __init__(self):
        self.nodes, self.meshes, self.materials, self.images, self.animations = [], [], [], [], []
        self.skin = None
        self.scene_extras = None
        self._bin = bytearray()
        self._views, self._accessors = [], []

    def node(self, name, parent=None, at=(0, 0, 0), rotation=None, mesh=None, skinned=False, extras=None):
        n = {"name": name, "at": at, "rotation": rotation, "mesh": mesh, "skinned": skinned, "extras": extras,
             "children": [], "parent": parent}
        self.nodes.append(n)
        if parent is not None:
            self.nodes[parent]["children"].append(len(self.nodes) - 1)
        return len(self.nodes) - 1

    def world_position(self, index):
        x = y = z = 0.0
        while index is not None:
            n = self.nodes[index]
            x, y, z = x + n["at"][0], y + n["at"][1], z + n["at"][2]
            index = n["parent"]
        return (x, y, z)

    def material(self, name, colour=(1, 1, 1, 1), png=None):
        m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": [_r(c) for c in colour]}}
        if png is not None:
            self.images.append({"name": name + "Tex", "png": png})
            m["pbrMetallicRoughness"]["baseColorTexture"] = {"index": len(self.images) - 1}
        self.materials.append(m)
        return len(self.materials) - 1

    def add_mesh(self, mesh, material=None):
        self.meshes.append((mesh, material))
        return len(self.meshes) - 1

    def skin_joints(self, joints):
        """The joints of the skin, in the order that the meshes' joint indices count them; the
        bind pose is the nodes as placed (no turns)."""
        self.skin = joints

    def clip(self, name, channels):
        """channels: (node, "rotation" | "translation" | "scale", times, values) in our space."""
        self.animations.append((name, channels))

    # -- writing --

    def _data(self, raw, target=None):
        while len(self._bin) % 4:
            self._bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self._bin), "byteLength": len(raw)}
        if target:
            view["target"] = target
        self._bin += raw
        self._views.append(view)
        return len(self._views) - 1

    def _accessor(self, values, kind, shape, count, minmax=False):
        fmt = {5126: "f", 5123: "H", 5125: "I", 5121: "B"}[kind]
        raw = struct.pack("<%d%s" % (len(values), fmt), *values)
        acc = {"bufferView": self._data(raw), "componentType": kind, "type": shape, "count": count}
        if minmax:
            width = len(values) // count
            acc["min"] = [min(values[i::width]) for i in range(width)]
            acc["max"] = [max(values[i::width]) for i in range(width)]
        self._accessors.append(acc)
        return len(self._accessors) - 1

    def text(self):
        meshes = []
        for mesh, material in self.meshes:
            pos = [_r(v) for p in mesh.positions for v in (-p[0], p[1], p[2])]
            nrm = [_r(v) for n in mesh.normals for v in (-n[0], n[1], n[2])]
            uv = [_r(v) for t in mesh.uvs for v in (t[0], 1 - t[1])]
            count = len(mesh.positions)
            attributes = {"POSITION": self._accessor(pos, 5126, "VEC3", count, True),
                          "NORMAL": self._accessor(nrm, 5126, "VEC3", count),
                          "TEXCOORD_0": self._accessor(uv, 5126, "VEC2", count)}
            if self.skin is not None and any(n["mesh"] is not None and n["skinned"] and
                                             self.meshes[n["mesh"]][0] is mesh for n in self.nodes):
                attributes["JOINTS_0"] = self._accessor([v for j in mesh.joints for v in (j, 0, 0, 0)], 5121,
                                                        "VEC4", count)
                attributes["WEIGHTS_0"] = self._accessor([v for _ in mesh.joints for v in (1.0, 0.0, 0.0, 0.0)],
                                                         5126, "VEC4", count)
            kind = 5123 if count < 65536 else 5125
            # The mirror turns triangles over; they are turned back so that they face as described.
            turned = [mesh.indices[t + k] for t in range(0, len(mesh.indices), 3) for k in (0, 2, 1)]
            primitive = {"attributes": attributes, "indices": self._accessor(turned, kind, "SCALAR", len(turned))}
            if material is not None:
                primitive["material"] = material
            meshes.append({"name": mesh.name, "primitives": [primitive]})

        nodes = []
        for n in self.nodes:
            out = {"name": n["name"]}
            if any(n["at"]):
                out["translation"] = [_r(-n["at"][0]), _r(n["at"][1]), _r(n["at"][2])]
            if n["rotation"] is not None:
                q = n["rotation"]
                out["rotation"] = [_r(q[0]), _r(-q[1]), _r(-q[2]), _r(q[3])]
            if n["mesh"] is not None:
                out["mesh"] = n["mesh"]
                if n["skinned"]:
                    out["skin"] = 0
            if n["children"]:
                out["children"] = n["children"]
            if n["extras"]:
                out["extras"] = n["extras"]
            nodes.append(out)

        doc = {"asset": {"version": "2.0", "generator": "sample/art"}, "scene": 0,
               "scenes": [{"nodes": [i for i, n in enumerate(self.nodes) if n["parent"] is None]}],
               "nodes": nodes}
        if self.scene_extras:
            doc["scenes"][0]["extras"] = self.scene_extras
        if meshes:
            doc["meshes"] = meshes
        if self.materials:
            doc["materials"] = [{k: v for k, v in m.items()} for m in self.materials]
        if self.images:
            doc["images"] = []
            doc["textures"] = []
            # The world's pictures are painted edge to edge for coordinates within 0..1: clamped
            # and smoothed, never repeated (glTF repeats a texture that names no sampler).
            doc["samplers"] = [{"magFilter": 9729, "minFilter": 9729, "wrapS": 33071, "wrapT": 33071}]
            for i, image in enumerate(self.images):
                doc["images"].append({"name": image["name"], "mimeType": "image/png",
                                      "bufferView": self._data(image["png"])})
                doc["textures"].append({"source": i, "sampler": 0})
        if self.skin is not None:
            binds = []
            for j in self.skin:
                x, y, z = self.world_position(j)
                binds += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, _r(x), _r(-y), _r(-z), 1]
            doc["skins"] = [{"joints": self.skin, "skeleton": self.skin[0],
                             "inverseBindMatrices": self._accessor([float(b) for b in binds], 5126, "MAT4",
                                                                   len(self.skin))}]
        if self.animations:
            doc["animations"] = []
            for name, channels in self.animations:
                samplers, chans = [], []
                for node, path, times, values in channels:
                    if path == "rotation":
                        flat = [_r(c) for q in values for c in (q[0], -q[1], -q[2], q[3])]
                        shape = "VEC4"
                    elif path == "translation":
                        flat = [_r(c) for v in values for c in (-v[0], v[1], v[2])]
                        shape = "VEC3"
                    else:
                        flat = [_r(c) for v in values for c in v]
                        shape = "VEC3"
                    t = self._accessor([_r(x) for x in times], 5126, "SCALAR", len(times), True)
                    o = self._accessor(flat, 5126, shape, len(values))
                    samplers.append({"input": t, "output": o, "interpolation": "LINEAR"})
                    chans.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
                doc["animations"].append({"name": name, "samplers": samplers, "channels": chans})
        if self._bin:
            doc["buffers"] = [{"byteLength": len(self._bin), "uri": "data:application/octet-stream;base64," +
                               base64.b64encode(bytes(self._bin)).decode("ascii")}]
            doc["bufferViews"] = self._views
            doc["accessors"] = self._accessors
        return json.dumps(doc, separators=(",", ":")).encode("utf-8")
