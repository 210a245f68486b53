"""Pictures for the world: tileable surface textures, the characters' shaded palettes, baked light
and the minimap. Everything is drawn from integer hashes, so every run paints the same bytes."""

import math

import _png


def _hash(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def _smooth(t):
    return t * t * (3 - 2 * t)


def value_noise(x, y, period, seed):
    """Smooth noise in 0..1 that repeats every `period` cells, so a tile meets its neighbours."""
    xi, yi = int(math.floor(x)), int(math.floor(y))
    fx, fy = _smooth(x - xi), _smooth(y - yi)
    a = _hash(xi % period, yi % period, seed)
    b = _hash((xi + 1) % period, yi % period, seed)
    c = _hash(xi % period, (yi + 1) % period, seed)
    d = _hash((xi + 1) % period, (yi + 1) % period, seed)
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy


def fractal(u, v, base, octaves, seed):
    """Noise of several octaves at texture position (u, v) in 0..1, tileable."""
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        period = base << o
        total += value_noise(u * period, v * period, period, seed + o) * amp
        norm += amp
        amp *= 0.5
    return total / norm


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def _byte(v):
    return max(0, min(255, int(v * 255 + 0.5)))


def image(width, height, colour_at):
    """A PNG of colour_at(u, v) for each pixel, with v = 1 at the top row as textures read it."""
    px = bytearray()
    for row in range(height):
        v = 1 - (row + 0.5) / height
        for col in range(width):
            c = colour_at((col + 0.5) / width, v)
            px += bytes((_byte(c[0]), _byte(c[1]), _byte(c[2]), _byte(c[3]) if len(c) > 3 else 255))
    return _png.encode(width, height, px)


# -- surfaces --

def grass(size=256):
    dark, light, dry = (0.24, 0.40, 0.17), (0.42, 0.58, 0.25), (0.58, 0.58, 0.30)

    def at(u, v):
        n = fractal(u, v, 4, 4, 11)
        fine = fractal(u, v, 32, 2, 12)
        c = mix(dark, light, n)
        c = mix(c, dry, max(0.0, fractal(u, v, 2, 2, 13) - 0.62) * 1.6)
        return mix(c, (c[0] * 1.15, c[1] * 1.15, c[2] * 1.1), fine - 0.3)
    return image(size, size, at)


def stone_floor(size=256, tint=(0.46, 0.47, 0.52)):
    def at(u, v):
        # Flagstones: four a side, the rows shifted by half, with dark joints.
        gu, gv = u * 4, v * 4
        row = int(gv)
        gu += 0.5 * (row % 2)
        fu, fv = gu - math.floor(gu), gv - math.floor(gv)
        edge = min(fu, 1 - fu, fv, 1 - fv)
        joint = 1.0 if edge > 0.04 else 0.45 + edge * 10
        slab = 0.85 + 0.3 * _hash(int(gu) % 4, row % 4, 21)
        n = fractal(u, v, 8, 3, 22)
        shade = joint * slab * (0.8 + 0.4 * n)
        return tuple(t * shade for t in tint)
    return image(size, size, at)


def wall(size=128, tint=(0.55, 0.52, 0.47)):
    """Stone blocks, darker near the foot of the wall where light does not reach."""
    def at(u, v):
        gu, gv = u * 3, v * 3
        row = int(gv)
        gu += 0.5 * (row % 2)
        fu, fv = gu - math.floor(gu), gv - math.floor(gv)
        edge = min(fu, 1 - fu, fv, 1 - fv)
        joint = 1.0 if edge > 0.05 else 0.5 + edge * 10
        block = 0.85 + 0.25 * _hash(int(gu) % 3, row % 3, 31)
        n = fractal(u, v, 8, 3, 32)
        foot = 0.62 + 0.38 * min(1.0, v * 1.6)
        shade = joint * block * (0.82 + 0.3 * n) * foot
        return tuple(t * shade for t in tint)
    return image(size, size, at)


def water(size=128):
    deep, shallow = (0.10, 0.26, 0.40), (0.22, 0.48, 0.60)

    def at(u, v):
        n = fractal(u, v, 4, 3, 41)
        ripple = 0.5 + 0.5 * math.sin((u * 6 + n * 2) * math.pi * 2)
        return mix(deep, shallow, n * 0.7 + ripple * 0.15)
    return image(size, size, at)


def bark_and_leaves(size=64):
    """Left half bark, right half leaves: trees take their texture coordinates from one side."""
    def at(u, v):
        n = fractal(u, v, 8, 3, 51)
        if u < 0.5:
            return mix((0.30, 0.20, 0.12), (0.45, 0.32, 0.20), n)
        return mix((0.16, 0.36, 0.16), (0.34, 0.56, 0.24), n)
    return image(size, size, at)


def glow(size=64, inner=(0.75, 0.95, 1.0), outer=(0.25, 0.45, 0.85)):
    def at(u, v):
        d = min(1.0, math.hypot(u - 0.5, v - 0.5) * 2)
        return mix(inner, outer, d)
    return image(size, size, at)


def crate(size=64):
    def at(u, v):
        edge = min(u, 1 - u, v, 1 - v)
        plank = 0.85 + 0.2 * _hash(int(v * 4), 0, 61)
        n = fractal(u, v, 8, 2, 62)
        c = mix((0.45, 0.30, 0.16), (0.62, 0.44, 0.24), n) if edge > 0.1 else (0.30, 0.20, 0.10)
        return tuple(x * plank for x in c)
    return image(size, size, at)


# -- characters --

class Palette:
    """A texture of flat colour cells, four shades of each colour: top-lit, two sides and the
    underside, so boxes look lit by a soft light from above and the front left."""

    SHADES = (1.12, 0.92, 0.78, 0.58)
    GRID = 8

    def __init__(self, colours):
        if len(colours) * 4 > self.GRID * self.GRID:
            raise ValueError("too many colours for one palette")
        self.colours = list(colours)

    def uv(self, colour, face):
        shade = {"top": 0, "north": 1, "west": 1, "south": 2, "east": 2, "bottom": 3}[face]
        cell = self.colours.index(colour) * 4 + shade
        col, row = cell % self.GRID, cell // self.GRID
        u, v = (col + 0.5) / self.GRID, 1 - (row + 0.5) / self.GRID
        return [(u, v)] * 4

    def png(self):
        size = self.GRID * 8

        def at(u, v):
            col, row = int(u * self.GRID), int((1 - v) * self.GRID)
            cell = row * self.GRID + col
            if cell // 4 >= len(self.colours):
                return (0, 0, 0)
            c = self.colours[cell // 4]
            s = self.SHADES[cell % 4]
            return (c[0] * s, c[1] * s, c[2] * s)
        return image(size, size, at)


# -- light --

def bake_light(extent, size, occluders, surface, sun=(-0.55, 0.62, -0.56)):
    """A light map of the square `extent` (min x, min z, side) seen from above: sky light dimmed
    near tall things, and the shadows they cast along `sun` (the direction towards the sun).
    `occluders(x, z)` gives the height of what stands at a point, `surface(x, z)` the height of the
    ground that is lit there. Rows from the top, as a PNG is written: north at the top."""
    x0, z0, side = extent
    cell = side / size
    heights = [[occluders(x0 + (i + 0.5) * cell, z0 + (j + 0.5) * cell) for i in range(size)] for j in range(size)]
    ground = [[surface(x0 + (i + 0.5) * cell, z0 + (j + 0.5) * cell) for i in range(size)] for j in range(size)]
    sx, sy, sz = sun
    horizontal = math.hypot(sx, sz)
    rise = sy / horizontal  # metres up per metre towards the sun
    stepx, stepz = sx / horizontal, sz / horizontal
    light = [[1.0] * size for _ in range(size)]
    for j in range(size):
        for i in range(size):
            h0 = ground[j][i] + 0.05
            lit = 1.0
            for k in range(1, 40):
                d = k * cell * 0.9
                ii = int(i + stepx * d / cell)
                jj = int(j + stepz * d / cell)
                if ii < 0 or jj < 0 or ii >= size or jj >= size:
                    break
                if heights[jj][ii] > h0 + rise * d:
                    # Soft edge: a shadow that barely reaches is lighter.
                    lit = min(lit, 0.45 + 0.4 * min(1.0, d / (side * 0.12)))
                    break
            light[j][i] = lit
    # Sky light: the ground is darker where something taller stands within two metres.
    reach = max(1, int(2.0 / cell))
    ao = [[1.0] * size for _ in range(size)]
    for j in range(size):
        for i in range(size):
            h0 = ground[j][i]
            near = 0
            for dj in range(-reach, reach + 1, max(1, reach // 3)):
                for di in range(-reach, reach + 1, max(1, reach // 3)):
                    ii, jj = i + di, j + dj
                    if 0 <= ii < size and 0 <= jj < size and heights[jj][ii] > h0 + 0.5:
                        near += 1
            ao[j][i] = 1.0 - min(0.35, near * 0.03)
    px = bytearray()
    warm, cool = (1.08, 1.02, 0.90), (0.62, 0.68, 0.86)
    for row in range(size):
        j = size - 1 - row
        for i in range(size):
            t = light[j][i] * ao[j][i]
            c = mix(cool, warm, (t - 0.3) / 0.7 if t > 0.3 else 0.0)
            c = tuple(x * (0.55 + 0.45 * t) for x in c)
            px += bytes((_byte(c[0] / 1.1), _byte(c[1] / 1.1), _byte(c[2] / 1.1), 255))
    return _png.encode(size, size, px)


def minimap(extent, size, colour_of):
    """The minimap: the square `extent` seen from straight above, `colour_of(x, z)` per pixel,
    with a dark rim so the panel reads against any background."""
    x0, z0, side = extent

    def at(u, v):
        c = colour_of(x0 + u * side, z0 + v * side)
        rim = min(u, 1 - u, v, 1 - v)
        if rim < 0.012:
            return (0.08, 0.08, 0.1, 1)
        return c + (1,) if len(c) == 3 else c
    return image(size, size, at)


# -- fight sprites --

_DIGITS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00110", "01000", "10000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}


def fight_atlas():
    """The floating numbers' digits in two colours (blows dealt, blows taken) and the stick's
    two discs, in one texture; the atlas's sprite rectangles, in pixels from the lower left."""
    cw, ch, scale = 18, 24, 3
    width, height = 256, 128
    px = bytearray(width * height * 4)

    def put(x, y, rgba):  # y from the top
        o = (y * width + x) * 4
        px[o:o + 4] = bytes(rgba)

    sprites = []
    rows = (("dealt", (255, 226, 90), (120, 60, 0)), ("taken", (255, 96, 80), (90, 0, 0)))
    for r, (prefix, fill, outline) in enumerate(rows):
        for d in range(10):
            left, top = d * (cw + 2) + 1, r * (ch + 2) + 1
            glyph = _DIGITS[str(d)]
            for gy, line in enumerate(glyph):
                for gx, bit in enumerate(line):
                    if bit != "1":
                        continue
                    for yy in range(scale):
                        for xx in range(scale):
                            put(left + 1 + gx * scale + xx, top + 1 + gy * scale + yy, fill + (255,))
            # A one-pixel outline round the strokes keeps the digits readable on grass and stone.
            for y in range(top, top + ch):
                for x in range(left, left + cw):
                    o = (y * width + x) * 4
                    if px[o + 3]:
                        continue
                    near = any(0 <= x + dx < width and 0 <= y + dy < height and
                               px[((y + dy) * width + x + dx) * 4 + 3] == 255 and
                               px[((y + dy) * width + x + dx) * 4:((y + dy) * width + x + dx) * 4 + 3] == bytes(fill)
                               for dx in (-1, 0, 1) for dy in (-1, 0, 1))
                    if near:
                        put(x, y, outline + (230,))
            sprites.append((prefix + str(d), left, height - top - ch, cw, ch))
    # The stick: a soft ring and a solid thumb.
    for name, (cx, cy, radius, ring) in (("stick_bg", (64, 96, 30, True)), ("stick_thumb", (160, 96, 22, False))):
        for y in range(cy - radius, cy + radius):
            for x in range(cx - radius, cx + radius):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / radius
                if d > 1:
                    continue
                if ring:
                    a = 0.35 + 0.45 * max(0.0, (d - 0.8) / 0.2) if d > 0.8 else 0.22
                else:
                    a = 0.85 if d < 0.9 else 0.85 * (1 - d) * 10
                put(x, y, (240, 240, 235, _byte(a)))
        sprites.append((name, cx - radius, height - cy - radius, radius * 2, radius * 2))
    # The name plates' bar: a dark frame round the fill, rounded at its corners.
    left, top, w, h = 200, 60, 48, 14
    for y in range(top, top + h):
        for x in range(left, left + w):
            cx, cy = min(max(x, left + 3), left + w - 4), min(max(y, top + 3), top + h - 4)
            if math.hypot(x - cx, y - cy) > 3.2:
                continue
            edge = min(x - left, left + w - 1 - x, y - top, top + h - 1 - y)
            put(x, y, (20, 18, 16, 235) if edge >= 1 else (235, 220, 170, 255))
    sprites.append(("plate_bg", left, height - top - h, w, h))
    return _png.encode(width, height, px), sprites
