"""The world's sounds, synthesised: a footstep, a blow, and an ambient loop for each map, written
as 16-bit PCM WAV files that the packer encodes."""

import math
import struct

RATE = 22050


class _Noise:
    """A small deterministic white-noise source in -1..1."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def wav(samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE" + b"fmt " +
            struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def _lowpass(samples, amount):
    out, y = [], 0.0
    for s in samples:
        y += (s - y) * amount
        out.append(y)
    return out


def step():
    """A soft footfall on earth: a short thump of low noise."""
    n = _Noise(5)
    count = int(RATE * 0.14)
    raw = [n.next() for _ in range(count)]
    body = _lowpass(raw, 0.08)
    out = []
    for i, s in enumerate(body):
        t = i / count
        env = min(1.0, t * 40) * (1 - t) ** 3
        out.append(s * env * 3.2 + math.sin(2 * math.pi * 70 * i / RATE) * env * 0.25)
    return wav(out)


def hit():
    """A blow: a bright crack over a falling low punch."""
    n = _Noise(9)
    count = int(RATE * 0.28)
    out = []
    for i in range(count):
        t = i / RATE
        crack = n.next() * math.exp(-t * 45) * 0.55
        freq = 180 * math.exp(-t * 9) + 55
        punch = math.sin(2 * math.pi * freq * t) * math.exp(-t * 14) * 0.7
        out.append(crack + punch)
    return wav(out)


def _loop(seconds, voice):
    count = int(RATE * seconds)
    out = [voice(i, i / RATE) for i in range(count)]
    # The loop's seam: the last tenth fades into the first.
    fade = count // 10
    for i in range(fade):
        w = i / fade
        out[i] = out[i] * w + out[count - fade + i] * (1 - w)
    return wav(out[:count - fade])


def meadow_air():
    """Wind in grass and now and then a bird."""
    n = _Noise(17)
    wind = _lowpass([n.next() for _ in range(int(RATE * 6.6))], 0.02)
    chirps = [(0.8, 2600), (2.9, 3100), (4.4, 2800)]

    def voice(i, t):
        gust = 0.6 + 0.4 * math.sin(2 * math.pi * t / 6.0)
        s = wind[i] * 2.0 * gust
        for at, f in chirps:
            d = t - at
            if 0 <= d < 0.18:
                s += math.sin(2 * math.pi * (f + 900 * d) * d) * math.sin(math.pi * d / 0.18) * 0.12
        return s * 0.6
    return _loop(6.6, voice)


def grotto_air():
    """A low cave drone with water dripping."""
    drips = [0.5, 1.9, 3.2, 4.1, 5.6]

    def voice(i, t):
        s = (math.sin(2 * math.pi * 55 * t) * 0.18 + math.sin(2 * math.pi * 82.4 * t) * 0.1) * \
            (0.7 + 0.3 * math.sin(2 * math.pi * t / 3.3))
        for at in drips:
            d = t - at
            if 0 <= d < 0.25:
                s += math.sin(2 * math.pi * (1400 - 2400 * d) * d) * math.exp(-d * 30) * 0.35
        return s
    return _loop(6.6, voice)
