#!/usr/bin/env python3
"""Draws the menu sprites into power-of-two sheets and writes the sprite-definition files.

    python3 tools/menuart/menuart.py --out GEN [--list]
    python3 tools/menuart/menuart.py [--contact OUT.svg] [--mainpage OUT.svg] [--screens] [--build BUILD]

--out writes GEN/texturen/menu/*.svg and GEN/texturen/menu/neu/*.svg (the sheets, which the
build rasterises at their own size beside them) and GEN/texturen/menu/menu.prt and
GEN/texturen/menu/neu/menu_neu.prt (one TEXTUR per sheet, one TEX_PART per sprite); the build
runs it into its generated content folder. --list prints the sheets' SVG files it would write,
relative to GEN, and writes nothing. A background of the full 1024 x 768 layout gets a sheet of
its own; every other sprite is packed into the first sheet with room, in the space a background
leaves below it or in a sheet of small parts, 4 pixels apart. --contact and --mainpage write
pictures for looking at, made from the sheets rasterised in BUILD/gen: every sprite with its
name, and the main page with its buttons' labels where the page places them.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import shapes as S  # noqa: E402
import sprites  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
GAP = 4
MAX_SIDE = 1024
# The main page's exit button (both looks) is the one part its first frame after the start
# draws from the sheet of small parts: it goes onto a small sheet of its own, so that frame
# reads and hands the driver 128 KB instead of that 4 MB sheet, which waits for the first page
# that needs it. The room it leaves there stays empty: every other part keeps its place.
FIRST_FRAME_PARTS = ("button_x", "button_x_m")


class Sheet:
    """A guillotine packer over a sheet of at most MAX_SIDE pixels a side."""

    def __init__(self, name):
        self.name = name
        self.free = [(0, 0, MAX_SIDE + GAP, MAX_SIDE + GAP)]
        self.placed = []

    def place(self, sprite):
        w, h = sprite.w + GAP, sprite.h + GAP
        best = None
        for i, (fx, fy, fw, fh) in enumerate(self.free):
            if w <= fw and h <= fh:
                score = (fy + h, fx, min(fw - w, fh - h))
                if best is None or score < best[0]:
                    best = (score, i)
        if best is None:
            return False
        fx, fy, fw, fh = self.free.pop(best[1])
        # Split along the shorter leftover, so the larger free piece stays whole.
        if fw - w < fh - h:
            pieces = [(fx + w, fy, fw - w, h), (fx, fy + h, fw, fh - h)]
        else:
            pieces = [(fx + w, fy, fw - w, fh), (fx, fy + h, w, fh - h)]
        self.free += [p for p in pieces if p[2] > GAP and p[3] > GAP]
        self.placed.append((sprite, fx, fy))
        return True

    def size(self):
        def pow2(n):
            p = 1
            while p < n:
                p *= 2
            return p
        return (pow2(max(x + s.w for s, x, _ in self.placed)), pow2(max(y + s.h for s, _, y in self.placed)))


def pack(table, stem):
    """Sheets for one sprite file: a sheet per full background, then the others into the
    first sheet with room (the sheet of small parts first), opening sheets as needed."""
    sheets = []
    small = Sheet(stem)
    sheets.append(small)
    rest = []
    for sp in table:
        if sp.own_sheet:
            sheet = Sheet(sp.name)
            sheet.place(sp)
            sheets.append(sheet)
        else:
            rest.append(sp)
    rest.sort(key=lambda s: (-s.h, -s.w, s.name))
    for sp in rest:
        if any(sheet.place(sp) for sheet in sheets):
            continue
        sheet = Sheet(f"{stem}_{sum(1 for s in sheets if s.name.startswith(stem)) + 1}")
        if not sheet.place(sp):
            raise SystemExit(f"{sp.name} does not fit a sheet")
        sheets.append(sheet)
    first = Sheet(f"{stem}_first")
    for sheet in sheets:
        for entry in list(sheet.placed):
            if entry[0].name in FIRST_FRAME_PARTS:
                sheet.placed.remove(entry)
                first.place(entry[0])
    sheets.append(first)
    return [s for s in sheets if s.placed]


def sheet_svg(sheet):
    w, h = sheet.size()
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Made by tools/menuart/menuart.py in the build. -->",
           f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{w}" '
           f'height="{h}" viewBox="0 0 {w} {h}">', S.defs()]
    for sp, x, y in sheet.placed:
        b = sp.bleed
        out.append(f"<!-- {sp.name} ({x}, {y}, {x + sp.w}, {y + sp.h}) -->")
        out.append(f'<svg x="{x - b}" y="{y - b}" width="{sp.w + 2 * b}" height="{sp.h + 2 * b}" '
                   f'viewBox="{-b} {-b} {sp.w + 2 * b} {sp.h + 2 * b}" overflow="hidden">{sp.body}</svg>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def prt_text(root, about, folder, sheets, order):
    rank = {n: i for i, n in enumerate(order)}
    lines = ["<>", " \t<\\>", f"<{root}>"] + [f"\t{line}" for line in about]
    for sheet in sheets:
        lines += ["\t<TEXTUR>",
                  f'\t\t<SEARCHPATH> "{folder}" <\\SEARCHPATH>',
                  f'\t\t<TEXTURNAME> "{sheet.name}.png" <\\TEXTURNAME>',
                  f'\t\t<NAME_ID> "{sheet.name}" <\\NAME_ID>']
        for sp, x, y in sorted(sheet.placed, key=lambda p: (rank.get(p[0].name, len(rank)), p[0].name)):
            lines += ["\t\t<TEX_PART>",
                      f'\t\t\t<NAME_ID> "{sp.name}" <\\NAME_ID>',
                      f'\t\t\t<PART_RECT> "{x}" "{y}" "{x + sp.w}" "{y + sp.h}" <\\PART_RECT>',
                      "\t\t<\\TEX_PART>"]
        lines.append("\t<\\TEXTUR>")
    lines.append(f"<\\{root}>")
    return "\n".join(lines) + "\n"


ABOUT_FIRST = [
    "The first menu sprite table: buttons of four widths and a square one, windows, arrow",
    "buttons, a white square, a slider's bar and pointers, plus and minus, the setting buttons,",
    "check boxes, the language check boxes and the copyright lines. A part ending in _M is the",
    "hover look of the part before it, _P its pressed look; _C and _UC are checked and unchecked.",
]
ABOUT_SECOND = [
    "The second menu sprite table: the border bands, the screens' backgrounds (each on a sheet",
    "of its own), buttons, panels, the team list's rows, icons and the start buttons, and the",
    "battle display's buttons, panels, meters and weapon store. A part ending in _m is the hover",
    "or chosen look of the part before it.",
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def build_tables():
    first, first_extra = sprites.first_table()
    second, second_extra = sprites.second_table()
    names1 = [s.name for s in first]
    names2 = [s.name for s in second]
    assert names1 == sprites.FIRST_ORDER, "the first table's order"
    assert names2 == sprites.SECOND_ORDER, "the second table's order"
    return ((first + first_extra, "menu", "texturen/menu", "texturen\\menu", "MENU", ABOUT_FIRST, sprites.FIRST_ORDER),
            (second + second_extra, "menu_neu", "texturen/menu/neu", "texturen\\menu\\neu", "MENU_NEU", ABOUT_SECOND,
             sprites.SECOND_ORDER))


def contact_sheet(tables, build, out):
    """Every sprite on a chequered ground with its name, from the rasterised sheets."""
    cells = []
    for table, stem, rel, *_ in tables:
        for sheet in pack(table, stem):
            png = os.path.join(build, "gen", rel, sheet.name + ".png")
            for sp, x, y in sheet.placed:
                cells.append((sp, png, x, y, sheet.size()))
    cells.sort(key=lambda c: c[0].name.lower())
    small = [c for c in cells if c[0].h <= 300]
    large = [c for c in cells if c[0].h > 300]
    write(out, _contact(small, 1.0))
    root, ext = os.path.splitext(out)
    write(root + "-large" + ext, _contact(large, 0.5))


def _contact(cells, most):
    col_w, pad = 1100, 12
    parts, x, y, row_h = [], pad, pad, 0
    for sp, png, sx, sy, (sw, sh) in cells:
        scale = min(most, 520 / sp.w, 400 / sp.h)
        w, h = sp.w * scale, sp.h * scale + 16
        if x + w > col_w:
            x, y, row_h = pad, y + row_h + pad, 0
        uid = len(parts)
        parts.append(f'<clipPath id="c{uid}"><rect x="{x}" y="{y}" width="{S.f(sp.w * scale)}" height="{S.f(sp.h * scale)}"/></clipPath>'
                     f'<rect x="{x}" y="{y}" width="{S.f(sp.w * scale)}" height="{S.f(sp.h * scale)}" fill="url(#cheq)"/>'
                     f'<g clip-path="url(#c{uid})"><image xlink:href="file://{png}" x="{S.f(x - sx * scale)}" '
                     f'y="{S.f(y - sy * scale)}" width="{S.f(sw * scale)}" height="{S.f(sh * scale)}"/></g>'
                     + S.text(x, y + h - 3, f"{sp.name} {sp.w}x{sp.h}", 10, anchor="start", weight="normal", fill="#111111"))
        x += max(w, len(sp.name) * 6 + 40) + pad
        row_h = max(row_h, h)
    total_h = y + row_h + pad
    cheq = ('<pattern id="cheq" width="16" height="16" patternUnits="userSpaceOnUse"><rect width="16" height="16" fill="#c8c8c8"/>'
            '<rect width="8" height="8" fill="#9a9a9a"/><rect x="8" y="8" width="8" height="8" fill="#9a9a9a"/></pattern>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{col_w + pad}" '
            f'height="{S.f(total_h)}"><defs>{cheq}</defs><rect width="100%" height="100%" fill="#ececec"/>{"".join(parts)}</svg>')


def mainpage(tables, build, out, hover=2):
    """The main page at 1024 x 768: its background, the labels of its buttons where the page
    places them (the one under the pointer in green), the title and the exit button."""
    table = tables[1]
    where = {}
    for sheet in pack(table[0], table[1]):
        for sp, x, y in sheet.placed:
            where[sp.name] = (os.path.join(build, "gen", table[2], sheet.name + ".png"), x, y, sp.w, sp.h, sheet.size())

    def image(name, dx, dy):
        png, x, y, w, h, (sw, sh) = where[name]
        return (f'<svg x="{dx}" y="{dy}" width="{w}" height="{h}" viewBox="{x} {y} {w} {h}">'
                f'<image xlink:href="file://{png}" width="{sw}" height="{sh}"/></svg>')

    labels = [(1, "Feldzug", 130, 180, 200, 50), (2, "Freies Spiel", 120, 265, 230, 75),
              (3, "Teams bearbeiten", 120, 350, 230, 75), (4, "Hilfe", 120, 440, 230, 75),
              (5, "Optionen", 120, 530, 230, 75), (6, "Mitwirkende", 120, 620, 230, 75)]
    s = [image("bg_mainmenu", 0, 0), image("button_x", 954, 16)]
    s.append(S.text(512, 52, "Hauptmenü", 52, family="Roboto Condensed", fill="#ffffff", stroke="#000000",
                    stroke_width=4, paint_order="stroke"))
    for i, t, x, y, w, h in labels:
        colour = "#46da3b" if i == hover else "#ffffff"
        s.append(S.text(x + w / 2 + 2, y + h / 2 + 12 + 2, t, 30, family="Roboto Condensed", fill="#000000",
                        fill_opacity=0.6))
        s.append(S.text(x + w / 2, y + h / 2 + 12, t, 30, family="Roboto Condensed", fill=colour))
    write(out, f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="1024" '
               f'height="768">{"".join(s)}</svg>')


def screen_mockups(tables, build, folder):
    """Each screen's background with its elements' sprites and sample labels."""
    import screens
    where = {}
    for table, stem, rel, *_ in tables:
        for sheet in pack(table, stem):
            for sp, x, y in sheet.placed:
                where.setdefault(sp.name, (os.path.join(build, "gen", rel, sheet.name + ".png"), x, y, sp.w, sp.h,
                                           sheet.size()))

    def image(name, dx, dy):
        png, x, y, w, h, (sw, sh) = where[name]
        return (f'<svg x="{S.f(dx)}" y="{S.f(dy)}" width="{w}" height="{h}" viewBox="{x} {y} {w} {h}">'
                f'<image xlink:href="file://{png}" width="{sw}" height="{sh}"/></svg>')

    for name, (bg, items) in screens.SCREENS.items():
        s = [image(bg, 0, 0)]
        for item in items:
            if item[0] == "sprite":
                s.append(image(item[1], item[2], item[3]))
                continue
            _, t, x, y, w, h, size, colour = item
            lines = t.split("\n")
            top = y + h / 2 - (len(lines) - 1) * size * 0.6 + size * 0.35
            for i, line in enumerate(lines):
                ty = top + i * size * 1.2
                s.append(S.text(x + w / 2 + 2, ty + 2, line, size, family="Roboto Condensed", fill="#000000",
                                fill_opacity=0.55))
                s.append(S.text(x + w / 2, ty, line, size, family="Roboto Condensed", fill=colour))
        write(os.path.join(folder, "screen-" + name + ".svg"),
              f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="1024" '
              f'height="768">{"".join(s)}</svg>')


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", help="the generated content folder the sheets and sprite files go to")
    ap.add_argument("--list", action="store_true", help="print the sheets' SVG files under --out and write nothing")
    ap.add_argument("--contact")
    ap.add_argument("--mainpage")
    ap.add_argument("--screens", action="store_true",
                    help="write BUILD/screen-NAME.svg, a mock-up of every screen (the pictures it shows must lie "
                         "below the SVG's folder for librsvg to read them)")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = ap.parse_args()
    if args.list and not args.out:
        ap.error("--list goes with --out")
    tables = build_tables()
    for table, stem, rel, folder, root, about, order in tables if args.out else []:
        sheets = pack(table, stem)
        if args.list:
            for sheet in sheets:
                print(f"{rel}/{sheet.name}.svg")
            continue
        out_dir = os.path.join(args.out, rel)
        # A sheet the packer no longer opens must not stay behind to be rasterised and packed.
        for old in os.listdir(out_dir) if os.path.isdir(out_dir) else []:
            if old.endswith(".svg"):
                os.remove(os.path.join(out_dir, old))
        for sheet in sheets:
            write(os.path.join(out_dir, sheet.name + ".svg"), sheet_svg(sheet))
        write(os.path.join(out_dir, stem + ".prt"), prt_text(root, about, folder, sheets, order))
    if args.contact:
        contact_sheet(tables, args.build, args.contact)
    if args.mainpage:
        mainpage(tables, args.build, args.mainpage)
    if args.screens:
        screen_mockups(tables, args.build, args.build)


if __name__ == "__main__":
    main()
