"""The menu sprites of both sprite-definition files, each drawn at its own size.

A sprite is (name, width, height, svg body, bleed). The body is drawn in (0, 0, width,
height); a sprite with a bleed draws that many pixels beyond its edges too, so that a picture
filling its whole rectangle (a background) keeps its edge colour when it is drawn scaled.
"""
from shapes import *  # noqa: F401,F403
import shapes as S
import backgrounds as B
import hud


class Sprite:
    def __init__(self, name, w, h, body, bleed=0, own_sheet=False):
        self.name, self.w, self.h, self.body, self.bleed, self.own_sheet = name, w, h, body, bleed, own_sheet


def pair(name, w, h, draw, suffix):
    """A sprite and its hover look: draw(hover) gives each body."""
    return [Sprite(name, w, h, draw(False)), Sprite(name + suffix, w, h, draw(True))]


# ----------------------------------------------------------------------------- pictograms

def pictogram(name):
    """White pictograms with a dark outline in a 56-unit box, for the setting buttons."""
    o = dict(stroke=S.TEAL_EDGE, stroke_width=3, stroke_linejoin="round", stroke_linecap="round")
    if name == "gravity":
        return (S.path("M28 9 V20 M22 15 L28 21 L34 15", fill="none", stroke=S.TEAL_EDGE, stroke_width=8,
                       stroke_linecap="round", stroke_linejoin="round")
                + S.path("M28 9 V20 M22 15 L28 21 L34 15", fill="none", stroke="#ffffff", stroke_width=4,
                         stroke_linecap="round", stroke_linejoin="round")
                + S.path("M19 26 H37 L43 46 H13 Z", fill="#ffffff", **o)
                + S.circle(28, 33, 3, fill=S.TEAL_EDGE))
    if name == "time":
        return (S.rect(24, 8, 8, 6, 2, fill="#ffffff", **o) + S.circle(28, 31, 15, fill="#ffffff", **o)
                + S.path("M28 31 V21 M28 31 L35 35", fill="none", stroke=S.TEAL_EDGE, stroke_width=3,
                         stroke_linecap="round"))
    if name == "wind":
        d = "M10 20 H32 C38 20 38 12 33 12 M10 29 H42 C49 29 49 38 43 38 M10 38 H26"
        return (S.path(d, fill="none", stroke=S.TEAL_EDGE, stroke_width=9, stroke_linecap="round")
                + S.path(d, fill="none", stroke="#ffffff", stroke_width=4.5, stroke_linecap="round"))
    if name == "rounds":
        d = "M40 22 A14 14 0 1 0 42 33"
        return (S.path(d, fill="none", stroke=S.TEAL_EDGE, stroke_width=9, stroke_linecap="round")
                + S.path(d, fill="none", stroke="#ffffff", stroke_width=4.5, stroke_linecap="round")
                + S.path("M34 14 L45 17 L41 27 Z", fill="#ffffff", **o))
    if name == "count":
        dome = "M{x} 40 A9 8.5 0 0 1 {x2} 40 L{x3} 41.5 Q{m} 43.5 {x4} 41.5 Z"
        out = ""
        for cx, cy in ((17, 0), (39, 0), (28, -12)):
            d = dome.format(x=cx - 9, x2=cx + 9, x3=cx + 11, m=cx, x4=cx - 11)
            out += S.group(S.path(d, fill="#ffffff", **o), transform=f"translate(0 {cy})")
        return out
    raise KeyError(name)


def setting_button(size, picto, hover):
    s = S.capsule(size, size, hover, "slate", r=14)
    k = (size - 6) / 56
    return s + S.group(pictogram(picto), transform=f"translate(3 2) scale({S.f(k)})")


def check_box(size, checked, hover):
    s = [S.rect(2, 3.5, size - 4, size - 5, 9, fill="#000000", fill_opacity=0.3),
         S.rect(2, 2, size - 4, size - 5, 9, fill="url(#cream)", stroke=S.PANEL_EDGE, stroke_width=2.5),
         S.rect(5, 5, size - 10, size - 11, 6, fill="none", stroke="url(#rimGold)" if hover else "url(#rim)",
                stroke_width=2.5 if hover else 1.5),
         S.rect(8, 7, size - 16, (size - 12) * 0.3, 4, fill="url(#gloss)")]
    if checked:
        k = size / 56
        s.append(S.group(S.path("M14 29 L24 39 L43 15", fill="none", stroke=S.GREEN_EDGE, stroke_width=10,
                                stroke_linecap="round", stroke_linejoin="round")
                         + S.path("M14 29 L24 39 L43 15", fill="none", stroke="#5cc23a", stroke_width=5.5,
                                  stroke_linecap="round", stroke_linejoin="round"),
                         transform=f"scale({S.f(k)})"))
    return "".join(s)


def language_check(w, h, which, checked, hover, uid):
    box = check_box(h, checked, hover)
    return box + S.group(S.flag_button(w - h - 4, h, which, checked or hover, uid), transform=f"translate({h + 4} 0)")


def window(w, h):
    """A window of the first table: a panel with a headline band."""
    return (S.panel(4, 4, w - 8, h - 10, r=22)
            + S.band(24, 16, w - 48, 40, 0.6)
            + S.divider(24, w - 24, h - 58))


def track(w, h):
    """The bar of a slider with its scale."""
    cy = h / 2
    s = [S.rect(8, cy - 8, w - 16, 18, 9, fill="#000000", fill_opacity=0.3),
         S.rect(8, cy - 10, w - 16, 18, 9, fill="url(#well)", stroke=S.PANEL_EDGE, stroke_width=2.5),
         S.rect(8, cy - 10, w - 16, 18, 9, fill="none", stroke="url(#rim)", stroke_width=1.5),
         S.rect(12, cy - 6, w * 0.3, 10, 5, fill="url(#green)")]
    for i in range(9):
        x = 16 + i * (w - 32) / 8
        s.append(S.path(f"M{S.f(x)} {S.f(cy + 14)} V{S.f(cy + (22 if i % 4 == 0 else 19))}", stroke="#fff3d2",
                        stroke_opacity=0.8, stroke_width=1.5))
    return "".join(s)


def pointer(size, up):
    """A slider's pointer knob: a drop pointing up or down."""
    k = size / 65
    d = "M32.5 6 C40 20 50 30 50 41 A17.5 17.5 0 0 1 15 41 C15 30 25 20 32.5 6 Z"
    body = (S.path(d, fill="#000000", fill_opacity=0.3, transform="translate(0 2)")
            + S.path(d, fill="url(#knob)", stroke=S.ORANGE_EDGE, stroke_width=2.5, stroke_linejoin="round")
            + S.ellipse(27, 33, 6, 4, fill="#ffffff", fill_opacity=0.55)
            + S.path("M27 38 V48 M32.5 38 V48 M38 38 V48", stroke="#7a3e0c", stroke_width=2, stroke_linecap="round"))
    t = f"scale({S.f(k)})" if up else f"translate(0 {S.f(size)}) scale({S.f(k)} {S.f(-k)})"
    return S.group(body, transform=t)


def copyright_line(w, h, line):
    return (S.rect(2, 3, w - 4, h - 5, (h - 5) / 2, fill="#000000", fill_opacity=0.45)
            + S.text(w / 2, h / 2 + 6, line, 17, weight="normal", fill="#fff3d2", family="DejaVu Sans"))


# ----------------------------------------------------------------------------- the second table

def team_slot_panel(w, h):
    """The slot of a team, light greys so the team's colour tints it."""
    return (S.rect(2, 4, w - 4, h - 5, 12, fill="#000000", fill_opacity=0.3)
            + S.rect(2, 2, w - 4, h - 5, 12, fill="url(#tintShade)", stroke="#202020", stroke_width=2.5)
            + S.rect(7, 5, w - 14, 12, 6, fill="#ffffff", fill_opacity=0.45)
            + S.rect(5, 47, w - 10, h - 53, 8, fill="#000000", fill_opacity=0.38))


def add_team_slot(w, h, hover):
    """An empty team slot inviting a click: dashed outline and a plus."""
    k = 0.95
    s = [S.rect(3, 3, w - 6, h - 7, 12, fill="#0c1330", fill_opacity=0.55 if not hover else 0.7),
         S.rect(3, 3, w - 6, h - 7, 12, fill="none", stroke="url(#rimGold)" if hover else "#fff3d2",
                stroke_opacity=1 if hover else 0.6, stroke_width=2.5, stroke_dasharray="7 5")]
    s.append(S.group(S.roundbutton(44, "plus", hover, "green"), transform=f"translate({S.f(w / 2 - 22 * k)} {S.f(h / 2 - 24 * k)}) scale({S.f(k)})"))
    return "".join(s)


def name_row(w, h, hover):
    """A row of a team list: light greys for the team's colour."""
    grad = "url(#tintRowH)" if hover else "url(#tintRow)"
    s = [S.rect(1, 3, w - 2, h - 4, 10, fill="#000000", fill_opacity=0.3),
         S.rect(1, 1, w - 2, h - 4, 10, fill=grad, stroke="#1a1a1a", stroke_width=2),
         S.rect(6, 3, w - 12, (h - 4) * 0.36, 7, fill="#ffffff", fill_opacity=0.4)]
    if hover:
        s.append(S.rect(4, 4, w - 8, h - 10, 7, fill="none", stroke="#ffffff", stroke_width=1.8, stroke_opacity=0.95))
    return "".join(s)


def selected_overlay(w, h):
    return (S.rect(1.5, 1.5, w - 3, h - 5, 10, fill="none", stroke="#ffb400", stroke_width=1.5, stroke_opacity=0.7)
            + S.rect(3, 3, w - 6, h - 8, 9, fill="none", stroke="#ffd24a", stroke_width=3)
            + S.rect(5.5, 5.5, w - 11, h - 13, 6, fill="none", stroke="#fff6c8", stroke_width=1.2, stroke_opacity=0.9))


def colour_swatch(w, h):
    return (S.rect(1, 2.5, w - 2, h - 3, 8, fill="#000000", fill_opacity=0.3)
            + S.rect(1, 1, w - 2, h - 3, 8, fill="#f2f2f2", stroke="#6a6a6a", stroke_width=2)
            + S.rect(4, 4, w - 8, (h - 8) * 0.4, 5, fill="#ffffff", fill_opacity=0.8))


def speech_bubble(w, h):
    d = (f"M16 3 H{w - 16} Q{w - 3} 3 {w - 3} 16 V{h - 30} Q{w - 3} {h - 17} {w - 16} {h - 17} "
         f"H{w - 40} L{w - 22} {h - 2} L{w - 66} {h - 17} H16 Q3 {h - 17} 3 {h - 30} V16 Q3 3 16 3 Z")
    return (S.path(d, fill="#000000", fill_opacity=0.3, transform="translate(1 2)")
            + S.path(d, fill="url(#bubble)", stroke=S.OUTLINE, stroke_width=2.5, stroke_linejoin="round")
            + S.rect(14, 8, w - 28, 12, 6, fill="#ffffff", fill_opacity=0.8)
            + S.path(d, fill="none", stroke="#e53935", stroke_width=1.2, stroke_opacity=0.0))


def start_grenade(w, h, hover):
    """The campaign's start: the game's grenade over a plate that carries the start label
    (the label is drawn 66 units below the button's top, centred in the rest)."""
    s = []
    if hover:
        s.append(S.circle(w / 2, 48, 52, fill="url(#shine)", opacity=0.6))
    s.append(S.group(S.grenade(96, hover), transform=f"translate({S.f((w - 96) / 2)} 0)"))
    # Narrower than the button, so that it stays inside the pad under it.
    s.append(S.group(S.capsule(w - 24, 52, hover, "green", r=16, pad=3), transform="translate(12 88)"))
    return "".join(s)


def auto_create_icon(size):
    k = size / 40
    body = (S.circle(20, 20, 18.5, fill="url(#cream)", stroke=S.OUTLINE, stroke_width=1.8)
            + S.group(S.soldier_head(30, "team"), transform="translate(5 7)", opacity=0.55)
            + S.group(S.soldier_head(30, "base"), transform="translate(5 7)", opacity=0.0)
            + S.path("M9 31 L26 14", stroke=S.OUTLINE, stroke_width=5, stroke_linecap="round")
            + S.path("M9 31 L26 14", stroke="#8a5a2a", stroke_width=3, stroke_linecap="round")
            + S.star(28.5, 11.5, 7, fill="#ffd24a", stroke=S.OUTLINE, stroke_width=1.2, stroke_linejoin="round")
            + S.star(13, 12, 3.2, fill="#fff6c8", stroke=S.OUTLINE, stroke_width=0.8)
            + S.star(31, 26, 2.8, fill="#fff6c8", stroke=S.OUTLINE, stroke_width=0.8))
    return S.group(body, transform=f"scale({S.f(k)})")


def team_button(size, add, hover):
    """Add or remove a team: the soldier's head with a plus or a minus badge."""
    base = S.capsule(size, size, hover, "teal", r=14)
    # The team layer over the face, as the lists draw a team's icon.
    head = S.group(S.soldier_head(34, "base"), transform="translate(6 6)") + S.group(S.soldier_head(34, "team"), transform="translate(6 6)")
    badge = S.group(S.roundbutton(26, "plus" if add else "minus", hover, "green" if add else "red"),
                    transform=f"translate({size - 28} {size - 29})")
    return base + head + badge


def active_frame(w, h):
    return (S.rect(1, 1, w - 2, h - 2, 16, fill="none", stroke="#ffb400", stroke_width=1.5, stroke_opacity=0.6)
            + S.rect(3, 3, w - 6, h - 6, 14, fill="none", stroke="#ffd24a", stroke_width=4)
            + S.rect(6, 6, w - 12, h - 12, 11, fill="none", stroke="#fff6c8", stroke_width=1.5, stroke_opacity=0.9))


def knob(w, h):
    return (S.rect(2, 3.5, w - 4, h - 5, 7, fill="#000000", fill_opacity=0.3)
            + S.rect(2, 2, w - 4, h - 5, 7, fill="url(#knob)", stroke=S.ORANGE_EDGE, stroke_width=2)
            + S.rect(5, 5, w - 10, 8, 4, fill="#ffffff", fill_opacity=0.5)
            + S.path(f"M{S.f(w / 2 - 3)} {S.f(h / 2 - 7)} V{S.f(h / 2 + 7)} M{S.f(w / 2 + 3)} {S.f(h / 2 - 7)} V{S.f(h / 2 + 7)}",
                     stroke="#7a3e0c", stroke_width=1.8, stroke_linecap="round"))


def first_table():
    """The 51 named sprites of the first table in their order, and the extra the first
    scene's panel draws (a pressed button)."""
    sp = []
    for n in (100, 200, 300, 400):
        sp += pair(f"Button_{n}x65", n, 65, lambda hv: S.capsule(n, 65, hv, "teal", r=18), "_M")
    sp += pair("Button_65x65", 65, 65, lambda hv: S.capsule(65, 65, hv, "teal", r=16), "_M")
    sp.append(Sprite("Fenster_800x600", 800, 600, window(800, 600)))
    sp.append(Sprite("Fenster_300x400", 300, 400, window(300, 400)))
    sp.append(Sprite("Fenster_400x200", 400, 200, window(400, 200)))
    sp.append(Sprite("Fenster_300x265", 300, 265, window(300, 265)))
    for d in ("left", "right", "up", "down"):
        sp += pair(f"ButtonPfeil_{d}_65x65", 65, 65, lambda hv: S.roundbutton(65, d, hv), "_M")
    sp.append(Sprite("Weiss_50x50", 50, 50, S.rect(0, 0, 50, 50, 0, fill="#ffffff"), bleed=2))
    sp.append(Sprite("Leiste_200x65", 200, 65, track(200, 65)))
    sp.append(Sprite("Zeiger_oben_65x65", 65, 65, pointer(65, True)))
    sp.append(Sprite("Zeiger_unten_65x65", 65, 65, pointer(65, False)))
    sp += pair("Button_Plus", 65, 65, lambda hv: S.roundbutton(65, "plus", hv, "green"), "_M")
    sp += pair("Button_Minus", 65, 65, lambda hv: S.roundbutton(65, "minus", hv, "red"), "_M")
    for name, picto in (("Gravitation", "gravity"), ("Zeit", "time"), ("Wind", "wind"), ("Runden", "rounds"),
                        ("Anzahl", "count")):
        sp.append(Sprite(f"Button_{name}", 65, 65, setting_button(65, picto, False)))
    sp += pair("Button_Invert", 65, 65, lambda hv: S.squarebutton(65, 65, "swap", hv, r=16), "_M")
    sp.append(Sprite("Check_C", 48, 48, check_box(48, True, False)))
    sp.append(Sprite("Check_C_M", 48, 48, check_box(48, True, True)))
    sp.append(Sprite("Check_UC", 48, 48, check_box(48, False, False)))
    sp.append(Sprite("Check_UC_M", 48, 48, check_box(48, False, True)))
    for lang, which in (("DEUTSCH", "de"), ("ENGLISCH", "uk")):
        for state, checked, hover in (("C", True, False), ("C_M", True, True), ("UC", False, False), ("UC_M", False, True)):
            sp.append(Sprite(f"{lang}_{state}", 128, 48, language_check(128, 48, which, checked, hover, f"{lang}{state}")))
    sp.append(Sprite("Copyright_ger", 400, 36, copyright_line(400, 36, "\u00a9 2026 Die Krumbolt-Entwickler")))
    sp.append(Sprite("Copyright_eng", 400, 36, copyright_line(400, 36, "\u00a9 2026 The Krumbolt developers")))
    extra = [Sprite("Button_200x65_P", 200, 65, pressed(200, 65))]
    return sp, extra


def pressed(w, h):
    return (S.rect(2, 4, w - 4, h - 7, 18, fill="url(#tealH)", stroke=S.TEAL_EDGE, stroke_width=2.5)
            + S.rect(2, 4, w - 4, h - 7, 18, fill="#000000", fill_opacity=0.22)
            + S.rect(5, 6, w - 10, 8, 4, fill="#000000", fill_opacity=0.25))


FIRST_ORDER = (["Button_100x65", "Button_100x65_M", "Button_200x65", "Button_200x65_M", "Button_300x65",
                "Button_300x65_M", "Button_400x65", "Button_400x65_M", "Button_65x65", "Button_65x65_M",
                "Fenster_800x600", "Fenster_300x400", "Fenster_400x200", "Fenster_300x265"]
               + [f"ButtonPfeil_{d}_65x65{s}" for d in ("left", "right", "up", "down") for s in ("", "_M")]
               + ["Weiss_50x50", "Leiste_200x65", "Zeiger_oben_65x65", "Zeiger_unten_65x65", "Button_Plus",
                  "Button_Plus_M", "Button_Minus", "Button_Minus_M", "Button_Gravitation", "Button_Zeit",
                  "Button_Wind", "Button_Runden", "Button_Anzahl", "Button_Invert", "Button_Invert_M", "Check_C",
                  "Check_C_M", "Check_UC", "Check_UC_M"]
               + [f"{l}_{s}" for l in ("DEUTSCH", "ENGLISCH") for s in ("C", "C_M", "UC", "UC_M")]
               + ["Copyright_ger", "Copyright_eng"])

SECOND_ORDER = ["border_top", "border_bottom", "border_left", "border_right", "bg_mainmenu", "bg_optionen",
                "bg_credits_ger", "bg_credits_eng", "bg_team", "bg_team2", "bg_team3", "bg_freies_spiel",
                "bg_select_team", "bg_select_team_nothing_created", "bg_next_round", "bg_kampagne", "bg_level_end",
                "bg_help", "button_mainmenu", "button_mainmenu_m", "button_x", "button_x_m", "button_back",
                "button_back_m", "button_prev", "button_prev_m", "button_next", "button_next_m", "panel_small",
                "panel_normal", "button_ger", "button_ger_m", "button_eng", "button_eng_m", "button_normal",
                "button_normal_m", "button_team_add", "button_team_add_m", "button_team_del", "button_team_del_m",
                "button_ok", "button_ok_m", "button_namen", "button_namen_m", "overlay_button_namen_selected",
                "button_namen_wide", "button_namen_wide_m", "overlay_button_namen_selected_wide", "icon_human",
                "icon_human_2", "icon_ki", "icon_ki_2", "draggable", "icon_ki_diff0", "icon_ki_diff1",
                "icon_ki_diff2", "panel_color", "button_edit_input", "button_edit_input_m", "button_minus",
                "button_minus_m", "button_plus", "button_plus_m", "button_prev_mini", "button_prev_mini_m",
                "button_next_mini", "button_next_mini_m", "button_start", "button_start_m", "button_x_mini",
                "button_x_mini_m", "button_add", "button_add_m", "button_speach_bubble", "panel_team",
                "button_add_team", "button_add_team_m", "button_x_border", "button_x_border_m",
                "button_start_granate", "button_start_granate_m", "icon_auto_create", "icon_lock",
                "button_rus", "button_rus_m", "button_fra", "button_fra_m", "bg_credits_rus", "bg_credits_fra"]


def second_table():
    sp = [Sprite(n, w, h, body, bleed) for n, w, h, body, bleed in B.borders()]
    for name, w, h, body, bleed in B.backgrounds():
        sp.append(Sprite(name, w, h, body, bleed, own_sheet=(w == B.W and h == B.H)))
    sp += pair("button_mainmenu", 230, 75, lambda hv: B.menu_plate(230, 75, hv), "_m")
    sp += pair("button_x", 65, 65, lambda hv: S.roundbutton(65, "cross", hv, "red"), "_m")
    sp += pair("button_back", 65, 65, lambda hv: S.roundbutton(65, "back", hv, "teal"), "_m")
    sp += pair("button_prev", 48, 48, lambda hv: S.roundbutton(48, "left", hv), "_m")
    sp += pair("button_next", 48, 48, lambda hv: S.roundbutton(48, "right", hv), "_m")
    sp.append(Sprite("panel_small", 100, 40, S.panel(2, 2, 96, 34, r=12, rivets=False, dashed=False)))
    sp.append(Sprite("panel_normal", 400, 60, S.panel(2, 2, 396, 54, r=16, rivets=False)))
    sp += pair("button_ger", 64, 40, lambda hv: S.flag_button(64, 40, "de", hv, "ger" + str(hv)), "_m")
    sp += pair("button_eng", 64, 40, lambda hv: S.flag_button(64, 40, "uk", hv, "eng" + str(hv)), "_m")
    sp += pair("button_normal", 210, 44, lambda hv: S.capsule(210, 44, hv, "teal"), "_m")
    sp += pair("button_team_add", 60, 60, lambda hv: team_button(60, True, hv), "_m")
    sp += pair("button_team_del", 60, 60, lambda hv: team_button(60, False, hv), "_m")
    sp += pair("button_ok", 65, 65, lambda hv: S.roundbutton(65, "tick", hv, "green"), "_m")
    sp += pair("button_namen", 200, 40, lambda hv: name_row(200, 40, hv), "_m")
    sp.append(Sprite("overlay_button_namen_selected", 200, 40, selected_overlay(200, 40)))
    sp += pair("button_namen_wide", 316, 45, lambda hv: name_row(316, 45, hv), "_m")
    sp.append(Sprite("overlay_button_namen_selected_wide", 316, 45, selected_overlay(316, 45)))
    sp.append(Sprite("icon_human", 40, 40, S.soldier_head(40, "base")))
    sp.append(Sprite("icon_human_2", 40, 40, S.soldier_head(40, "team")))
    sp.append(Sprite("icon_ki", 40, 40, S.robot_head(40, "base")))
    sp.append(Sprite("icon_ki_2", 40, 40, S.robot_head(40, "team")))
    sp.append(Sprite("draggable", 20, 40, knob(20, 40)))
    for i in range(3):
        sp.append(Sprite(f"icon_ki_diff{i}", 30, 30, S.difficulty_badge(30, i)))
    sp.append(Sprite("panel_color", 56, 40, colour_swatch(56, 40)))
    sp += pair("button_edit_input", 40, 40, lambda hv: S.roundbutton(40, "pencil", hv, "orange"), "_m")
    sp += pair("button_minus", 40, 40, lambda hv: S.roundbutton(40, "minus", hv), "_m")
    sp += pair("button_plus", 40, 40, lambda hv: S.roundbutton(40, "plus", hv), "_m")
    sp += pair("button_prev_mini", 28, 28, lambda hv: S.roundbutton(28, "left", hv), "_m")
    sp += pair("button_next_mini", 28, 28, lambda hv: S.roundbutton(28, "right", hv), "_m")
    sp += pair("button_start", 65, 65, lambda hv: S.roundbutton(65, "play", hv, "green"), "_m")
    sp += pair("button_x_mini", 20, 20, lambda hv: S.roundbutton(20, "cross", hv, "red"), "_m")
    sp += pair("button_add", 40, 40, lambda hv: S.roundbutton(40, "plus", hv, "green"), "_m")
    sp.append(Sprite("button_speach_bubble", 320, 100, speech_bubble(320, 100)))
    sp.append(Sprite("panel_team", 86, 90, team_slot_panel(86, 90)))
    sp += pair("button_add_team", 86, 90, lambda hv: add_team_slot(86, 90, hv), "_m")
    sp += pair("button_x_border", 40, 40, lambda hv: S.roundbutton(40, "cross", hv, "red", ring="rim"), "_m")
    sp += pair("button_start_granate", 140, 160, lambda hv: start_grenade(140, 160, hv), "_m")
    sp.append(Sprite("icon_auto_create", 40, 40, auto_create_icon(40)))
    sp.append(Sprite("icon_lock", 128, 128, S.padlock(128)))
    # The languages added after the first two: their flags and their credits.
    sp += pair("button_rus", 64, 40, lambda hv: S.flag_button(64, 40, "ru", hv, "rus" + str(hv)), "_m")
    sp += pair("button_fra", 64, 40, lambda hv: S.flag_button(64, 40, "fr", hv, "fra" + str(hv)), "_m")
    for name, w, h, body, bleed in B.more_credits():
        sp.append(Sprite(name, w, h, body, bleed, own_sheet=True))
    extra = [Sprite(n, w, h, body) for n, w, h, body in hud.parts()]
    # The active team's frame: around a team panel, 2 wider on each side and reaching 14 above.
    extra.append(Sprite("highlight_team_active", 90, 103, active_frame(90, 103)))
    # The first scene's corner panel, until the menus take its place.
    extra.append(Sprite("panel_showcase", 448, 352, S.panel(4, 4, 440, 340, r=22)))
    return sp, extra
