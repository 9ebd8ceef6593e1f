#!/usr/bin/env python3
"""Draws the blast and the smoke puffs as SVG frames of two sprite sheets.

explosion.frames/NN.svg: eight 128 x 128 frames of a blast, from the white flash with its
spikes and shock ring through the fireball breaking up into dark smoke lit from inside by
embers (animationen.ani's EXPLOSION; flames and fire play it tinted). rauch.frames/NN.svg:
eight 64 x 64 smoke puffs of different shapes in light greys, so that a particle's colour key
tints them (light trails, dark blast smoke, green gas); the RAUCH animations turn each through
a few of them, so no two puffs of a trail look alike. Seeded: the same frames every run.

Usage: effectart.py DATA_ART_DIR
"""
import math
import os
import random
import sys


def f(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def lobes(rng, count, spread, size, jitter=0.35, squash=1.0, lift=0.0):
    """Circles around the centre whose union reads as a billowing cloud."""
    out = [(0.0, -lift, size * 1.15)]
    for i in range(count):
        a = 2 * math.pi * (i + rng.uniform(-jitter, jitter)) / count
        d = spread * rng.uniform(0.75, 1.05)
        out.append((math.cos(a) * d, math.sin(a) * d * squash - lift, size * rng.uniform(0.7, 1.05)))
    return out


def circles(items, fill, opacity=1.0, extra=""):
    body = "".join('<circle cx="%s" cy="%s" r="%s"/>' % (f(x), f(y), f(r)) for x, y, r in items)
    return '<g fill="%s" opacity="%s"%s>%s</g>' % (fill, f(opacity), extra, body)


# The cloud's gradients span the whole cloud (user space about the blast's centre), so its
# lobes read as one billowing body lit from above rather than as so many balls.
EXPLOSION_DEFS = (
    '<defs>'
    '<radialGradient id="glow"><stop offset="0" stop-color="#ffffff"/><stop offset="0.35" stop-color="#fff6c0"/>'
    '<stop offset="0.7" stop-color="#ffc040" stop-opacity="0.55"/><stop offset="1" stop-color="#ff8a00" stop-opacity="0"/>'
    '</radialGradient>'
    '<radialGradient id="fire" gradientUnits="userSpaceOnUse" cx="-4" cy="-8" r="54"><stop offset="0" stop-color="#fffbe0"/>'
    '<stop offset="0.25" stop-color="#ffe066"/><stop offset="0.55" stop-color="#ff9a1f"/>'
    '<stop offset="0.8" stop-color="#e04416"/><stop offset="1" stop-color="#8a1e0c"/></radialGradient>'
    '<radialGradient id="ember" gradientUnits="userSpaceOnUse" cx="0" cy="0" r="30"><stop offset="0" stop-color="#ffd24a"/>'
    '<stop offset="0.5" stop-color="#ff6a12" stop-opacity="0.8"/><stop offset="1" stop-color="#b02a0a" stop-opacity="0"/>'
    '</radialGradient>'
    '<radialGradient id="soot" gradientUnits="userSpaceOnUse" cx="-10" cy="-30" r="70"><stop offset="0" stop-color="#7a726b"/>'
    '<stop offset="0.5" stop-color="#4a423d"/><stop offset="1" stop-color="#1f1b19"/></radialGradient>'
    '<radialGradient id="ash" gradientUnits="userSpaceOnUse" cx="-10" cy="-40" r="70"><stop offset="0" stop-color="#a6a09a"/>'
    '<stop offset="0.6" stop-color="#736d67"/><stop offset="1" stop-color="#4a4541"/></radialGradient>'
    '</defs>')


def spikes(rng, count, inner, outer, colour, opacity, width):
    out = []
    for i in range(count):
        a = 2 * math.pi * (i + rng.uniform(-0.3, 0.3)) / count
        length = outer * rng.uniform(0.7, 1.0)
        w = width * rng.uniform(0.7, 1.2)
        c, s = math.cos(a), math.sin(a)
        px, py = -s * w, c * w
        out.append('M%s %s L%s %s L%s %s Z' % (f(c * inner + px), f(s * inner + py), f(c * length), f(s * length),
                                               f(c * inner - px), f(s * inner - py)))
    return '<path d="%s" fill="%s" opacity="%s"/>' % (" ".join(out), colour, f(opacity))


def debris(rng, count, inner, outer, opacity):
    out = []
    for _ in range(count):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(inner, outer)
        size = rng.uniform(1.6, 3.4)
        out.append('<rect x="%s" y="%s" width="%s" height="%s" transform="rotate(%s %s %s)"/>'
                   % (f(math.cos(a) * d), f(math.sin(a) * d), f(size), f(size * 0.7), f(rng.uniform(0, 90)),
                      f(math.cos(a) * d), f(math.sin(a) * d)))
    return '<g fill="#2a1d14" opacity="%s">%s</g>' % (f(opacity), "".join(out))


def embers(rng, count, inner, outer, opacity):
    out = []
    for _ in range(count):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(inner, outer)
        out.append('<circle cx="%s" cy="%s" r="%s"/>' % (f(math.cos(a) * d), f(math.sin(a) * d), f(rng.uniform(1.2, 2.4))))
    return '<g fill="#ffd860" opacity="%s">%s</g>' % (f(opacity), "".join(out))


def explosion_frame(i):
    rng = random.Random(4711 + i)
    parts = []
    note = ["the flash", "the fireball bursting out", "the fireball at its largest", "the fire breaking up",
            "smoke lit by embers", "smoke rising", "smoke thinning", "the last smoke"][i]
    if i == 0:
        parts.append('<circle r="40" fill="url(#glow)"/>')
        parts.append(spikes(rng, 11, 8, 52, "#fff3b0", 0.95, 4.5))
        parts.append('<circle r="15" fill="#ffffff"/>')
    elif i == 1:
        parts.append('<circle r="56" fill="none" stroke="#ffffff" stroke-width="3" opacity="0.55"/>')
        parts.append(spikes(rng, 13, 16, 62, "#ffb640", 0.85, 5.5))
        parts.append(circles(lobes(rng, 10, 22, 15), "url(#fire)"))
        parts.append('<circle r="24" fill="url(#glow)"/>')
        parts.append(embers(rng, 10, 34, 58, 0.9))
    elif i == 2:
        parts.append('<circle r="61" fill="none" stroke="#ffffff" stroke-width="2" opacity="0.3"/>')
        parts.append(circles(lobes(rng, 12, 33, 19), "url(#fire)"))
        parts.append(circles(lobes(rng, 7, 16, 10), "#fff0a0", 0.75))
        parts.append(debris(rng, 14, 44, 60, 0.9))
        parts.append(embers(rng, 14, 40, 62, 0.9))
    elif i == 3:
        parts.append(circles(lobes(rng, 12, 36, 19, lift=6), "url(#soot)", 0.85))
        parts.append(circles(lobes(rng, 10, 26, 16), "url(#fire)", 0.95))
        parts.append(circles(lobes(rng, 6, 12, 9), "#ffe27a", 0.6))
        parts.append(debris(rng, 10, 52, 63, 0.7))
        parts.append(embers(rng, 12, 44, 63, 0.75))
    elif i == 4:
        parts.append(circles(lobes(rng, 12, 38, 20, lift=10), "url(#soot)", 0.92))
        parts.append(circles(lobes(rng, 8, 18, 13, lift=4), "url(#ember)", 0.85))
        parts.append(embers(rng, 8, 40, 60, 0.5))
    elif i == 5:
        parts.append(circles(lobes(rng, 12, 39, 20, lift=16), "url(#soot)", 0.85))
        parts.append(circles(lobes(rng, 6, 14, 10, lift=10), "url(#ember)", 0.45))
    elif i == 6:
        parts.append(circles(lobes(rng, 12, 40, 19, lift=22), "url(#ash)", 0.65))
    else:
        parts.append(circles(lobes(rng, 12, 42, 18, lift=27), "url(#ash)", 0.32))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<!-- A blast (explosion.png, drawn by tools/effectart), frame %d '
            'of 8: %s. -->\n<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">'
            '%s<g transform="translate(64 64)">%s</g></svg>\n' % (i + 1, note, EXPLOSION_DEFS, "".join(parts)))


def puff_frame(i):
    rng = random.Random(97 + 13 * i)
    count = 5 + i % 4
    spread = 9 + (i * 5) % 6
    body = lobes(rng, count, spread, 10 + (i % 3), jitter=0.45, squash=0.8 + 0.05 * (i % 4))
    shade = [(x + 1.5, y + 2.5, r) for x, y, r in body]
    light = [(x - 2.0, y - 2.5, r * 0.55) for x, y, r in body[: 1 + count // 2]]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<!-- A smoke puff (rauch.png, drawn by tools/effectart), %d of 8, '
            'in light greys for the colour key to tint. -->\n<svg xmlns="http://www.w3.org/2000/svg" width="64" '
            'height="64" viewBox="0 0 64 64"><defs><filter id="soft" x="-0.2" y="-0.2" width="1.4" height="1.4">'
            '<feGaussianBlur stdDeviation="1.1"/></filter></defs><g transform="translate(32 33) rotate(%d)" '
            'filter="url(#soft)">%s%s%s</g></svg>\n'
            % (i + 1, (i * 47) % 360, circles(shade, "#b8b3ad", 0.9), circles(body, "#e2dfdb", 0.95),
               circles(light, "#ffffff", 0.7)))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    base = os.path.join(sys.argv[1], "texturen", "animationen")
    for i in range(8):
        write(os.path.join(base, "explosion.frames", "%02d.svg" % i), explosion_frame(i))
        write(os.path.join(base, "rauch.frames", "%02d.svg" % i), puff_frame(i))
    return 0


if __name__ == "__main__":
    sys.exit(main())
