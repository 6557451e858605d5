#!/usr/bin/env python3
"""Compares the pair table's traditional-to-simplified conversion with OpenCC.

    python3 tools/hanzi/compare.py [PAIRS_CPP]

Makes a text of the most common characters: 350,000 characters drawn from
the 3,000 most frequent GB 2312 characters of Unihan's kHanyuPinlu counts,
each as often as it is written, in a fixed pseudo-random order; OpenCC's s2t
turns it into traditional text. That text is then converted back both by the
pair table (one character at a time, the first pair answering, as
ZHCharTrans::TWToCN does) and by OpenCC's t2s, and every character where the
two differ is counted and sorted into the reasons the table allows:

  quirk      the table's own pairs say so (a traditional side that simplified
             text uses too, such as 猛 -> 勐, the reversed pair 鉅/钜, or a
             pair it fixes otherwise)
  absent     a traditional form the table must not hold (髮 復 覆 歷 台 臺)
  word       the difference comes from OpenCC's conversion of a whole word:
             its character table gives what the pair table gives, or its s2t
             chose this traditional form by the word (麪 beside the usual 麵),
             and one simplified character has one pair
  no room    the usual traditional form of a character that the table's
             figures leave no room for: a GB 2312 character (徵), or a
             simplified character whose stretch of the body or share of
             GB 2312 is full (the generator's --verbose lists those left out)
  other      none of these: a pair the table could still gain

The table read is src/hanzi/ZHCharTransPairs.cpp unless another file is named.
Needs Debian's opencc and unicode-data, nothing else.
"""
import bisect
import collections
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gbk as gbk_source  # noqa: E402
import opencc as opencc_source  # noqa: E402
import pairs as pair_table  # noqa: E402
import unihan as unihan_source  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TEXT_LENGTH = 350_000
COMMON = 3000


def read_pairs(path):
    with open(path, encoding="utf-8") as f:
        source = f.read()
    sides = {}
    for side in ("CN", "TW"):
        block = re.search(rf"ZHCharTrans::{side}\[pairCount \+ 1\] =(.*?);", source, re.S).group(1)
        sides[side] = "".join(re.findall(r'u"([^"]*)"', block))
    return list(zip(sides["CN"], sides["TW"]))


def common_text(unihan, gb2312):
    # Unihan counts traditional forms too; simplified text is GB 2312's.
    ranked = sorted(((unihan.frequency(u), u) for u in range(0x4E00, 0xA000)
                     if unihan.frequency(u) and u in gb2312), reverse=True)[:COMMON]
    total = sum(f for f, _ in ranked)
    cumulative, acc = [], 0
    for f, u in ranked:
        acc += f
        cumulative.append(acc)
    out, state = [], 20240601
    for _ in range(TEXT_LENGTH):
        state = (state * 1664525 + 1013904223) % 2 ** 32
        out.append(chr(ranked[bisect.bisect_right(cumulative, (state >> 8) * total // 2 ** 24)][1]))
    # A line break every 40 characters keeps OpenCC's word matching local.
    return "\n".join("".join(out[i:i + 40]) for i in range(0, len(out), 40))


def opencc_convert(config, text):
    return subprocess.run(["opencc", "-c", config], input=text, capture_output=True, text=True,
                          check=True).stdout


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "src", "hanzi", "ZHCharTransPairs.cpp")
    table = read_pairs(path)
    to_cn = {}
    for s, t in table:
        to_cn.setdefault(t, s)
    cn_side = {s for s, _ in table}
    fixed_pairs = list(pair_table.POSITIONED.values()) + pair_table.TAIL + pair_table.UNPLACED
    fixed = {p[1]: p[0] for p in fixed_pairs}
    # Simplified sides of fixed pairs that are traditional characters (鉅).
    fixed_cn = {p[0] for p in fixed_pairs if p[0] not in fixed}
    unihan = unihan_source.Unihan()
    opencc = opencc_source.CharacterTables()
    gb2312 = gbk_source.gb2312_units()
    left_out = pair_table.left_out(unihan, opencc, gbk_source.gbk_codes(), gb2312)

    traditional = opencc_convert("s2t.json", common_text(unihan, gb2312))
    reference = opencc_convert("t2s.json", traditional)
    ours = "".join(to_cn.get(c, c) for c in traditional)
    if len(reference) != len(ours):
        raise SystemExit("OpenCC changed the length of the text")

    chars = sum(1 for c in traditional if c != "\n")
    changed = sum(1 for a, b in zip(traditional, reference) if a != b)
    reasons = collections.defaultdict(collections.Counter)
    for t, ref, got in zip(traditional, reference, ours):
        if ref == got:
            continue
        cc = chr(opencc.simplified(ord(t)))
        if (t in fixed and fixed[t] == got) or t in fixed_cn:
            why = "quirk"
        elif t in pair_table.ABSENT or cc in pair_table.ABSENT:
            why = "absent"
        elif cc == got or opencc.traditional(ord(cc))[0] != ord(t):
            why = "word"
        elif got == t and cc != t and (cc in cn_side or ord(t) in gb2312 or ord(cc) in left_out):
            why = "no room"
        else:
            why = "other"
        reasons[why][f"{t}→{got}/{ref}"] += 1
    differing = sum(sum(c.values()) for c in reasons.values())
    print(f"table: {os.path.relpath(path, ROOT)}")
    print(f"text: {chars} characters of the {COMMON} most common, {changed} changed by OpenCC t2s")
    print(f"differing from OpenCC t2s: {differing} characters ({100 * differing / chars:.2f} %), "
          f"{sum(len(c) for c in reasons.values())} distinct")
    for why in ("quirk", "absent", "word", "no room", "other"):
        found = reasons.get(why, collections.Counter())
        listed = " ".join(f"{k} {n}" for k, n in found.most_common())
        print(f"  {why}: {sum(found.values())} in {len(found)}: {listed}")


if __name__ == "__main__":
    main()
