"""The interface's art: the sprite atlases the boot prepares and the scripts use, the head mask, and
the head images that the stand-in server hands out.

Every picture is drawn from shapes with soft, anti-aliased edges in one palette: deep blue glass
panels with a warm gold trim, and soft light from the top. A sprite's rectangle counts rows from
the bottom of its texture, as the engine's textures do."""

import json
import math

import _png

# The palette, as (r, g, b) in 0..1.
INK = (0.07, 0.09, 0.16)
NIGHT = (0.11, 0.15, 0.26)
DUSK = (0.19, 0.25, 0.40)
GOLD = (0.96, 0.78, 0.42)
EMBER = (0.86, 0.47, 0.26)
MINT = (0.45, 0.86, 0.74)
SKY = (0.47, 0.70, 0.96)
ROSE = (0.93, 0.42, 0.47)
CREAM = (0.99, 0.95, 0.86)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


class Canvas:
    """Premultiplied RGBA in floats; shapes are signed-distance functions, painted with one pixel
    of anti-aliasing."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [0.0] * (width * height * 4)

    def paint(self, box, distance, colour):
        """box: (x0, y0, x1, y1) to visit; distance(x, y) < 0 inside; colour(x, y) -> (r, g, b, a)."""
        x0, y0, x1, y1 = (int(math.floor(box[0])), int(math.floor(box[1])), int(math.ceil(box[2])),
                          int(math.ceil(box[3])))
        px = self.px
        for y in range(max(0, y0), min(self.height, y1)):
            cy = y + 0.5
            for x in range(max(0, x0), min(self.width, x1)):
                cx = x + 0.5
                cover = clamp(0.5 - distance(cx, cy))
                if cover <= 0.0:
                    continue
                r, g, b, a = colour(cx, cy)
                a *= cover
                i = (y * self.width + x) * 4
                keep = 1.0 - a
                px[i] = r * a + px[i] * keep
                px[i + 1] = g * a + px[i + 1] * keep
                px[i + 2] = b * a + px[i + 2] * keep
                px[i + 3] = a + px[i + 3] * keep

    def png(self):
        out = bytearray(self.width * self.height * 4)
        px = self.px
        for i in range(0, len(px), 4):
            a = px[i + 3]
            if a > 0.0:
                out[i] = int(clamp(px[i] / a) * 255 + 0.5)
                out[i + 1] = int(clamp(px[i + 1] / a) * 255 + 0.5)
                out[i + 2] = int(clamp(px[i + 2] / a) * 255 + 0.5)
                out[i + 3] = int(clamp(a) * 255 + 0.5)
        return _png.encode(self.width, self.height, bytes(out))


# Distances.
def rounded(x0, y0, x1, y1, radius):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def polygon(points):
    """A convex or simple polygon, by its points in order."""
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = clamp((wx * ex + wy * ey) / (ex * ex + ey * ey))
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -best if inside else best
    return d


def solid(rgb, a=1.0):
    return lambda x, y: (rgb[0], rgb[1], rgb[2], a)


def vertical(top, bottom, y0, y1, a=1.0):
    def c(x, y):
        t = clamp((y - y0) / max(1.0, y1 - y0))
        r, g, b = mix(top, bottom, t)
        return r, g, b, a
    return c


def radial(inner, outer, cx, cy, r, a=1.0):
    def c(x, y):
        t = clamp(math.hypot(x - cx, y - cy) / r)
        rr, gg, bb = mix(inner, outer, t * t)
        return rr, gg, bb, a
    return c


def soft_shadow(canvas, x0, y0, x1, y1, radius, spread=6, alpha=0.35):
    d = rounded(x0, y0 + 2, x1, y1 + 2, radius)
    canvas.paint((x0 - spread, y0 - spread, x1 + spread, y1 + spread + 2),
                 lambda x, y: d(x, y) - spread,
                 lambda x, y: (0, 0, 0, alpha * clamp(-d(x, y) / spread + 1) ** 2 * 0.6))


# Pieces that several sprites share.
def glass_panel(c, x0, y0, x1, y1, radius=14, alpha=0.88):
    """A dark glass panel with a gold rim and a soft highlight along its top."""
    soft_shadow(c, x0 + 3, y0 + 3, x1 - 3, y1 - 3, radius)
    c.paint((x0, y0, x1, y1), rounded(x0 + 1, y0 + 1, x1 - 1, y1 - 1, radius),
            vertical(DUSK, INK, y0, y1, alpha))
    rim = rounded(x0 + 1, y0 + 1, x1 - 1, y1 - 1, radius)
    c.paint((x0, y0, x1, y1), lambda x, y: abs(rim(x, y) + 1.2) - 1.0, vertical(GOLD, EMBER, y0, y1, 0.9))
    top = rounded(x0 + 5, y0 + 4, x1 - 5, y0 + (y1 - y0) * 0.35, radius - 4)
    c.paint((x0, y0, x1, y1), top, lambda x, y: (1, 1, 1, 0.07 * (1 - clamp((y - y0) / ((y1 - y0) * 0.35)))))


def button(c, x0, y0, x1, y1, pressed):
    top, bottom = (mix(GOLD, CREAM, 0.25), EMBER) if not pressed else (EMBER, mix(EMBER, INK, 0.4))
    soft_shadow(c, x0 + 2, y0 + 2, x1 - 2, y1 - 2, 12, 4)
    c.paint((x0, y0, x1, y1), rounded(x0 + 1, y0 + 1, x1 - 1, y1 - 1, (y1 - y0) / 2 - 2), vertical(top, bottom, y0, y1))
    sheen = rounded(x0 + 6, y0 + 4, x1 - 6, (y0 + y1) / 2, (y1 - y0) / 4)
    c.paint((x0, y0, x1, y1), sheen, lambda x, y: (1, 1, 1, 0.22 if not pressed else 0.08))


def coin(c, cx, cy, r):
    c.paint((cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), circle(cx, cy, r), radial(CREAM, EMBER, cx - r / 3, cy - r / 3, r * 1.6))
    c.paint((cx - r, cy - r, cx + r, cy + r), ring(cx, cy, r * 0.7, 1.2), solid(mix(EMBER, INK, 0.3), 0.8))


def face(c, cx, cy, r, frame):
    """A round yellow face; frame 0..3 blinks and smiles wider, so that the chat sees it move."""
    c.paint((cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), circle(cx, cy, r),
            radial(CREAM, GOLD, cx - r / 3, cy - r / 2, r * 1.5))
    c.paint((cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), ring(cx, cy, r - 1, 2), solid(EMBER, 0.9))
    open_eye = frame != 2
    for side in (-1, 1):
        ex = cx + side * r * 0.36
        ey = cy - r * 0.18
        if open_eye:
            c.paint((ex - 6, ey - 8, ex + 6, ey + 8), rounded(ex - 3, ey - 5, ex + 3, ey + 5, 3), solid(INK))
        else:
            c.paint((ex - 7, ey - 3, ex + 7, ey + 3), rounded(ex - 5, ey - 1.2, ex + 5, ey + 1.2, 1.2), solid(INK))
    grin = 0.28 + 0.07 * (frame % 2)
    mouth = ring(cx, cy + r * 0.05, r * 0.5, 2.6)
    c.paint((cx - r, cy, cx + r, cy + r),
            lambda x, y: max(mouth(x, y), cy + r * grin - y), solid(INK))
    for side in (-1, 1):
        c.paint((cx - r, cy, cx + r, cy + r), circle(cx + side * r * 0.6, cy + r * 0.22, r * 0.14), solid(ROSE, 0.45))


def heart(c, cx, cy, s, beat):
    s = s * (1.0 + 0.12 * beat)
    lobe = s * 0.3
    left, right = circle(cx - lobe, cy - lobe * 0.6, lobe * 1.05), circle(cx + lobe, cy - lobe * 0.6, lobe * 1.05)
    tip = polygon([(cx - s * 0.6, cy - lobe * 0.3), (cx + s * 0.6, cy - lobe * 0.3), (cx, cy + s * 0.6)])
    shape = lambda x, y: min(left(x, y), right(x, y), tip(x, y))
    c.paint((cx - s, cy - s, cx + s, cy + s), shape, radial(mix(ROSE, CREAM, 0.4), ROSE, cx - lobe, cy - lobe, s))


def person(c, x0, y0, size, skin, cloth, hair, back=None):
    """A bust: a round head over shoulders, in the interface's soft light."""
    cx = x0 + size / 2
    if back:
        c.paint((x0, y0, x0 + size, y0 + size), rounded(x0, y0, x0 + size, y0 + size, 2), vertical(back[0], back[1], y0, y0 + size))
    body = rounded(x0 + size * 0.16, y0 + size * 0.66, x0 + size * 0.84, y0 + size * 1.25, size * 0.3)
    c.paint((x0, y0 + size * 0.6, x0 + size, y0 + size), body, vertical(cloth, mix(cloth, INK, 0.45), y0 + size * 0.66, y0 + size))
    head = circle(cx, y0 + size * 0.42, size * 0.22)
    c.paint((x0, y0, x0 + size, y0 + size), head, radial(mix(skin, CREAM, 0.35), skin, cx - size * 0.07, y0 + size * 0.34, size * 0.3))
    top = circle(cx, y0 + size * 0.36, size * 0.235)
    c.paint((x0, y0, x0 + size, y0 + size * 0.5), lambda x, y: max(top(x, y), y - (y0 + size * 0.33)),
            vertical(mix(hair, CREAM, 0.2), hair, y0 + size * 0.12, y0 + size * 0.35))


def round_off(c, x0, y0, size):
    """Keeps a square's disc only: the built-in heads are round like the masked ones."""
    disc = circle(x0 + size / 2, y0 + size / 2, size / 2 - 1)
    for y in range(y0, y0 + size):
        for x in range(x0, x0 + size):
            keep = clamp(0.5 - disc(x + 0.5, y + 0.5))
            i = (y * c.width + x) * 4
            for k in range(4):
                c.px[i + k] *= keep


class Atlas:
    """Sprites laid on one texture; writes the texture, the sprite list and the bundle's asset list."""

    def __init__(self, name, width, height):
        self.name, self.canvas, self.sprites = name, Canvas(width, height), []

    def add(self, name, x, y, w, h, draw):
        draw(self.canvas, x, y, w, h)
        self.sprites.append({"name": name, "rect": [x, self.canvas.height - y - h, w, h]})

    def write(self, dest):
        folder = dest / "Vesk/UI/Atlas" / self.name
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"{self.name}_tex.png").write_bytes(self.canvas.png())
        _json(folder / f"{self.name}_sprites.atlas.json",
              {"texture": {"asset": f"{self.name}_tex"}, "sprites": self.sprites})
        _json(folder / f"{self.name}.template.json",
              {"components": [{"type": "Vesk.Plugins.Components.AssetList",
                               "fields": {"list": [{"asset": f"{self.name}_sprites"}]}}]})
        _json(folder / "bundle.json", {})


def _json(path, value):
    path.write_text(json.dumps(value, indent=1, ensure_ascii=False) + "\n", encoding="utf-8")


def common():
    a = Atlas("Global_Common", 512, 512)
    a.add("panel", 0, 0, 256, 256, lambda c, x, y, w, h: glass_panel(c, x, y, x + w, y + h, 22))
    a.add("frame", 256, 0, 128, 128, lambda c, x, y, w, h: glass_panel(c, x, y, x + w, y + h, 18, 0.55))
    a.add("btn_normal", 256, 128, 128, 48, lambda c, x, y, w, h: button(c, x, y, x + w, y + h, False))
    a.add("btn_pressed", 256, 176, 128, 48, lambda c, x, y, w, h: button(c, x, y, x + w, y + h, True))
    a.add("dot", 384, 0, 32, 32, lambda c, x, y, w, h: c.paint(
        (x, y, x + w, y + h), circle(x + 16, y + 16, 10), radial(CREAM, GOLD, x + 13, y + 13, 12)))
    a.add("icon_gold", 416, 0, 32, 32, lambda c, x, y, w, h: coin(c, x + 16, y + 16, 13))

    def arrow(c, x, y, w, h):
        c.paint((x, y, x + w, y + h), circle(x + 16, y + 16, 12), solid(INK, 0.5))
        c.paint((x, y, x + w, y + h), polygon([(x + 16, y + 4), (x + 26, y + 26), (x + 16, y + 20), (x + 6, y + 26)]),
                vertical(CREAM, MINT, y + 4, y + 26))
    a.add("map_self", 448, 0, 32, 32, arrow)
    a.add("map_foe", 480, 0, 32, 32, lambda c, x, y, w, h: c.paint(
        (x, y, x + w, y + h), circle(x + 16, y + 16, 7), radial(CREAM, ROSE, x + 14, y + 14, 8)))

    def stick_base(c, x, y, w, h):
        cx, cy = x + w / 2, y + h / 2
        c.paint((x, y, x + w, y + h), circle(cx, cy, w / 2 - 4), radial(DUSK, INK, cx, cy - 20, w / 2, 0.55))
        c.paint((x, y, x + w, y + h), ring(cx, cy, w / 2 - 6, 3), solid(GOLD, 0.7))
        for k in range(4):
            t = k * math.pi / 2
            px, py = cx + math.cos(t) * (w / 2 - 22), cy + math.sin(t) * (w / 2 - 22)
            n = (math.cos(t), math.sin(t))
            o = (-n[1], n[0])
            c.paint((px - 12, py - 12, px + 12, py + 12),
                    polygon([(px + n[0] * 8, py + n[1] * 8), (px + o[0] * 7, py + o[1] * 7), (px - o[0] * 7, py - o[1] * 7)]),
                    solid(CREAM, 0.6))
    a.add("joystick_base", 0, 256, 192, 192, stick_base)
    a.add("joystick_knob", 192, 256, 96, 96, lambda c, x, y, w, h: (
        soft_shadow(c, x + 10, y + 10, x + w - 10, y + h - 10, 38, 6, 0.5),
        c.paint((x, y, x + w, y + h), circle(x + w / 2, y + h / 2, 36), radial(CREAM, GOLD, x + 38, y + 36, 48)),
        c.paint((x, y, x + w, y + h), ring(x + w / 2, y + h / 2, 35, 2), solid(EMBER, 0.8))))

    # Name plates and their health bars, which the characters' plates name.
    a.add("main_task_team_bg", 288, 256, 128, 24, lambda c, x, y, w, h: c.paint(
        (x, y, x + w, y + h), rounded(x + 1, y + 1, x + w - 1, y + h - 1, 8), vertical(DUSK, INK, y, y + h, 0.75)))
    a.add("main_task_pro", 288, 280, 128, 12, lambda c, x, y, w, h: c.paint(
        (x, y, x + w, y + h), rounded(x, y, x + w, y + h, 5), vertical(mix(ROSE, CREAM, 0.3), ROSE, y, y + h)))
    a.add("bar_bg", 288, 296, 128, 20, lambda c, x, y, w, h: c.paint(
        (x, y, x + w, y + h), rounded(x, y, x + w, y + h, 9), vertical(INK, NIGHT, y, y + h, 0.85)))
    a.add("bar_fill", 288, 320, 128, 20, lambda c, x, y, w, h: c.paint(
        (x, y, x + w, y + h), rounded(x + 2, y + 2, x + w - 2, y + h - 2, 7), vertical(mix(MINT, CREAM, 0.4), MINT, y, y + h)))
    a.add("round_frame", 416, 256, 96, 96, lambda c, x, y, w, h: c.paint(
        (x, y, x + w, y + h), ring(x + w / 2, y + h / 2, w / 2 - 4, 5), vertical(CREAM, EMBER, y, y + h)))
    return a


def icons():
    a = Atlas("Global_Main", 512, 64)

    def icon(draw):
        def paint(c, x, y, w, h):
            c.paint((x, y, x + w, y + h), circle(x + 32, y + 32, 29), radial(DUSK, INK, x + 26, y + 22, 34, 0.92))
            c.paint((x, y, x + w, y + h), ring(x + 32, y + 32, 29, 2.5), vertical(GOLD, EMBER, y, y + h))
            draw(c, x, y)
        return paint

    def bag(c, x, y):
        c.paint((x, y, x + 64, y + 64), rounded(x + 18, y + 24, x + 46, y + 48, 7), vertical(GOLD, EMBER, y + 24, y + 48))
        c.paint((x, y, x + 64, y + 64), ring(x + 32, y + 24, 7, 3), solid(CREAM))

    def map_(c, x, y):
        c.paint((x, y, x + 64, y + 64), polygon([(x + 16, y + 20), (x + 27, y + 16), (x + 37, y + 21), (x + 48, y + 17),
                                                  (x + 48, y + 44), (x + 37, y + 48), (x + 27, y + 43), (x + 16, y + 47)]),
                vertical(CREAM, MINT, y + 16, y + 48))
        c.paint((x, y, x + 64, y + 64), circle(x + 35, y + 31, 4), solid(ROSE))

    def mail(c, x, y):
        c.paint((x, y, x + 64, y + 64), rounded(x + 15, y + 21, x + 49, y + 44, 3), solid(CREAM))
        c.paint((x, y, x + 64, y + 64), polygon([(x + 16, y + 22), (x + 48, y + 22), (x + 32, y + 34)]), solid(GOLD))

    def gear(c, x, y):
        cx, cy = x + 32, y + 32
        teeth = lambda px, py: math.hypot(px - cx, py - cy) - (13 + 3 * (math.cos(8 * math.atan2(py - cy, px - cx)) > 0))
        c.paint((x, y, x + 64, y + 64), lambda px, py: max(teeth(px, py), -circle(cx, cy, 5)(px, py)), vertical(CREAM, SKY, y + 16, y + 48))

    def chat(c, x, y):
        c.paint((x, y, x + 64, y + 64), rounded(x + 14, y + 18, x + 50, y + 40, 10), vertical(CREAM, SKY, y + 18, y + 40))
        c.paint((x, y, x + 64, y + 64), polygon([(x + 20, y + 37), (x + 30, y + 38), (x + 18, y + 48)]), solid(SKY))

    def sword(c, x, y):
        c.paint((x, y, x + 64, y + 64), polygon([(x + 44, y + 14), (x + 50, y + 14), (x + 50, y + 20), (x + 26, y + 44), (x + 20, y + 38)]),
                vertical(CREAM, SKY, y + 14, y + 44))
        c.paint((x, y, x + 64, y + 64), polygon([(x + 16, y + 36), (x + 20, y + 32), (x + 32, y + 44), (x + 28, y + 48)]), solid(GOLD))
        c.paint((x, y, x + 64, y + 64), circle(x + 18, y + 46, 4), solid(EMBER))

    def ride(c, x, y):
        c.paint((x, y, x + 64, y + 64), rounded(x + 16, y + 28, x + 44, y + 40, 6), vertical(GOLD, EMBER, y + 28, y + 40))
        c.paint((x, y, x + 64, y + 64), polygon([(x + 40, y + 30), (x + 48, y + 18), (x + 52, y + 22), (x + 46, y + 34)]), solid(GOLD))
        for lx in (19, 26, 34, 41):
            c.paint((x, y, x + 64, y + 64), rounded(x + lx - 1.5, y + 38, x + lx + 1.5, y + 49, 1.5), solid(EMBER))

    def level(c, x, y):
        c.paint((x, y, x + 64, y + 64), polygon([(x + 28, y + 14), (x + 36, y + 14), (x + 36, y + 32), (x + 44, y + 32),
                                                  (x + 32, y + 45), (x + 20, y + 32), (x + 28, y + 32)]),
                vertical(CREAM, MINT, y + 14, y + 45))
        c.paint((x, y, x + 64, y + 64), rounded(x + 18, y + 47, x + 46, y + 51, 2), solid(MINT))

    for k, (name, draw) in enumerate([("icon_bag", bag), ("icon_map", map_), ("icon_mail", mail), ("icon_set", gear),
                                      ("icon_chat", chat), ("icon_attack", sword), ("icon_ride", ride),
                                      ("icon_level", level)]):
        a.add(name, k * 64, 0, 64, 64, icon(draw))
    return a


def faces():
    """Animated faces: face 101 smiles and blinks, face 102 is a beating heart. The chat names a
    face by its id, and its frames are "<id>0001", "<id>0002", ..."""
    a = Atlas("Icon_FaceIcon", 256, 128)
    for k in range(4):
        a.add(f"101000{k + 1}", k * 64, 0, 64, 64, lambda c, x, y, w, h, k=k: face(c, x + 32, y + 32 - (k % 2), 26, k))
        a.add(f"102000{k + 1}", k * 64, 64, 64, 64,
              lambda c, x, y, w, h, k=k: heart(c, x + 32, y + 33, 26, (0, 1, 0.4, 0)[k]))
    return a


HEADS = [  # skin, cloth, hair, backdrop
    ((0.93, 0.76, 0.62), (0.36, 0.55, 0.86), (0.30, 0.20, 0.16), (SKY, DUSK)),
    ((0.80, 0.60, 0.46), (0.84, 0.40, 0.34), (0.12, 0.10, 0.12), (ROSE, NIGHT)),
    ((0.95, 0.82, 0.70), (0.40, 0.72, 0.58), (0.88, 0.70, 0.40), (MINT, DUSK)),
]


def heads_atlas():
    a = Atlas("Icon_HeadIcon", 384, 128)
    for k, (skin, cloth, hair, back) in enumerate(HEADS):
        a.add(f"head_icon_{k + 1}", k * 128, 0, 128, 128,
              lambda c, x, y, w, h, s=skin, cl=cloth, hr=hair, b=back: (person(c, x, y, w, s, cl, hr, b),
                                                                          round_off(c, x, y, w)))
    return a


def placeholder():
    a = Atlas("Icon_PreSprite", 128, 128)
    a.add("PreSprite_default", 0, 0, 128, 128,
          lambda c, x, y, w, h: (person(c, x, y, w, mix(DUSK, CREAM, 0.25), DUSK, mix(DUSK, INK, 0.3), (NIGHT, INK)),
                                 round_off(c, x, y, w)))
    return a


def mask(dest):
    """The head mask: a picture shows where its alpha does, a disc with a soft rim."""
    c = Canvas(128, 128)
    c.paint((0, 0, 128, 128), circle(64, 64, 60), solid((1, 1, 1)))
    folder = dest / "Vesk/UI/Texture/mask01"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "mask01.png").write_bytes(c.png())
    _json(folder / "bundle.json", {})


# The players' uploaded heads, which the stand-in server serves below heads/ by image id.
SERVED_HEADS = {"5eedc0ffee0a11ce5b0b0042": ((0.86, 0.66, 0.52), (0.58, 0.42, 0.80), (0.50, 0.28, 0.18), (GOLD, EMBER))}


def served_heads(dest):
    folder = dest / "heads"
    folder.mkdir(parents=True, exist_ok=True)
    for ident, (skin, cloth, hair, back) in SERVED_HEADS.items():
        c = Canvas(118, 118)
        person(c, 0, 0, 118, skin, cloth, hair, back)
        (folder / f"pv~{ident}~118x118.png").write_bytes(c.png())


# The postcards of content level 1: a valley at three times of day, each its own bundle that the
# device downloads with the level and keeps.
POSTCARDS = [  # sky top, sky bottom, sun, far hills, near hills
    ((0.30, 0.42, 0.72), (0.98, 0.76, 0.58), (1.00, 0.90, 0.70), (0.55, 0.50, 0.70), (0.24, 0.38, 0.40)),
    ((0.36, 0.62, 0.92), (0.80, 0.90, 0.98), (1.00, 0.98, 0.90), (0.50, 0.66, 0.74), (0.30, 0.56, 0.36)),
    ((0.12, 0.12, 0.32), (0.90, 0.46, 0.38), (1.00, 0.66, 0.42), (0.40, 0.28, 0.46), (0.16, 0.18, 0.28)),
]


def postcard(sky_top, sky_bottom, sun, far, near, width=480, height=270):
    c = Canvas(width, height)
    c.paint((0, 0, width, height), lambda x, y: -1, vertical(sky_top, sky_bottom, 0, height * 0.7))
    sx, sy = width * 0.68, height * 0.36
    c.paint((sx - 90, sy - 90, sx + 90, sy + 90), circle(sx, sy, 80),
            lambda x, y: (*sun, 0.25 * clamp(1 - math.hypot(x - sx, y - sy) / 80) ** 2))
    c.paint((sx - 24, sy - 24, sx + 24, sy + 24), circle(sx, sy, 20), solid(sun))
    layers = [(far, height * 0.55, 26, 0.011, 0.8), (mix(far, near, 0.5), height * 0.66, 20, 0.017, 2.1),
              (near, height * 0.78, 16, 0.023, 4.2)]
    for colour, base, amp, freq, phase in layers:
        ridge = lambda x, b=base, a=amp, f=freq, p=phase: b - a * (math.sin(x * f + p) + 0.5 * math.sin(x * f * 2.7 + p * 1.3))
        c.paint((0, base - amp * 2, width, height), lambda x, y, r=ridge: r(x) - y,
                vertical(mix(colour, sky_bottom, 0.25), colour, base - amp, height))
    for k in range(9):
        tx = 30 + k * 53 + (k * 37 % 19)
        ty = height * 0.8 + (k * 13 % 9) * 2
        h = 22 + (k * 7 % 5) * 4
        c.paint((tx - 12, ty - h, tx + 12, ty + 2), polygon([(tx, ty - h), (tx + 9, ty), (tx - 9, ty)]),
                vertical(mix(near, (0.1, 0.2, 0.15), 0.5), mix(near, INK, 0.6), ty - h, ty))
    return c


def postcards(dest):
    for k, colours in enumerate(POSTCARDS):
        folder = dest / f"Vesk/UI/Valley/Postcard{k + 1}"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"Postcard{k + 1}.png").write_bytes(postcard(*colours).png())
        _json(folder / "bundle.json", {"fetch": "download", "level": 1})


def generate(dest):
    for atlas in (common(), icons(), faces(), heads_atlas(), placeholder()):
        atlas.write(dest)
    mask(dest)
    served_heads(dest)
    postcards(dest)
