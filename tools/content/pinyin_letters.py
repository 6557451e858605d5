#!/usr/bin/env python3
"""Writes the text descriptions of the pinyin letter screens into content/:

- content/letters.json: the 29 letters, each as its strokes in writing
  order, every stroke a polyline of the letter's cell (CELL x CELL design
  pixels, the four writing lines at LINES), from its start to its end;
- the tracing bundles SWF_PinYinA, SWF_PinYinA2 and SWF_PinYinA3 (which
  letter goes where follows the writing list's table): the tracing screen
  "spr_view" and one letter sprite "spr_<letter>" per letter with its canvas
  "draw", its demonstration clip "动画", one "Step<k>" per stroke (the
  stroke's area "Bottom", its centre line "Line", the zones "Start" and
  "End") and its touch pieces "show";
- the writing list bundle SWF_PinYinWrite: the list screen "spr_view" with
  the list "slide_课程" and "btn_exit", the card "spr_card" and the letter
  pictures "img_<letter>".

Every picture is drawn by the content builder from these descriptions
(polylines, circles, rectangles, text). The output is committed; run it
again after changing it:

    python3 tools/content/pinyin_letters.py
"""
import json
import math
import os

from course_map import text_on

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
F = 1.3                      # the shapes below are drawn on a 300 cell
CELL = int(300 * F)          # 390
LINES = [30, 110, 190, 270]  # the four writing lines (on the 300 cell)
AREA_WIDTH = 34              # a stroke's area
LINE_WIDTH = 4               # its centre line
ZONE = 36                    # start and end zones
MARGIN = AREA_WIDTH // 2 + 2

ORDER = "a o e i u v b p m f d t n l g k h j q x z zh c ch s sh r y w".split()
BUNDLE = {}
for l in "a o e i u v b p m f d t n l g k".split():
    BUNDLE[l] = "SWF_PinYinA"
for l in "j q x sh r y w".split():
    BUNDLE[l] = "SWF_PinYinA2"
for l in "h z zh c ch s".split():
    BUNDLE[l] = "SWF_PinYinA3"


def arc(cx, cy, r, a0, a1, step=6):
    """Points on a circle from angle a0 to a1 (degrees; 0 right, 90 down)."""
    n = max(1, int(abs(a1 - a0) / step))
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def shift(strokes, dx):
    return [[(x + dx, y) for x, y in s] for s in strokes]


def left_bowl(cx=140):
    return arc(cx, 150, 36, -40, -320)


def hump(x, top=132, r=26):
    return [(x, top + 8)] + arc(x + r, top + 8, r, 180, 360)[1:] + [(x + 2 * r, 190)]


def h_strokes(x=118):
    return [[(x, 30), (x, 190)], hump(x, 132, 30)]


def z_stroke(x0=114, x1=186):
    return [(x0, 112), (x1, 112), (x0, 188), (x1 + 2, 188)]


def s_stroke(cx=150):
    return arc(cx, 131, 20, -20, -270) + arc(cx, 169, 20, -90, 160)[1:]


U1 = [(118, 110), (118, 160)] + arc(150, 160, 32, 180, 0)[1:] + [(182, 112)]
SHAPES = {
    "a": [left_bowl(), [(176, 110), (176, 176), (188, 190)]],
    "o": [arc(150, 150, 40, -120, -420)],
    "e": [[(112, 150), (188, 150)] + arc(150, 150, 38, 0, -310)[1:]],
    "i": [[(150, 110), (150, 190)], [(150, 60), (150, 72)]],
    "u": [U1, [(182, 110), (182, 190)]],
    "v": [U1, [(182, 110), (182, 190)], [(130, 72), (130, 82)], [(170, 72), (170, 82)]],
    "b": [[(118, 30), (118, 190)], arc(150, 150, 34, -160, 160)],
    "p": [[(118, 110), (118, 270)], arc(150, 150, 34, -160, 160)],
    "m": [[(106, 110), (106, 190)], hump(106, 132, 22), hump(150, 132, 22)],
    "f": [arc(164, 64, 18, -20, -180)[:-1] + [(146, 70), (146, 190)], [(122, 110), (176, 110)]],
    "d": [left_bowl(), [(176, 30), (176, 190)]],
    "t": [[(140, 40), (140, 176), (150, 188), (170, 190)], [(116, 110), (172, 110)]],
    "n": [[(118, 110), (118, 190)], hump(118, 132, 30)],
    "l": [[(150, 30), (150, 190)]],
    "g": [left_bowl(), [(176, 112), (176, 238)] + arc(150, 238, 26, 0, 150)[1:]],
    "k": [[(118, 30), (118, 190)], [(174, 110), (122, 158), (176, 190)]],
    "h": h_strokes(),
    "j": [[(160, 112), (160, 238)] + arc(136, 238, 24, 0, 150)[1:], [(160, 60), (160, 72)]],
    "q": [left_bowl(), [(176, 110), (176, 270)]],
    "x": [[(116, 110), (184, 190)], [(184, 110), (116, 190)]],
    "z": [z_stroke()],
    "zh": [z_stroke(44, 116)] + h_strokes(160),
    "c": [arc(150, 150, 38, -40, -320)],
    "ch": [arc(96, 150, 36, -40, -320)] + h_strokes(160),
    "s": [s_stroke()],
    "sh": [s_stroke(92)] + h_strokes(160),
    "r": [[(132, 110), (132, 190)], [(132, 136)] + arc(158, 140, 26, 180, 300)[1:]],
    "y": [[(116, 110), (150, 190)], [(184, 110), (130, 270)]],
    "w": [[(100, 110), (122, 190), (150, 128)], [(150, 128), (178, 190), (200, 110)]],
}


def scaled(points):
    return [[round(x * F, 1), round(y * F, 1)] for x, y in points]


def place(kind, url, name, x=0, y=0, **more):
    rec = {"type": kind, "url": url, "name": name, "x": x, "y": y}
    rec.update(more)
    return rec


def frame_rec(kind, url, name, x, y, index, sx=1.0, sy=1.0, alpha=1):
    return {"type": kind, "url": url, "name": name, "x": x, "y": y, "sx": sx, "sy": sy,
            "skewx": 0, "skewy": 0, "alpha": alpha, "index": index}


def clip(frames):
    count = {}
    for f in frames:
        seen = {}
        for r in f:
            seen[r["url"]] = seen.get(r["url"], 0) + 1
        for url, n in seen.items():
            kind = next(r["type"] for r in f if r["url"] == url)
            count[url] = [kind, max(n, count.get(url, [kind, 0])[1])]
    return {"frames": frames, "labels": [], "objCount": count}


def bounds(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def polyline_picture(points, width, colour, pad):
    """A picture of the polyline trimmed to its bounds; its offset in the cell."""
    x0, y0, x1, y1 = bounds(points)
    ox, oy = int(math.floor(x0 - pad)), int(math.floor(y0 - pad))
    w, h = int(math.ceil(x1 + pad)) - ox + 1, int(math.ceil(y1 + pad)) - oy + 1
    local = [[round(x - ox, 1), round(y - oy, 1)] for x, y in points]
    return {"size": [w, h], "draw": [{"line": local, "width": width, "color": colour}]}, ox, oy


def zone_picture(colour):
    return {"size": [ZONE, ZONE], "draw": [{"circle": [ZONE / 2, ZONE / 2, ZONE / 2 - 6], "fill": colour}]}


def grid_picture():
    draw = [{"rect": [0, 0, CELL, CELL], "fill": "#FFFFFFFF", "radius": 24}]
    for y in LINES:
        draw.append({"rect": [12, y * F - 1, CELL - 24, 2], "fill": "#FF9CC6E8"})
    return {"size": [CELL, CELL], "draw": draw}


def button(pictures, mcs, name, label, fill):
    shape = {"rect": [0, 0, 120, 64], "fill": fill, "radius": 20}
    pictures["img_" + name] = {"size": [120, 64], "draw": [shape, text_on(shape, label, 30, "#FFFFFFFF", "button")]}
    mcs["mc_" + name] = clip([[frame_rec("img", "img_" + name, "face", 0, 0, 0)]])


def star_pictures(pictures):
    pictures["img_star_on"] = {"size": [72, 72], "draw": [{"circle": [36, 36, 34], "fill": "#FFFFC83C"}]}
    pictures["img_star_off"] = {"size": [72, 72], "draw": [{"circle": [36, 36, 34], "fill": "#FFB4BCC8"}]}


def tracing_bundle(name, letters, description):
    pictures, imgs, sprs, mcs = {}, {}, {}, {}
    pictures["img_back"] = {"size": [640, 320], "draw": [
        {"rect": [0, 0, 640, 320], "fill": "#FFFFF3D6", "to": "#FFFFE0A8"}]}
    pictures["img_grid"] = grid_picture()
    pictures["img_canvas"] = {"size": [CELL, CELL], "draw": []}
    pictures["img_start"] = zone_picture("#FF4CB050")
    pictures["img_end"] = zone_picture("#40E05050")
    pictures["img_piece"] = {"size": [40, 40], "draw": [{"circle": [20, 20, 18], "fill": "#60FFC83C"}]}
    star_pictures(pictures)
    button(pictures, mcs, "exit", "返回", "#FFE05050")
    # The star clip: three segments (0-30, 30-65, 65-99), each growing one star.
    stars = []
    for f in range(100):
        recs = []
        for k, (a, b) in enumerate([(0, 30), (30, 65), (65, 99)]):
            x = k * 90
            if f >= b:
                recs.append(frame_rec("img", "img_star_on", "s%d" % k, x, 0, k))
            elif f > a:
                t = (f - a) / (b - a)
                recs.append(frame_rec("img", "img_star_on", "s%d" % k, x + 36 * (1 - t), 36 * (1 - t), k, t, t))
            else:
                recs.append(frame_rec("img", "img_star_off", "o%d" % k, x, 0, k))
        stars.append(recs)
    mcs["mc_star"] = clip(stars)

    for letter in letters:
        strokes = description[letter]
        children = [place("img", "img_grid", "grid")]
        demo_frames = []
        shown = []
        for k, points in enumerate(strokes, start=1):
            base = "%s_%d" % (letter, k)
            area, ax, ay = polyline_picture(points, AREA_WIDTH, "#FFD9D9D9", MARGIN)
            line, lx, ly = polyline_picture(points, LINE_WIDTH, "#FF9A9A9A", LINE_WIDTH)
            demo, dx, dy = polyline_picture(points, AREA_WIDTH - 6, "#FFFF8C3C", MARGIN)
            for key, pic in (("b", area), ("l", line), ("d", demo)):
                pictures["img_%s_%s" % (base, key)] = pic
                imgs["img_%s_%s" % (base, key)] = [0, 0]
            sprs["spr_%s_b" % base] = [place("img", "img_%s_b" % base, "pic", ax, ay)]
            sprs["spr_%s_l" % base] = [place("img", "img_%s_l" % base, "pic", lx, ly)]
            (sx, sy), (ex, ey) = points[0], points[-1]
            sprs["spr_%s" % base] = [
                place("spr", "spr_%s_b" % base, "Bottom"),
                place("spr", "spr_%s_l" % base, "Line"),
                place("img", "img_start", "Start", round(sx - ZONE / 2, 1), round(sy - ZONE / 2, 1)),
                place("img", "img_end", "End", round(ex - ZONE / 2, 1), round(ey - ZONE / 2, 1)),
            ]
            children.append(place("spr", "spr_%s" % base, "Step%d" % k))
            shown.append(("img_%s_d" % base, dx, dy))
            for _ in range(12):
                demo_frames.append([frame_rec("img", u, "d%d" % i, x, y, 0) for i, (u, x, y) in enumerate(shown)])
        demo_frames.append([])  # the demonstration ends on an empty frame
        mcs["mc_%s_demo" % letter] = clip(demo_frames)
        sprs["spr_%s_show" % letter] = [place("img", "img_piece", "p1", 8, 8),
                                        place("img", "img_piece", "p2", CELL - 48, 8)]
        children += [place("img", "img_canvas", "draw"),
                     place("mc", "mc_%s_demo" % letter, "动画"),
                     place("spr", "spr_%s_show" % letter, "show")]
        sprs["spr_" + letter] = children

    for key in ("img_back", "img_grid", "img_canvas", "img_start", "img_end", "img_piece",
                "img_star_on", "img_star_off", "img_exit"):
        imgs[key] = [0, 0]
    sprs["spr_view"] = [
        place("img", "img_back", "back", sx=2, sy=2),
        place("img", "img_canvas", "Draw", 300, 82, sx=1.2, sy=1.2),
        place("img", "img_canvas", "char", 900, 380, sx=0.5, sy=0.5),
        place("mc", "mc_star", "star", 880, 120),
        place("mc", "mc_exit", "btn_exit", 20, 16),
    ]
    return {"name": name, "pictures": pictures, "img": imgs, "text": {"tx_sym": True}, "mc": mcs, "spr": sprs}


def write_list_bundle(description):
    pictures, imgs, sprs, mcs = {}, {}, {}, {}
    pictures["img_back"] = {"size": [640, 320], "draw": [
        {"rect": [0, 0, 640, 320], "fill": "#FF7EC8E3", "to": "#FFC8ECF7"},
        {"text": "拼音书写", "box": [0, 0, 640, 60], "size": 30, "color": "#FFFFFFFF", "bold": True}]}
    pictures["img_layer"] = {"size": [10, 10], "draw": [{"rect": [0, 0, 10, 10], "fill": "#10FFFFFF"}]}
    pictures["img_card"] = {"size": [260, 200], "draw": [
        {"rect": [0, 0, 260, 200], "fill": "#FFFFFFFF", "radius": 24, "border": "#FF5AA0D0"}]}
    pictures["img_char_place"] = {"size": [110, 110], "draw": []}
    pictures["img_lock"] = {"size": [48, 48], "draw": [{"rect": [0, 0, 48, 48], "fill": "#C0404040", "radius": 10}]}
    star_pictures(pictures)
    button(pictures, mcs, "exit", "返回", "#FFE05050")
    frames = []
    for n in range(4):
        frames.append([frame_rec("img", "img_star_on" if k < n else "img_star_off", "s%d" % k, k * 36, 0, k,
                                 0.45, 0.45) for k in range(3)])
    mcs["mc_card_star"] = clip(frames)
    for letter in ORDER:
        draw = [{"rect": [0, 0, 110, 110], "fill": "#FFF4F8FC", "radius": 16}]
        k = 110 / CELL
        for y in LINES:
            draw.append({"rect": [4, y * F * k - 0.5, 102, 1], "fill": "#FF9CC6E8"})
        for points in description[letter]:
            draw.append({"line": [[round(x * k, 1), round(y * k, 1)] for x, y in points], "width": 5,
                         "color": "#FF2D6CDF"})
        pictures["img_" + letter] = {"size": [110, 110], "draw": draw}
    for key in pictures:
        imgs[key] = [0, 0]
    sprs["spr_card"] = [
        place("img", "img_card", "back"),
        place("img", "img_char_place", "char", 14, 14),
        place("img", "img_lock", "lock", 200, 12),
        place("mc", "mc_card_star", "star", 134, 40),
        # The stroke description wraps in its box (up to three lines) rather
        # than shrinking to one.
        {"type": "text", "url": "tx_sym", "name": "tx_des", "x": 14, "y": 130, "w": 232, "h": 64, "size": 15,
         "multiline": True, "color": 0x404040, "text": ""},
    ]
    # A horizontal list of two rows in a 1160 x 440 view.
    sprs["spr_list"] = [
        place("img", "img_layer", "_layer", sx=116, sy=44),
        place("spr", "spr_card", "one"),
        place("spr", "spr_card", "one2", 0, 220),
        place("spr", "spr_card", "one3", 280, 0),
    ]
    sprs["spr_view"] = [
        place("img", "img_back", "back", sx=2, sy=2),
        place("spr", "spr_list", "slide_课程", 60, 120),
        place("mc", "mc_exit", "btn_exit", 20, 16),
    ]
    return {"name": "SWF_PinYinWrite", "pictures": pictures, "img": imgs, "text": {"tx_sym": True},
            "mc": mcs, "spr": sprs}


def dump(path, value):
    with open(path, "w", encoding="utf-8") as out:
        json.dump(value, out, ensure_ascii=False, indent=1)
        out.write("\n")


def main():
    description = {l: [scaled(s) for s in SHAPES[l]] for l in ORDER}
    dump(os.path.join(ROOT, "letters.json"), {
        "cell": CELL, "lines": [round(y * F, 1) for y in LINES], "areaWidth": AREA_WIDTH,
        "lineWidth": LINE_WIDTH, "zone": ZONE,
        "letters": [{"letter": l, "bundle": BUNDLE[l], "strokes": description[l]} for l in ORDER]})
    for name in ("SWF_PinYinA", "SWF_PinYinA2", "SWF_PinYinA3"):
        letters = [l for l in ORDER if BUNDLE[l] == name]
        dump(os.path.join(ROOT, "bundles", name + ".json"), tracing_bundle(name, letters, description))
    dump(os.path.join(ROOT, "bundles", "SWF_PinYinWrite.json"), write_list_bundle(description))


if __name__ == "__main__":
    main()
