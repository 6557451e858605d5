#!/usr/bin/env python3
"""The missions of every lesson, made from the course description
(content/lessons.json): for each lesson its mission records, the text
descriptions of their bundles (content/bundles/SWF_<mission>.json) and
their spoken titles. A mission's id is its lesson's id times ten plus its
place in the lesson (lesson 107's missions are 1071 to 1077), so every
lesson has missions of its own, made from its own syllables, numbers or
lines. tools/content/course_map.py calls it and writes the course data.

A pinyin lesson plays, after its movie: find the letter (单选), join each
letter to its picture (连线), join the letters to their tones (单对多连线:
finals and whole syllables) or to the syllables that hold them (一对多连线:
initials and spelling lessons), drag each letter to its picture (拖动),
find every letter in the scene (找出目标), put the letter's pictures into
its basket (拖动相同) and colour the balloons of the letter (填色). Where a
lesson has fewer syllables than a game needs, the syllables of the lessons
just before it (after it, for the first) fill in. Maths lessons choose,
join, fill and find with things, numbers and shapes; 国学 lessons with
their lines, their pictures and a character of the text.
"""
import json
import os

from course_map import clip, label_picture, place, rect, text_on
from practice_bundles import LETTERS, READINGS

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
SVG = os.path.join(ROOT, "svg")

INK = "#FF4A3728"
CARD_COLOURS = [("#FFFF9F1C", "#FFD97E00"), ("#FF3A86FF", "#FF2A5DB0"), ("#FFEF476F", "#FFC22E52"),
                ("#FF5DAE48", "#FF3F8A30"), ("#FF8E6FD8", "#FF6A4DB0"), ("#FF1FB5B0", "#FF13857F")]
BACKS = [("#FFE8F6FF", "#FFB8E0FF"), ("#FFFFF8E1", "#FFFFE0B2"), ("#FFF1F8E9", "#FFC5E1A5"),
         ("#FFFFF0F5", "#FFFFC8DA"), ("#FFEDE7F6", "#FFD1C4E9")]
SWATCHES = [("ff4040", "#FFFF4040"), ("40a0ff", "#FF40A0FF"), ("ffd000", "#FFFFD000")]

# How the voice reads a syllable in a title: a character of that reading
# (the letters as teachers read them), since the voice reads characters.
READS = dict(zip("a o e i u ü b p m f d t n l g k h j q x zh ch sh r z c s y w".split(),
                 "啊 喔 鹅 衣 乌 迂 玻 坡 摸 佛 得 特 讷 勒 哥 科 喝 基 欺 希 知 吃 诗 日 资 雌 思 衣 乌".split()))
READS.update(dict(zip("ai ei ui ao ou iu ie üe er an en in un ün ang eng ing ong".split(),
                      "哀 诶 威 熬 欧 优 耶 约 儿 安 恩 因 温 晕 昂 鞥 英 翁".split())))
READS.update(dict(zip("zhi chi shi ri zi ci si yi wu yu ye yue yuan yin yun ying".split(),
                      "知 吃 诗 日 资 雌 思 衣 乌 迂 耶 约 冤 因 晕 英".split())))

# Every title is said from its pinyin with tone numbers (5 the neutral
# tone, a word ending in "," a short pause), made beside its text. A
# letter's reading is that of its letter card; a final or a whole syllable
# is read in the first tone, written as a syllable stands alone.
READ_PINYIN = {("ü" if letter == "v" else letter): reading for letter, reading in zip(LETTERS, READINGS)}
READ_PINYIN.update(dict(zip("ai ei ui ao ou iu ie üe er an en in un ün ang eng ing ong".split(),
                            "ai1 ei1 wei1 ao1 ou1 you1 ye1 yue1 er1 an1 en1 yin1 wen1 yun1 ang1 eng1 ying1 weng1"
                            .split())))
# The numbers as said: 一 before 个 in the second tone.
NUMBER_PINYIN = "ling2 yi1 er4 san1 si4 wu3 liu4 qi1 ba1 jiu3 shi2".split()
POINT_AT_IT = "dian3 yi5 dian3 ta1"

INITIALS = "zh ch sh b p m f d t n l g k h j q x r z c s y w".split()
# Syllables each initial makes with a simple final, for the joining game.
WITH_INITIAL = {
    "b": "ba bo bi bu", "p": "pa po pi pu", "m": "ma mo mi mu", "f": "fa fo fu", "d": "da de di du",
    "t": "ta te ti tu", "n": "na ne ni nu", "l": "la le li lu", "g": "ga ge gu", "k": "ka ke ku",
    "h": "ha he hu", "j": "ji ju", "q": "qi qu", "x": "xi xu", "zh": "zha zhe zhu", "ch": "cha che chu",
    "sh": "sha she shu", "r": "re ru", "z": "za ze zu", "c": "ca ce cu", "s": "sa se su", "y": "ya ye yu",
    "w": "wa wo wu"}
TONE_MARKS = {"a": "āáǎà", "o": "ōóǒò", "e": "ēéěè", "i": "īíǐì", "u": "ūúǔù", "ü": "ǖǘǚǜ"}


def marked(syllable, tone):
    """The syllable with its tone mark (tone 1 to 4): on a or e, on the o of
    ou, else on the last vowel."""
    for v in "ae":
        if v in syllable:
            at = syllable.index(v)
            break
    else:
        if "ou" in syllable:
            at = syllable.index("ou")
        else:
            at = max(i for i, ch in enumerate(syllable) if ch in "iouü")
    mark = TONE_MARKS[syllable[at]][tone - 1]
    return syllable[:at] + mark + syllable[at + 1:]


def split(syllable):
    """Initial and final of a spelled syllable ("zhu" -> "zh", "u")."""
    for i in INITIALS:
        if syllable.startswith(i) and len(syllable) > len(i):
            return i, syllable[len(i):]
    return "", syllable


def stem(syllable):
    """A syllable as a picture or link name: ü written v."""
    return syllable.replace("ü", "v")


def read(syllable):
    return READS.get(syllable, syllable)


def read_pinyin(syllable):
    """The pinyin of how a title reads the syllable (see `read`)."""
    return READ_PINYIN.get(syllable) or stem(syllable) + "1"


def said(text, pinyin):
    """A title voice: its words and the pinyin they are spoken from."""
    return {"say": text, "pinyin": pinyin}


def has_svg(name):
    return os.path.exists(os.path.join(SVG, name + ".svg"))


# Pictures ----------------------------------------------------------------

def back(n):
    top, bottom = BACKS[n % len(BACKS)]
    return {"size": [320, 160], "draw": [rect(0, 0, 320, 160, top, bottom),
                                         {"circle": [35, 30, 23], "fill": "#50FFFFFF"},
                                         {"circle": [295, 135, 18], "fill": "#40FFFFFF"},
                                         {"circle": [280, 20, 9], "fill": "#40FFFFFF"}]}


def bg_place(pictures):
    """The background, stretched over the 1280 x 640 stage."""
    w, h = pictures["img_bg"]["size"]
    return place("img", "img_bg", "bg", sx=1280 / w, sy=640 / h)


def letter_card(text, n, w, h, group="letter"):
    """A letter (or syllable) on a round card with a thick darker outline,
    as large as the card holds it up to seven tenths of its height; the
    cards of a game with the same `group` share one size."""
    fill, dark = CARD_COLOURS[n % len(CARD_COLOURS)]
    card = rect(4, 4, w - 8, h - 12, fill, dark, h // 4, dark, 6)
    return {"size": [w, h], "draw": [rect(6, 10, w - 12, h - 12, "#30000000", radius=h // 4), card,
                                     text_on(card, text, int(h * 0.7), "#FFFFFFFF", group)]}


def cue_picture(picture, word, n, w, h):
    """A syllable's picture cue: the drawing content/svg/cue/<picture>.svg on
    a white card, or, without it, the word on a light card."""
    fill, dark = CARD_COLOURS[n % len(CARD_COLOURS)]
    card = rect(4, 4, w - 8, h - 12, "#FFFFFFFF", "#FFFFF6E0", h // 4, dark, 6)
    draw = [rect(6, 10, w - 12, h - 12, "#30000000", radius=h // 4), card]
    if has_svg("cue/" + picture):
        draw.append({"svg": "cue/" + picture, "x": 16, "y": 12, "width": w - 32, "height": h - 32})
    else:
        draw.append(text_on(card, word, int(h * 0.42), dark, "word"))
    return {"size": [w, h], "draw": draw}


# Where a balloon's letter stands: below its middle, its corners well inside
# the ring (the builder keeps the ink inside the box with its margin).
BALLOON_LABEL = [54, 128, 112, 54]


def ring(w, h, ink=INK):
    """An outline the colour fill fills: a ring drawn in ink on nothing."""
    return {"size": [w, h], "draw": [rect(10, 10, w - 20, h - 20, "#00000000", radius=(min(w, h) - 20) // 2,
                                          border=ink, width=6)]}


def halo():
    """The mark of a found letter: a red ring round its card."""
    return {"size": [200, 200], "draw": [rect(4, 4, 192, 192, "#00000000", radius=96, border="#FFEF476F", width=8),
                                         rect(12, 12, 176, 176, "#00000000", radius=88, border="#80FFD23F", width=4)]}


def bundle(name, pictures, sprite, more=None):
    out = {"name": name, "pictures": pictures, "img": {link: [0, 0] for link in pictures},
           "spr": {"spr_mission": sprite}}
    if more:
        out["spr"].update(more.get("spr", {}))
        if "mc" in more:
            out["mc"] = more["mc"]
    return out


def face_clip(link):
    return clip([[place("img", link, "face")]])


# The games ---------------------------------------------------------------

class Lesson:
    """What the games of one lesson are made from: its syllables and, to fill
    in, those of the lessons around it."""

    def __init__(self, lid, record, before, after, cues):
        self.id = lid
        self.n = lid % 100
        self.name = record["name"]
        self.own = list(record["syllables"])
        self.cues = cues
        seen = set(self.own)
        self.more = []
        for s in list(reversed(before)) + after:
            if s not in seen:
                seen.add(s)
                self.more.append(s)

    def pick(self, count, skip=()):
        out = [s for s in self.own if s not in skip][:count]
        for s in self.more:
            if len(out) >= count:
                break
            if s not in out and s not in skip:
                out.append(s)
        return out

    def others(self, count):
        """Syllables that are not the lesson's, nearest first."""
        return [s for s in self.more if s not in self.own][:count]

    def cue(self, s):
        c = self.cues[s]
        return c["picture"], c["word"]

    def cue_said(self, s):
        """The pinyin of the cue's word, as the basket's title says it: the
        cue's "say"."""
        if "say" not in self.cues[s]:
            raise SystemExit("lesson_missions: the cue %r has no \"say\"" % s)
        return self.cues[s]["say"]


def single_choice(les, mid):
    """Find the letter: the voice says it, its picture stands above, and
    the child taps it among three ("btn_1" is the right one)."""
    target = les.own[(les.n - 1) % len(les.own)]
    wrong = [s for s in les.pick(4) if s != target][:2]
    pictures = {"img_bg": back(les.n), "img_cue": cue_picture(*les.cue(target), 0, 220, 180)}
    mcs = {}
    for i, s in enumerate([target] + wrong):
        link = "img_" + stem(s)
        pictures[link] = letter_card(s, les.n + i, 200, 200)
        mcs["mc_" + stem(s)] = face_clip(link)
    slots = [240, 540, 840]
    order = [1, 0, 2]  # btn_2, btn_1, btn_3 from the left, turned by the lesson
    turn = (les.n - 1) % 3
    order = order[turn:] + order[:turn]
    sprite = [bg_place(pictures), place("img", "img_cue", "cue", 530, 96)]
    names = [target] + wrong
    for slot, k in zip(slots, order):
        sprite.append(place("mc", "mc_" + stem(names[k]), "btn_%d" % (k + 1), slot, 300))
    record = {"类型": "单选", "title": "找出 " + target, "数据": {"swf": "SWF_%d" % mid}}
    return record, bundle("SWF_%d" % mid, pictures, sprite, {"mc": mcs}), said("找一找，哪一个读" + read(target) + "？点一点它",
                "zhao3 yi5 zhao3, na3 yi2 ge4 du2 %s, %s" % (read_pinyin(target), POINT_AT_IT))


def join_pictures(les, mid):
    """Join each letter (top row) to its picture (bottom row)."""
    names = les.pick(3)
    pictures = {"img_bg": back(les.n + 1)}
    mcs = {}
    sprite = [bg_place(pictures)]
    xs = [220, 550, 880]
    bottom = [xs[(i + 1 + les.n) % 3] for i in range(3)]
    for i, s in enumerate(names, 1):
        letter, pic = "img_" + stem(s), "img_cue_" + stem(s)
        pictures[letter] = letter_card(s, les.n + i, 180, 150)
        pictures[pic] = cue_picture(*les.cue(s), les.n + i, 180, 150)
        mcs["mc_" + stem(s)] = face_clip(letter)
        mcs["mc_cue_" + stem(s)] = face_clip(pic)
        sprite.append(place("mc", "mc_" + stem(s), "mc%d" % i, xs[i - 1], 130))
        sprite.append(place("mc", "mc_cue_" + stem(s), "tar%d" % i, bottom[i - 1], 420))
    record = {"类型": "连线", "title": "连一连", "数据": {"swf": "SWF_%d" % mid, "不交换": True}}
    return record, bundle("SWF_%d" % mid, pictures, sprite, {"mc": mcs}), said("把字母和它的图片连起来",
                                                                  "ba3 zi4 mu3 he2 ta1 de5 tu2 pian4 lian2 qi3 lai2")


def drag_to_pictures(les, mid):
    """Drag each letter (left) onto the place beside its picture (right)."""
    names = les.pick(2)
    pictures = {"img_bg": back(les.n + 2),
                "img_slot": {"size": [160, 160], "draw": [rect(0, 0, 160, 160, "#40203040", radius=40,
                                                               border="#80203040", width=5)]}}
    sprite = [bg_place(pictures)]
    rows = [120, 360]
    left = [rows[(i + les.n) % 2] for i in range(2)]
    for i, s in enumerate(names, 1):
        letter, pic, ghost = "img_" + stem(s), "img_cue_" + stem(s), "img_slot_" + stem(s)
        pictures[letter] = letter_card(s, les.n + i, 160, 160)
        pictures[pic] = cue_picture(*les.cue(s), les.n + i, 180, 160)
        shadow = rect(0, 0, 160, 160, "#30203040", radius=40)
        pictures[ghost] = {"size": [160, 160], "draw": [shadow, text_on(shadow, s, 100, "#70FFFFFF", "ghost")]}
        sprite.append(place("img", pic, "pic%d" % i, 990, rows[i - 1]))
        sprite.append(place("img", ghost, "", 800, rows[i - 1]))
        sprite.append(place("img", "img_slot", "po%d" % i, 800, rows[i - 1]))
    for i, s in enumerate(names, 1):
        sprite.append(place("img", "img_" + stem(s), "mc%d" % i, 240, left[i - 1]))
    record = {"类型": "拖动", "title": "拖一拖", "数据": {"swf": "SWF_%d" % mid, "不交换": True}}
    return record, bundle("SWF_%d" % mid, pictures, sprite), said("把字母拖到它的图片旁边",
                                                         "ba3 zi4 mu3 tuo1 dao4 ta1 de5 tu2 pian4 pang2 bian1")


def find_in_scene(les, mid, key=None, name=None, things=None, say=None):
    """Find every letter in the scene: eight cards, the letter on two or
    three of them, each found one ringed."""
    key = key or les.own[(les.n - 1) % len(les.own)]
    others = things or [s for s in les.pick(6) if s != key] or ["?"]
    count = 3 if les.n % 2 else 2
    spots = [(200, 140), (440, 140), (680, 140), (920, 140), (200, 380), (440, 380), (680, 380), (920, 380)]
    hits = sorted({(les.n * 3 + k * 5) % 8 for k in range(count)})
    while len(hits) < count:
        hits = sorted(set(hits) | {(hits[-1] + 1) % 8})
    pictures = {"img_bg": back(les.n + 3), "img_" + stem(key) + "_圆圈": halo(),
                "img_" + stem(key): letter_card(key, les.n, 160, 160)}
    sprite = [bg_place(pictures)]
    other = 0
    for k, (x, y) in enumerate(spots):
        if k in hits:
            sprite.append(place("img", "img_" + stem(key), "", x, y))
        else:
            s = others[other % len(others)]
            other += 1
            link = "img_" + stem(s)
            if link not in pictures:
                pictures[link] = letter_card(s, les.n + other, 160, 160)
            sprite.append(place("img", link, "", x, y))
    for k in hits:
        x, y = spots[k]
        sprite.append(place("img", "img_" + stem(key) + "_圆圈", "", x - 20, y - 20))
    record = {"类型": "找出目标", "title": "找出 " + key, "数字音频": ["shu_%d" % i for i in range(1, count + 1)],
              "数据": {"swf": "SWF_%d" % mid, "name": name or key}}
    return record, bundle("SWF_%d" % mid, pictures, sprite), say or said(
        "找出所有读" + read(key) + "的字母", "zhao3 chu1 suo3 you3 du2 %s de5 zi4 mu3" % read_pinyin(key))


def colour_fill(les, mid, key=None, labels=None, say=None):
    """Colour the balloons that carry the letter: three balloon outlines,
    each with a letter in ink below its middle; those with the lesson's
    letter are the parts to fill."""
    key = key or les.own[(les.n - 1) % len(les.own)]
    other = labels or ([s for s in les.pick(3) if s != key][:1] or [key])
    wrong = (les.n % 3)
    texts = []
    for k in range(3):
        texts.append(other[0] if k == wrong else key)
    pictures = {"img_bg": {"size": [64, 32], "draw": [rect(0, 0, 64, 32, "#FFFFFFFF")]},
                "img_string": {"size": [6, 160], "draw": [rect(0, 0, 6, 160, INK)]}}
    sprite = [bg_place(pictures)]
    xs = [150, 530, 910]
    group = 0
    for k, (x, t) in enumerate(zip(xs, texts)):
        link = "img_balloon_" + stem(t)
        if link not in pictures:
            pic = ring(220, 220)
            pic["draw"].append(text_on(pic["draw"][0], t, 48, INK, "label", box=BALLOON_LABEL))
            pictures[link] = pic
        sprite.append(place("img", "img_string", "", x + 107, 280))
        if t == key:
            group += 1
            name = "fill_tarA%d" % group
        else:
            name = "fill_part%d" % (k + 1)
        sprite.append(place("img", link, name, x, 90))
    record = fill_swatches(mid, pictures, sprite)
    return record, bundle("SWF_%d" % mid, pictures, sprite), say or said(
        "选一个颜色，给有" + read(key) + "的气球涂上颜色",
        "xuan3 yi2 ge4 yan2 se4, gei3 you3 %s de5 qi4 qiu2 tu2 shang4 yan2 se4" % read_pinyin(key))


def fill_swatches(mid, pictures, sprite):
    """The colour fill's row of swatches, and its mission record."""
    for i, (hexa, colour) in enumerate(SWATCHES):
        link = "img_colour_" + hexa
        pictures[link] = {"size": [90, 90], "draw": [{"circle": [45, 47, 40], "fill": "#30000000"},
                                                     {"circle": [45, 44, 40], "fill": colour}]}
        sprite.append(place("img", link, "color_" + hexa, 440 + 155 * i, 520))
    return {"类型": "填色", "title": "涂颜色", "数据": {"swf": "SWF_%d" % mid}}


def into_basket(les, mid, key=None, thing=None, word=None, count=3, word_said=None, others=None):
    """Put the letter's pictures into its basket: on the left the pictures
    of the word (the pieces "mc1", ...) mixed with two pictures of other
    words that stay where they are, so the child picks the right ones; on
    the right a basket labelled with the letter and a seat for each."""
    key = key or les.own[(les.n - 1) % len(les.own)]
    picture, word0 = thing or les.cue(key)
    word_said = word_said or les.cue_said(key)
    word = word or word0
    if others is None:
        others = [les.cue(s) for s in les.others(6) + les.pick(6) if s != key and s in les.cues]
    others = [o for k, o in enumerate(others) if o[0] != picture and o[0] not in [p for p, _ in others[:k]]][:2]
    pictures = {"img_bg": back(les.n + 4), "img_thing": cue_picture(picture, word, les.n, 140, 130),
                "img_basket": {"size": [480, 260], "draw": [
                    rect(0, 40, 480, 220, "#FFC8954A", "#FF8E5E24", 60, "#FF6B4226", 6),
                    rect(0, 40, 480, 30, "#FF6B4226", radius=14)]},
                "img_label": label_picture(key, 150, 64, *CARD_COLOURS[les.n % len(CARD_COLOURS)], size=40),
                "img_seat": {"size": [120, 120], "draw": [{"circle": [60, 60, 54], "fill": "#30000000"}]}}
    seats = [place("img", "img_basket", "bg", 0, 0)]
    width = 480 // count
    for i in range(1, count + 1):
        seats.append(place("img", "img_seat", "po%d" % i, (i - 1) * width + (width - 120) // 2, 100))
    seats.append(place("img", "img_label", "label", 165, 0))
    sprite = [bg_place(pictures), place("spr", "spr_basket", "box1", 620, 200)]
    # Two columns of spots left of the basket; the other words' pictures
    # take two of them, a different two from lesson to lesson.
    # Below the host's exit and replay buttons in the top-left corner.
    spots = [(90, 105), (90, 300), (90, 495), (330, 200), (330, 400)][:count + len(others)]
    taken = sorted({(les.n + 2 * k) % len(spots) for k in range(len(others))})
    while len(taken) < len(others):
        taken = sorted(set(taken) | {(taken[-1] + 1) % len(spots)})
    mine = [spot for k, spot in enumerate(spots) if k not in taken]
    for i, (x, y) in enumerate(mine, 1):
        sprite.append(place("img", "img_thing", "mc%d" % i, x, y))
    for k, (other, other_word) in enumerate(others):
        link = "img_other%d" % (k + 1)
        pictures[link] = cue_picture(other, other_word, les.n + k + 1, 140, 130)
        x, y = spots[taken[k]]
        sprite.append(place("img", link, "other%d" % (k + 1), x, y))
    record = {"类型": "拖动相同", "title": "装一装", "数据": {"swf": "SWF_%d" % mid}}
    return (record, bundle("SWF_%d" % mid, pictures, sprite, {"spr": {"spr_basket": seats}}),
            said("把" + word + "都放进篮子里", "ba3 %s dou1 fang4 jin4 lan2 zi5 li3" % word_said))


def tones(les, mid):
    """Join two letters to two of their tones each ("tar1_0", "tar1_1"); the
    four cards show all four tones."""
    names = les.pick(2)
    pictures = {"img_bg": back(les.n + 2)}
    mcs = {}
    sprite = [bg_place(pictures)]
    places = [(560, 100), (840, 100), (560, 380), (840, 380)]
    order = [("1", 0), ("2", 0), ("2", 1), ("1", 1)] if les.n % 2 else [("1", 0), ("2", 0), ("1", 1), ("2", 1)]
    for i, s in enumerate(names, 1):
        link = "img_" + stem(s)
        pictures[link] = letter_card(s, les.n + i, 180, 150)
        mcs["mc_" + stem(s)] = face_clip(link)
        sprite.append(place("mc", "mc_" + stem(s), "mc%d" % i, 160, 110 if i == 1 else 380))
    for (pic, k), (x, y) in zip(order, places):
        s = names[int(pic) - 1]
        tone = (les.n + 2 * (int(pic) - 1) + k) % 4 + 1
        link = "img_%s%d" % (stem(s), tone)
        pictures[link] = letter_card(marked(s, tone), les.n + int(pic), 160, 130)
        mcs["mc_%s%d" % (stem(s), tone)] = face_clip(link)
        sprite.append(place("mc", "mc_%s%d" % (stem(s), tone), "tar%s_%d" % (pic, k), x, y))
    record = {"类型": "单对多连线", "title": "连一连：声调", "数据": {"swf": "SWF_%d" % mid, "不交换": True}}
    return record, bundle("SWF_%d" % mid, pictures, sprite, {"mc": mcs}), said(
        "把字母和它带声调的样子连起来", "ba3 zi4 mu3 he2 ta1 dai4 sheng1 diao4 de5 yang4 zi5 lian2 qi3 lai2")


def spelled(les):
    """Three syllables and the three letters they are spelled from, for the
    joining game of parts and wholes. An initial's lesson joins the initial
    to two of its syllables, the first final to its two, and the second
    final to its one ("bo", "ba", "pa" from "b", "a", "o")."""
    if all(split(s)[0] for s in les.own):
        wholes = les.own[:3]
        pieces = []
        for w in wholes:
            for p in split(w):
                if p and p not in pieces:
                    pieces.append(p)
        return wholes, sorted(pieces, key=lambda p: -sum(p in split(w) for w in wholes))[:3]
    initial = les.own[0]
    first, second = [split(s)[1] for s in WITH_INITIAL[initial].split()[:2]]
    neighbours = [s for s in les.more if s in WITH_INITIAL and s != initial] + list(WITH_INITIAL)
    other = next(i for i in neighbours if i != initial and i + first in WITH_INITIAL[i].split())
    return [initial + second, initial + first, other + first], [initial, first, second]


def parts(les, mid):
    """Join each letter to every syllable that holds it (the relation of
    the mission sprite)."""
    wholes, pieces = spelled(les)
    relation = {}
    for i, p in enumerate(pieces, 1):
        relation["mc%d" % i] = ["tar%d" % (j + 1) for j, w in enumerate(wholes) if p in split(w)]
    pictures = {"img_bg": back(les.n + 1)}
    mcs = {}
    sprite = [{"关系": relation}, bg_place(pictures)]
    xs = [220, 550, 880]
    for i, p in enumerate(pieces, 1):
        link = "img_" + stem(p)
        pictures[link] = letter_card(p, les.n + i, 180, 150)
        mcs["mc_" + stem(p)] = face_clip(link)
        sprite.append(place("mc", "mc_" + stem(p), "mc%d" % i, xs[i - 1], 130))
    for j, w in enumerate(wholes, 1):
        link = "img_w_" + stem(w)
        pictures[link] = letter_card(w, les.n + j + 3, 180, 150)
        mcs["mc_w_" + stem(w)] = face_clip(link)
        sprite.append(place("mc", "mc_w_" + stem(w), "tar%d" % j, xs[j - 1], 420))
    record = {"类型": "一对多连线", "title": "连一连：谁在里面", "数据": {"swf": "SWF_%d" % mid}}
    return record, bundle("SWF_%d" % mid, pictures, sprite, {"mc": mcs}), said(
        "把字母和含有它的音节连起来", "ba3 zi4 mu3 he2 han2 you3 ta1 de5 yin1 jie2 lian2 qi3 lai2")


def pinyin_missions(les):
    initials = all(s in INITIALS for s in les.own) or all(split(s)[0] for s in les.own)
    games = [single_choice, join_pictures, parts if initials else tones, drag_to_pictures, find_in_scene,
             into_basket, colour_fill]
    return [g(les, les.id * 10 + k) for k, g in enumerate(games, 1)]


# Maths -------------------------------------------------------------------

DIGITS = "零一二三四五六七八九十"


def things_picture(thing, count, w, h, n):
    """`count` things (their cue pictures, or dots) in rows on a card."""
    fill, dark = CARD_COLOURS[n % len(CARD_COLOURS)]
    draw = [rect(6, 10, w - 12, h - 12, "#30000000", radius=h // 5),
            rect(4, 4, w - 8, h - 12, "#FFFFFFFF", "#FFFFF6E0", h // 5, dark, 6)]
    cols = min(count, 5)
    rows = (count + cols - 1) // cols if count else 1
    size = min((w - 24) // max(cols, 1), (h - 28) // rows)
    for k in range(count):
        cx = 12 + (k % cols) * size + (w - 24 - cols * size) // 2
        cy = 10 + (k // cols) * size + (h - 28 - rows * size) // 2
        if has_svg("cue/" + thing):
            draw.append({"svg": "cue/" + thing, "x": cx + 2, "y": cy + 2, "width": size - 4, "height": size - 4})
        else:
            draw.append({"circle": [cx + size // 2, cy + size // 2, size // 2 - 4], "fill": fill})
            draw.append({"circle": [cx + size // 2 - size // 8, cy + size // 2 - size // 8, size // 8], "fill": "#80FFFFFF"})
    return {"size": [w, h], "draw": draw}


def shape_picture(shape, w, h, n, outline=False):
    fill, dark = CARD_COLOURS[n % len(CARD_COLOURS)]
    if outline:
        fill = "#00000000"
    s = min(w, h) - 24
    x, y = (w - s) // 2, (h - s) // 2
    if shape == "circle":
        op = rect(x, y, s, s, fill, radius=s // 2, border=dark if not outline else INK, width=6)
    elif shape == "square":
        op = rect(x, y, s, s, fill, radius=10, border=dark if not outline else INK, width=6)
    elif shape == "rectangle":
        op = rect(12, y + s // 5, w - 24, s * 3 // 5, fill, radius=10, border=dark if not outline else INK, width=6)
    else:  # a triangle, drawn as its three sides
        pts = [[w // 2, y], [x + s, y + s], [x, y + s], [w // 2, y]]
        return {"size": [w, h], "draw": [{"line": pts, "width": 8, "color": dark if not outline else INK}]}
    return {"size": [w, h], "draw": [op]}


SHAPE_NAMES = {"circle": "圆形", "square": "正方形", "triangle": "三角形", "rectangle": "长方形"}


def choice_bundle(mid, n, question, answer, wrong, title, say, picture=None, back_n=0):
    """A single choice of three cards ("btn_1" the right one) under a
    question picture."""
    pictures = {"img_bg": back(back_n)}
    if picture:
        pictures["img_q"] = picture
    mcs = {}
    cards = [answer] + wrong
    for i, c in enumerate(cards):
        link = "img_c%d" % i
        pictures[link] = c if isinstance(c, dict) else letter_card(str(c), n + i, 200, 200)
        mcs["mc_c%d" % i] = face_clip(link)
    sprite = [bg_place(pictures)]
    if picture:
        sprite.append(place("img", "img_q", "question", 640 - picture["size"][0] // 2, 96))
    order = [1, 0, 2]
    turn = n % 3
    order = order[turn:] + order[:turn]
    for slot, k in zip([240, 540, 840], order):
        sprite.append(place("mc", "mc_c%d" % k, "btn_%d" % (k + 1), slot, 320 if picture else 220))
    record = {"类型": "单选", "title": title, "数据": {"swf": "SWF_%d" % mid}}
    return record, bundle("SWF_%d" % mid, pictures, sprite, {"mc": mcs}), say


def pair_bundle(mid, n, tops, bottoms, title, say):
    """Join each top card to the bottom card it belongs with."""
    pictures = {"img_bg": back(n + 1)}
    mcs = {}
    sprite = [bg_place(pictures)]
    xs = [220, 550, 880]
    bottom = [xs[(i + 1 + n) % 3] for i in range(3)]
    for i, (a, b) in enumerate(zip(tops, bottoms), 1):
        pictures["img_t%d" % i] = a
        pictures["img_b%d" % i] = b
        mcs["mc_t%d" % i] = face_clip("img_t%d" % i)
        mcs["mc_b%d" % i] = face_clip("img_b%d" % i)
        sprite.append(place("mc", "mc_t%d" % i, "mc%d" % i, xs[i - 1], 130))
        sprite.append(place("mc", "mc_b%d" % i, "tar%d" % i, bottom[i - 1], 420))
    record = {"类型": "连线", "title": title, "数据": {"swf": "SWF_%d" % mid, "不交换": True}}
    return record, bundle("SWF_%d" % mid, pictures, sprite, {"mc": mcs}), say


def maths_missions(lid, record):
    n = lid % 100
    kind = record["kind"]
    out = []
    mid = lambda k: lid * 10 + k  # noqa: E731
    if kind == "count":
        thing = record["things"]
        nums = record["numbers"]
        target = nums[(n + 2) % len(nums)]
        out.append(choice_bundle(mid(1), n, None, target, [x for x in nums if x != target][:2], "数一数",
                                 said("数一数，有几个？点一点这个数",
                                      "shu3 yi5 shu3, you3 ji3 ge4, dian3 yi5 dian3 zhe4 ge4 shu4"), things_picture(thing, target, 420, 200, n)))
        trio = nums[:3] if n % 2 else nums[-3:]
        out.append(pair_bundle(mid(2), n, [things_picture(thing, c, 180, 150, n + i) for i, c in enumerate(trio)],
                               [letter_card(str(c), n + i, 180, 150) for i, c in enumerate(trio)], "连一连",
                               said("数一数，把图和数连起来", "shu3 yi5 shu3, ba3 tu2 he2 shu4 lian2 qi3 lai2")))
        c = min(nums[2], 3)
        out.append(into_basket(Stub(n), mid(3), key=str(c), thing=(thing, "苹果"), word=DIGITS[c] + "个苹果", count=c,
                               word_said=("yi2" if c == 1 else NUMBER_PINYIN[c]) + " ge4 ping2 guo3",
                               others=[("star", "星星"), ("fish", "鱼")]))
        out.append(find_in_scene(Stub(n), mid(4), key=str(target), name=str(target),
                                 things=[str(x) for x in nums if x != target], say=said("找出所有的" + DIGITS[target],
                                                 "zhao3 chu1 suo3 you3 de5 " + NUMBER_PINYIN[target])))
    elif kind == "compare":
        a, b = record["numbers"][1], record["numbers"][3]
        thing = record["things"]
        out.append(choice_bundle(mid(1), n, None, things_picture(thing, b, 200, 200, n),
                                 [things_picture(thing, a, 200, 200, n + 1), things_picture(thing, a - 1, 200, 200, n + 2)],
                                 "比一比", said("哪一个多？点一点它", "na3 yi2 ge4 duo1, " + POINT_AT_IT), back_n=n))
        out.append(choice_bundle(mid(2), n + 1, None, record["numbers"][4], record["numbers"][:2], "比一比",
                                 said("哪个数最大？点一点它", "na3 ge4 shu4 zui4 da4, " + POINT_AT_IT)))
        nums = record["numbers"][:3]
        out.append(pair_bundle(mid(3), n, [things_picture(thing, c, 180, 150, n + i) for i, c in enumerate(nums)],
                               [letter_card(str(c), n + i, 180, 150) for i, c in enumerate(nums)], "连一连",
                               said("一样多的连起来", "yi2 yang4 duo1 de5 lian2 qi3 lai2")))
    elif kind == "shapes":
        shapes = record["shapes"]
        out.append(choice_bundle(mid(1), n, None, shape_picture("circle", 200, 200, n),
                                 [shape_picture("square", 200, 200, n + 1), shape_picture("triangle", 200, 200, n + 2)],
                                 "找圆形", said("哪个是圆形？点一点它", "na3 ge4 shi4 yuan2 xing2, " + POINT_AT_IT)))
        out.append(pair_bundle(mid(2), n, [shape_picture(s, 180, 150, n + i) for i, s in enumerate(shapes[:3])],
                               [shape_picture(s, 180, 150, n + i + 3) for i, s in enumerate(shapes[:3])], "连一连",
                               said("把一样的图形连起来", "ba3 yi2 yang4 de5 tu2 xing2 lian2 qi3 lai2")))
        out.append(shape_fill(mid(3), n, shapes))
    elif kind in ("add", "subtract"):
        sign = "+" if kind == "add" else "-"
        sign_said = "jia1" if kind == "add" else "jian3"
        sums = record["sums"]
        results = [a + b if kind == "add" else a - b for a, b in sums]
        a, b = sums[n % len(sums)]
        r = results[n % len(sums)]
        out.append(choice_bundle(mid(1), n, None, r, [r + 1, max(0, r - 1) if r > 1 else r + 2],
                                 "算一算", said("%d%s%d等于几？点一点它" % (a, "加" if kind == "add" else "减", b),
                                      "%s %s %s deng3 yu2 ji3, %s" % (NUMBER_PINYIN[a], sign_said, NUMBER_PINYIN[b],
                                                                       POINT_AT_IT)),
                                 label_picture("%d %s %d = ?" % (a, sign, b), 420, 140, "#FFFF9F1C", "#FFD97E00", 72)))
        trio = list(zip(sums, results))[:3]
        out.append(pair_bundle(mid(2), n, [letter_card("%d%s%d" % (x, sign, y), n + i, 180, 150)
                                           for i, ((x, y), _) in enumerate(trio)],
                               [letter_card(str(z), n + i + 3, 180, 150) for i, (_, z) in enumerate(trio)],
                               "连一连", said("把算式和得数连起来", "ba3 suan4 shi4 he2 de2 shu4 lian2 qi3 lai2")))
        out.append(choice_bundle(mid(3), n + 1, None, things_picture(record["things"], r, 200, 200, n),
                                 [things_picture(record["things"], r + 1, 200, 200, n + 1),
                                  things_picture(record["things"], max(1, r - 2), 200, 200, n + 2)],
                                 "算一算", said("%d%s%d，是哪一幅图？" % (a, "加" if kind == "add" else "减", b),
                                               "%s %s %s, shi4 na3 yi4 fu2 tu2" % (NUMBER_PINYIN[a], sign_said,
                                                                                  NUMBER_PINYIN[b])),
                                 label_picture("%d %s %d" % (a, sign, b), 300, 140, "#FF3A86FF", "#FF2A5DB0", 72), n))
    return out


def shape_fill(mid, n, shapes):
    """Colour every circle: shape outlines, the circles the parts to fill."""
    pictures = {"img_bg": {"size": [64, 32], "draw": [rect(0, 0, 64, 32, "#FFFFFFFF")]}}
    sprite = [bg_place(pictures)]
    row = ["circle", "square", "circle", "triangle"]
    count = 0
    for k, s in enumerate(row):
        link = "img_shape_" + s
        pictures[link] = shape_picture(s, 220, 220, n, outline=True)
        if s == "circle":
            count += 1
            name = "fill_tarA%d" % count
        else:
            name = "fill_part%d" % (k + 1)
        sprite.append(place("img", link, name, 60 + k * 300, 140))
    record = fill_swatches(mid, pictures, sprite)
    return record, bundle("SWF_%d" % mid, pictures, sprite), said(
        "选一个颜色，给圆形涂上颜色", "xuan3 yi2 ge4 yan2 se4, gei3 yuan2 xing2 tu2 shang4 yan2 se4")


class Stub:
    """The lesson number alone, for the games that are handed their items."""

    def __init__(self, n):
        self.n = n
        self.own = []
        self.more = []

    def pick(self, count):
        return []


# 国学 ---------------------------------------------------------------------

def line_card(text, n, w, h):
    """A line of a text on a card: whole where it fits, else broken at its
    pause; the line cards of a game share one size."""
    fill, dark = CARD_COLOURS[n % len(CARD_COLOURS)]
    card = rect(4, 4, w - 8, h - 12, "#FFFFF8E8", "#FFFFE8C0", h // 4, dark, 6)
    return {"size": [w, h], "draw": [rect(6, 10, w - 12, h - 12, "#30000000", radius=h // 4), card,
                                     text_on(card, text, int(h * 0.5), INK, "line")]}


def guoxue_missions(lid, record):
    n = lid % 100
    lines = record["lines"]
    mid = lambda k: lid * 10 + k  # noqa: E731
    out = []
    target = lines[n % len(lines)]
    wrong = [line for line in lines if line is not target][:2]
    pic = lambda line, k, w, h: cue_picture(line["picture"], line["text"], k, w, h)  # noqa: E731
    out.append(choice_bundle(mid(1), n, None, pic(target, n, 200, 200), [pic(w, n + i + 1, 200, 200) for i, w in enumerate(wrong)],
                             "听一听", said("听一听：" + target["text"] + "。是哪一幅图？",
                                         "ting1 yi5 ting1, %s, shi4 na3 yi4 fu2 tu2" % target["say"]),
                             line_card(target["text"], n, 420, 140)))
    trio = lines[:3]
    out.append(pair_bundle(mid(2), n, [line_card(line["text"], n + i, 180, 150) for i, line in enumerate(trio)],
                           [pic(line, n + i, 180, 150) for i, line in enumerate(trio)], "连一连",
                           said("把每一句和它的图连起来", "ba3 mei3 yi2 ju4 he2 ta1 de5 tu2 lian2 qi3 lai2")))
    key = lines[0]["text"][0]
    key_said = lines[0]["say"].split()[0]
    chars = [ch for line in lines for ch in line["text"] if ch != key]
    seen = []
    for ch in chars:
        if ch not in seen:
            seen.append(ch)
    out.append(find_in_scene(Stub(n), mid(3), key=key, name=key, things=seen[:6], say=said("找出所有的" + key + "字", "zhao3 chu1 suo3 you3 de5 %s zi4" % key_said)))
    return out


def missions(course):
    """Every lesson's missions from the course description: a list of
    (lesson id, subject, [(mission id, record, bundle, title voice)]), a title voice
    its "say" and "pinyin" (see `said`)."""
    out = []
    pinyin = course["拼音"]
    ids = sorted(pinyin, key=int)
    for i, lid in enumerate(ids):
        before = [s for k in ids[:i] for s in pinyin[k]["syllables"]]
        after = [s for k in ids[i + 1:i + 4] for s in pinyin[k]["syllables"]]
        les = Lesson(int(lid), pinyin[lid], before, after, course["cues"])
        out.append((int(lid), "拼音", number(les.id, pinyin_missions(les))))
    for lid in sorted(course.get("数学", {}), key=int):
        out.append((int(lid), "数学", number(int(lid), maths_missions(int(lid), course["数学"][lid]))))
    for lid in sorted(course.get("国学", {}), key=int):
        out.append((int(lid), "国学", number(int(lid), guoxue_missions(int(lid), course["国学"][lid]))))
    return out


def number(lid, games):
    return [(lid * 10 + k, record, desc, say) for k, (record, desc, say) in enumerate(games, 1)]


def write_bundle(path, value):
    """A mission bundle: one line per section, one line per picture."""
    lines = ["{", ' "name": %s,' % json.dumps(value["name"], ensure_ascii=False)]
    keys = [k for k in value if k != "name"]
    for i, k in enumerate(keys):
        comma = "," if i + 1 < len(keys) else ""
        v = value[k]
        if isinstance(v, dict) and v:
            lines.append(' %s: {' % json.dumps(k, ensure_ascii=False))
            items = list(v.items())
            for j, (name, item) in enumerate(items):
                lines.append('  %s: %s%s' % (json.dumps(name, ensure_ascii=False),
                                             json.dumps(item, ensure_ascii=False, separators=(",", ":")),
                                             "," if j + 1 < len(items) else ""))
            lines.append(' }' + comma)
        else:
            lines.append(' %s: %s%s' % (json.dumps(k, ensure_ascii=False), json.dumps(v, ensure_ascii=False), comma))
    lines.append("}")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
