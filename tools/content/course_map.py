#!/usr/bin/env python3
"""Writes the text descriptions of the course maps into content/: the map
bundles SWF_pinyin (the road of lesson nodes over a 15200-pixel world),
SWF_shuxue and SWF_guoxue (one node per lesson of their subject in
course.json, so the maps grow with the course), the hall bundle SWF_Hall
(the map overlays of the three subjects with their buttons, the pinyin
section row, the star-gain clip), the exit and report windows of
SWF_Default (tools/content/practice_bundles.py writes the card and practice
bundles, tools/content/pinyin_letters.py the writing list's), and the
lessons of the course in course.json (lessons already there are kept as
they are). Its output is committed; run it again after changing it:

    python3 tools/content/course_map.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
NODES = 55
MAP_WIDTH = 15200
SECTIONS = [(1, "单韵母"), (7, "声母"), (27, "复韵母"), (36, "整体认读"), (46, "拼读练习")]
# Ground tiles meet edge to edge: the atlas frames each picture with its own
# edge pixels, so no seam shows where two tiles meet, and no tile hides a
# strip of the one beside it.
TILE = 512
TILE_STEP = TILE

# The other subjects' maps: their bundle, world width and node size (the
# course map's tap area of a node) and colours.
SUBJECTS = {
    "数学": {"swf": "SWF_shuxue", "width": 4859, "node": (156, 162), "top": 0,
             "ground": ("#FFBBDEFB", "#FF7FB8EE"), "face": ("#FF64B5F6", "#FF1565C0", "#FF0D47A1"),
             "marks": [("1", 30, 200, 90), ("+", 300, 60, 80), ("3", 380, 300, 100), ("△", 40, 470, 80),
                       ("5", 240, 460, 70), ("○", 200, 250, 60)]},
    "国学": {"swf": "SWF_guoxue", "width": 4857, "node": (165, 407), "top": 200,
             "ground": ("#FFFFE0B2", "#FFF6B36A"), "face": ("#FFE57373", "#FFB71C1C", "#FF7F0000"),
             "marks": [("人", 30, 220, 90), ("天", 320, 60, 80), ("月", 360, 330, 100), ("山", 60, 480, 70),
                       ("水", 250, 470, 70)]},
}

def place(kind, url, name, x=0, y=0, **more):
    record = {"type": kind, "url": url, "name": name, "x": x, "y": y}
    record.update(more)
    return record


def text_place(name, x, y, w, h, size=24, color=0xFFFFFF, text=""):
    return place("text", "tx_sym", name, x, y, w=w, h=h, size=size, color=color, text=text)


def clip(frames):
    """A frame clip record, each frame a list of placements."""
    count = {}
    for frame in frames:
        for p in frame:
            count[p["url"]] = [p["type"], 1]
    full = [[dict(p, sx=p.get("sx", 1), sy=p.get("sy", 1), skewx=0, skewy=0, alpha=p.get("alpha", 1),
                  index=i) for i, p in enumerate(frame)] for frame in frames]
    return {"frames": full, "labels": [], "objCount": count}


def rect(x, y, w, h, fill, to=None, radius=0, border=None, width=None):
    op = {"rect": [x, y, w, h], "fill": fill}
    if to:
        op["to"] = to
    if radius:
        op["radius"] = radius
    if border:
        op["border"] = border
        op["borderWidth"] = width or 4
    return op


def inside(shape):
    """The inside of a rect or circle step's outline: its box and the
    radius of its corners."""
    width = shape.get("borderWidth", 4) if "border" in shape else 0
    if "circle" in shape:
        cx, cy, r = shape["circle"]
        x, y, w, h, radius = cx - r, cy - r, 2 * r, 2 * r, r
    else:
        x, y, w, h = shape["rect"]
        radius = min(shape.get("radius", 0), w / 2, h / 2)
    return [x + width, y + width, w - 2 * width, h - 2 * width], max(0, radius - width)


def text_on(shape, text, size, color, group=None, box=None):
    """A text drawn on a shape: the builder fits it inside the shape's
    outline (or inside `box`, a part of the shape), at the largest size up
    to `size`; the texts of one `group` in a bundle share one size."""
    area, radius = inside(shape)
    op = {"text": text, "box": box or area, "size": size, "color": color, "bold": True, "align": "center"}
    if radius and not box:
        op["radius"] = radius
    if group:
        op["group"] = group
    return op


def label_picture(text, w, h, fill, to, size=26, color="#FFFFFFFF"):
    shape = rect(0, 0, w, h, fill, to, h // 2, "#FF2E5D8C", 3)
    return {"size": [w, h], "draw": [shape, text_on(shape, text, size, color)]}


def digits(colour):
    """The digit pictures of the node numbers ("num_yinke", font "A"). A
    figure is drawn in the middle of its 15-pixel picture, about 10 pixels
    wide; the advance ("img_AFrontWidth") is 11, so the figures of "25"
    stand two pixels apart and read as one number."""
    pictures = {"img_A": {"size": [24, 30], "draw": [rect(0, 0, 24, 30, "#01FFFFFF")]},
                "img_AFrontWidth": {"size": [11, 30], "draw": [rect(0, 0, 11, 30, "#01FFFFFF")]}}
    for d in range(10):
        pictures["img_ANum_%d" % d] = {"size": [15, 30], "draw": [
            {"text": str(d), "box": [0, 0, 15, 30], "size": 24, "color": colour, "bold": True,
             "align": "center", "cell": True}]}
    return pictures


def node_pictures(w, h, face):
    """What every map's node is drawn with: the road between nodes, the
    locked and open faces (w x h, the open one in the face's light, dark and
    ink colours), the lock sign and the empty and full stars."""
    light, dark, ink = face
    return {
        "img_road": {"size": [300, 60], "draw": [rect(0, 0, 300, 60, "#FFE8C98A", "#FFD4A95E", 30)]},
        "img_face_locked": {"size": [w, h], "draw": [rect(4, 4, w - 8, h - 8, "#FFB0B0B0", "#FF808080", 36,
                                                          "#FF606060", 4)]},
        "img_face_open": {"size": [w, h], "draw": [rect(4, 4, w - 8, h - 8, light, dark, 36, ink, 4)]},
        "img_lock": {"size": [48, 48], "draw": [rect(8, 20, 32, 26, "#FF505050", radius=6),
                                                {"circle": [24, 18, 12], "fill": "#FF505050"},
                                                {"circle": [24, 18, 6], "fill": "#FFB0B0B0"}]},
        "img_star_empty": {"size": [34, 34], "draw": [{"circle": [17, 17, 15], "fill": "#80FFFFFF"}]},
        "img_star_full": {"size": [34, 34], "draw": [{"circle": [17, 17, 15], "fill": "#FFFFE000"},
                                                     {"circle": [17, 17, 8], "fill": "#FFFFF6A0"}]},
    }


def ground_tile(top, bottom, marks=()):
    """A tile of a map's ground: its gradient, two soft spots of light and
    the subject's faint marks (figures, shapes or characters)."""
    draw = [rect(0, 0, TILE, 640, top, bottom), {"circle": [120, 120, 70], "fill": "#40FFFFFF"},
            {"circle": [400, 560, 50], "fill": "#30FFFFFF"}]
    for text, x, y, size in marks:
        draw.append({"text": text, "box": [x, y, size * 1.4, size * 1.4], "size": size, "color": "#38FFFFFF",
                     "bold": True, "align": "center"})
    return {"size": [TILE, 640], "draw": draw}


def ground(width):
    return [place("img", "img_ground", "", i * TILE_STEP, 0) for i in range(math.ceil(width / TILE_STEP))]


def pinyin_map(names_by_node):
    pictures = {
        "img_ground": ground_tile("#FF9BD770", "#FF5FAF4A"),
        **node_pictures(139, 150, ("#FFFFD66B", "#FFFF9F1C", "#FFB86E00")),
        "img_exit_sign": label_picture("回大厅", 150, 64, "#FF4FA3E0", "#FF2B78B8"),
        "img_name_0": label_picture("开发中", 139, 34, "#FF909090", "#FF707070", 20),
    }
    pictures.update(digits("#FF7A3E00"))
    names = [[place("img", "img_name_0", "n")]]
    for n in range(1, NODES + 1):
        link = "img_name_%d" % n
        pictures[link] = label_picture(names_by_node[n], 139, 34, "#FF4FA3E0", "#FF2B78B8", 18)
        names.append([place("img", link, "n")])
    img = {link: [0, 0] for link in pictures}
    mc = {
        "mc_content": clip([[place("img", "img_face_locked", "f")], [place("img", "img_face_open", "f")],
                            [place("img", "img_face_open", "f")]]),
        "mc_star": clip([[place("img", "img_star_empty", "s")], [place("img", "img_star_full", "s")]]),
        "mc_name": clip(names),
    }
    node = [place("mc", "mc_content", "mc_content"),
            place("img", "img_lock", "lock", 46, 50),
            place("mc", "mc_name", "mcName", 0, 152),
            place("img", "img_A", "num_yinke", 58, 14),
            place("mc", "mc_star", "mc1", 8, 100),
            place("mc", "mc_star", "mc2", 52, 108),
            place("mc", "mc_star", "mc3", 96, 100)]
    view = []
    view.extend(ground(MAP_WIDTH))
    step = (MAP_WIDTH - 600) / (NODES - 1)
    origins = []
    for n in range(1, NODES + 1):
        x = round(300 + (n - 1) * step)
        y = round(250 + 120 * math.sin(n * 0.9))
        origins.append((x, y))
    for (x0, y0), (x1, y1) in zip(origins, origins[1:]):
        view.append(place("img", "img_road", "", x0 + 70, (y0 + y1) // 2 + 60, sx=(x1 - x0) / 300))
    for n, (x, y) in enumerate(origins, 1):
        view.append(place("spr", "spr_node", "c%d" % n, x, y))
    view.append(place("img", "img_exit_sign", "btn_exit", MAP_WIDTH - 155, 470))
    return {"name": "SWF_pinyin", "pictures": pictures, "img": img, "text": {"tx_sym": True}, "mc": mc,
            "spr": {"spr_node": node, "spr_view": view}}


def subject_map(subject, lessons):
    """The map of a subject other than pinyin: one node "c" + N per lesson of
    the subject in the course data, in lesson-id order, along a road; each
    node with its face "mc_content", name "tx_name", number "num_yinke" and
    stars "mc1".."mc3" (the maths nodes also with the lock sign "lock"; on
    the other maps the face's frame 0 is the locked one). A node's tap area
    is its size from its origin, the lower part from "top" on."""
    cfg = SUBJECTS[subject]
    w, h = cfg["node"]
    top = cfg["top"]
    fh = h - top
    light, dark, ink = cfg["face"]
    pictures = {
        "img_ground": ground_tile(*cfg["ground"], cfg["marks"]),
        **node_pictures(w, fh, cfg["face"]),
        "img_name_back": {"size": [w, 34], "draw": [rect(0, 0, w, 34, "#FF4FA3E0", "#FF2B78B8", 17,
                                                         "#FF2E5D8C", 3)]},
        "img_exit_sign": label_picture("回大厅", 150, 64, "#FF4FA3E0", "#FF2B78B8"),
    }
    pictures.update(digits("#FFFFFFFF"))
    if top:
        # The tall nodes hang under a lantern; only the lower part is tapped.
        pictures["img_lantern"] = {"size": [80, top], "draw": [
            rect(38, 0, 4, top - 60, "#FF7F0000"), {"circle": [40, top - 60, 34], "fill": dark},
            {"circle": [40, top - 60, 22], "fill": light}]}
    frames = [[place("img", "img_face_locked", "f", 0, top)], [place("img", "img_face_open", "f", 0, top)],
              [place("img", "img_face_open", "f", 0, top)]]
    if subject == "数学":
        # Open and locked share the face; the lock sign tells them apart.
        frames[0] = frames[1]
    mc = {"mc_content": clip(frames),
          "mc_star": clip([[place("img", "img_star_empty", "s")], [place("img", "img_star_full", "s")]])}
    node = [place("mc", "mc_content", "mc_content")]
    if top:
        node.append(place("img", "img_lantern", "lantern", w // 2 - 40, 0))
    node += [place("img", "img_A", "num_yinke", w // 2 - 8, top + 14),
             place("img", "img_name_back", "nameBack", 0, top + fh - 44),
             text_place("tx_name", 4, top + fh - 42, w - 8, 30, 18),
             place("mc", "mc_star", "mc1", w // 2 - 61, top + 56),
             place("mc", "mc_star", "mc2", w // 2 - 17, top + 64),
             place("mc", "mc_star", "mc3", w // 2 + 27, top + 56)]
    if subject == "数学":
        node.append(place("img", "img_lock", "lock", w // 2 - 24, top + 56))
    img = {link: [0, 0] for link in pictures}
    width = cfg["width"]
    view = ground(width)
    # The nodes run from the world's start to its end, as the pinyin map's
    # do: the camera spans the whole world, so the map's first view shows
    # the first node and its last view the last one (never an empty field).
    # A node's whole body lies inside those views: the first from 300, the
    # last ending 320 before the edge, where the exit sign stands.
    origins = []
    count = len(lessons)
    step = (width - 620 - w) / (count - 1) if count > 1 else 0
    for n in range(1, count + 1):
        x = round(300 + (n - 1) * step)
        y = round((200 if not top else 60) + 90 * math.sin(n * 1.3))
        origins.append((x, y))
    for (x0, y0), (x1, y1) in zip(origins, origins[1:]):
        view.append(place("img", "img_road", "", x0 + w // 2, (y0 + y1) // 2 + top + fh // 2 - 30,
                          sx=(x1 - x0) / 300))
    for n, (x, y) in enumerate(origins, 1):
        view.append(place("spr", "spr_node", "c%d" % n, x, y))
    view.append(place("img", "img_exit_sign", "btn_exit", width - 155, 470))
    return {"name": cfg["swf"], "pictures": pictures, "img": img, "text": {"tx_sym": True}, "mc": mc,
            "spr": {"spr_node": node, "spr_view": view}}


def hall_bundle(old):
    """The overlays of the three maps (spr_<subject>Hall and, for other
    products, spr_<subject>): the account, agreement, report, service,
    exit and home buttons on top; the pinyin map adds its section row, the
    maths map its practice and sound-card buttons. And the star-gain clip."""
    pictures = dict(old["pictures"])
    img = dict(old["img"])
    top = [("btn_账号设置", "账号", 20, 20), ("btn_隐私协议", "协议", 140, 20), ("btn_举报", "举报", 260, 20),
           ("btn_客服", "客服", 380, 20), ("btn_exit", "大厅", 1020, 20), ("btn_退出", "退出", 1140, 20)]
    extras = {"拼音": [("btn_拓展练习", "书写", 20, 560), ("btn_卡片", "卡片", 140, 560)],
              "数学": [("btn_拓展练习", "练习", 20, 560), ("btn_卡片", "卡片", 140, 560)],
              "国学": []}

    def button(name, label, x, y):
        link = "img_" + name + ("_" + label if name in ("btn_拓展练习",) else "")
        pictures[link] = label_picture(label, 110, 56, "#FF4FA3E0", "#FF2B78B8")
        img[link] = [0, 0]
        return place("img", link, name, x, y)

    pictures.pop("img_btn_拓展练习", None)
    img.pop("img_btn_拓展练习", None)
    spr = dict(old["spr"])
    for subject, more in extras.items():
        # The filing line keeps the bottom right corner beside the pinyin
        # section row (whose chosen section widens to 1060); a longer number
        # wraps to a second line there.
        filing = text_place("tx_备案号", 1064, 566, 212, 60, 16)
        filing["multiline"] = True
        overlay = [text_place("tx_id", 500, 16, 260, 32, 22), filing]
        overlay += [button(*b) for b in top + more]
        if subject == "拼音":
            overlay += section_row(pictures, img)
        spr["spr_" + subject + "Hall"] = overlay
        spr["spr_" + subject] = overlay
    mc = dict(old.get("mc", {}))
    mc["mc_获得星星"] = star_gain(pictures, img)
    out = dict(old)
    out.update({"pictures": pictures, "img": img, "mc": mc, "spr": spr, "text": {"tx_sym": True}})
    return out


def section_row(pictures, img):
    pictures["img_dbg"] = {"size": [760, 72], "draw": [rect(0, 0, 760, 72, "#A0FFFFFF", radius=36)]}
    img["img_dbg"] = [0, 0]
    row = [place("img", "img_dbg", "dbg", 260, 560)]
    pictures["img_btn_title"] = label_picture("拼音乐园", 300, 64, "#FFFF9F1C", "#FFE07000", 32)
    img["img_btn_title"] = [0, 0]
    row.append(place("img", "img_btn_title", "btn_title", 490, 564))
    for i, (first, title) in enumerate(SECTIONS, 1):
        big, small = "img_btn_step%d" % i, "img_btn_step%d_s" % i
        pictures[big] = label_picture(title, 200, 64, "#FFFF9F1C", "#FFE07000", 28)
        pictures[small] = label_picture(str(i), 64, 64, "#FF4FA3E0", "#FF2B78B8", 28)
        img[big] = img[small] = [0, 0]
        x = 270 + (i - 1) * 150
        row.append(place("img", big, "btn_step%d" % i, x - 10, 564))
        row.append(place("img", small, "btn_step%d_s" % i, x + 60, 564))
    return row


def star_gain(pictures, img, frames=12):
    """The star gain, played once over a star clip (34 x 34, origin top
    left) where it stays: a glow and six sparks burst from the star and
    fade; the last frame is empty, so nothing is left over the star."""
    for old in [k for k in pictures if k.startswith("img_gain")]:
        del pictures[old]
        img.pop(old, None)
    pictures["img_gain_glow"] = {"size": [80, 80], "draw": [{"circle": [40, 40, 40], "fill": "#80FFF176"},
                                                            {"circle": [40, 40, 24], "fill": "#B0FFFDE7"}]}
    pictures["img_gain_spark"] = {"size": [12, 12], "draw": [{"circle": [6, 6, 6], "fill": "#FFFFE000"},
                                                             {"circle": [6, 6, 3], "fill": "#FFFFFFFF"}]}
    img["img_gain_glow"] = img["img_gain_spark"] = [0, 0]
    out = []
    for k in range(frames - 1):
        t = k / (frames - 2)
        alpha = round(1 - 0.9 * t, 3)
        scale = round(0.4 + 0.8 * t, 3)
        frame = [place("img", "img_gain_glow", "g", round(17 - 40 * scale, 2), round(17 - 40 * scale, 2),
                       sx=scale, sy=scale, alpha=alpha)]
        for j in range(6):
            a = j * math.pi / 3
            r = 8 + 30 * t
            frame.append(place("img", "img_gain_spark", "s%d" % j, round(17 + r * math.cos(a) - 6, 2),
                               round(17 + r * math.sin(a) - 6, 2), alpha=alpha))
        out.append(frame)
    out.append([])
    return clip(out)


def default_bundle(old):
    """The windows of SWF_Default that the maps and the home screen open:
    the exit window (a dimmed stage with the panel in its middle, so the
    window placed at the overlay's top and centred on the stage width shows
    the panel centred), and the report and service windows, whose one
    visible button (关闭) stands in the middle under the hidden 确定. The
    panel has no title strip: alerts without a title show none."""
    pictures = dict(old["pictures"])
    img = dict(old["img"])
    pictures["img_panel"] = {"size": [640, 360], "draw": [rect(0, 0, 640, 360, "#FFFFF4D6", "#FFFFD27A", 32,
                                                               "#FFB8741A", 6)]}
    for link, label, fill, to in [("img_btn_退出", "退出", "#FFE0503C", "#FFB02A1A"),
                                  ("img_btn_取消", "取消", "#FF7ED957", "#FF3FA535"),
                                  ("img_btn_确定", "确定", "#FF7ED957", "#FF3FA535"),
                                  ("img_btn_关闭", "关闭", "#FF4FA3E0", "#FF2B78B8")]:
        pictures[link] = label_picture(label, 180, 64, fill, to, 28)
        img[link] = [0, 0]
    # The alert's Cancel button (b2) is blue beside the green OK, so the
    # two answers of a question look different.
    pictures["img_btn_no"] = {"size": [200, 72], "draw": [rect(0, 0, 200, 72, "#FF4FA3E0", "#FF2B78B8", 36,
                                                               "#FF2E5D8C", 4)]}
    img["img_btn_no"] = [0, 0]
    spr = dict(old["spr"])
    spr["spr_btn_no"] = [dict(item, url="img_btn_no") if item["name"] == "face" else dict(item)
                         for item in spr["spr_btn"]]
    spr["spr_AlertWin"] = [dict(item, url="spr_btn_no") if item["name"] == "b2" else item
                           for item in spr["spr_AlertWin"]]
    spr["spr_close"] = [place("img", "img_cover", "cover", sx=80, sy=40),
                        place("img", "img_panel", "back", 320, 140),
                        text_place("tx_info", 360, 250, 560, 60, 32, 0x7A4A00, "确定要退出吗？"),
                        place("img", "img_btn_退出", "btn_退出", 430, 390),
                        place("img", "img_btn_取消", "btn_取消", 670, 390)]
    spr["spr_举报"] = [place("img", "img_cover", "cover", sx=80, sy=40),
                       place("img", "img_panel", "back", 320, 140),
                       text_place("tx_title", 344, 164, 592, 52, 32, 0x7A4A00, "举报"),
                       text_place("tx_info", 360, 240, 560, 120, 24, 0x5A3A00,
                                  "发现不良内容，请联系客服。"),
                       place("img", "img_btn_确定", "btn_确定", 420, 400),
                       place("img", "img_btn_关闭", "btn_exit", 550, 400)]
    for item in spr["spr_customer"]:
        if item["name"] == "btn_exit":
            item["x"] = 550
    out = dict(old)
    out.update({"pictures": pictures, "img": img, "spr": spr})
    return out


def course(old, description, made):
    """The course data from the course description: every lesson of every
    subject with its movie first and then its own missions, and the mission
    table of them all (each mission's title voice is "title_" + its id)."""
    out = {"class": {}, "mission": {}}
    for subject in old["class"]:
        if subject == "beginClasses":
            continue
        out["class"][subject] = {}
    by_lesson = {lid: games for lid, _, games in made}
    for subject in ("拼音", "数学", "国学"):
        lessons = {}
        for order, lid in enumerate(sorted(description.get(subject, {}), key=int), 1):
            record = description[subject][lid]
            games = by_lesson.get(int(lid), [])
            lessons[lid] = {"name": record["name"], "nameOrder": order,
                            "步骤": [record["movie"]] + [mid for mid, _, _, _ in games]}
            for mid, mission, _, _ in games:
                entry = {"类型": mission["类型"], "音效": "title_%d" % mid}
                entry.update({k: v for k, v in mission.items() if k != "类型"})
                out["mission"][str(mid)] = entry
        out["class"][subject] = lessons
    out["class"]["beginClasses"] = old["class"]["beginClasses"]
    return out


def mission_sounds(old, made):
    """The sound list with every mission's title voice (those of missions
    gone are dropped) and the counting voices the finds say."""
    import lesson_missions
    titles = {"title_%d" % mid: say for _, _, games in made for mid, _, _, say in games}
    counts = {"shu_%d" % n: {"say": word, "pinyin": pinyin}
              for n, (word, pinyin) in enumerate(zip("一二三四五六七八九十", lesson_missions.NUMBER_PINYIN[1:]), 1)}
    out = []
    for s in old:
        if s["name"] in counts:
            out.append(dict(name=s["name"], **counts.pop(s["name"])))
        elif not (s["name"].startswith("title_") and s["name"][6:].isdigit()):
            out.append(s)
        elif s["name"] in titles:  # kept in its place, with its new words
            out.append(dict(name=s["name"], **titles.pop(s["name"])))
    out += [dict(name=name, **say) for name, say in counts.items()]
    out += [dict(name=name, **say) for name, say in sorted(titles.items(), key=lambda t: int(t[0][6:]))]
    return out


def one_line(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def write_course(path, value):
    """The course fixture's own layout: one lesson or mission a line."""
    lines = ["{", ' "class": {']
    subjects = list(value["class"].items())
    for i, (subject, lessons) in enumerate(subjects):
        comma = "," if i + 1 < len(subjects) else ""
        if subject == "beginClasses" or not lessons:
            lines.append("  %s: %s%s" % (one_line(subject), one_line(lessons), comma))
            continue
        lines.append("  %s: {" % one_line(subject))
        items = list(lessons.items())
        for j, (key, lesson) in enumerate(items):
            lines.append("   %s: %s%s" % (one_line(key), one_line(lesson), "," if j + 1 < len(items) else ""))
        lines.append("  }" + comma)
    lines.append(" },")
    lines.append(' "mission": {')
    items = list(value["mission"].items())
    for j, (key, mission) in enumerate(items):
        lines.append("  %s: %s%s" % (one_line(key), one_line(mission), "," if j + 1 < len(items) else ""))
    lines.append(" }")
    lines.append("}")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def rewrite(path, make):
    with open(path, encoding="utf-8") as f:
        old = json.load(f)
    write(path, make(old))


def write(path, value):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=1)


def main():
    import lesson_missions
    from practice_bundles import write_sounds
    bundles = os.path.join(ROOT, "bundles")
    with open(os.path.join(ROOT, "lessons.json"), encoding="utf-8") as f:
        description = json.load(f)
    made = lesson_missions.missions(description)
    path = os.path.join(ROOT, "course.json")
    with open(path, encoding="utf-8") as f:
        lessons = course(json.load(f), description, made)
    write_course(path, lessons)
    # The mission bundles: those of missions no lesson has any more go.
    keep = set()
    for _, _, games in made:
        for mid, _, desc, _ in games:
            keep.add(desc["name"] + ".json")
            lesson_missions.write_bundle(os.path.join(bundles, desc["name"] + ".json"), desc)
    for name in os.listdir(bundles):
        if name.startswith("SWF_") and name[4:-5].isdigit() and name not in keep:
            os.remove(os.path.join(bundles, name))
    sounds = os.path.join(ROOT, "sounds.json")
    with open(sounds, encoding="utf-8") as f:
        write_sounds(sounds, mission_sounds(json.load(f), made))
    names = {int(k) - 100: v["name"] for k, v in lessons["class"]["拼音"].items()}
    write(os.path.join(bundles, "SWF_pinyin.json"), pinyin_map(names))
    rewrite(os.path.join(bundles, "SWF_Hall.json"), hall_bundle)
    rewrite(os.path.join(bundles, "SWF_Default.json"), default_bundle)
    for subject, cfg in SUBJECTS.items():
        ids = sorted(lessons["class"][subject], key=int)
        write(os.path.join(bundles, cfg["swf"] + ".json"), subject_map(subject, ids))


if __name__ == "__main__":
    main()
