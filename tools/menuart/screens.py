"""Mock-ups of the screens for looking at the art: each background with the sprites and
sample labels of its elements where the screens place them (reference layout)."""


def _opt_rows():
    fl, fv = 0.65 * 60 / 768, 0.75 * 60 / 768
    items = []
    names = ["Auflösung", "Vollbild", "Partikel", "Lautstärke", "Musik"]
    values = ["1024x768 60Hz", "Aus", "Normal", "80%", "60%"]
    for r in range(5):
        y = 0.12 + r * (fl + fv + 0.015)
        yl, yv = y * 768, (y + fl) * 768
        items.append(("text", names[r], 312, yl - 19.5, 400, 39, 30, "#ffffff"))
        items.append(("text", values[r], 312, yv - 22.5, 400, 45, 25, "#ffffff"))
        items.append(("sprite", "button_prev", 0.35 * 1024 - 24, yv - 24))
        items.append(("sprite", "button_next", 0.65 * 1024 - 24, yv - 24))
    ylang = (0.12 + 4 * (fl + fv + 0.015) + fl + fv + 0.045) * 768
    for i, flag in enumerate(("button_ger_m", "button_eng", "button_rus", "button_fra")):
        items.append(("sprite", flag, (0.35 + 0.1 * i) * 1024 - 32, ylang - 20))
    items.append(("sprite", "button_ok", 944, 701))
    return items


def _level_items(rounds):
    it = [("sprite", "button_back", 954, 16),
          ("text", "Landschaft", 300, 75, 240, 40, 30, "#ffffff"),
          ("text", "Eigenschaften", 640, 115, 240, 55, 30, "#46da3b")]
    rows = [("Runden", 180, "2"), ("Zugzeit", 265, "45 s"), ("Schwerkraft", 345, "1.0 g"), ("Wind", 430, "1.0")]
    vals = [212, 295, 378, 461]
    btn = [208, 292, 375, 458]
    for i, (label, y, v) in enumerate(rows):
        if i == 0 and not rounds:
            continue
        it += [("text", label, 640, y, 240, 25, 22, "#ffffff"), ("text", v, 691, vals[i], 130, 30, 22, "#ffffff"),
               ("sprite", "button_minus", 645, btn[i]), ("sprite", "button_plus", 831, btn[i])]
    it += [("text", "Ort", 123, 504, 240, 25, 22, "#ffffff"), ("text", "Zufall", 177, 537, 130, 30, 22, "#ffffff"),
           ("sprite", "button_prev", 127, 528), ("sprite", "button_next", 318, 528),
           ("text", "Umgebung", 372, 504, 240, 25, 22, "#ffffff"), ("text", "Normal", 427, 537, 130, 30, 22, "#ffffff"),
           ("sprite", "button_prev", 377, 528), ("sprite", "button_next", 568, 528),
           ("sprite", "button_normal", 406, 411), ("text", "Aus Saat erzeugen", 406, 411, 210, 44, 20, "#ffffff"),
           ("text", "Saat", 155, 433, 195, 20, 20, "#ffffff"), ("text", "QWERTZ", 155, 468, 195, 20, 20, "#ffffff"),
           ("sprite", "button_edit_input", 360, 450),
           ("sprite", "button_normal", 406, 455), ("text", "Zufällig", 406, 455, 210, 44, 20, "#ffffff"),
           ("text", "Start", 915, 658, 107, 40, 26, "#ffffff"), ("sprite", "button_start", 944, 701)]
    return it


def _team_slots():
    it = [("text", "Teams wählen", 330, 584, 360, 40, 30, "#ffffff")]
    for i in range(6):
        x = 239 + 91 * i
        if i < 3:
            it += [("sprite", "panel_team", x, 631), ("sprite", "icon_human" if i == 0 else "icon_ki", x + 4, 635),
                   ("text", "Würmer", x, 677, 86, 16, 13, "#ffffff"), ("text", "4", x, 693, 86, 27, 20, "#ffffff"),
                   ("sprite", "button_prev_mini", x + 12, 691), ("sprite", "button_next_mini", x + 55, 691),
                   ("sprite", "button_x_mini", x + 72, 623), ("text", f"Team {i + 1}", x, 723, 86, 16, 14, "#ffffff")]
        else:
            it.append(("sprite", "button_add_team", x, 631))
    return it


SCREENS = {
    "optionen": ("bg_optionen", [("text", "Optionen", 0, 0, 1024, 64, 56, "#ffffff")] + _opt_rows()),
    "help": ("bg_help", [("text", "Hilfe", 0, 0, 1024, 64, 56, "#ffffff"), ("sprite", "button_prev", 132, 379),
                         ("sprite", "button_next", 825, 379), ("text", "1 / 6", 461, 635, 100, 40, 25, "#ffffff"),
                         ("sprite", "button_back", 954, 16)]),
    "credits": ("bg_credits_eng", [("text", "Credits", 0, 0, 1024, 64, 56, "#ffffff"), ("sprite", "button_back", 954, 16)]),
    "freies_spiel": ("bg_freies_spiel", [("text", "Freies Spiel", 0, 0, 1024, 64, 56, "#ffffff")] + _level_items(True)
                     + _team_slots() + [("sprite", "button_speach_bubble", 667, 513),
                                        ("text", "Wähle mindestens zwei Teams!", 685, 530, 286, 68, 20, "#222222")]),
    "next_round": ("bg_next_round", [("text", "Nächste Runde", 0, 0, 1024, 64, 56, "#ffffff")] + _level_items(False)
                   + [("text", "Auswertung", 350, 583, 310, 40, 30, "#ffffff"),
                      ("text", "Team Rot gewinnt die Runde", 350, 620, 310, 40, 22, "#ffffff"),
                      ("text", "Meiste Treffer", 153, 659, 176, 64, 15, "#46da3b"),
                      ("text", "Hans 3", 329, 659, 146, 64, 15, "#ffffff"),
                      ("text", "Weiteste Schüsse", 505, 659, 176, 64, 15, "#46da3b"),
                      ("text", "Grete 2", 681, 659, 146, 64, 15, "#ffffff")]),
    "kampagne": ("bg_kampagne", [("text", "Feldzug", 0, 0, 1024, 64, 56, "#ffffff"),
                                 ("sprite", "button_start_granate", 744, 608),
                                 ("text", "Start", 744, 674, 140, 94, 26, "#ffffff"),
                                 ("sprite", "button_x", 954, 16),
                                 ("text", "Level", 310, 80, 400, 40, 30, "#ffffff"),
                                 ("text", "1 / 8", 414, 470, 200, 30, 25, "#ffffff"),
                                 ("sprite", "button_next", 775, 259), ("sprite", "button_prev", 205, 259),
                                 ("sprite", "icon_lock", 447, 223),
                                 ("text", "Eigenes Team", 199, 521, 300, 50, 25, "#ffffff"),
                                 ("sprite", "panel_team", 299, 571), ("sprite", "icon_human", 303, 575),
                                 ("text", "Die Roten", 299, 663, 86, 16, 15, "#ffffff"),
                                 ("sprite", "button_next", 396, 591), ("sprite", "button_prev", 249, 591),
                                 ("text", "Gegner", 500, 521, 300, 50, 25, "#ffffff"),
                                 ("sprite", "panel_team", 600, 571), ("sprite", "icon_auto_create", 604, 575),
                                 ("text", "Neu", 600, 663, 86, 16, 15, "#ffffff"),
                                 ("sprite", "button_next", 697, 591), ("sprite", "button_prev", 550, 591)]),
    "select_team": ("bg_kampagne", [("sprite", "bg_select_team", 0, 0), ("sprite", "button_x_border", 657, 36),
                                    ("text", "Team wählen", 409, 80, 206, 40, 28, "#ffffff"),
                                    ("sprite", "button_normal", 406, 128),
                                    ("text", "Teams bearbeiten", 406, 128, 210, 44, 20, "#ffffff")]
                    + [x for k in range(4) for x in (("sprite", "button_namen_wide_m" if k == 1 else "button_namen_wide", 357, 185 + 54 * k),
                                                      ("sprite", "icon_human" if k % 2 == 0 else "icon_ki", 357, 185 + 54 * k),
                                                      ("sprite", "icon_human_2" if k % 2 == 0 else "icon_ki_2", 357, 185 + 54 * k),
                                                      ("text", f"Team {k + 1}", 357, 185 + 54 * k, 316, 45, 22, "#ffffff"))]),
    "nothing_created": ("bg_freies_spiel", [("sprite", "bg_select_team_nothing_created", 0, 0),
                                            ("sprite", "button_x_border", 657, 172),
                                            ("text", "Team wählen", 405, 221, 206, 40, 28, "#ffffff"),
                                            ("text", "Es gibt noch keine Teams. Lege im Team-Manager welche an.", 398, 287, 227, 177, 18, "#ffffff"),
                                            ("sprite", "button_normal", 407, 473),
                                            ("text", "Teams anlegen", 407, 473, 210, 44, 20, "#ffffff")]),
    "pause": ("bg_mainmenu", [("sprite", "bg_select_team_nothing_created", 0, 0),
                              ("text", "Pause", 391, 219, 242, 50, 32, "#ffffff")]
              + [x for y, t in ((299, "Weiter"), (356, "Hilfe"), (411, "Optionen"), (464, "Beenden"))
                 for x in (("sprite", "button_normal", 407, y), ("text", t, 407, y, 210, 44, 22, "#ffffff"))]),
    "level_end": ("bg_mainmenu", [("sprite", "bg_level_end", 0, 0),
                                  ("text", "Spiel beendet", 391, 219, 242, 50, 32, "#ffffff"),
                                  ("text", "Team Rot gewinnt!", 395, 287, 233, 30, 23, "#ffffff"),
                                  ("text", "Runden\nTreffer", 337, 327, 174, 193, 15, "#46da3b"),
                                  ("sprite", "button_normal", 407, 535),
                                  ("text", "Beenden", 407, 535, 210, 44, 22, "#ffffff")]),
    "team": ("bg_team", [("text", "Teams", 0, 0, 1024, 64, 56, "#ffffff"), ("sprite", "button_back", 954, 16),
                         ("text", "Deine Teams", 60, 76, 222, 44, 28, "#ffffff"),
                         ("sprite", "button_team_add", 112, 123), ("sprite", "button_team_del", 177, 123),
                         ("sprite", "button_namen_wide", 19, 185), ("sprite", "icon_human", 19, 185),
                         ("sprite", "icon_human_2", 19, 185), ("text", "Die Roten", 19, 185, 316, 45, 22, "#ffffff"),
                         ("sprite", "overlay_button_namen_selected_wide", 19, 185),
                         ("sprite", "bg_team2", 363, 58),
                         ("text", "Team-Einstellungen", 523, 78, 350, 40, 28, "#ffffff"),
                         ("text", "Die Roten", 603, 131, 200, 30, 25, "#ffffff"),
                         ("sprite", "button_edit_input", 819, 124),
                         ("sprite", "button_prev", 422, 183), ("sprite", "panel_color", 484, 187),
                         ("sprite", "button_next", 545, 183), ("sprite", "button_prev", 627, 183),
                         ("sprite", "icon_human", 686, 186), ("text", "Mensch", 686, 186, 250, 40, 25, "#ffffff"),
                         ("sprite", "button_next", 957, 183),
                         ("text", "Mitglieder", 378, 248, 270, 40, 28, "#ffffff")]
             + [x for i in range(6) for x in (("sprite", "button_namen", 404, 293 + 47 * i),
                                             ("text", f"Soldat {i + 1}", 404, 293 + 47 * i, 200, 40, 22, "#ffffff"))]
             + [("sprite", "bg_team3", 619, 289),
                ("text", "Mitglied", 679, 299, 260, 40, 28, "#ffffff"),
                ("text", "Soldat 1", 694, 349, 240, 30, 25, "#ffffff"),
                ("sprite", "button_edit_input", 953, 341),
                ("sprite", "button_prev", 632, 397), ("sprite", "button_next", 951, 397),
                ("sprite", "draggable", 760, 401),
                ("text", "Mehr Zeit", 629, 447, 190, 30, 20, "#ffffff"),
                ("text", "Mehr Leben", 819, 447, 190, 30, 20, "#ffffff"),
                ("sprite", "button_prev", 632, 481), ("sprite", "button_next", 951, 481),
                ("sprite", "draggable", 840, 487),
                ("text", "Mehr Tempo", 629, 534, 190, 30, 20, "#ffffff"),
                ("text", "Mehr Größe", 819, 534, 190, 30, 20, "#ffffff"),
                ("text", "Statistik", 525, 598, 348, 40, 28, "#ffffff"),
                ("text", "Zeit\nGewonnen\nVerloren", 525, 638, 174, 83, 20, "#46da3b"),
                ("text", "12:03\n3\n1", 699, 638, 174, 83, 20, "#ffffff")]),
}
