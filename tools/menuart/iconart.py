#!/usr/bin/env python3
"""The game's icon for desktops: the soldier of the game standing on a round navy badge with
the menus' bronze rim, drawn from his first standing frame in the green team's colours.

    python3 tools/menuart/iconart.py OUT.svg

writes a 256 x 256 SVG; the build rasterises it at the sizes the icon theme asks for.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import shapes as S  # noqa: E402
from backgrounds import soldier  # noqa: E402

SIZE = 256


def icon():
    c = SIZE / 2
    badge = (S.circle(c, c + 4, 118, fill="#000000", fill_opacity=0.35)
             + S.circle(c, c, 118, fill="url(#rim)")
             + S.circle(c, c, 106, fill="url(#deep)")
             + S.circle(c, c - 30, 80, fill="url(#glow)"))
    # Frame 0 stands facing right with his feet on row 78 of the 64 x 80 cell.
    figure = soldier(0, c - 4, 214, 2.5, "green", "icon")
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<!-- The game\'s icon: made by tools/menuart/iconart.py. -->\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">'
            f"{S.defs()}{badge}{figure}</svg>\n")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[1])), exist_ok=True)
    with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as f:
        f.write(icon())


if __name__ == "__main__":
    main()
