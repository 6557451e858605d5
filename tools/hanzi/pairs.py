"""The simplified-traditional pair table: 2,553 pairs in a fixed layout.

The pairs whose place or partner the system fixes are written out below.
The rest of the body holds the standard correspondence, OpenCC's character
tables checked against Unihan's traditional/simplified variant links, in
ascending order of the simplified character (semantic variants fill in only
where a stretch runs short), so that every stretch between two fixed pairs
holds exactly as many pairs as the layout asks, and the simplified side ends
with the fixed share of GB 2312 level 1, level 2 and GBK-only characters.
Where the layout has fewer places than pairs, the pairs of the most written
characters stay.
"""
import collections

# position -> simplified + traditional
POSITIONED = {
    0: "万萬", 13: "丬爿", 63: "余餘", 136: "别別", 219: "呜嗚", 220: "咏詠",
    258: "嗫囁", 259: "呵嗬", 260: "嗳噯", 267: "嚯謔", 289: "垄壟", 290: "垅壟",
    296: "垫墊", 305: "埝墊", 377: "尽盡", 432: "干幹", 454: "强強", 729: "没沒",
    803: "滚滾", 810: "滥濫", 815: "漤濫", 864: "犟強", 995: "碹镟", 996: "磙滾",
    1070: "纟糸", 1102: "线線", 1183: "缐線", 1261: "脏髒", 1453: "讠訁",
    1564: "谑謔", 1571: "谘諮", 1807: "里裏", 1808: "鉅钜", 1836: "钟鍾",
    1980: "锺鍾", 2011: "镟鏇", 2045: "闲閑", 2052: "闹鬧", 2190: "飙飆",
    2191: "飚飆", 2223: "馀餘", 2321: "鲇鯰", 2368: "鲶鯰", 2531: "龟龜",
}
# The out-of-order body pair: it stands right after this position.
OUT_OF_ORDER_AT = 259

TAIL = ["志誌", "制製", "咨谘", "只隻", "里裡", "系係", "范範", "松鬆", "没冇",
        "尝嚐", "尝嘗", "闹鬨", "面麵", "准準", "钟鐘", "别彆", "闲閒", "干乾",
        "尽儘", "脏臟", "拼拚"]

# Body pairs whose partner is fixed but whose place follows from the order.
UNPLACED = ["于於", "伙夥", "勐猛", "后後", "咤吒", "哌呱", "唿呼", "噼劈", "坂阪",
            "嵴脊", "憷怵", "煳糊", "熘溜", "畲佘", "疴屙", "着著", "硅矽", "藁槁",
            "发發", "复複", "历曆", "谷穀", "云雲", "几幾", "爱愛", "国國", "丢丟",
            "给給", "壳殼", "这這", "谁誰", "脉脈"]

# Characters that stand on neither side.
ABSENT = "髮復覆歷台臺我中"
# Simplified characters whose only pair is in the tail.
TAIL_ONLY = "志制咨只系范松尝面准拼"

VERBOSE = False
BODY_LENGTH = 2532
PAIR_COUNT = 2553
SIMPLIFIED_SHARE = {"l1": 1306, "l2": 1024, "gbk": 213}
# A frequency count for a character that kHanyuPinlu does not count, by the
# kFrequency (1 most used to 5) of its traditional form: the tenth percentile
# of the counts of the characters it does count whose forms rate alike.
USAGE_COUNT = {1: 1500, 2: 290, 3: 77, 4: 23, 5: 12}


def build(unihan, opencc, gbk, gb2312):
    """Returns the list of (simplified, traditional) code points."""
    table, lost = _select(unihan, opencc, gbk, gb2312)
    if VERBOSE:
        print(f"pairs left out ({len(lost)}):", " ".join(chr(s) + chr(t) for s, t in lost))
    return table


def left_out(unihan, opencc, gbk, gb2312):
    """The simplified characters of standard pairs that the figures leave no
    room for."""
    return {s for s, _ in _select(unihan, opencc, gbk, gb2312)[1]}


def _select(unihan, opencc, gbk, gb2312):
    """The table, and the standard pairs left out of it, most written first."""
    def in_gbk(u):
        return 0x4E00 <= u <= 0x9FFF and u in gbk

    def share(u):
        if u in gb2312:
            return "l1" if gbk[u] < 0xD8A1 else "l2"
        return "gbk"

    fixed = list(POSITIONED.values()) + TAIL + UNPLACED
    fixed_cn = {ord(p[0]) for p in fixed}
    fixed_tw = {ord(p[1]) for p in fixed}
    absent = {ord(c) for c in ABSENT}
    tail_only = {ord(c) for c in TAIL_ONLY}

    unihan_links = collections.defaultdict(list)
    for s in range(0x4E00, 0x9FA6):
        for t in unihan.variant_list(s, "kTraditionalVariant"):
            if t != s and in_gbk(t) and t not in unihan_links[s]:
                unihan_links[s].append(t)
    for t in range(0x4E00, 0x9FA6):
        for s in unihan.variant_list(t, "kSimplifiedVariant"):
            if s != t and in_gbk(s) and t not in unihan_links[s]:
                unihan_links[s].append(t)

    def partner_ok(s, t):
        # A traditional form that OpenCC converts to another character would
        # turn that character's text into this one's.
        return (in_gbk(t) and t not in gb2312 and 0x4E1F <= t <= 0x9F9C
                and t not in absent and t not in fixed_tw and t not in fixed_cn
                and opencc.to_simplified.get(t, [s])[0] == s)

    def simplified_ok(s):
        return (in_gbk(s) and s not in fixed_cn and s not in fixed_tw
                and s not in absent and s not in tail_only)

    def tier(s, t):
        """0: OpenCC's usual form of s, which Unihan links too; 1: OpenCC's
        usual form alone; 2: a form either names; 3: a semantic variant only
        (a filler)."""
        usual = opencc.traditional(s)[0] == t and opencc.simplified(t) == s
        named_cc = t in opencc.traditional(s) and opencc.simplified(t) == s
        linked = t in unihan_links.get(s, [])
        if usual:
            return 0 if linked else 1
        if named_cc or linked:
            return 2
        return 3

    # Every simplified character that can take a pair, with its possible
    # partners, the standard form first.
    candidates = []
    for s in range(0x4E08, 0x9F9F):
        if not simplified_ok(s):
            continue
        options = [t for t in opencc.traditional(s) + unihan_links.get(s, []) if t != s]
        if s in gb2312:
            for field in ("kSemanticVariant", "kZVariant", "kSpecializedSemanticVariant"):
                options += unihan.variant_list(s, field)
        ts = []
        for t in options:
            if t not in ts and partner_ok(s, t):
                ts.append(t)
        if not ts:
            continue
        # Standard forms in OpenCC's order (its usual form first); fillers
        # that Big5 holds before the others.
        ts.sort(key=lambda t: (tier(s, t), tier(s, t) == 3 and not unihan.in_big5(t)))
        candidates.append(dict(s=s, ts=ts))

    def value(c, t=None):
        """How much a pair matters: standard pairs before fillers, then by how
        often its traditional form is written: as often as the simplified
        character where it is that character's usual traditional form, far
        less where the simplified character usually stands in traditional
        text too (才 beside 纔)."""
        t = c.get("t", c["ts"][0]) if t is None else t
        s = c["s"]
        usual = opencc.traditional(s)[0] == t or (s not in opencc.to_traditional and tier(s, t) < 3)
        # The frequency dictionary leaves out the rarer characters and many
        # written mostly in names (刘, 吴, 赵); for those, the count is
        # estimated from how often Unihan says the traditional form is used.
        written = (unihan.frequency(s) or USAGE_COUNT.get(unihan.usage(t), 1)) * (10 if usual else 1)
        return (1 if tier(s, t) < 3 else 0) * 10 ** 9 + written

    def keep_rank(c):
        return (-value(c), c["s"])

    # Give every candidate one partner of its own, best candidates first, so
    # that no character ends up on both sides or twice on the traditional one.
    taken_cn, taken_tw = set(fixed_cn), set(fixed_tw)
    all_s = {c["s"] for c in candidates}
    kept = []
    for c in sorted(candidates, key=keep_rank):
        if c["s"] in taken_tw:
            continue
        t = next((t for t in c["ts"] if t not in taken_tw and t not in taken_cn and t not in all_s), None)
        if t is None:
            t = next((t for t in c["ts"] if t not in taken_tw and t not in taken_cn), None)
        if t is None:
            continue
        c["t"] = t
        taken_cn.add(c["s"])
        taken_tw.add(t)
        kept.append(c)

    anchors = sorted((p, ord(v[0])) for p, v in POSITIONED.items() if p != OUT_OF_ORDER_AT)
    unplaced = sorted((ord(v[0]), ord(v[1])) for v in UNPLACED)
    stretches = []
    for (p1, x1), (p2, x2) in zip(anchors, anchors[1:]):
        need = p2 - p1 - 1
        if p1 < OUT_OF_ORDER_AT < p2:
            need -= 1
        need -= sum(1 for s, _ in unplaced if x1 < s < x2)
        pool = sorted((c for c in kept if x1 < c["s"] < x2), key=lambda c: (-value(c), c["s"]))
        if len(pool) < need or need < 0:
            raise SystemExit(f"pair table: {chr(x1)}..{chr(x2)} needs {need}, has {len(pool)}")
        stretches.append(dict(pool=pool, chosen=set(range(need))))

    fixed_share = collections.Counter(share(s) for s in fixed_cn)

    def totals():
        c = collections.Counter(fixed_share)
        for st in stretches:
            for i in st["chosen"]:
                c[share(st["pool"][i]["s"])] += 1
        return c

    # Trade a chosen pair of an over-full share for an unchosen pair of a
    # short one, inside one stretch, losing as little as possible each time,
    # until the shares fit.
    for _ in range(10000):
        tot = totals()
        gap = {k: SIMPLIFIED_SHARE[k] - tot[k] for k in SIMPLIFIED_SHARE}
        if not any(gap.values()):
            break
        want = max(gap, key=lambda k: (gap[k], k))
        give = min(gap, key=lambda k: (gap[k], k))
        best = None
        for j, st in enumerate(stretches):
            ins = [i for i in range(len(st["pool"])) if i not in st["chosen"]
                   and share(st["pool"][i]["s"]) == want]
            outs = [i for i in st["chosen"] if share(st["pool"][i]["s"]) == give]
            if ins and outs:
                a, b = min(ins), max(outs)
                option = (value(st["pool"][b]) - value(st["pool"][a]), j, a, b)
                if best is None or option < best:
                    best = option
        if best is None:
            raise SystemExit(f"pair table: cannot reach the simplified shares {gap}")
        _, j, a, b = best
        stretches[j]["chosen"].discard(b)
        stretches[j]["chosen"].add(a)

    body = [(ord(v[0]), ord(v[1])) for p, v in POSITIONED.items() if p != OUT_OF_ORDER_AT]
    body += unplaced
    for st in stretches:
        body += [(st["pool"][i]["s"], st["pool"][i]["t"]) for i in st["chosen"]]
    body.sort()
    odd = POSITIONED[OUT_OF_ORDER_AT]
    body.insert(OUT_OF_ORDER_AT, (ord(odd[0]), ord(odd[1])))
    table = body + [(ord(v[0]), ord(v[1])) for v in TAIL]
    verify(table, gbk, gb2312)
    chosen = {s for s, _ in table}
    lost = sorted((c for c in candidates if c["s"] not in chosen and tier(c["s"], c["ts"][0]) < 3),
                  key=lambda c: (-value(c), c["s"]))
    return table, [(c["s"], c.get("t", c["ts"][0])) for c in lost]


def verify(table, gbk, gb2312):
    def check(cond, what):
        if not cond:
            raise SystemExit(f"pair table: {what}")

    check(len(table) == PAIR_COUNT, f"{len(table)} pairs")
    for p, v in POSITIONED.items():
        check(table[p] == (ord(v[0]), ord(v[1])), f"pair {p} is not {v}")
    for i, v in enumerate(TAIL):
        check(table[BODY_LENGTH + i] == (ord(v[0]), ord(v[1])), f"tail pair {i} is not {v}")
    body = [s for s, _ in table[:BODY_LENGTH]]
    order = body[:OUT_OF_ORDER_AT] + body[OUT_OF_ORDER_AT + 1:]
    check(all(a < b for a, b in zip(order, order[1:])), "body not ascending")
    cn = [s for s, _ in table]
    tw = [t for _, t in table]
    ccn, ctw = collections.Counter(cn), collections.Counter(tw)
    check(len(ccn) == 2543 and len(ctw) == 2542, f"distinct {len(ccn)} / {len(ctw)}")
    check("".join(sorted(chr(c) for c, n in ccn.items() if n == 2)) == "".join(sorted("别尽干没脏里钟闲闹尝")),
          "simplified doubles")
    check("".join(sorted(chr(c) for c, n in ctw.items() if n == 2)) == "".join(sorted("餘謔壟墊強滾濫線鍾飆鯰")),
          "traditional doubles")
    check(max(ccn.values()) == 2 and max(ctw.values()) == 2, "a character three times on a side")
    check({chr(c) for c in set(cn) & set(tw)} == set("谘镟"), "characters on both sides")
    check(all(s != t for s, t in table), "a pair of one character")
    check(min(cn) == 0x4E07 and max(cn) == 0x9F9F, "simplified span")
    check(min(tw) == 0x4E1F and max(tw) == 0x9F9C, "traditional span")
    check(all(0x4E00 <= u <= 0x9FFF and u in gbk for u in cn + tw), "repertoire")
    shares = collections.Counter(("l1" if gbk[u] < 0xD8A1 else "l2") if u in gb2312 else "gbk" for u in ccn)
    check(dict(shares) == SIMPLIFIED_SHARE, f"simplified shares {dict(shares)}")
    check(sum(1 for u in ctw if u in gb2312) == 26, "traditional characters in GB 2312")
    check(all(c not in cn + tw for c in map(ord, ABSENT)), "absent characters present")
    for c in map(ord, "呵嗬"):
        check(cn.count(c) + tw.count(c) == 1, "呵/嗬 outside pair 259")
