"""The help book: the pictures of its pages and the book "Hilfe\\hilfe.hlp" that lays the texts
over them.

Each page is 600 x 450 in the help screen's reference layout. Its picture is drawn 1.6 times
that size into the top left of a 1024 x 1024 image (sharp on the largest screens) and holds no
text: every word on a page is a text box of the book naming a language key, so one picture
serves every language. The boxes lie on the panels and bands the pictures draw for them.

    python3 tools/menuart/helpart.py --out GEN [--list]

writes GEN/Hilfe/seiteNN.svg (rasterised by the build beside them) and GEN/Hilfe/hilfe.hlp; the
build runs it into its generated content folder. --list prints the pictures' SVG files relative
to GEN and writes nothing.
"""
import argparse
import os
import re

import shapes as S
from backgrounds import BLEED, _load, _unique_ids, projectile, ridge_y, soldier, crater

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

PW, PH = 600, 450
ZOOM = 1.6
CANVAS = 1024

# Where a scene page puts its picture window and its text panel.
WINDOW = (14, 58, 572, 176)
TEXT_PANEL = (12, 244, 576, 198)
TEXT_BOX = (30, 254, 570, 432)
TITLE_BOX = (24, 6, 576, 50)

CREAM = "FFFFF3D2"
GOLD = "FFFFD35A"
TITLE_FONT = ("Roboto Condensed", 32, 700)
NAME_FONT = ("Roboto Condensed", 21, 700)
BODY_FONT = ("Arial", 20, 400)
SMALL_FONT = ("Arial", 17, 400)

WEAPON_ICONS = {
    "BAZOOKA": "icons.frames/00_bazooka", "LENKRAKETE": "icons.frames/01_lenkrakete",
    "GRANATE": "icons.frames/02_granate", "GEWEHR": "icons.frames/03_gewehr", "DYNAMIT": "icons.frames/04_dynamit",
    "MINE": "icons.frames/05_mine", "GASGRANATE": "icons.frames/06_gasgranate",
    "LUFTSCHLAG": "icons_luft.frames/00_luftschlag", "ARMAGEDDON": "icons_luft.frames/01_armageddon",
    "FLUGZEUG": "icons_luft.frames/02_flugzeug", "AUTO": "icons_luft.frames/03_auto",
    "JETPACK": "icons_luft.frames/04_jetpack", "BAUEN": "icons_luft.frames/05_bauen",
    "BEAMER": "icons_werkzeug.frames/00_beamer", "TELEPORT": "icons_werkzeug.frames/01_teleport",
    "WURMWECHSEL": "icons_werkzeug.frames/02_wurmwechsel", "SCHILD": "icons_werkzeug.frames/03_schild",
    "RAUSCH": "icons_werkzeug.frames/04_rausch", "SCHLAEGER": "icons_werkzeug.frames/05_schlaeger",
    "FLAMMENWERFER": "icons_werkzeug.frames/06_flammenwerfer", "EROSION": "icons_werkzeug.frames/07_erosion",
    "LAEUFER": "icons_werkzeug.frames/08_laeufer",
}

_uid = [0]


def uid():
    _uid[0] += 1
    return f"h{_uid[0]}_"


def art(rel, x, y, scale=1.0, rotate=0.0, mirror=False, opacity=None):
    """A drawing of the game's art (path under data/art, without .svg) with its top left corner,
    before turning, at (x, y)."""
    body = _unique_ids(_load(rel + ".svg"), uid())
    sx = -scale if mirror else scale
    t = f"translate({S.f(x)} {S.f(y)}) rotate({S.f(rotate)}) scale({S.f(sx)} {S.f(scale)})"
    return S.group(body, transform=t, opacity=opacity)


def art_size(rel):
    with open(os.path.join(ROOT, "data", "art", rel + ".svg"), encoding="utf-8") as f:
        m = re.search(r'<svg[^>]*width="([0-9.]+)"[^>]*height="([0-9.]+)"', f.read())
    return float(m.group(1)), float(m.group(2))


def arc(x0, y0, x1, y1, lift, **kw):
    cx, cy = (x0 + x1) / 2, min(y0, y1) - lift
    return S.path(f"M{S.f(x0)} {S.f(y0)} Q{S.f(cx)} {S.f(cy)} {S.f(x1)} {S.f(y1)}", fill="none", **kw)


def dashed_arc(x0, y0, x1, y1, lift, colour="#fff3d2"):
    return arc(x0, y0, x1, y1, lift, stroke=colour, stroke_width=2.5, stroke_dasharray="7 6", stroke_opacity=0.9,
               stroke_linecap="round")


def arrow_head(x, y, angle, size=10, colour="#fff3d2"):
    return S.group(S.path(f"M0 0 L{-size} {-size * 0.6} L{-size * 0.7} 0 L{-size} {size * 0.6} Z", fill=colour),
                   transform=f"translate({S.f(x)} {S.f(y)}) rotate({S.f(angle)})")


def key_cap(x, y, w, glyph):
    """A key of the keyboard with a drawn sign (no letters: the page's text names the keys)."""
    s = [S.rect(x, y + 3, w, 30, 6, fill="#000000", fill_opacity=0.35),
         S.rect(x, y, w, 30, 6, fill="url(#cream)", stroke="#5a4a30", stroke_width=1.5)]
    cx, cy = x + w / 2, y + 15
    if glyph in ("left", "right", "up", "down"):
        angle = {"right": 0, "down": 90, "left": 180, "up": 270}[glyph]
        s.append(S.group(S.path("M-7 -3 H2 V-8 L9 0 L2 8 V3 H-7 Z", fill="#3b2f1c"),
                         transform=f"translate({S.f(cx)} {S.f(cy)}) rotate({angle})"))
    elif glyph == "space":
        s.append(S.path(f"M{S.f(x + 10)} {S.f(cy - 2)} V{S.f(cy + 5)} H{S.f(x + w - 10)} V{S.f(cy - 2)}", fill="none",
                        stroke="#3b2f1c", stroke_width=2.5))
    elif glyph == "enter":
        s.append(S.path(f"M{S.f(cx + 8)} {S.f(cy - 8)} V{S.f(cy + 3)} H{S.f(cx - 6)}", fill="none", stroke="#3b2f1c",
                        stroke_width=2.5))
        s.append(arrow_head(cx - 8, cy + 3, 180, 7, "#3b2f1c"))
    elif glyph == "back":
        s.append(S.path(f"M{S.f(cx + 9)} {S.f(cy)} H{S.f(cx - 6)}", stroke="#3b2f1c", stroke_width=2.5))
        s.append(arrow_head(cx - 8, cy, 180, 7, "#3b2f1c"))
    return "".join(s)


def mouse(x, y, button):
    """A mouse seen from above with one button lit (left, right or middle)."""
    s = [S.ellipse(x + 1, y + 3, 21, 30, fill="#000000", fill_opacity=0.35),
         S.ellipse(x, y, 21, 30, fill="url(#cream)", stroke="#5a4a30", stroke_width=1.5),
         S.path(f"M{S.f(x - 21)} {S.f(y - 4)} H{S.f(x + 21)} M{S.f(x)} {S.f(y - 30)} V{S.f(y - 4)}", stroke="#5a4a30",
                stroke_width=1.5)]
    if button == "left":
        s.append(S.path(f"M{S.f(x - 1)} {S.f(y - 29)} A20 28 0 0 0 {S.f(x - 20)} {S.f(y - 5)} H{S.f(x - 1)} Z", fill="#ff9a3c"))
    elif button == "right":
        s.append(S.path(f"M{S.f(x + 1)} {S.f(y - 29)} A20 28 0 0 1 {S.f(x + 20)} {S.f(y - 5)} H{S.f(x + 1)} Z", fill="#ff9a3c"))
    else:
        s.append(S.rect(x - 3, y - 24, 6, 12, 3, fill="#ff9a3c", stroke="#5a4a30", stroke_width=1))
    return "".join(s)


def window(body, palette, seed, stars=False, horizon=0.5):
    """The picture window of a scene page: scenery with the page's drawing over it, clipped."""
    x, y, w, h = WINDOW
    u = uid()
    scene, near, _ = S.scenery(u, w, h, palette, seed, bleed=0, horizon=horizon, stars=stars)
    clip = f'<clipPath id="{u}clip"><rect x="0" y="0" width="{w}" height="{h}" rx="12"/></clipPath>'
    inner = S.group(scene + body(near, w, h), clip_path=f"url(#{u}clip)")
    return (f"<defs>{clip}</defs>" + S.rect(x + 1, y + 4, w, h, 12, fill="#000000", fill_opacity=0.35)
            + S.group(inner, transform=f"translate({x} {y})")
            + S.rect(x, y, w, h, 12, fill="none", stroke=S.PANEL_EDGE, stroke_width=5)
            + S.rect(x, y, w, h, 12, fill="none", stroke="url(#rim)", stroke_width=2.5))


def page_frame():
    return (S.rect(0, 0, PW, PH, 0, fill="url(#deep)") + S.rect(0, 0, PW, 140, 0, fill="url(#glow)")
            + S.band(18, 8, 564, 42, opacity=0.7))


# ----------------------------------------------------------------------------- the book's blocks

def font_block(font, colour):
    name, height, weight = font
    return (f'\t\t\t<FONT> <NAME> "{name}" <\\NAME> <HEIGHT> "{height}" <\\HEIGHT> <THICKNESS> "{weight}" <\\THICKNESS> '
            f'<COLOR> "{colour}" <\\COLOR> <\\FONT>\n')


def rect_block(key, box, font, colour, fmt=("H_LEFT", "V_TOP"), ring=None):
    s = "\t\t<RECT>\n"
    s += f'\t\t\t<TEXTID> "{key}" <\\TEXTID>\n'
    s += "\t\t\t<FORMAT> " + " ".join(f'"{w}"' for w in fmt) + " <\\FORMAT>\n"
    s += "\t\t\t<TEX_RECT> " + " ".join(f'"{v}"' for v in box) + " <\\TEX_RECT>\n"
    if ring:
        s += (f'\t\t\t<UMRANDUNG> <RADIUS> "{ring[0]}" <\\RADIUS> <SAMPLES> "12" <\\SAMPLES> <RINGS> "1" <\\RINGS> '
              f'<BACK_COLOR> "{ring[1]}" <\\BACK_COLOR> <\\UMRANDUNG>\n')
    s += font_block(font, colour)
    s += "\t\t<\\RECT>\n"
    return s


def title_rect(key):
    return rect_block(key, TITLE_BOX, TITLE_FONT, CREAM, ("H_CENTER", "V_CENTER"), ring=("2", "C0000000"))


# ----------------------------------------------------------------------------- scenes

def scene_goal(near, w, h):
    yl, yr = ridge_y(near, 110), ridge_y(near, 470)
    s = [dashed_arc(140, yl - 48, 440, yr - 30, 120), projectile("00_rakete", 300, 40, 1.4, 8),
         crater(480, yr + 10, 30), art("texturen/animationen/explosion.frames/02", 440, yr - 70, 1.4),
         soldier(113, 110, yl + 4, 1.15, "red", uid()), soldier(0, 380, ridge_y(near, 380) + 4, 1.05, "blue", uid(), mirror=True),
         soldier(0, 540, ridge_y(near, 540) + 4, 1.05, "blue", uid(), mirror=True),
         soldier(0, 40, ridge_y(near, 40) + 4, 1.0, "red", uid())]
    return "".join(s)


def scene_move(near, w, h):
    x0 = 90
    y0 = ridge_y(near, x0)
    s = [soldier(6, x0, y0 + 4, 1.15, "green", uid()),
         dashed_arc(x0 + 20, y0 - 40, 250, ridge_y(near, 250) - 40, 40), arrow_head(250, ridge_y(near, 250) - 40, 60),
         dashed_arc(290, ridge_y(near, 290) - 40, 380, ridge_y(near, 380) - 40, 110),
         arrow_head(380, ridge_y(near, 380) - 40, 75),
         soldier(21, 335, ridge_y(near, 335) - 30, 1.15, "green", uid()),
         key_cap(400, 14, 40, "left"), key_cap(446, 14, 40, "right"), key_cap(492, 14, 62, "enter"),
         key_cap(446, 52, 62, "back")]
    return "".join(s)


def scene_aim(near, w, h):
    x0 = 150
    y0 = ridge_y(near, x0)
    cx, cy = x0 + 6, y0 - 46
    s = []
    for i in range(7):
        a = -80 + i * 13
        import math
        r = 70 + i * 4
        s.append(S.circle(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a)), 3, fill="#fff3d2",
                          fill_opacity=0.4 + i * 0.08))
    s += [dashed_arc(cx + 40, cy - 30, 470, ridge_y(near, 470) - 20, 130, "#ffd35a"),
          soldier(112, x0, y0 + 4, 1.2, "yellow", uid()),
          S.rect(60, 10, 220, 22, 11, fill="#000000", fill_opacity=0.45, stroke="url(#rim)", stroke_width=2),
          S.rect(64, 14, 150, 14, 7, fill="url(#windBar)"),
          key_cap(300, 6, 40, "up"), key_cap(300, 40, 40, "down"), key_cap(350, 22, 110, "space"),
          mouse(520, 50, "left")]
    return "".join(s)


def scene_store(near, w, h):
    s = [S.rect(0, 0, w, h, 0, fill="#000000", fill_opacity=0.35)]
    cols = [["00_bazooka", "01_lenkrakete", "02_granate"], ["04_dynamit", "05_mine"], ["00_luftschlag", "02_flugzeug"],
            ["05_schlaeger", "06_flammenwerfer"], ["04_jetpack", "01_teleport", "03_schild"]]
    folders = ["icons.frames", "icons.frames", "icons_luft.frames", "icons_werkzeug.frames", None]
    tools = {"04_jetpack": "icons_luft.frames", "01_teleport": "icons_werkzeug.frames", "03_schild": "icons_werkzeug.frames"}
    s.append(S.panel(150, 8, 300, 160, r=14, rivets=False))
    for c, names in enumerate(cols):
        for r, n in enumerate(names):
            x, y = 164 + c * 56, 20 + r * 48
            s.append(S.well(x, y, 46, 44, r=8))
            folder = folders[c] or tools[n]
            s.append(art(f"texturen/waffen/{folder}/{n}", x + 2, y + 1, 0.66))
    s.append(S.rect(162, 18, 50, 48, 9, fill="none", stroke="#ffd35a", stroke_width=3))
    s.append(art("texturen/ui/cursor", 196, 46, 1.2))
    s.append(soldier(0, 80, ridge_y(near, 80) + 4, 1.1, "blue", uid()))
    s.append(mouse(520, 60, "right"))
    s.append(mouse(520, 140, "middle"))
    return "".join(s)


def scene_field(near, w, h):
    s = []
    # A crate on its way down, a shield around a soldier, and a pair of gates.
    s.append(S.path("M70 10 L60 60 M110 10 L120 60", stroke="#fff3d2", stroke_opacity=0.5, stroke_width=1.5))
    s.append(S.path("M50 22 Q90 -10 130 22 Z", fill="#e9e2c8", stroke="#5a4a30", stroke_width=1.5))
    s.append(art("texturen/animationen/kisten.frames/00_bonuskiste", 60, 56, 1.9))
    s.append(art("texturen/animationen/kisten.frames/01_munikiste", 130, ridge_y(near, 150) - 56, 1.7))
    xs = 280
    s.append(soldier(0, xs, ridge_y(near, xs) + 4, 1.05, "green", uid()))
    s.append(art("texturen/animationen/kraftfeld.frames/00_schild", xs - 64, ridge_y(near, xs) - 110, 1.0, opacity=0.85))
    for gx in (400, 520):
        s.append(art("texturen/animationen/teleporter.frames/04_farbe", gx - 24, ridge_y(near, gx) - 92, 0.75))
    s.append(dashed_arc(412, ridge_y(near, 400) - 100, 520, ridge_y(near, 520) - 100, 40))
    s.append(arrow_head(522, ridge_y(near, 520) - 100, 80))
    return "".join(s)


def scene_weather(near, w, h):
    s = []
    water_y = h - 46
    s.append(S.rect(0, water_y, w, 50, 0, fill="#2f7fc4", fill_opacity=0.85))
    s.append(S.path("M0 " + S.f(water_y) + " " + " ".join(
        f"Q{S.f(x + 12)} {S.f(water_y - 6)} {S.f(x + 24)} {S.f(water_y)}" for x in range(0, int(w), 24)),
        fill="none", stroke="#d8f0ff", stroke_width=2.5))
    # The wind gauge and the shot it bends.
    s.append(S.rect(186, 8, 200, 20, 10, fill="#000000", fill_opacity=0.5, stroke="url(#rim)", stroke_width=2))
    s.append(S.rect(286, 12, 80, 12, 6, fill="url(#windBar)"))
    s.append(arrow_head(372, 18, 0, 12, "#ffd35a"))
    x0 = 90
    y0 = ridge_y(near, x0)
    s.append(soldier(113, x0, y0 + 4, 1.1, "red", uid()))
    s.append(arc(x0 + 30, y0 - 50, 320, y0 - 40, 110, stroke="#fff3d2", stroke_width=2, stroke_dasharray="4 6",
                 stroke_opacity=0.5))
    s.append(dashed_arc(x0 + 30, y0 - 50, 400, ridge_y(near, 400) - 10, 110, "#ffd35a"))
    s.append(soldier(0, 470, water_y + 6, 1.0, "blue", uid(), mirror=True))
    s.append(S.circle(470, water_y - 8, 4, fill="#d8f0ff", fill_opacity=0.8))
    s.append(S.circle(480, water_y - 22, 3, fill="#d8f0ff", fill_opacity=0.6))
    return "".join(s)


def scene_game(near, w, h):
    s = [S.rect(0, 0, w, h, 0, fill="#000000", fill_opacity=0.3)]
    for i, (pal, seed) in enumerate((("day", 3), ("dusk", 7), ("night", 11))):
        x = 24 + i * 130
        u = uid()
        mini, _, _ = S.scenery(u, 112, 84, pal, seed, bleed=0, horizon=0.5, stars=pal == "night")
        clip = f'<defs><clipPath id="{u}c"><rect width="112" height="84" rx="8"/></clipPath></defs>'
        s.append(clip + S.group(S.group(mini, clip_path=f"url(#{u}c)"), transform=f"translate({x} 20)"))
        s.append(S.rect(x, 20, 112, 84, 8, fill="none", stroke="url(#rim)", stroke_width=2.5))
        if i == 2:
            s.append(S.rect(x, 20, 112, 84, 8, fill="#000000", fill_opacity=0.5))
            s.append(art("texturen/ui/icons.frames/05_lock", x + 28, 34, 0.9))
        else:
            s.append(S.circle(x + 98, 34, 11, fill="#5cc23a", stroke=S.GREEN_EDGE, stroke_width=2))
            s.append(S.path(f"M{x + 92} 34 L{x + 97} 39 L{x + 105} 29", fill="none", stroke="#ffffff", stroke_width=2.5))
        if i < 2:
            s.append(arrow_head(x + 124, 62, 0, 10))
    s.append(S.panel(418, 12, 144, 150, r=12, rivets=False))
    for r, icon in enumerate(("00_human", "02_easy", "03_medium", "04_hard")):
        s.append(art(f"texturen/ui/icons.frames/{icon}", 430 + (r % 2) * 64, 24 + (r // 2) * 66, 0.8))
    s.append(soldier(0, 120, 166, 0.95, "yellow", uid()))
    s.append(soldier(0, 300, 166, 0.95, "green", uid(), mirror=True))
    return "".join(s)


def scene_tips(near, w, h):
    s = [soldier(0, 130, ridge_y(near, 130) + 4, 1.1, "red", uid()),
         soldier(0, 420, ridge_y(near, 420) + 4, 1.1, "blue", uid(), mirror=True),
         S.rect(0, 0, w, h, 0, fill="#000000", fill_opacity=0.45),
         S.circle(w / 2, h / 2, 46, fill="url(#deep)", stroke="url(#rim)", stroke_width=3),
         S.rect(w / 2 - 17, h / 2 - 22, 12, 44, 3, fill="#fff3d2"),
         S.rect(w / 2 + 5, h / 2 - 22, 12, 44, 3, fill="#fff3d2"),
         key_cap(40, 20, 46, "back")]
    # The escape key: a cap with a small door sign instead of its letters.
    s[-1] = (S.rect(40, 23, 50, 30, 6, fill="#000000", fill_opacity=0.35)
             + S.rect(40, 20, 50, 30, 6, fill="url(#cream)", stroke="#5a4a30", stroke_width=1.5)
             + S.path("M54 28 H70 V42 H54 Z M70 35 H80", fill="none", stroke="#3b2f1c", stroke_width=2.2)
             + arrow_head(82, 35, 0, 6, "#3b2f1c"))
    for i, icon in enumerate(("15_help", "14_options", "12_sound")):
        s.append(art(f"texturen/ui/icons.frames/{icon}", 420 + i * 48, 14, 0.6))
    return "".join(s)


def scene_air(near, w, h):
    s = [art("texturen/animationen/luftangriff.frames/02_flugzeug", 380, 8, 1.6, mirror=True)]
    for i in range(5):
        s.append(art("texturen/animationen/luftangriff.frames/00_luftbombe", 120 + i * 58, 40 + i * 14, 0.8, rotate=70))
    s.append(art("texturen/animationen/explosion.frames/03", 150, ridge_y(near, 180) - 60, 1.3))
    s.append(crater(250, ridge_y(near, 250) + 8, 26))
    s.append(soldier(0, 470, ridge_y(near, 470) + 4, 1.0, "green", uid(), mirror=True))
    return "".join(s)


def scene_close(near, w, h):
    x0 = 140
    y0 = ridge_y(near, x0)
    s = [soldier(0, x0, y0 + 4, 1.15, "yellow", uid()),
         art("texturen/waffen/icons_werkzeug.frames/05_schlaeger", x0 + 14, y0 - 64, 0.55, rotate=20),
         dashed_arc(x0 + 60, y0 - 60, 380, ridge_y(near, 380) - 60, 60),
         soldier(22, 300, y0 - 40, 1.1, "blue", uid(), mirror=True),
         art("texturen/waffen/icons_werkzeug.frames/06_flammenwerfer", 450, ridge_y(near, 480) - 60, 0.8)]
    return "".join(s)


def scene_explosives(near, w, h):
    x0 = 110
    y0 = ridge_y(near, x0)
    s = [projectile("04_dynamit", x0 + 60, y0 - 8, 1.2, 0), soldier(12, x0 - 30, y0 + 4, 1.1, "red", uid(), mirror=True),
         art("texturen/animationen/auto.frames/00", 260, ridge_y(near, 290) - 30, 1.0),
         projectile("05_mine", 420, ridge_y(near, 420) - 14, 1.1, 0),
         soldier(6, 500, ridge_y(near, 500) + 4, 1.0, "blue", uid(), mirror=True)]
    return "".join(s)


def scene_tools(near, w, h):
    x0 = 120
    y0 = ridge_y(near, x0)
    s = [art("texturen/bauen/rampe", 300, ridge_y(near, 330) - 40, 0.8),
         soldier(0, x0, y0 + 4, 1.05, "green", uid()),
         dashed_arc(x0 + 10, y0 - 60, 470, ridge_y(near, 470) - 60, 50),
         art("texturen/animationen/teleport.frames/02", 440, ridge_y(near, 470) - 90, 1.0)]
    return "".join(s)


def scene_tools2(near, w, h):
    xs = 150
    s = [soldier(0, xs, ridge_y(near, xs) + 4, 1.05, "red", uid()),
         art("texturen/animationen/kraftfeld.frames/00_schild", xs - 64, ridge_y(near, xs) - 110, 1.0, opacity=0.85),
         soldier(0, 330, ridge_y(near, 330) + 4, 1.05, "red", uid()),
         S.path(f"M300 {S.f(ridge_y(near, 330) - 110)} l10 -14 l10 14 Z", fill="#ffd35a"),
         soldier(0, 480, ridge_y(near, 480) + 4, 1.05, "blue", uid(), mirror=True)]
    return "".join(s)


# ----------------------------------------------------------------------------- pages

def scene_page(title, text, scene, palette, seed, stars=False):
    svg = page_frame() + window(scene, palette, seed, stars) + S.panel(*TEXT_PANEL, r=16)
    book = title_rect(title) + rect_block(text, TEXT_BOX, BODY_FONT, CREAM, ("H_LEFT", "V_CENTER"))
    return svg, book


def weapons_page(title, names, extra=None):
    """Rows of a weapon's icon, its name and what it does; a drawing under them when there is room."""
    top = 58
    row = 64 if extra else 76
    svg = [page_frame()]
    book = title_rect(title)
    for i, n in enumerate(names):
        y = top + i * row
        svg.append(S.rect(14, y + 2, 572, row - 6, 12, fill="#000000", fill_opacity=0.28))
        icon = 44 if row < 60 else 52
        svg.append(S.well(22, y + (row - 4 - icon) / 2, icon + 4, icon, r=8))
        svg.append(art("texturen/waffen/" + WEAPON_ICONS[n], 24, y + (row - 4 - icon) / 2, icon / 64.0))
        x = 36 + icon
        svg.append(S.path(f"M{x + 163} {S.f(y + 10)} V{S.f(y + row - 14)}", stroke="#fff3d2", stroke_opacity=0.25,
                          stroke_width=1.5))
        book += rect_block("WAFFE_" + n, (x, y + 2, x + 158, y + row - 6), NAME_FONT, GOLD, ("H_LEFT", "V_CENTER"))
        book += rect_block("HILFE_W_" + n, (x + 172, y + 2, 578, y + row - 6), SMALL_FONT, CREAM, ("H_LEFT", "V_CENTER"))
    if extra:
        palette, seed, scene = extra
        y = top + len(names) * row + 6
        u = uid()
        w, h = 572, PH - y - 10
        art_, near, _ = S.scenery(u, w, h, palette, seed, bleed=0, horizon=0.45)
        clip = f'<defs><clipPath id="{u}c"><rect width="{w}" height="{h}" rx="12"/></clipPath></defs>'
        svg.append(clip + S.group(S.group(art_ + scene(near, w, h), clip_path=f"url(#{u}c)"),
                                  transform=f"translate(14 {S.f(y)})"))
        svg.append(S.rect(14, y, w, h, 12, fill="none", stroke="url(#rim)", stroke_width=2.5))
    return "".join(svg), book


def pages():
    return [
        scene_page("HILFE_ZIEL_TITEL", "HILFE_ZIEL_TEXT", scene_goal, "day", 4),
        scene_page("HILFE_BEWEGEN_TITEL", "HILFE_BEWEGEN_TEXT", scene_move, "day", 9),
        scene_page("HILFE_ZIELEN_TITEL", "HILFE_ZIELEN_TEXT", scene_aim, "dusk", 12),
        scene_page("WAFFENLAGER", "HILFE_LAGER_TEXT", scene_store, "night", 15, stars=True),
        weapons_page("KATEGORIE_GESCHOSSE", ["BAZOOKA", "LENKRAKETE", "GRANATE", "GASGRANATE", "GEWEHR"]),
        weapons_page("KATEGORIE_SPRENG", ["DYNAMIT", "MINE", "AUTO", "LAEUFER"], ("day", 21, scene_explosives)),
        weapons_page("KATEGORIE_LUFT", ["LUFTSCHLAG", "ARMAGEDDON", "FLUGZEUG"], ("dusk", 23, scene_air)),
        weapons_page("KATEGORIE_NAHKAMPF", ["SCHLAEGER", "FLAMMENWERFER", "EROSION"], ("day", 27, scene_close)),
        weapons_page("KATEGORIE_WERKZEUG", ["JETPACK", "TELEPORT", "BEAMER", "BAUEN"], ("day", 29, scene_tools)),
        weapons_page("KATEGORIE_WERKZEUG", ["SCHILD", "WURMWECHSEL", "RAUSCH"], ("night", 30, scene_tools2)),
        scene_page("HILFE_FELD_TITEL", "HILFE_FELD_TEXT", scene_field, "day", 31),
        scene_page("HILFE_WETTER_TITEL", "HILFE_WETTER_TEXT", scene_weather, "dusk", 33),
        scene_page("HILFE_SPIEL_TITEL", "HILFE_SPIEL_TEXT", scene_game, "night", 35, stars=True),
        scene_page("HILFE_TIPPS_TITEL", "HILFE_TIPPS_TEXT", scene_tips, "day", 37),
    ]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", required=True, help="the generated content folder the pictures and the book go to")
    ap.add_argument("--list", action="store_true", help="print the pictures' SVG files under --out and write nothing")
    args = ap.parse_args()
    book_pages = pages()
    if args.list:
        for i in range(1, len(book_pages) + 1):
            print(f"Hilfe/seite{i:02d}.svg")
        return
    art = os.path.join(args.out, "Hilfe")
    os.makedirs(art, exist_ok=True)
    for old in os.listdir(art):
        if old.startswith("seite") and old.endswith(".svg"):
            os.remove(os.path.join(art, old))
    book = ["<>\n \t<\\>\n",
            "The help book: one PAGE per page, its picture (the same for both languages: the pictures hold no\n",
            "text) and its text boxes; made by tools/menuart/helpart.py, which draws the pictures to fit them.\n",
            "<HILFE>\n"]
    for i, (svg, rects) in enumerate(book_pages, 1):
        name = f"seite{i:02d}"
        doc = (f'<?xml version="1.0" encoding="UTF-8"?>\n<!-- Help page {i}: drawn by tools/menuart/helpart.py. -->\n'
               f'<svg xmlns="http://www.w3.org/2000/svg" width="{CANVAS}" height="{CANVAS}" viewBox="0 0 {CANVAS} {CANVAS}">'
               f"{S.defs()}<g transform=\"scale({ZOOM})\">{svg}</g></svg>\n")
        with open(os.path.join(art, name + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(doc)
        w, h = int(PW * ZOOM), int(PH * ZOOM)
        book.append("\t<PAGE>\n")
        book.append(f'\t\t<TEXTUR_DEU> "Hilfe\\{name}.png" <\\TEXTUR_DEU>\n')
        book.append(f'\t\t<TEXTUR_ENG> "Hilfe\\{name}.png" <\\TEXTUR_ENG>\n')
        book.append(f'\t\t<TEXTUR_RECT> "0" "0" "{w}" "{h}" <\\TEXTUR_RECT>\n')
        book.append(rects)
        book.append("\t<\\PAGE>\n")
    book.append("<\\HILFE>\n")
    with open(os.path.join(args.out, "Hilfe", "hilfe.hlp"), "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(book))


if __name__ == "__main__":
    main()
