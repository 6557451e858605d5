#!/usr/bin/env python3
"""Writes the text descriptions of the pinyin sound cards and the arithmetic
practice into content/: the card bundle SWF_PinYinCard (the card list, the
two tabs, the 29 letter pictures), the practice bundle SWF_practice (the
menu with its four panels, the quiz with its keypad and end popup, the
twelve question sprites and the pictures the questions are made of), and
one spoken sound per card in sounds.json (sounds already there are kept).
Its output is committed; run it again after changing it:

    python3 tools/content/practice_bundles.py
"""
import json
import os

from course_map import label_picture, place, rect, text_on, text_place, write

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")

# The letters in card order; "v" is written ü on the cards.
LETTERS = "a o e i u v b p m f d t n l g k h j q x z zh c ch s sh r y w".split()
# What the voice says for each letter: the syllable teachers read it with.
SPOKEN = "啊 喔 鹅 衣 乌 迂 玻 坡 摸 佛 得 特 讷 勒 哥 科 喝 基 欺 希 资 知 雌 吃 思 诗 日 衣 乌".split()
# Its pinyin, which the voice is spoken from: the letter's reading in the first tone.
READINGS = ("a1 o1 e1 i1 u1 v1 bo1 po1 mo1 fo1 de1 te1 ne1 le1 ge1 ke1 he1 ji1 qi1 xi1 "
            "zi1 zhi1 ci1 chi1 si1 shi1 ri1 yi1 wu1").split()

BLUE = ("#FF4FA3E0", "#FF2B78B8")
ORANGE = ("#FFFF9F1C", "#FFE07000")
GREEN = ("#FF7ED957", "#FF3FA535")
GREY = ("#FFB8C4CC", "#FF8A99A3")


def sound_name(n, letter):
    return "PYCARD_%02d%s" % (n, letter)


def mark():
    """A placeholder: nearly transparent, so it marks a place and shows nothing."""
    return {"size": [8, 8], "draw": [rect(0, 0, 8, 8, "#01FFFFFF")]}


# The width of a digit picture, and of the signs and answer boxes that stand
# in a row with digits: about the digits' own advance, so the two digits of
# a number stand as close as in printed text.
DIGIT_W = 36


def glyph(text, w, h, size, color="#FF3A2A10"):
    """A figure or sign as a picture of its own, set in its cell as printed
    text sets it, so that glyphs side by side read as one number."""
    return {"size": [w, h], "draw": [{"text": text, "box": [0, 0, w, h], "size": size, "color": color, "bold": True,
                                      "align": "center", "cell": True}]}


def card_bundle():
    pictures = {
        "img_bg": {"size": [640, 320], "draw": [rect(0, 0, 640, 320, "#FFFFF4D6", "#FFFFD98A")]},
        "img_layer": {"size": [1100, 500], "draw": [rect(0, 0, 1100, 500, "#40FFFFFF", radius=24)]},
        "img_card": {"size": [190, 230], "draw": [rect(0, 0, 190, 230, "#FFFFFFFF", "#FFE8F4FF", 28, "#FF2B78B8", 4)]},
        "img_char": mark(),
        "img_lock": {"size": [40, 40], "draw": [rect(6, 16, 28, 22, "#FF505050", radius=5),
                                                {"circle": [20, 15, 10], "fill": "#FF505050"}]},
        "img_exit": label_picture("返回", 120, 60, *BLUE),
        "img_title": label_picture("拼音卡片", 260, 64, *ORANGE, size=32),
    }
    for tab, title in [("finals", "单韵母"), ("initials", "声母")]:
        pictures["img_tab_%s_0" % tab] = label_picture(title, 180, 60, *GREY)
        pictures["img_tab_%s_1" % tab] = label_picture(title, 180, 60, *ORANGE)
    for letter in LETTERS:
        pictures["img_" + letter] = glyph("ü" if letter == "v" else letter, 150, 150, 96, "#FF2B78B8")
    img = {link: [0, 0] for link in pictures}
    card = [place("img", "img_card", "back"),
            place("img", "img_char", "char", 20, 40),
            place("img", "img_lock", "lock", 140, 10)]
    # Five cards a row, 280 pixels a row: card 6 (ü) starts the second row,
    # the first of the initials' rows. The initials tab brings that row to
    # the top, which scrolls the list by more than the 240 pixels past which
    # the initials tab lights, so the tab tapped is the tab lit.
    slide = [{"方向": "y", "每排数量": 5, "w": 215, "h": 280},
             place("img", "img_layer", "_layer"),
             place("spr", "spr_card", "one", 15, 0)]
    # The finals tab starts current: its fps1 lies over fps0; the initials
    # tab the other way round.
    finals = [place("img", "img_tab_finals_0", "fps0"), place("img", "img_tab_finals_1", "fps1")]
    initials = [place("img", "img_tab_initials_1", "fps1"), place("img", "img_tab_initials_0", "fps0")]
    view = [place("img", "img_bg", "bg", sx=2, sy=2),
            place("img", "img_title", "title", 990, 26),
            place("img", "img_exit", "btn_exit", 30, 28),
            place("spr", "spr_tab_finals", "btn_单韵母", 300, 28),
            place("spr", "spr_tab_initials", "btn_声母", 510, 28),
            place("spr", "spr_slide", "slide_课程", 90, 120)]
    return {"name": "SWF_PinYinCard", "pictures": pictures, "img": img,
            "spr": {"spr_card": card, "spr_slide": slide, "spr_tab_finals": finals,
                    "spr_tab_initials": initials, "spr_view": view}}


KINDS = {
    "加减": ["加法", "减法"],
    "数感": ["数物对应", "分解组合"],
    "巧算": ["好朋友数", "凑十法", "平十法", "破十法"],
    "竖式": ["不进位加法", "进位加法", "不退位减法", "退位减法"],
}
RANGES = ["1-9", "11-19", "20-49", "50-98"]
COUNTS = [5, 10, 20]


def menu_panel(group, pictures):
    panel = [place("img", "img_panel", "back")]
    for i, kind in enumerate(KINDS[group]):
        link = "img_k_" + kind
        pictures[link] = label_picture(kind, 200, 64, *BLUE, size=26)
        panel.append(place("img", link, "btn_" + kind, 40 + i * 240, 40))
    for i, label in enumerate(RANGES, 1):
        panel.append(place("img", "img_range%d" % i, "btn_range%d" % i, 40 + (i - 1) * 240, 160))
    for i, count in enumerate(COUNTS):
        panel.append(place("img", "img_title%d" % count, "btn_title%d" % count, 40 + i * 240, 280))
    panel.append(text_place("tx_kind", 40, 6, 300, 30, 22, 0x7A4A00, "题型"))
    panel.append(text_place("tx_range", 40, 126, 300, 30, 22, 0x7A4A00, "数的范围"))
    panel.append(text_place("tx_count", 40, 246, 300, 30, 22, 0x7A4A00, "题目数量"))
    for marker in ("SelectType", "SelectRange", "SelectNum"):
        panel.append(place("img", "img_select", marker))
    return panel


def practice_bundle():
    pictures = {
        "img_bg": {"size": [640, 320], "draw": [rect(0, 0, 640, 320, "#FFE6F7FF", "#FFB8E0F5")]},
        "img_panel": {"size": [1000, 380], "draw": [rect(0, 0, 1000, 380, "#E0FFFFFF", radius=30,
                                                         border="#FF2B78B8", width=4)]},
        "img_select": {"size": [200, 64], "draw": [rect(0, 0, 200, 64, "#30FF9F1C", radius=32,
                                                        border="#FFFF6A00", width=5)]},
        "img_close": label_picture("关闭", 120, 60, *BLUE),
        "img_start": label_picture("开始", 220, 72, *ORANGE, size=34),
        "img_mark": mark(),
        "img_kong": {"size": [DIGIT_W, 72], "draw": [rect(0, 0, DIGIT_W, 72, "#FFFFFFFF", radius=8,
                                                          border="#FF2B78B8", width=3)]},
        "img_Add": glyph("+", DIGIT_W, 72, 52),
        "img_Sub": glyph("-", DIGIT_W, 72, 52),
        "img_Equal": glyph("=", DIGIT_W, 72, 52),
        "img_圆": {"size": [44, 44], "draw": [{"circle": [22, 22, 20], "fill": "#FFE0503C"}]},
        "img_正方形": {"size": [44, 44], "draw": [rect(2, 2, 40, 40, "#FF3FA535", radius=4)]},
        "img_三角形": glyph("▲", 44, 44, 40, "#FF2B78B8"),
        "img_line": {"size": [200, 6], "draw": [rect(0, 0, 200, 6, "#FF3A2A10")]},
        "img_mission_bg": {"size": [640, 320], "draw": [rect(0, 0, 640, 320, "#FFFFF4D6", "#FFFFE3A8")]},
        "img_pad": {"size": [400, 420], "draw": [rect(0, 0, 400, 420, "#C0FFFFFF", radius=24)]},
        "img_key_Enter": label_picture("确定", 100, 72, *GREEN, size=26),
        "img_key_Re": label_picture("清除", 100, 72, *ORANGE, size=26),
        "img_popup": {"size": [600, 320], "draw": [rect(0, 0, 600, 320, "#FFFFFFFF", "#FFFFF0C8", 36,
                                                        "#FFFF9F1C", 5),
                                                   text_on(rect(0, 0, 600, 320, "#FFFFFFFF"), "完成啦！", 44,
                                                           "#FF7A4A00", box=[20, 40, 560, 80])]},
        "img_more": label_picture("再来5题", 220, 72, *ORANGE, size=30),
        "img_other": label_picture("其他练习", 220, 72, *BLUE, size=30),
        "img_ten": glyph("10", 80, 72, 44, "#FF7A4A00"),
    }
    for d in range(10):
        pictures["img_num%d" % d] = glyph(str(d), DIGIT_W, 72, 56)
        pictures["img_key%d" % d] = label_picture(str(d), 100, 72, *BLUE, size=36)
    for i, label in enumerate(RANGES, 1):
        pictures["img_range%d" % i] = label_picture(label, 200, 64, *GREEN, size=28)
    for count in COUNTS:
        pictures["img_title%d" % count] = label_picture("%d题" % count, 200, 64, *GREEN, size=28)
    spr = {}
    view = [place("img", "img_bg", "bg", sx=2, sy=2),
            place("img", "img_close", "btn_Close", 30, 20)]
    for i, group in enumerate(KINDS):
        link = "img_tab_" + group
        pictures[link] = label_picture(group, 180, 64, *ORANGE, size=30)
        # 40 apart: the chosen tab shows larger and must not reach the next.
        view.append(place("img", link, "btn_" + group, 210 + i * 220, 20))
        spr["spr_panel_" + group] = menu_panel(group, pictures)
        view.append(place("spr", "spr_panel_" + group, group, 140, 110))
    view.append(place("img", "img_start", "btn_开始", 530, 540))
    spr["spr_view"] = view

    keypad = [place("img", "img_pad", "back")]
    for d in range(1, 10):
        keypad.append(place("img", "img_key%d" % d, "btn_%d" % d, 24 + (d - 1) % 3 * 124, 20 + (d - 1) // 3 * 96))
    keypad += [place("img", "img_key_Re", "btn_Re", 24, 308), place("img", "img_key0", "btn_0", 148, 308),
               place("img", "img_key_Enter", "btn_Enter", 272, 308)]
    spr["spr_mission"] = [place("img", "img_mission_bg", "bg", sx=2, sy=2),
                          place("img", "img_close", "btn_Close", 30, 20),
                          text_place("tx_title", 440, 20, 400, 56, 36, 0x7A4A00),
                          text_place("tx_titleNum", 1040, 24, 200, 48, 32, 0x2B78B8),
                          place("img", "img_mark", "Mid", 420, 300),
                          place("spr", "spr_keypad", "Answer", 850, 110)]
    spr["spr_keypad"] = keypad
    spr["spr_弹窗"] = [place("img", "img_popup", "back", -300, -160),
                      place("img", "img_more", "btn_再来5题", -260, 40),
                      place("img", "img_other", "btn_其他练习", 40, 40)]

    def at(name, x, y, link="img_mark"):
        return place("img", link, name, x, y)

    box = lambda name, x, y: at(name, x, y, "img_kong")
    origin = [at("origin", 0, 0)]
    spr["spr_加法"] = list(origin)
    spr["spr_减法"] = list(origin)
    spr["spr_数物对应"] = [at("item", -300, -140), place("img", "img_Equal", "eq", 140, -150),
                         box("Ans1", 200, -150), box("Ans2", 200 + DIGIT_W + 4, -150)]
    spr["spr_分解组合"] = [at("tar1", -28, -200), at("tar2", -140, 40), at("tar3", 84, 40),
                         place("img", "img_line", "l1", -130, -90, sx=0.7),
                         place("img", "img_line", "l2", 0, -90, sx=0.7)]
    spr["spr_好朋友数"] = [at("tar1", -160, -36), place("img", "img_Add", "add", -60, -36),
                         box("Ans1", 20, -36), place("img", "img_Equal", "eq", 100, -36),
                         place("img", "img_ten", "ten", 170, -36)]
    row = lambda k, y, x0=-220: [box("Ans%d" % (i + 1 + k[0]), x0 + i * 90, y) for i in range(k[1])]
    spr["spr_凑十法"] = ([at("tar1", -220, -200), place("img", "img_Add", "add", -140, -200), at("tar2", -60, -200)]
                        + row((0, 3), -80) + row((3, 3), 40))
    spr["spr_平十法"] = ([at("tar1", -260, -200), at("tar2", -260 + DIGIT_W, -200), place("img", "img_Sub", "sub", -120, -200),
                        at("tar3", -40, -200)] + row((0, 4), -80) + row((4, 3), 40))
    spr["spr_破十法"] = ([at("tar1", -260, -200), at("tar2", -260 + DIGIT_W, -200), place("img", "img_Sub", "sub", -120, -200),
                        at("tar3", -40, -200)] + row((0, 3), -80) + row((3, 3), 40))
    for kind, sign in [("不进位加法", "img_Add"), ("进位加法", "img_Add"), ("不退位减法", "img_Sub"),
                       ("退位减法", "img_Sub")]:
        # The tens and units columns stand side by side, so each number
        # reads as one.
        tens, units = 0, DIGIT_W + 6
        spr["spr_" + kind] = [at("tar1", tens, -200), at("tar2", units, -200), place("img", sign, "sign", -100, -110),
                              at("tar3", tens, -110), at("tar4", units, -110),
                              place("img", "img_line", "line", -110, -20, sx=0.9),
                              box("Ans2", tens, 0), box("Ans1", units, 0)]
    img = {link: [0, 0] for link in pictures}
    return {"name": "SWF_practice", "pictures": pictures, "img": img, "text": {"tx_sym": True}, "spr": spr}


def sounds(old):
    known = {s["name"] for s in old}
    out = list(old)
    for n, (letter, spoken, reading) in enumerate(zip(LETTERS, SPOKEN, READINGS), 1):
        if sound_name(n, letter) not in known:
            out.append({"name": sound_name(n, letter), "say": spoken, "pinyin": reading})
    return out


def write_sounds(path, value):
    """The sound list's own layout: one sound a line."""
    lines = [json.dumps(s, ensure_ascii=False, separators=(", ", ": ")) for s in value]
    with open(path, "w", encoding="utf-8") as f:
        f.write("[\n " + ",\n ".join(lines) + "\n]\n")


def main():
    bundles = os.path.join(ROOT, "bundles")
    write(os.path.join(bundles, "SWF_PinYinCard.json"), card_bundle())
    write(os.path.join(bundles, "SWF_practice.json"), practice_bundle())
    path = os.path.join(ROOT, "sounds.json")
    with open(path, encoding="utf-8") as f:
        old = json.load(f)
    write_sounds(path, sounds(old))


if __name__ == "__main__":
    main()
