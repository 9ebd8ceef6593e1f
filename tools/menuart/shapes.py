"""Drawing helpers of the menu art: shared gradients, panels, buttons, glyphs and scenery.

Every function returns SVG text drawn in the caller's local coordinates. Gradients are in
object-bounding-box units, so one set of definitions per sheet serves every part on it.
"""
import math

OUTLINE = "#1d1a17"
PANEL_EDGE = "#241406"
TEAL_EDGE = "#0b2f40"
GREEN_EDGE = "#123a0a"
RED_EDGE = "#3d0b07"
ORANGE_EDGE = "#4a2508"
SLATE_EDGE = "#101a36"


def f(v):
    """A number as short SVG text."""
    if isinstance(v, int):
        return str(v)
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return s if s not in ("-0", "") else "0"


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        out.append(f'{k.rstrip("_").replace("_", "-")}="{f(v) if isinstance(v, (int, float)) else v}"')
    return " ".join(out)


def rect(x, y, w, h, r=0, **kw):
    return f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" {attrs(**kw)}/>'


def circle(cx, cy, r, **kw):
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {attrs(**kw)}/>'


def ellipse(cx, cy, rx, ry, **kw):
    return f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" {attrs(**kw)}/>'


def path(d, **kw):
    return f'<path d="{d}" {attrs(**kw)}/>'


def group(body, transform=None, **kw):
    t = f' transform="{transform}"' if transform else ""
    a = attrs(**kw)
    return f"<g{t}{' ' + a if a else ''}>{body}</g>"


def text(x, y, s, size, anchor="middle", weight="bold", fill="#ffffff", family="DejaVu Sans", **kw):
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return (f'<text x="{f(x)}" y="{f(y)}" font-family="{family}" font-size="{f(size)}" '
            f'font-weight="{weight}" text-anchor="{anchor}" fill="{fill}" {attrs(**kw)}>{s}</text>')


def _linear(name, stops, x2=0, y2=1):
    s = "".join(f'<stop offset="{f(o)}" stop-color="{c}"' + (f' stop-opacity="{f(a)}"' if a != 1 else "") + "/>"
                for o, c, a in stops)
    return f'<linearGradient id="{name}" x1="0" y1="0" x2="{f(x2)}" y2="{f(y2)}">{s}</linearGradient>'


def _radial(name, stops, cx=0.5, cy=0.5, r=0.5):
    s = "".join(f'<stop offset="{f(o)}" stop-color="{c}"' + (f' stop-opacity="{f(a)}"' if a != 1 else "") + "/>"
                for o, c, a in stops)
    return f'<radialGradient id="{name}" cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}">{s}</radialGradient>'


# Button colour schemes: (gradient of the normal look, of the hover look, outline).
SCHEMES = {
    "teal": (("#8be6f0", "#2fb0c8", "#16708f"), ("#c8f7fb", "#52cde0", "#1f8cab"), TEAL_EDGE),
    "green": (("#b6f28a", "#5cc23a", "#2e7d1c"), ("#e0ffc4", "#7ddc52", "#3b9624"), GREEN_EDGE),
    "red": (("#ffab9c", "#e2463a", "#8f1d16"), ("#ffd2c8", "#f56a5a", "#a8281f"), RED_EDGE),
    "orange": (("#ffe3a6", "#f39a2b", "#b0560c"), ("#fff3d0", "#ffb548", "#c8690f"), ORANGE_EDGE),
    "slate": (("#6f8dcc", "#3b5596", "#1f3068"), ("#9bb6ee", "#5674b8", "#2a3f80"), SLATE_EDGE),
    "grey": (("#ffffff", "#d9d9d9", "#a3a3a3"), ("#ffffff", "#ececec", "#bdbdbd"), "#2a2a2a"),
}


def defs():
    """The gradients every sheet shares."""
    g = []
    for name, (normal, hover, _) in SCHEMES.items():
        g.append(_linear(name, [(0, normal[0], 1), (0.5, normal[1], 1), (1, normal[2], 1)]))
        g.append(_linear(name + "H", [(0, hover[0], 1), (0.5, hover[1], 1), (1, hover[2], 1)]))
    g += [
        _linear("deep", [(0, "#2d3e78", 1), (0.6, "#1c2752", 1), (1, "#121a38", 1)]),
        _linear("deepSoft", [(0, "#34467f", 1), (1, "#1a244b", 1)]),
        _radial("glow", [(0, "#8fb4ff", 0.28), (1, "#8fb4ff", 0)], cy=0, r=0.9),
        _linear("rim", [(0, "#fff3d2", 1), (0.5, "#e9c98a", 1), (1, "#b58848", 1)]),
        _linear("rimGold", [(0, "#fffbe0", 1), (0.5, "#ffd35a", 1), (1, "#c98a12", 1)]),
        _linear("gloss", [(0, "#ffffff", 0.7), (1, "#ffffff", 0.04)]),
        _linear("windBar", [(0, "#ff7a2a", 1), (0.5, "#ffe9a8", 1), (1, "#ff7a2a", 1)], x2=1, y2=0),
        _linear("cell", [(0, "#fffaf0", 1), (1, "#d9cdb2", 1)]),
        _linear("well", [(0, "#070b1c", 0.85), (1, "#18224a", 0.8)]),
        _linear("cream", [(0, "#fffaf0", 1), (1, "#d9cdb2", 1)]),
        _linear("paper", [(0, "#fffdf6", 1), (1, "#efe4c8", 1)]),
        _linear("tintShade", [(0, "#ffffff", 1), (0.55, "#dadada", 1), (1, "#9c9c9c", 1)], x2=0.4),
        _linear("tintRow", [(0, "#f4f4f4", 1), (0.5, "#c9c9c9", 1), (1, "#8e8e8e", 1)]),
        _linear("tintRowH", [(0, "#ffffff", 1), (0.5, "#dedede", 1), (1, "#a6a6a6", 1)]),
        _linear("metal", [(0, "#eef2f5", 1), (0.5, "#9aa6b2", 1), (1, "#4a535d", 1)]),
        _linear("olive", [(0, "#b4c878", 1), (0.55, "#6f8434", 1), (1, "#3f4d1e", 1)]),
        _linear("oliveH", [(0, "#d2e49a", 1), (0.55, "#8aa240", 1), (1, "#52622a", 1)]),
        _linear("skin", [(0, "#f7d4ac", 1), (1, "#e0ac7c", 1)]),
        _radial("knob", [(0, "#fff6cf", 1), (0.55, "#f4b13c", 1), (1, "#a4560f", 1)], cx=0.38, cy=0.32, r=0.75),
        _radial("rivet", [(0, "#ffffff", 1), (1, "#9a7a48", 1)], cx=0.35, cy=0.35, r=0.7),
        _radial("shine", [(0, "#ffffff", 0.9), (1, "#ffffff", 0)]),
        _radial("veil", [(0, "#000000", 0.42), (0.7, "#000000", 0.55), (1, "#000000", 0.7)], r=0.75),
        _radial("vignette", [(0.55, "#000000", 0), (1, "#000000", 0.45)], r=0.75),
        _linear("steelBand", [(0, "#3a4a7e", 1), (0.5, "#1e2a58", 1), (1, "#111935", 1)], x2=1, y2=0),
        _linear("steelBandV", [(0, "#3a4a7e", 1), (0.5, "#1e2a58", 1), (1, "#111935", 1)]),
        _linear("bubble", [(0, "#fffef8", 1), (1, "#f3e7c6", 1)]),
        _linear("flagShade", [(0, "#ffffff", 0.35), (0.5, "#ffffff", 0), (1, "#000000", 0.2)]),
    ]
    return "<defs>" + "".join(g) + "</defs>"


# ----------------------------------------------------------------------------- panels

def panel(x, y, w, h, r=18, rivets=True, dashed=True, opacity=0.95, shadow=True, fill="url(#deep)"):
    """The navy panel with its bronze rim; (x, y, w, h) is its outer edge."""
    s = []
    if shadow:
        s.append(rect(x + 1, y + 4, w, h, r, fill="#000000", fill_opacity=0.32))
    s.append(rect(x, y, w, h, r, fill=fill, fill_opacity=opacity))
    s.append(rect(x, y, w, min(h, 220) * 0.6, r, fill="url(#glow)"))
    s.append(rect(x, y, w, h, r, fill="none", stroke=PANEL_EDGE, stroke_width=5))
    s.append(rect(x, y, w, h, r, fill="none", stroke="url(#rim)", stroke_width=3))
    if dashed and w > 60 and h > 40:
        s.append(rect(x + 8, y + 8, w - 16, h - 16, max(r - 7, 3), fill="none", stroke="#fff3d2",
                      stroke_opacity=0.3, stroke_width=1.2, stroke_dasharray="6 4"))
    if rivets and w > 80 and h > 80:
        d = max(r * 0.85, 14)
        s.append(group("".join(circle(cx, cy, 3.6) for cx, cy in
                               ((x + d, y + d), (x + w - d, y + d), (x + d, y + h - d), (x + w - d, y + h - d))),
                       fill="url(#rivet)", stroke="#4a3312", stroke_width=1))
    return "".join(s)


def well(x, y, w, h, r=8):
    """A dark inset field for values and typed text."""
    return (rect(x, y, w, h, r, fill="url(#well)")
            + rect(x + 0.5, y + 0.5, w - 1, h - 1, r, fill="none", stroke="#000000", stroke_opacity=0.6, stroke_width=1.5)
            + path(f"M{f(x + r)} {f(y + h - 0.5)} H{f(x + w - r)}", stroke="#fff3d2", stroke_opacity=0.35, stroke_width=1))


def socket(cx, cy, r):
    """A round recess that a round button sits in."""
    return (circle(cx, cy + 2, r + 1, fill="#000000", fill_opacity=0.35)
            + circle(cx, cy, r, fill="#0c1330", fill_opacity=0.85, stroke=PANEL_EDGE, stroke_width=4)
            + circle(cx, cy, r, fill="none", stroke="url(#rim)", stroke_width=2.4))


def band(x, y, w, h, opacity=0.55):
    """A soft darker band behind a headline inside a panel."""
    return (rect(x, y, w, h, h / 2, fill="#000000", fill_opacity=opacity * 0.5)
            + path(f"M{f(x + h / 2)} {f(y + h - 1)} H{f(x + w - h / 2)}", stroke="url(#rim)", stroke_width=1.5,
                   stroke_opacity=0.8))


def divider(x1, x2, y):
    return (path(f"M{f(x1)} {f(y)} H{f(x2)}", stroke="#000000", stroke_opacity=0.5, stroke_width=2)
            + path(f"M{f(x1)} {f(y + 1.5)} H{f(x2)}", stroke="#fff3d2", stroke_opacity=0.3, stroke_width=1))


# ----------------------------------------------------------------------------- buttons

def capsule(w, h, hover, scheme="teal", r=None, pad=2):
    """A glossy button filling (0, 0, w, h) with room for its shadow."""
    edge = SCHEMES[scheme][2]
    grad = f"url(#{scheme}{'H' if hover else ''})"
    bw, bh = w - 2 * pad, h - 2 * pad - 2
    r = bh / 2 if r is None else r
    s = [rect(pad, pad + 2.5, bw, bh, r, fill="#000000", fill_opacity=0.32),
         rect(pad, pad, bw, bh, r, fill=grad, stroke=edge, stroke_width=2.5)]
    if hover:
        s.append(rect(pad + 3, pad + 3, bw - 6, bh - 6, max(r - 3, 1), fill="none", stroke="#ffffff",
                      stroke_opacity=0.85, stroke_width=1.8))
    gh = bh * 0.38
    s.append(rect(pad + min(r, bw / 2) * 0.55 + 3, pad + 3, bw - 2 * (min(r, bw / 2) * 0.55 + 3), gh, min(gh / 2, r),
                  fill="url(#gloss)"))
    return "".join(s)


def roundbutton(size, glyph, hover, scheme="teal", ring=None):
    """A round glossy button of side `size` with a glyph drawn in a 56-unit box."""
    edge = SCHEMES[scheme][2]
    c = size / 2
    r = size / 2 - max(2.0, size * 0.055)
    sw = max(1.5, size * 0.05)
    s = [circle(c, c + size * 0.03, r, fill="#000000", fill_opacity=0.32)]
    if ring:
        s.append(circle(c, c, r, fill="none", stroke=PANEL_EDGE, stroke_width=sw * 2.6))
        s.append(circle(c, c, r, fill="none", stroke=f"url(#{ring})", stroke_width=sw * 1.5))
        r -= sw * 1.2
    s.append(circle(c, c, r, fill=f"url(#{scheme}{'H' if hover else ''})", stroke=edge, stroke_width=sw))
    if hover:
        s.append(circle(c, c, r - sw * 1.4, fill="none", stroke="#ffffff", stroke_opacity=0.85, stroke_width=sw * 0.8))
    s.append(ellipse(c, c - r * 0.42, r * 0.66, r * 0.36, fill="url(#gloss)"))
    k = (2 * r) / 56 * 0.98
    s.append(group(glyph_svg(glyph, edge), transform=f"translate({f(c - 28 * k)} {f(c - 28 * k)}) scale({f(k)})"))
    return "".join(s)


def squarebutton(w, h, glyph, hover, scheme="teal", r=12):
    edge = SCHEMES[scheme][2]
    s = capsule(w, h, hover, scheme, r=r)
    k = min(w, h - 4) / 56 * 0.9
    s += group(glyph_svg(glyph, edge), transform=f"translate({f(w / 2 - 28 * k)} {f((h - 2) / 2 - 28 * k)}) scale({f(k)})")
    return s


# Glyphs in a 56 x 56 box, white with a dark outline.
GLYPHS = {
    "left": ("stroke", "M32 16 L20 28 L32 40"),
    "right": ("stroke", "M24 16 L36 28 L24 40"),
    "up": ("stroke", "M16 32 L28 20 L40 32"),
    "down": ("stroke", "M16 24 L28 36 L40 24"),
    "tick": ("stroke", "M16 29 L24 37 L40 19"),
    "cross": ("stroke", "M19 19 L37 37 M37 19 L19 37"),
    "plus": ("stroke", "M28 16 V40 M16 28 H40"),
    "minus": ("stroke", "M16 28 H40"),
    "back": ("fill", "M13 27 L26 15 L26 22 C36 22 44 28 44 40 C40 33 34 31 26 31 L26 38 Z"),
    "play": ("fill", "M21 15 L42 28 L21 41 Z"),
    "pencil": ("fill", "M15 41 L17 33 L34 16 L40 22 L23 39 Z M36 14 L39 11 C40 10 42 10 43 11 L45 13 C46 14 46 16 45 17 L42 20 Z"),
    "swap": ("stroke", "M14 22 H38 M32 16 L38 22 L32 28 M42 34 H18 M24 28 L18 34 L24 40"),
}


def glyph_svg(name, edge):
    kind, d = GLYPHS[name]
    if kind == "stroke":
        return (path(d, fill="none", stroke=edge, stroke_width=10, stroke_linecap="round", stroke_linejoin="round")
                + path(d, fill="none", stroke="#ffffff", stroke_width=5.5, stroke_linecap="round", stroke_linejoin="round"))
    return (path(d, fill=edge, stroke=edge, stroke_width=5, stroke_linejoin="round")
            + path(d, fill="#ffffff"))


# ----------------------------------------------------------------------------- figures

def soldier_head(size, layer):
    """The soldier's head in a 40-unit box, scaled to `size`: layer "base" is the face and its
    disc with a steel helmet (drawn white, alone where no team colour is known), layer "team"
    the helmet and collar in light greys for a team tint, drawn over it."""
    k = size / 40
    if layer == "base":
        steel = soldier_head(40, "team").replace("url(#tintShade)", "url(#metal)")
        body = (circle(20, 20, 18.5, fill="url(#cream)", stroke=OUTLINE, stroke_width=1.8)
                + ellipse(21, 22.5, 10, 10.5, fill="url(#skin)", stroke=OUTLINE, stroke_width=1.4)
                + ellipse(18.5, 23.5, 2.2, 2.6, fill="#ffffff", stroke=OUTLINE, stroke_width=0.8)
                + circle(19.3, 23.8, 1.2, fill=OUTLINE)
                + ellipse(24.5, 23.5, 2.2, 2.6, fill="#ffffff", stroke=OUTLINE, stroke_width=0.8)
                + circle(25.3, 23.8, 1.2, fill=OUTLINE)
                + path("M19 28.5 q3 2.4 6 0", fill="none", stroke=OUTLINE, stroke_width=1.1, stroke_linecap="round")
                + ellipse(15.5, 27, 1.8, 1.1, fill="#e8806a", opacity=0.5) + steel)
    else:
        body = (path("M9 38 C10 32 14 31 20 31 C26 31 30 32 31 38 Z", fill="url(#tintShade)", stroke=OUTLINE,
                     stroke_width=1.4, stroke_linejoin="round")
                + path("M9.5 19 A11.5 10.5 0 0 1 32.5 19 L36 21 Q21 23.5 7 21 Z", fill="url(#tintShade)",
                       stroke=OUTLINE, stroke_width=1.5, stroke_linejoin="round")
                + path("M13 15.5 A9 7 0 0 1 21 10.5", fill="none", stroke="#ffffff", stroke_width=1.8,
                       stroke_linecap="round", opacity=0.9))
    return group(body, transform=f"scale({f(k)})")


def robot_head(size, layer):
    """The computer player's head in a 40-unit box: base (disc, visor, eyes and a steel casing)
    and team layer (the casing in light greys for a team tint, drawn over it)."""
    k = size / 40
    if layer == "base":
        steel = robot_head(40, "team").replace("url(#tintShade)", "url(#metal)")
        body = (circle(20, 20, 18.5, fill="#d8e6ee", stroke=OUTLINE, stroke_width=1.8) + steel
                + rect(12.5, 17, 15, 8.5, 3, fill="#16242e", stroke=OUTLINE, stroke_width=1)
                + circle(16.8, 21.2, 2.1, fill="#7df9ff") + circle(23.2, 21.2, 2.1, fill="#7df9ff")
                + circle(16.3, 20.6, 0.7, fill="#ffffff") + circle(22.7, 20.6, 0.7, fill="#ffffff")
                + circle(20, 5.5, 2.2, fill="#e53935", stroke=OUTLINE, stroke_width=0.9))
    else:
        body = (path("M20 8 V12", stroke=OUTLINE, stroke_width=1.6)
                + path("M9 38 C10 33 14 32 20 32 C26 32 30 33 31 38 Z", fill="url(#tintShade)", stroke=OUTLINE,
                       stroke_width=1.4, stroke_linejoin="round")
                + path("M9 15 Q9 11.5 12.5 11.5 H27.5 Q31 11.5 31 15 V27 Q31 31 27 31 H13 Q9 31 9 27 Z M12.5 17 V25.5 H27.5 V17 Z",
                       fill="url(#tintShade)", stroke=OUTLINE, stroke_width=1.4, fill_rule="evenodd")
                + rect(6.5, 18, 2.5, 6, 1, fill="url(#tintShade)", stroke=OUTLINE, stroke_width=1)
                + rect(31, 18, 2.5, 6, 1, fill="url(#tintShade)", stroke=OUTLINE, stroke_width=1)
                + path("M16 28.5 H24", stroke=OUTLINE, stroke_width=1.2, stroke_linecap="round"))
    return group(body, transform=f"scale({f(k)})")


def star(cx, cy, r, **kw):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append(f"{f(cx + rr * math.cos(a))} {f(cy + rr * math.sin(a))}")
    return path("M" + " L".join(pts) + " Z", **kw)


def difficulty_badge(size, level):
    """One to three stars on a disc coloured green, amber or red."""
    k = size / 30
    fills = ["#5cc23a", "#f4b13c", "#e53935"]
    edges = ["#1e5a10", "#7a4a08", "#6a1010"]
    s = [circle(15, 15.7, 13.6, fill="#000000", fill_opacity=0.3),
         circle(15, 15, 13.6, fill=fills[level], stroke=OUTLINE, stroke_width=1.5),
         ellipse(15, 9.5, 9, 4.5, fill="url(#gloss)")]
    spots = {0: [(15, 15.5, 7)], 1: [(10.3, 16, 5.2), (19.7, 16, 5.2)],
             2: [(15, 10.5, 4.6), (9.5, 18.5, 4.6), (20.5, 18.5, 4.6)]}[level]
    for x, y, r in spots:
        s.append(star(x, y, r, fill="#fff7c2", stroke=edges[level], stroke_width=1.1, stroke_linejoin="round"))
    return group("".join(s), transform=f"scale({f(k)})")


def padlock(size):
    k = size / 128
    s = (ellipse(64, 118, 42, 7, fill="#000000", fill_opacity=0.3)
         + path("M36 58 V40 A28 28 0 0 1 92 40 V58", fill="none", stroke=OUTLINE, stroke_width=19, stroke_linecap="round")
         + path("M36 58 V40 A28 28 0 0 1 92 40 V58", fill="none", stroke="url(#metal)", stroke_width=12, stroke_linecap="round")
         + path("M44 30 A22 22 0 0 1 60 16", fill="none", stroke="#ffffff", stroke_width=3, stroke_linecap="round", opacity=0.8)
         + rect(20, 56, 88, 60, 12, fill="url(#orange)", stroke=OUTLINE, stroke_width=3.5)
         + rect(26, 60, 76, 16, 7, fill="url(#gloss)")
         + path("M64 78 m-8 0 a8 8 0 1 1 16 0 a8 8 0 0 1 -4 6.9 L70 100 H58 L60 84.9 A8 8 0 0 1 56 78 Z",
                fill="#3a1d06", stroke=OUTLINE, stroke_width=1.5)
         + "".join(circle(x, y, 3, fill="url(#rivet)", stroke="#5a3410", stroke_width=1)
                   for x, y in ((29, 65), (99, 65), (29, 107), (99, 107))))
    return group(s, transform=f"scale({f(k)})")


def grenade(size, hover):
    """The game's grenade seen upright, in a 100-unit box."""
    k = size / 100
    body = "url(#oliveH)" if hover else "url(#olive)"
    s = (ellipse(50, 95, 30, 5, fill="#000000", fill_opacity=0.3)
         + ellipse(50, 60, 31, 35, fill=body, stroke="#15171c", stroke_width=3)
         + path("M22 48 H78 M19.5 66 H80.5 M50 26 V95", stroke="#33401a", stroke_width=2.5, fill="none")
         + ellipse(40, 45, 10, 14, fill="#ffffff", fill_opacity=0.35)
         + rect(38, 14, 24, 16, 3, fill="url(#metal)", stroke="#15171c", stroke_width=2.5)
         + path("M62 18 C78 6 92 14 86 30", fill="none", stroke="#15171c", stroke_width=5.5, stroke_linecap="round")
         + path("M62 18 C78 6 92 14 86 30", fill="none", stroke="#dfe4e8", stroke_width=3, stroke_linecap="round")
         + circle(80, 34, 7, fill="none", stroke="#15171c", stroke_width=5)
         + circle(80, 34, 7, fill="none", stroke="#f4b13c", stroke_width=2.6))
    return group(s, transform=f"scale({f(k)})")


# ----------------------------------------------------------------------------- flags

def flag_de(w, h):
    return (rect(0, 0, w, h / 3, 0, fill="#1b1b1b") + rect(0, h / 3, w, h / 3, 0, fill="#d7261e")
            + rect(0, 2 * h / 3, w, h / 3 + 0.5, 0, fill="#f6c21c"))


def flag_uk(w, h):
    """The union flag's crosses on blue."""
    d = f"M0 0 L{f(w)} {f(h)} M{f(w)} 0 L0 {f(h)}"
    return (rect(0, 0, w, h, 0, fill="#233e8b")
            + path(d, stroke="#ffffff", stroke_width=h * 0.2)
            + path(d, stroke="#cf2434", stroke_width=h * 0.07)
            + path(f"M{f(w / 2)} 0 V{f(h)} M0 {f(h / 2)} H{f(w)}", stroke="#ffffff", stroke_width=h * 0.33)
            + path(f"M{f(w / 2)} 0 V{f(h)} M0 {f(h / 2)} H{f(w)}", stroke="#cf2434", stroke_width=h * 0.2))


def flag_ru(w, h):
    return (rect(0, 0, w, h / 3, 0, fill="#ffffff") + rect(0, h / 3, w, h / 3, 0, fill="#1c57a5")
            + rect(0, 2 * h / 3, w, h / 3 + 0.5, 0, fill="#d52b1e"))


def flag_fr(w, h):
    return (rect(0, 0, w / 3, h, 0, fill="#1f3f97") + rect(w / 3, 0, w / 3, h, 0, fill="#ffffff")
            + rect(2 * w / 3, 0, w / 3 + 0.5, h, 0, fill="#e1283b"))


FLAGS = {"de": flag_de, "uk": flag_uk, "ru": flag_ru, "fr": flag_fr}


def flag_button(w, h, which, lit, uid):
    """A waving flag in a rounded frame; `lit` marks hover or the chosen language."""
    fw, fh = w - 10, h - 10
    clip = f'<clipPath id="fc{uid}"><path d="M5 {f(6)} Q{f(5 + fw / 2)} 3 {f(5 + fw)} 7 V{f(5 + fh)} Q{f(5 + fw / 2)} {f(1 + fh)} 5 {f(4 + fh)} Z"/></clipPath>'
    flag = FLAGS[which](fw, fh)
    s = [clip, rect(1, 2.5, w - 2, h - 3, 7, fill="#000000", fill_opacity=0.3),
         rect(1, 1, w - 2, h - 3, 7, fill="url(#deep)", stroke=PANEL_EDGE, stroke_width=2),
         rect(1, 1, w - 2, h - 3, 7, fill="none", stroke="url(#rimGold)" if lit else "url(#rim)", stroke_width=2 if lit else 1.2),
         f'<g clip-path="url(#fc{uid})">' + group(flag, transform="translate(5 5)")
         + rect(5, 3, fw, fh + 4, 0, fill="url(#flagShade)") + "</g>"]
    if not lit:
        s.append(rect(5, 3, fw, fh + 4, 0, fill="#0b1230", fill_opacity=0.35))
    else:
        s.append(rect(3, 3, w - 6, h - 7, 5, fill="none", stroke="#fff6c8", stroke_width=1.2, stroke_opacity=0.9))
    return "".join(s)


# ----------------------------------------------------------------------------- scenery

class Rng:
    """A small linear congruential generator, so every drawing is the same on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0

    def range(self, a, b):
        return a + (b - a) * self.next()


def ridge(rng, x0, x1, base, amp, waves=4, step=8):
    phases = [(rng.range(0.5, 2.2) * (i + 1), rng.range(0, 6.28), amp / (i + 1) ** 1.1) for i in range(waves)]
    pts = []
    x = x0
    while x <= x1 + step:
        y = base + sum(a * math.sin(x / 160.0 * fr + ph) for fr, ph, a in phases)
        pts.append((x, y))
        x += step
    return pts


def hill_path(pts, bottom):
    d = f"M{f(pts[0][0])} {f(bottom)} " + " ".join(f"L{f(x)} {f(y)}" for x, y in pts)
    return d + f" L{f(pts[-1][0])} {f(bottom)} Z"


PALETTES = {
    "day": dict(sky=("#3d7fcf", "#7fb9ea", "#d9effa"), sun=("#fffbe6", 0.9), far="#8fb0cf", mid="#6f9a6a",
                near=("#7fc150", "#4c8a2c"), soil="#6b4a2b", cloud=0.85),
    "dusk": dict(sky=("#2b2f6e", "#a8578a", "#f6b26b"), sun=("#ffe3a8", 0.8), far="#6a5a8a", mid="#4a4b74",
                 near=("#3e6a4a", "#22402c"), soil="#3b2a22", cloud=0.55),
    "night": dict(sky=("#0b1233", "#1c2d63", "#3f5b96"), sun=("#e8f0ff", 0.5), far="#263a6a", mid="#1c2c52",
                  near=("#24483a", "#13281f"), soil="#221a16", cloud=0.3),
}


def cloud(cx, cy, s, opacity):
    return group(
        ellipse(cx, cy + 6 * s, 58 * s, 14 * s, fill="#000000", fill_opacity=0.05)
        + circle(cx - 30 * s, cy, 20 * s) + circle(cx, cy - 12 * s, 28 * s) + circle(cx + 30 * s, cy - 2 * s, 22 * s)
        + ellipse(cx, cy + 6 * s, 56 * s, 13 * s),
        fill="#ffffff", fill_opacity=opacity)


def scenery(uid, w, h, palette, seed, bleed=4, horizon=0.62, stars=False):
    """Sky, sun, clouds and three rows of hills over (0, 0, w, h), reaching `bleed` beyond it."""
    p = PALETTES[palette]
    rng = Rng(seed)
    x0, x1 = -bleed, w + bleed
    sky = _linear(f"sky{uid}", [(0, p["sky"][0], 1), (0.55, p["sky"][1], 1), (1, p["sky"][2], 1)])
    sun = _radial(f"sun{uid}", [(0, p["sun"][0], p["sun"][1]), (0.25, p["sun"][0], p["sun"][1] * 0.5), (1, p["sun"][0], 0)])
    near = _linear(f"near{uid}", [(0, p["near"][0], 1), (1, p["near"][1], 1)])
    s = [f"<defs>{sky}{sun}{near}</defs>",
         rect(x0, -bleed, w + 2 * bleed, h * horizon + 40, 0, fill=f"url(#sky{uid})"),
         circle(w * rng.range(0.6, 0.85), h * rng.range(0.12, 0.25), h * 0.4, fill=f"url(#sun{uid})")]
    if stars:
        for _ in range(70):
            s.append(circle(rng.range(0, w), rng.range(0, h * 0.45), rng.range(0.6, 1.6), fill="#ffffff",
                            fill_opacity=rng.range(0.3, 0.9)))
    for _ in range(5):
        s.append(cloud(rng.range(0, w), rng.range(h * 0.08, h * 0.35), rng.range(0.6, 1.3), p["cloud"]))
    far = ridge(rng, x0, x1, h * (horizon - 0.06), h * 0.06, step=12)
    mid = ridge(rng, x0, x1, h * (horizon + 0.04), h * 0.05, step=10)
    nr = ridge(rng, x0, x1, h * (horizon + 0.16), h * 0.045, step=8)
    s.append(path(hill_path(far, h + bleed), fill=p["far"]))
    s.append(path(hill_path(mid, h + bleed), fill=p["mid"]))
    s.append(path(hill_path(nr, h + bleed), fill=f"url(#near{uid})"))
    # The soil under the grass of the near row.
    soil = [(x, y + 22) for x, y in nr]
    s.append(path(hill_path(soil, h + bleed), fill=p["soil"]))
    s.append(path("M" + " L".join(f"{f(x)} {f(y + 22)}" for x, y in nr), fill="none", stroke="#000000",
                  stroke_opacity=0.25, stroke_width=3))
    # Layers of the ground and stones in it.
    for depth, op in ((70, 0.12), (135, 0.09), (200, 0.07)):
        wob = ridge(rng, x0, x1, 0, 9, waves=2, step=16)
        pts = [(x, nr[min(len(nr) - 1, int((x - x0) / 8))][1] + depth + dy) for x, dy in wob]
        s.append(path("M" + " L".join(f"{f(x)} {f(y)}" for x, y in pts), fill="none", stroke="#000000",
                      stroke_opacity=op, stroke_width=7, stroke_linecap="round"))
    for _ in range(22):
        x = rng.range(x0, x1)
        top = nr[min(len(nr) - 1, int((x - x0) / 8))][1] + 40
        if top > h:
            continue
        y = rng.range(top, h + 10)
        r = rng.range(4, 11)
        s.append(ellipse(x, y, r * 1.4, r, fill="#000000", fill_opacity=0.22))
        s.append(ellipse(x - r * 0.3, y - r * 0.3, r * 0.6, r * 0.35, fill="#ffffff", fill_opacity=0.12))
    return "".join(s), nr, mid


def vignette(w, h, bleed=4):
    return rect(-bleed, -bleed, w + 2 * bleed, h + 2 * bleed, 0, fill="url(#vignette)")
