"""The screens' backgrounds and the border bands, laid out in the 1024 x 768 reference layout.

Every panel, well and socket here lies under the elements that the screens place on it (the
positions of the screens' element tables); the screens draw their texts with fonts.
"""
import os
import re

import shapes as S

W, H = 1024, 768
BLEED = 4
HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.normpath(os.path.join(HERE, "..", "..", "data", "art"))


# ----------------------------------------------------------------------------- building blocks

def title_banner(w=500):
    """The plaque at the top centre under the screen's title."""
    x = (W - w) / 2
    return S.panel(x, -24, w, 92, r=20, rivets=False) + S.divider(x + 24, x + w - 24, 60)


def corner_socket():
    """The recess of the back, close or exit button at (954, 16)."""
    return S.socket(954 + 32.5, 16 + 32.5, 37)


def start_corner(label=True):
    """The tab under the start or OK button at (944, 701), with a band for the label over the
    button where the button has one: inside the layout's right edge, rising from its bottom."""
    top = 648 if label else 690
    return (S.panel(906, top, 114, 780 - top, r=22, rivets=False)
            + (S.band(914, 659, 98, 38) if label else "") + S.socket(944 + 32.5, 701 + 32.5, 36))


def menu_plate(w, h, hover, x=0, y=0):
    """A plate of the main page's menu: slate blue with a bronze rim and two rivets."""
    grad = "url(#slateH)" if hover else "url(#slate)"
    r = min(16, h / 2 - 4)
    s = [S.rect(x + 3, y + 6, w - 6, h - 9, r, fill="#000000", fill_opacity=0.38),
         S.rect(x + 3, y + 3, w - 6, h - 9, r, fill=grad, stroke=S.SLATE_EDGE, stroke_width=2.5),
         S.rect(x + 6, y + 6, w - 12, h - 15, max(r - 3, 2), fill="none",
                stroke="url(#rimGold)" if hover else "url(#rim)", stroke_width=2.4 if hover else 1.5),
         S.rect(x + 14, y + 8, w - 28, (h - 15) * 0.34, 8, fill="url(#gloss)")]
    for rx in (x + 16, x + w - 16):
        s.append(S.circle(rx, y + (h - 3) / 2 + 1, 3.4, fill="url(#rivet)", stroke="#4a3312", stroke_width=1))
    return "".join(s)


def list_slots(x, y, rows=10):
    """Faint places of a team list's rows (316 x 45, 54 apart), so a short list looks meant."""
    return "".join(S.rect(x, y + 54 * k, 316, 45, 10, fill="#ffffff", fill_opacity=0.035, stroke="#ffffff",
                          stroke_opacity=0.06, stroke_width=1) for k in range(rows))


def veil():
    return S.rect(-BLEED, -BLEED, W + 2 * BLEED, H + 2 * BLEED, 0, fill="url(#veil)")


_frame_cache = {}


def _load(rel):
    if rel not in _frame_cache:
        with open(os.path.join(ART, rel), encoding="utf-8") as f:
            text = f.read()
        text = re.sub(r"<\?xml[^>]*\?>", "", text)
        text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
        text = re.sub(r"<svg[^>]*>", "", text, count=1).replace("</svg>", "")
        _frame_cache[rel] = text
    return _frame_cache[rel]


def _unique_ids(text, prefix):
    ids = re.findall(r'id="([^"]+)"', text)
    for i in ids:
        text = text.replace(f'id="{i}"', f'id="{prefix}{i}"').replace(f"url(#{i})", f"url(#{prefix}{i})")
    return text


TEAM_COLOURS = {
    "red": ("#ffb0a4", "#e0503f", "#8a2218"),
    "blue": ("#b6d6ff", "#4a8ae0", "#1d4690"),
    "yellow": ("#fff2a8", "#f0c030", "#9a7010"),
    "green": ("#c8f2a0", "#5cb83a", "#2a6a18"),
}


def soldier(frame, x, y, scale, colour, uid, mirror=False):
    """The worm of the game: frame `frame` of its sheets with its team layer in a colour; (x, y)
    is where its feet stand."""
    team = _load(f"texturen/worm/worm_team.frames/{frame:03d}.svg")
    body = _load(f"texturen/worm/worm.frames/{frame:03d}.svg")
    a, b, c = TEAM_COLOURS[colour]
    team = re.sub(r'<linearGradient id="teamShade"[^>]*>.*?</linearGradient>',
                  f'<linearGradient id="teamShade" x1="0" y1="0" x2="0.4" y2="1"><stop offset="0" stop-color="{a}"/>'
                  f'<stop offset="0.55" stop-color="{b}"/><stop offset="1" stop-color="{c}"/></linearGradient>',
                  team, flags=re.S)
    art = _unique_ids(team, f"t{uid}") + _unique_ids(body, f"b{uid}")
    sx = -scale if mirror else scale
    return (S.ellipse(x, y, 13 * scale, 2.6 * scale, fill="#000000", fill_opacity=0.25)
            + S.group(art, transform=f"translate({S.f(x)} {S.f(y)}) scale({S.f(sx)} {S.f(scale)}) translate(-32 -78)"))


def projectile(name, x, y, scale, angle):
    art = _unique_ids(_load(f"texturen/animationen/geschosse.frames/{name}.svg"), f"p{name}")
    return S.group(art, transform=f"translate({S.f(x)} {S.f(y)}) rotate({S.f(angle)}) scale({S.f(scale)}) translate(-16 -16)")


def ridge_y(pts, x):
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        if x0 <= x <= x1:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return pts[-1][1]


def crater(cx, cy, r):
    return (S.ellipse(cx, cy, r, r * 0.32, fill="#2a1c12", fill_opacity=0.85)
            + S.path(f"M{S.f(cx - r)} {S.f(cy)} Q{S.f(cx)} {S.f(cy - r * 0.5)} {S.f(cx + r)} {S.f(cy)}", fill="none",
                     stroke="#000000", stroke_opacity=0.3, stroke_width=2))


def tufts(rng, pts, x0, x1, n, colour="#3f7a22"):
    out = []
    for _ in range(n):
        x = rng.range(x0, x1)
        y = ridge_y(pts, x) + 2
        out.append(S.path(f"M{S.f(x - 5)} {S.f(y)} L{S.f(x - 2)} {S.f(y - 9)} L{S.f(x)} {S.f(y)} L{S.f(x + 3)} {S.f(y - 11)} "
                          f"L{S.f(x + 5)} {S.f(y)} Z", fill=colour))
    return "".join(out)


def base(uid, palette, seed, stars=False, horizon=0.62, with_mid=False):
    art, near, mid = S.scenery(uid, W, H, palette, seed, bleed=BLEED, stars=stars, horizon=horizon)
    return (art, near, mid) if with_mid else (art, near)


# ----------------------------------------------------------------------------- screens

def bg_mainmenu():
    rng = S.Rng(7)
    art, near, mid = base("main", "day", 11, with_mid=True)
    s = [art]
    # A soldier on the hill fires his bazooka; the rocket climbs towards the far hills.
    fx = 700
    fy = ridge_y(near, fx) + 4
    s.append(crater(560, ridge_y(near, 560) + 10, 34))
    s.append(tufts(rng, near, 420, 1020, 26))
    trail = f"M{S.f(fx + 92)} {S.f(fy - 214)} Q{S.f(fx + 150)} {S.f(fy - 330)} {S.f(fx + 230)} {S.f(fy - 390)}"
    s.append(S.path(trail, fill="none", stroke="#ffffff", stroke_opacity=0.75, stroke_width=9, stroke_linecap="round",
                    stroke_dasharray="2 16"))
    s.append(projectile("00_rakete", fx + 236, fy - 394, 3.2, -38))
    s.append(soldier(114, fx, fy, 4.0, "red", "main1"))
    s.append(soldier(0, 955, ridge_y(mid, 955) + 3, 1.6, "blue", "main2", mirror=True))
    s.append(S.vignette(W, H, BLEED))
    # The menu board with the six plates of the main page's buttons.
    s.append(S.panel(92, 150, 286, 572, r=24))
    s.append(menu_plate(200, 50, False, 130, 180))
    for y in (265, 350, 440, 530, 620):
        s.append(menu_plate(230, 75, False, 120, y))
    s.append(title_banner(440))
    s.append(corner_socket())
    return "".join(s)


def _row_y(r):
    # The options screen's rows: label and value centres as its layout computes them from a
    # 60 pixel high panel_normal.
    fl, fv = 0.65 * 60 / 768, 0.75 * 60 / 768
    y = 0.12 + r * (fl + fv + 0.015)
    return y * H, (y + fl) * H


def bg_optionen():
    art, near = base("opt", "dusk", 5)
    s = [art, soldier(70, 150, ridge_y(near, 150) + 4, 2.2, "green", "opt1"),
         soldier(62, 870, ridge_y(near, 870) + 4, 2.2, "red", "opt2", mirror=True),
         S.vignette(W, H, BLEED), title_banner(480)]
    s.append(S.panel(280, 66, 464, 578, r=24))
    for r in range(5):
        yl, yv = _row_y(r)
        if r:
            s.append(S.divider(310, 714, yl - 26))
        s.append(S.well(326, yv - 22, 372, 44, r=12))
        for cx in (0.35 * W, 0.65 * W):
            s.append(S.socket(cx, yv, 26))
    yl, yv = _row_y(4)
    ylang = (0.12 + 4 * (0.65 * 60 / 768 + 0.75 * 60 / 768 + 0.015) + (0.65 + 0.75) * 60 / 768 + 0.045) * H
    s.append(S.divider(310, 714, ylang - 38))
    # Under the four flags, a tenth of the width apart about the middle.
    s.append(S.well(310, ylang - 28, 404, 56, r=14))
    s.append(start_corner(label=False))
    s.append(corner_socket() if False else "")
    return "".join(s)


def bg_help():
    art, near = base("help", "dusk", 17)
    s = [art, soldier(76, 92, ridge_y(near, 92) + 4, 2.0, "yellow", "help1"),
         soldier(88, 935, ridge_y(near, 935) + 4, 2.0, "blue", "help2", mirror=True),
         S.vignette(W, H, BLEED), title_banner(440)]
    s.append(S.panel(181, 128, 636, 488, r=26))
    s.append(S.well(193, 140, 612, 462, r=10))
    for cx in (156, 849):
        s.append(S.socket(cx, 403, 30))
    s.append(S.panel(449, 628, 124, 54, r=16, rivets=False, dashed=False))
    s.append(corner_socket())
    return "".join(s)


CREDITS = {
    "ger": [
        ("Ein Spiel von", ["den Krumbolt-Entwicklern: Spiel, Menüs, Werkzeuge,",
                           "jedes Bild als SVG und jeder Klang mit eigenen Werkzeugen gemacht"]),
        ("Bibliotheken", ["SDL2 und SDL2_mixer (zlib-Lizenz), mpg123 (LGPL 2.1),",
                          "libepoxy (MIT), FreeType (FreeType-Lizenz), stb (gemeinfrei / MIT),",
                          "FFmpeg (LGPL 2.1+), LAME (LGPL 2)"]),
        ("Schriften", ["DejaVu (Bitstream-Vera-Lizenz), Liberation (SIL OFL 1.1),",
                       "Roboto und Roboto Condensed (Apache-Lizenz 2.0)"]),
        ("Werkzeuge", ["GCC (GPL 3), CMake (BSD), Ninja (Apache 2.0), Python (PSF-Lizenz),",
                       "librsvg (LGPL 2.1+), GoogleTest (BSD), Google Benchmark (Apache 2.0),",
                       "Mesa (MIT), Debian"]),
        ("Dank", ["an alle, die spielen, testen und Fehler melden"]),
    ],
    "eng": [
        ("A game by", ["the Krumbolt developers: game, menus and tools,",
                       "every picture drawn as SVG and every sound made with our own tools"]),
        ("Libraries", ["SDL2 and SDL2_mixer (zlib licence), mpg123 (LGPL 2.1),",
                       "libepoxy (MIT), FreeType (FreeType licence), stb (public domain / MIT),",
                       "FFmpeg (LGPL 2.1+), LAME (LGPL 2)"]),
        ("Fonts", ["DejaVu (Bitstream Vera licence), Liberation (SIL OFL 1.1),",
                   "Roboto and Roboto Condensed (Apache License 2.0)"]),
        ("Tools", ["GCC (GPL 3), CMake (BSD), Ninja (Apache 2.0), Python (PSF licence),",
                   "librsvg (LGPL 2.1+), GoogleTest (BSD), Google Benchmark (Apache 2.0),",
                   "Mesa (MIT), Debian"]),
        ("Thanks", ["to everyone who plays, tests and reports faults"]),
    ],
    "rus": [
        ("Авторы игры", ["разработчики Krumbolt: игра, меню и инструменты,",
                         "каждая картинка нарисована в SVG,", "каждый звук сделан нашими инструментами"]),
        ("Библиотеки", ["SDL2 и SDL2_mixer (лицензия zlib), mpg123 (LGPL 2.1),",
                        "libepoxy (MIT), FreeType (лицензия FreeType),",
                        "stb (общественное достояние / MIT), FFmpeg (LGPL 2.1+), LAME (LGPL 2)"]),
        ("Шрифты", ["DejaVu (лицензия Bitstream Vera), Liberation (SIL OFL 1.1),",
                    "Roboto и Roboto Condensed (Apache License 2.0)"]),
        ("Инструменты", ["GCC (GPL 3), CMake (BSD), Ninja (Apache 2.0), Python (лицензия PSF),",
                         "librsvg (LGPL 2.1+), GoogleTest (BSD), Google Benchmark (Apache 2.0),",
                         "Mesa (MIT), Debian"]),
        ("Спасибо", ["всем, кто играет, проверяет и сообщает об ошибках"]),
    ],
    "fra": [
        ("Un jeu de", ["l’équipe de Krumbolt : jeu, menus et outils,",
                       "chaque image dessinée en SVG, chaque son créé avec nos propres outils"]),
        ("Bibliothèques", ["SDL2 et SDL2_mixer (licence zlib), mpg123 (LGPL 2.1),",
                           "libepoxy (MIT), FreeType (licence FreeType), stb (domaine public / MIT),",
                           "FFmpeg (LGPL 2.1+), LAME (LGPL 2)"]),
        ("Polices", ["DejaVu (licence Bitstream Vera), Liberation (SIL OFL 1.1),",
                     "Roboto et Roboto Condensed (Apache License 2.0)"]),
        ("Outils", ["GCC (GPL 3), CMake (BSD), Ninja (Apache 2.0), Python (licence PSF),",
                    "librsvg (LGPL 2.1+), GoogleTest (BSD), Google Benchmark (Apache 2.0),",
                    "Mesa (MIT), Debian"]),
        ("Merci", ["à tous ceux qui jouent, testent et signalent les erreurs"]),
    ],
}


def bg_credits(lang):
    art, near = base("cred" + lang, "night", 29, stars=True)
    s = [art, S.vignette(W, H, BLEED), title_banner(440)]
    s.append(soldier(0, 90, ridge_y(near, 90) + 4, 2.2, "green", "cr1" + lang))
    s.append(soldier(63, 940, ridge_y(near, 940) + 4, 2.2, "yellow", "cr2" + lang, mirror=True))
    s.append(S.panel(152, 88, 720, 640, r=28))
    y = 150
    for head, lines in CREDITS[lang]:
        # The menus' two faces: the labels' for the heads, the game's text face for the lines.
        s.append(S.text(512, y, head, 24, fill="#46da3b", family="Roboto Condensed", stroke="#000000",
                        stroke_width=3, paint_order="stroke"))
        y += 30
        for line in lines:
            s.append(S.text(512, y, line, 18, weight="normal", fill="#fff3d2", family="Liberation Sans"))
            y += 23
        y += 22
    s.append(corner_socket())
    return "".join(s)


def bg_team():
    art, _ = base("team", "night", 41, stars=True)
    s = [art, S.vignette(W, H, BLEED), title_banner(520)]
    s.append(S.panel(10, 66, 342, 690, r=24))
    s.append(S.band(52, 76, 238, 44))
    s.append(S.well(104, 117, 141, 72, r=14))
    s.append(S.well(13, 179, 328, 552, r=12))
    s.append(list_slots(19, 185))
    s.append(S.panel(371, 88, 645, 672, r=26, opacity=0.75))
    # A faint team emblem in the editor's area while no team is chosen.
    s.append(S.group(S.soldier_head(220, "base") + S.soldier_head(220, "team"), transform="translate(583 300)",
                     opacity=0.12))
    s.append(corner_socket())
    return "".join(s)


def bg_team2():
    w, h = 661, 710
    s = [S.panel(6, 30, 649, 672, r=26),
         S.panel(150, 6, 370, 62, r=18, rivets=False, dashed=False),
         S.well(232, 68, 216, 40, r=10), S.socket(476, 86, 24),
         S.well(50, 118, 190, 62, r=14), S.well(256, 118, 394, 62, r=14),
         S.band(20, 192, 260, 36), S.well(28, 228, 226, 292, r=12),
         S.well(252, 227, 406, 290, r=14),
         S.band(166, 542, 340, 36), S.well(150, 580, 372, 88, r=12)]
    return w, h, "".join(s)


def bg_team3():
    w, h = 398, 282
    s = [S.panel(2, 2, 394, 276, r=22, rivets=False),
         S.band(58, 12, 264, 36), S.well(70, 56, 252, 38, r=10), S.socket(354, 72, 23)]
    for yc, yb in ((132, 132), (218, 216)):
        s.append(S.rect(62, yc - 7, 261, 14, 7, fill="url(#well)", stroke=S.PANEL_EDGE, stroke_width=2))
        s.append(S.rect(62, yc - 7, 261, 14, 7, fill="none", stroke="url(#rim)", stroke_width=1.2))
        for i in range(11):
            x = 72 + i * 24.1
            s.append(S.path(f"M{S.f(x)} {S.f(yc + 10)} V{S.f(yc + (17 if i % 5 == 0 else 14))}", stroke="#fff3d2",
                            stroke_opacity=0.7, stroke_width=1.3))
        s.append(S.socket(37, yb, 26))
        s.append(S.socket(356, yb, 26))
    return w, h, "".join(s)


def _level_screen(uid, palette, seed, rounds):
    """The free game's and the round end's common parts: preview, settings and the level."""
    art, near = base(uid, palette, seed)
    s = [art, soldier(131 + 3, 64, ridge_y(near, 64) + 4, 1.9, "yellow", uid + "1"),
         S.vignette(W, H, BLEED), title_banner(480)]
    # Preview of the landscape, its headline above it.
    s.append(S.panel(140, 64, 486, 336, r=24))
    s.append(S.band(296, 73, 248, 42))
    s.append(S.well(154, 123, 468, 274, r=10))
    # Seed, generation and the location and surround of the level: under the preview and
    # beside the properties, apart from both.
    s.append(S.panel(114, 404, 514, 175, r=22, rivets=False))
    s.append(S.well(151, 463, 203, 30, r=8))
    s.append(S.socket(380, 470, 23))
    s.append(S.divider(128, 396, 500))
    for x in (175, 425):
        s.append(S.well(x, 534, 134, 36, r=10))
        s.append(S.socket(x - 24, 552, 26))
        s.append(S.socket(x + 167, 552, 26))
    # The level's properties on the right.
    s.append(S.panel(634, 108, 258, 398, r=22))
    s.append(S.band(646, 120, 234, 44))
    rows = [212, 295, 378, 461] if rounds else [295, 378, 461]
    if not rounds:
        # Where the free game sets the rounds, the round's three settings as faint signs.
        import sprites
        for i, picto in enumerate(("time", "gravity", "wind")):
            s.append(S.group(sprites.pictogram(picto), transform=f"translate({688 + i * 52} 192) scale(0.8)", opacity=0.35))
    for y in rows:
        s.append(S.well(689, y - 3, 134, 36, r=10))
        s.append(S.socket(665, y + 17, 23))
        s.append(S.socket(851, y + 17, 23))
    s.append(start_corner())
    s.append(corner_socket())
    return s


def bg_freies_spiel():
    s = _level_screen("free", "day", 23, True)
    s.append(S.panel(222, 584, 576, 180, r=22))
    s.append(S.band(330, 588, 360, 36))
    s.append(S.well(232, 626, 556, 118, r=12))
    return "".join(s)


def bg_next_round():
    s = _level_screen("next", "dusk", 37, False)
    s.append(S.panel(140, 584, 746, 178, r=22))
    s.append(S.band(350, 587, 310, 36))
    s.append(S.well(148, 656, 714, 76, r=12))
    return "".join(s)


def bg_kampagne():
    art, near = base("camp", "day", 31)
    s = [art, soldier(113, 96, ridge_y(near, 96) + 4, 2.2, "green", "camp1"),
         soldier(0, 945, ridge_y(near, 945) + 4, 1.8, "blue", "camp2", mirror=True),
         S.vignette(W, H, BLEED), title_banner(500)]
    s.append(S.panel(180, 68, 664, 444, r=26))
    s.append(S.band(306, 78, 412, 42))
    s.append(S.well(263, 121, 496, 333, r=10))
    for cx in (229, 799):
        s.append(S.socket(cx, 283, 29))
    s.append(S.well(410, 464, 208, 40, r=12))
    s.append(S.panel(186, 516, 560, 180, r=22))
    for x in (295, 596):
        s.append(S.well(x, 567, 94, 98, r=12))
    # The teams' arrows show only while there is another team to step to: no sockets under them.
    # A bolt between the two teams.
    bolt = "M497 584 L520 584 L508 606 L524 606 L494 648 L502 616 L488 616 Z"
    s.append(S.path(bolt, fill="#ffd24a", stroke=S.OUTLINE, stroke_width=2.5, stroke_linejoin="round"))
    # The pad under the grenade start button.
    s.append(S.panel(750, 598, 128, 176, r=26, rivets=False))
    s.append(corner_socket())
    return "".join(s)


def bg_select_team():
    s = [veil(), S.panel(338, 18, 354, 732, r=26), S.band(405, 80, 214, 40), S.well(351, 179, 328, 552, r=12),
         list_slots(357, 185)]
    return "".join(s)


def bg_select_team_nothing_created():
    s = [veil(), S.panel(324, 191, 379, 413, r=26), S.band(387, 219, 250, 46),
         S.divider(352, 675, 284)]
    return "".join(s)


def trophy(cx, top):
    k = 1.0
    s = (S.path(f"M{cx - 38} {top + 18} C{cx - 74} {top + 18} {cx - 70} {top + 70} {cx - 26} {top + 74}", fill="none",
                stroke=S.OUTLINE, stroke_width=11, stroke_linecap="round")
         + S.path(f"M{cx - 38} {top + 18} C{cx - 74} {top + 18} {cx - 70} {top + 70} {cx - 26} {top + 74}", fill="none",
                  stroke="url(#rimGold)", stroke_width=6, stroke_linecap="round")
         + S.path(f"M{cx + 38} {top + 18} C{cx + 74} {top + 18} {cx + 70} {top + 70} {cx + 26} {top + 74}", fill="none",
                  stroke=S.OUTLINE, stroke_width=11, stroke_linecap="round")
         + S.path(f"M{cx + 38} {top + 18} C{cx + 74} {top + 18} {cx + 70} {top + 70} {cx + 26} {top + 74}", fill="none",
                  stroke="url(#rimGold)", stroke_width=6, stroke_linecap="round")
         + S.path(f"M{cx - 46} {top + 6} H{cx + 46} C{cx + 46} {top + 70} {cx + 20} {top + 92} {cx} {top + 94} "
                  f"C{cx - 20} {top + 92} {cx - 46} {top + 70} {cx - 46} {top + 6} Z", fill="url(#rimGold)",
                  stroke=S.OUTLINE, stroke_width=3, stroke_linejoin="round")
         + S.path(f"M{cx - 30} {top + 16} C{cx - 30} {top + 50} {cx - 20} {top + 70} {cx - 8} {top + 78}", fill="none",
                  stroke="#ffffff", stroke_opacity=0.7, stroke_width=4, stroke_linecap="round")
         + S.rect(cx - 8, top + 92, 16, 20, 2, fill="url(#rimGold)", stroke=S.OUTLINE, stroke_width=2.5)
         + S.rect(cx - 36, top + 110, 72, 16, 5, fill="url(#rimGold)", stroke=S.OUTLINE, stroke_width=3)
         + S.star(cx, top + 44, 17, fill="#fff6c8", stroke="#9a6a10", stroke_width=2, stroke_linejoin="round"))
    return s


def bg_level_end():
    rng = S.Rng(3)
    s = [veil(), S.circle(512, 150, 150, fill="url(#shine)", opacity=0.35)]
    colours = ["#e53935", "#ffd24a", "#46da3b", "#4a8ae0", "#ff8a3a", "#ffffff"]
    for i in range(60):
        x, y = rng.range(280, 744), rng.range(40, 250)
        c = colours[i % len(colours)]
        s.append(S.rect(x, y, rng.range(5, 10), rng.range(3, 6), 1, fill=c, transform=f"rotate({S.f(rng.range(0, 180))} {S.f(x)} {S.f(y)})"))
    s.append(trophy(512, 62))
    s += [S.panel(315, 188, 394, 414, r=26), S.band(387, 219, 250, 46),
          S.well(389, 283, 246, 38, r=10), S.well(331, 324, 362, 202, r=12)]
    return "".join(s)


def backgrounds():
    """(name, width, height, body, bleed) of every background."""
    out = [("bg_mainmenu", W, H, bg_mainmenu(), BLEED),
           ("bg_optionen", W, H, bg_optionen(), BLEED),
           ("bg_credits_ger", W, H, bg_credits("ger"), BLEED),
           ("bg_credits_eng", W, H, bg_credits("eng"), BLEED),
           ("bg_team", W, H, bg_team(), BLEED)]
    w, h, body = bg_team2()
    out.append(("bg_team2", w, h, body, 0))
    w, h, body = bg_team3()
    out.append(("bg_team3", w, h, body, 0))
    out += [("bg_freies_spiel", W, H, bg_freies_spiel(), BLEED),
            ("bg_select_team", W, H, bg_select_team(), BLEED),
            ("bg_select_team_nothing_created", W, H, bg_select_team_nothing_created(), BLEED),
            ("bg_next_round", W, H, bg_next_round(), BLEED),
            ("bg_kampagne", W, H, bg_kampagne(), BLEED),
            ("bg_level_end", W, H, bg_level_end(), BLEED),
            ("bg_help", W, H, bg_help(), BLEED)]
    return out


def more_credits():
    """The credits of the languages after the first two, in the table after every other part."""
    return [("bg_credits_rus", W, H, bg_credits("rus"), BLEED), ("bg_credits_fra", W, H, bg_credits("fra"), BLEED)]


def borders():
    """The bands that fill a screen of another aspect beside or above and below the layout:
    deep navy with a faint weave, a row of rivets and the bronze rim along the inner edge (the
    edge towards the layout), which stays on the band's line however the band is stretched."""
    def band(w, h, inner):
        # Drawn for a band whose inner edge is its right one, then turned into place.
        L = h if inner in ("bottom", "top") else w   # the band's depth
        n = w if inner in ("bottom", "top") else h   # its length
        d = []
        d.append(S.rect(-2, -2, L + 4, n + 4, 0, fill="url(#bandDepth)"))
        d.append(f'<rect x="-2" y="-2" width="{L + 4}" height="{n + 4}" fill="url(#weave)"/>')
        d.append(S.rect(L - 40, -2, 34, n + 4, 0, fill="url(#bandShade)"))
        for y in range(40, n, 96):
            d.append(S.circle(L - 26, y + 1.5, 5, fill="#000000", fill_opacity=0.35))
            d.append(S.circle(L - 26, y, 4.2, fill="url(#rivet)", stroke="#4a3312", stroke_width=1))
        d.append(S.rect(L - 10, -2, 10, n + 4, 0, fill=S.PANEL_EDGE))
        d.append(S.rect(L - 8, -2, 5, n + 4, 0, fill="url(#rimAcross)"))
        body = "".join(d)
        defs = ('<defs><linearGradient id="bandDepth{u}" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#223066"/>'
                '<stop offset="1" stop-color="#121a3c"/></linearGradient>'
                '<linearGradient id="bandShade{u}" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#000000" stop-opacity="0"/>'
                '<stop offset="1" stop-color="#000000" stop-opacity="0.35"/></linearGradient>'
                '<linearGradient id="rimAcross{u}" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#b58848"/>'
                '<stop offset="0.5" stop-color="#fff3d2"/><stop offset="1" stop-color="#b58848"/></linearGradient>'
                '<pattern id="weave{u}" width="12" height="12" patternUnits="userSpaceOnUse">'
                '<path d="M0 12 L12 0" stroke="#ffffff" stroke-opacity="0.05" stroke-width="2"/>'
                '<path d="M0 0 L12 12" stroke="#000000" stroke-opacity="0.08" stroke-width="2"/></pattern></defs>').format(u=inner)
        body = body.replace("url(#bandDepth)", f"url(#bandDepth{inner})").replace("url(#weave)", f"url(#weave{inner})")
        body = body.replace("url(#bandShade)", f"url(#bandShade{inner})").replace("url(#rimAcross)", f"url(#rimAcross{inner})")
        turn = {"right": "", "left": f"translate({w} 0) scale(-1 1)",
                "bottom": "matrix(0 1 1 0 0 0)", "top": f"matrix(0 -1 1 0 0 {h})"}[inner]
        return defs + (S.group(body, transform=turn) if turn else body)

    return [("border_top", 1024, 128, band(1024, 128, "bottom"), 2),
            ("border_bottom", 1024, 128, band(1024, 128, "top"), 2),
            ("border_left", 128, 768, band(128, 768, "right"), 2),
            ("border_right", 128, 768, band(128, 768, "left"), 2)]
