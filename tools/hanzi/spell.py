"""The pinyin table: one toneless reading per GBK character, kept in run form.

Readings come from three places, in this order of authority:
  1. the readings the system fixes (FIXED below, the level-1 exceptions, the
     characters without a reading of their own, the user-defined rows);
  2. GB 2312 level 1: the syllable of the group a character is filed under,
     the groups being recovered from the filing order itself (see level1());
  3. everything else: Unihan's customary reading (first kMandarin value).
The system also fixes how many keys, "none" runs and key-less codes each GBK
block has; tune() then moves the free characters between their dictionary
readings (and picks which characterless-in-Mandarin forms read "none") until
every figure holds. verify() checks each figure and example afterwards.
"""
import bisect
import collections

FIRST, LAST = 0x8140, 0xFD9B

# Keys that repeat the reading below them (GB 2312 files lü and nü apart).
SILENT_KEYS = (0xC2BF, 0xC5AE)

LEVEL1_EXCEPTIONS = {
    0xB0D2: "pa", 0xB0D8: "bo", 0xB0FE: "bo", 0xB1A1: "bo", 0xB1D9: "pi", 0xB1DB: "bei",
    0xB2D8: "zang", 0xB2FC: "zhan", 0xB3A4: "zhang", 0xB5D4: "zhai", 0xB8E4: "hao",
    0xB8F2: "ha", 0xB8F8: "ji", 0xB9F1: "ju", 0xBBB9: "hai", 0xBFA9: "ge", 0xBFC7: "qiao",
    0xBFD4: "hang", 0xC0D3: "luo", 0xC1A9: "liang", 0xC1CB: "le", 0xC2B5: "liu",
    0xC4C7: "nei", 0xC4D8: "ni", 0xC5B6: "e", 0xC5D9: "bao", 0xC6D3: "po", 0xC8B2: "gui",
    0xC9B2: "cha", 0xCAB2: "shen", 0xCBAD: "shei", 0xCDCA: "tun", 0xCEB5: "yu",
    0xCFB3: "xian", 0xCFC3: "sha", 0xCFC5: "he", 0xCFF7: "xue", 0xD0F3: "chu",
    0xD4BF: "yao", 0xD4F8: "ceng", 0xD4FE: "ya", 0xD5A6: "za", 0xD5E2: "zhei",
    0xD6A1: "zhen", 0xD7C5: "zhe",
}

# Readings of single codes outside level 1 that the system fixes.
FIXED = {
    0x8140: "kao", 0x8155: "yi", 0x8156: "yi", 0x91F1: "xi", 0x91F2: "xi", 0x98B7: "le", 0xA0FE: "bo", 0xA996: "ling",
    0x9A47: "e^", 0xD54F: "e^", 0xDAC0: "ei", 0xDFBC: "m", 0xE0C5: "ng", 0xE0DE: "o",
    0x9DFE: "yin", 0x9E40: "yin", 0xABA0: "wu", 0xAC40: "wu", 0xE5A0: "qiao", 0xE640: "qiao",
    0xE5FE: "bi", 0xB1A0: "zheng", 0xBD6F: "gei", 0x9AA4: "ke", 0xDF40: "zhe", 0xD56C: "shui",
    0xC37D: "mo", 0xD8A1: "chu", 0xF7FE: "zha", 0xDAD9: "jian", 0xDADA: "jian",
    0xAE78: "tian", 0xAD99: "qian", 0xFD9B: "yue",
}
# Characters fixed by the character rather than the code.
FIXED_CHARS = {"刂": "dao", "亻": "ren", "氵": "shui", "辶": "chuo",
               "戱": "xi", "戲": "xi", "歲": "sui", "歳": "sui", "発": "fa", "發": "fa",
               "誣": "wu", "誤": "wu", "邉": "bian", "邊": "bian"}
# Variant pairs that share one run (the second has no key).
SHARED_RUNS = ["戱戲", "歲歳", "発發", "誣誤", "邉邊"]
# Characters without a Mandarin reading in common use that the system names.
NONE_CHARS = "丆丷乛亽耂凧匁峠塀杢枠栃榊畠笹辻鯱麿畓贌踎迌瓧瓰瓸甅怺怽"
NONE_CODES = (0x8143, 0x905B, 0x905C, 0xAD9E, 0xAD9F, 0xADA0, 0xAE83)

# The reading that the user-defined codes of each lead byte continue: the
# last GBK/4 key of that lead byte.
USER_ROW_READINGS = {0xAA: "bian", 0xAB: "wu", 0xAC: "chang", 0xAD: "none", 0xAE: "chou",
                     0xAF: "qiao", 0xF8: "xiu", 0xF9: "yuan", 0xFA: "qi", 0xFB: "mian",
                     0xFC: "jing"}
# Row starts after user-defined codes that read on from the row before.
READ_ACROSS_ROW_STARTS = (0xAC40, 0xFC40)

# The figures every block must show.
TARGETS = {
    "gbk3": dict(keys=5884, none_keys=208, keyless=196, keyless_none=61),
    "gbk4": dict(keys=7867, none_keys=214, keyless=192, keyless_none=42),
    "l1": dict(keys=506, none_keys=0),
    "l2": dict(keys=2990, none_keys=0, keyless=18, keyless_none=0),
}
TOTAL_KEYS = 17248
DIFFERING_PAIRS = 111
MAX_KEY_DISTANCE = {"gbk3": 66, "gbk4": 160, "l1": 52, "l2": 1}


def kind(code):
    """The block a code belongs to, or 'invalid' for trail bytes outside GBK."""
    lead, trail = code >> 8, code & 0xFF
    if not (0x40 <= trail <= 0xFE) or trail == 0x7F:
        return "invalid"
    low = trail <= 0xA0
    if 0x81 <= lead <= 0xA0:
        return "gbk3"
    if 0xA1 <= lead <= 0xA9 and not low:
        return "sym1"
    if 0xA8 <= lead <= 0xA9 and low:
        return "sym5"
    if 0xA1 <= lead <= 0xA7 and low:
        return "user"
    if (0xAA <= lead <= 0xAF or 0xF8 <= lead <= 0xFE) and not low:
        return "user"
    if 0xB0 <= lead <= 0xD7:
        return "gbk4" if low else "l1"
    if 0xD8 <= lead <= 0xF7:
        return "gbk4" if low else "l2"
    return "gbk4"


ALL_CODES = [c for c in range(FIRST, LAST + 1) if kind(c) != "invalid"]


def toneless(base):
    return base.replace("v", "u").replace("E", "e")


# --------------------------------------------------------------------------
# GB 2312 level 1
# --------------------------------------------------------------------------
def level1(unihan, unit_of):
    """code -> group syllable (toneless, ü as u) for every level-1 character.

    Level 1 is filed by reading: syllables in alphabetical order (ü after u),
    tones in order inside a syllable. The group of each character is the one
    reading of its own that keeps the sequence ordered; where two groups fit
    at a boundary, the tone order inside the group decides.
    """
    codes = [c for c in ALL_CODES if kind(c) == "l1" and c in unit_of]

    def key(base):
        return (base.replace("v", "u"), "v" in base)

    options = [sorted({key(b) for b, _ in unihan.syllables(unit_of[c])}) for c in codes]
    ordered = sorted({k for opts in options for k in opts})
    rank = {k: i for i, k in enumerate(ordered)}
    n = len(codes)
    early, late = [0] * n, [0] * n
    floor = -1
    for i in range(n):
        fits = [rank[k] for k in options[i] if rank[k] >= floor]
        if not fits:
            raise SystemExit(f"level 1: no ordered reading for {chr(unit_of[codes[i]])}")
        floor = early[i] = min(fits)
    ceiling = len(ordered)
    for i in reversed(range(n)):
        fits = [rank[k] for k in options[i] if rank[k] <= ceiling]
        ceiling = late[i] = max(fits)
    group = [ordered[early[i]] if early[i] == late[i] else None for i in range(n)]

    def tones(i, g):
        return {t for b, t in unihan.syllables(unit_of[codes[i]]) if key(b) == g}

    for i in range(n):
        if group[i] is not None:
            continue
        fitting = []
        for r in range(early[i], late[i] + 1):
            g = ordered[r]
            if g not in options[i]:
                continue
            mine = tones(i, g)
            if i > 0 and group[i - 1] == g:
                mine = {t for t in mine if t >= min(tones(i - 1, g))}
            if i + 1 < n and group[i + 1] == g:
                mine = {t for t in mine if t <= max(tones(i + 1, g))}
            if mine:
                fitting.append(g)
        if len(fitting) != 1:
            raise SystemExit(f"level 1: {chr(unit_of[codes[i]])} fits groups {fitting}")
        group[i] = fitting[0]
    return {c: (g[0], g[1]) for c, g in zip(codes, group)}


# --------------------------------------------------------------------------
# The run walk and its figures
# --------------------------------------------------------------------------
class Table:
    def __init__(self, reading):
        self.reading = reading            # code -> reading, characters only
        self.chars = [c for c in ALL_CODES if c in reading]
        self.index = {c: i for i, c in enumerate(self.chars)}

    def prev_reading(self, c):
        i = self.index[c]
        return self.reading[self.chars[i - 1]] if i > 0 else None

    def is_key(self, c):
        return c in SILENT_KEYS or self.reading[c] != self.prev_reading(c)

    def keys(self):
        return {c: self.reading[c] for c in self.chars if self.is_key(c)}

    def figures(self):
        f = collections.defaultdict(collections.Counter)
        for c in self.chars:
            b = "sym" if c == 0xA996 else kind(c)
            r = self.reading[c]
            if self.is_key(c):
                f[b]["keys"] += 1
                f[b]["none_keys"] += r == "none"
            else:
                f[b]["keyless"] += 1
                f[b]["keyless_none"] += r == "none"
        return f

    def read(self, code):
        """The reading of any code: the value of the greatest key not above it."""
        if not hasattr(self, "_sorted_keys"):
            self._sorted_keys = sorted(self.keys())
        i = bisect.bisect_right(self._sorted_keys, code) - 1
        return self.reading[self._sorted_keys[i]] if i >= 0 else None


# --------------------------------------------------------------------------
# Building
# --------------------------------------------------------------------------
def build(unihan, gbk, pairs):
    unit_of = {code: unit for unit, code in gbk.items()
               if code > 0xFF and 0x4E00 <= unit <= 0x9FA5 and code <= LAST}
    groups = level1(unihan, unit_of)

    reading, locked = {}, set()
    for code, unit in unit_of.items():
        if kind(code) == "l1":
            reading[code] = LEVEL1_EXCEPTIONS.get(code, groups[code][0])
            locked.add(code)
        else:
            first = unihan.readings.get(unit, {}).get("kMandarin")
            reading[code] = toneless(unihan.parse_syllable(first.split()[0])[0]) if first else "none"
    reading[0xA996] = "ling"
    locked.add(0xA996)
    code_of = {u: c for c, u in unit_of.items()}
    for code, r in FIXED.items():
        reading[code] = r
        locked.add(code)
    for ch, r in FIXED_CHARS.items():
        reading[code_of[ord(ch)]] = r
        locked.add(code_of[ord(ch)])
    for ch in NONE_CHARS:
        reading[code_of[ord(ch)]] = "none"
        locked.add(code_of[ord(ch)])
    for code in NONE_CODES:
        reading[code] = "none"
        locked.add(code)
    # A "none" that the system does not name must come from tuning.
    for code in list(reading):
        if reading[code] == "none" and code not in locked:
            reading[code] = None

    table = tune(unihan, unit_of, reading, locked, pairs)
    verify(table, unit_of, groups, pairs, unihan)
    return table


VERBOSE = False


def pinlu(unihan, unit):
    """Reading -> frequency count of the reading in the Xiandai Hanyu Pinlu corpus."""
    out = collections.Counter()
    for item in unihan.readings.get(unit, {}).get("kHanyuPinlu", "").split():
        syllable, count = item.rstrip(")").split("(")
        out[toneless(unihan.parse_syllable(syllable)[0])] += int(count)
    return out


def support(unihan, unit, r):
    """How well the dictionaries back reading r: 0 customary, 1 frequent in
    modern text, 2 in a modern dictionary, 3 only in the historical one."""
    def has(fields):
        return r in [toneless(b) for b, _ in unihan.syllables(unit, fields)]
    if has(("kMandarin",)):
        return 0
    if has(("kHanyuPinlu",)):
        return 1
    if has(("kXHC1983", "kTGHZ2013")):
        return 2
    return 3



def alternatives(unihan, unit):
    out = []
    for base, _ in unihan.syllables(unit):
        r = toneless(base)
        if r not in out:
            out.append(r)
    return out


def none_rank(unihan, unit):
    """How plainly a character lacks a Mandarin reading of its own; None: not at all."""
    entry = unihan.readings.get(unit, {})
    if "kMandarin" not in entry:
        return 0
    if any(f in entry for f in ("kHanyuPinyin", "kXHC1983", "kTGHZ2013", "kHanyuPinlu")):
        return None
    kokuji = "kJapaneseKun" in entry and "kJapaneseOn" not in entry
    if kokuji:
        return 1
    return 2 if "kDefinition" not in entry else 3


def tune(unihan, unit_of, reading, locked, pairs):
    chars = [c for c in ALL_CODES if c in reading]
    pos = {c: i for i, c in enumerate(chars)}
    code_of = {u: c for c, u in unit_of.items()}

    def block(c):
        b = kind(c)
        if b == "sym5":
            return "sym" if c == 0xA996 else "gbk4"
        return b

    def prev(c):
        i = pos[c]
        return chars[i - 1] if i > 0 else None

    def nxt(c):
        i = pos[c]
        return chars[i + 1] if i + 1 < len(chars) else None

    # Codes that must stay keys, or stay key-less, whatever tuning does.
    must_key = {FIRST, 0x8143, 0x8155, 0x905B, 0x91F1, 0x9A47, 0x9DFE, 0xA0FE, 0xA996, 0xABA0,
                0xAD9E, 0xB1A1, 0xC2B6, 0xD54F, 0xD8A1, 0xDAC0, 0xDAD9, 0xDFBC, 0xE0C5,
                0xE0DE, 0xE5A0, 0xE640, 0xF7FE, LAST, 0xAC41, 0xFC41}
    # Row starts after user-defined codes begin a run of their own, but for
    # the two that read across; so do the rows of level 1.
    must_key |= {(lead << 8) | 0x40 for lead in (0xAB, 0xAD, 0xAE, 0xAF, 0xB0, 0xF9, 0xFA, 0xFB, 0xFD)}
    must_key |= {(lead << 8) | 0xA1 for lead in range(0xB0, 0xD8)}
    must_keyless = {0x8156, 0x905C, 0x91F2, 0x9E40, 0xAC40, 0xAD9F, 0xADA0, 0xFC40, 0xDADA}
    must_keyless |= {code_of[ord(b)] for _, b in SHARED_RUNS}
    # The last GBK/4 character of a lead byte with user-defined codes reads
    # what those codes continue.
    row_end = {}
    for lead, r in USER_ROW_READINGS.items():
        end = max(c for c in chars if c >> 8 == lead and (c & 0xFF) <= 0xA0)
        row_end[end] = r

    pair_units = collections.defaultdict(list)
    for s, t in pairs:
        pair_units[s].append((s, t))
        pair_units[t].append((s, t))

    def keyless(x, trial):
        p = prev(x)
        if p is None or x in SILENT_KEYS:
            return False
        return trial.get(x, reading[x]) == trial.get(p, reading[p])

    def ok_locally(c, new):
        """Whether c may read new without losing a fixed key or row reading."""
        trial = {c: new}
        around = [x for x in (prev(c), c, nxt(c)) if x is not None]
        for x in around:
            if x in must_key and keyless(x, trial):
                return False
            if x in must_keyless and not keyless(x, trial):
                return False
            if x in row_end and trial.get(x, reading[x]) != row_end[x]:
                return False
        # Level 2 keeps each key-less code alone.
        window = [y for y in (prev(prev(c)) if prev(c) else None, prev(c), c, nxt(c),
                              nxt(nxt(c)) if nxt(c) else None) if y is not None]
        for a, b in zip(window, window[1:]):
            if kind(b) == "l2" and keyless(a, trial) and keyless(b, trial):
                return False
        return True

    def adjacency_delta(c, new):
        """Change in key-less codes per block if c read new."""
        d = collections.Counter()
        trial = {c: new}
        for x in (c, nxt(c)):
            if x is None:
                continue
            d[(block(x), reading[x] == "none" or trial.get(x) == "none")] += \
                keyless(x, trial) - keyless(x, {})
        return d

    def pair_delta(c, new):
        d = 0
        for s, t in pair_units.get(unit_of[c], []):
            old = reading[code_of[s]] != reading[code_of[t]]
            rs = new if code_of[s] == c else reading[code_of[s]]
            rt = new if code_of[t] == c else reading[code_of[t]]
            d += (rs != rt) - old
        return d

    # 1. Forms without a dictionary reading that the system does not name
    # take their first reading from any dictionary, or none.
    for c in chars:
        if reading[c] is None:
            alts = alternatives(unihan, unit_of[c])
            reading[c] = alts[0] if alts else "none"
    for c, r in row_end.items():
        if reading[c] != r:
            if c in locked:
                raise SystemExit(f"row end {c:04X} is fixed to {reading[c]}")
            reading[c] = r
            locked.add(c)

    # 2. "none": pick the forms that read none, plainest first, so that each
    # block has its number of none codes in its number of runs.
    for b in ("gbk3", "gbk4"):
        want_runs = TARGETS[b]["none_keys"]
        want_cont = TARGETS[b]["keyless_none"]
        members = [c for c in chars if block(c) == b]
        runs = sum(1 for c in members if reading[c] == "none" and not keyless(c, {}))
        cont = sum(1 for c in members if reading[c] == "none" and keyless(c, {}))
        pool = sorted((c for c in members if c not in locked and reading[c] != "none"
                       and none_rank(unihan, unit_of[c]) is not None
                       and unit_of[c] not in pair_units),
                      key=lambda c: (none_rank(unihan, unit_of[c]), c))
        for want_join in (None, True, False):
            for c in pool:
                if (runs, cont) == (want_runs, want_cont):
                    break
                if reading[c] == "none":
                    continue
                joins = (reading[prev(c)] == "none") + (reading[nxt(c)] == "none")
                if want_join is not None and bool(joins) != want_join:
                    continue
                n_runs, n_cont = runs + 1 - joins, cont + joins
                if n_runs > want_runs or n_cont > want_cont or n_runs < 0:
                    continue
                if not ok_locally(c, "none"):
                    continue
                reading[c] = "none"
                runs, cont = n_runs, n_cont
        if (runs, cont) != (want_runs, want_cont):
            raise SystemExit(f"{b}: none runs/continuations {runs}/{cont}, want {want_runs}/{want_cont}")
    for c in chars:
        if reading[c] == "none":
            locked.add(c)

    # 3. The pairs whose two characters read differently: traditional forms
    # take the reading usual where they are written (the second kMandarin
    # value) or another reading of their own, without moving any run.
    def differing():
        return sum(1 for s, t in pairs if reading[code_of[s]] != reading[code_of[t]])

    diff = differing()
    if diff != DIFFERING_PAIRS:
        step = 1 if diff < DIFFERING_PAIRS else -1
        moves = []
        # Only characters outside GB 2312 move, so simplified text keeps its
        # readings; readings attested in modern text go first, and among the
        # others those of the rarest characters.
        for u in sorted(pair_units):
            c = code_of[u]
            if c in locked or kind(c) not in ("gbk3", "gbk4"):
                continue
            freq = pinlu(unihan, u)
            for new in alternatives(unihan, u):
                rank = support(unihan, u, new)
                if new in (reading[c], "none", "r") or rank > 2:
                    continue
                # A reading in fewer than one use in 200 (會 kuai) is not the
                # one usual where the character is written.
                if rank == 1 and freq[new] * 200 < sum(freq.values()):
                    rank = 2
                use = sum(freq.values()) + sum(sum(pinlu(unihan, x).values())
                                               for pair in pair_units[u] for x in pair)
                order = -freq[new] if rank <= 1 else use
                moves.append(((rank, order, c), c, new))
        moves.sort()
        for _, c, new in moves:  # noqa: F402
            if diff == DIFFERING_PAIRS:
                break
            if c in locked:
                continue
            if pair_delta(c, new) != step:
                continue
            if not ok_locally(c, new):
                continue
            if VERBOSE:
                print(f"pair reading: {chr(unit_of[c])} {reading[c]} -> {new} ({_[0]}, {-_[1]})")
            reading[c] = new
            locked.add(c)
            diff += step
        if diff != DIFFERING_PAIRS:
            raise SystemExit(f"differing pairs {diff}, want {DIFFERING_PAIRS}")

    # 4. Key-less codes outside "none": move free characters between their
    # own readings until each block has its number.
    def keyless_other(b):
        return sum(1 for c in chars if block(c) == b and reading[c] != "none" and keyless(c, {}))

    for b in ("gbk3", "gbk4", "l2"):
        target = TARGETS[b]["keyless"] - TARGETS[b]["keyless_none"]
        have = keyless_other(b)
        want = 1 if have < target else -1
        # Rare characters move first, to readings the dictionaries back best.
        moves = []
        for c in chars:
            if c in locked or (block(c) != b and (nxt(c) is None or block(nxt(c)) != b)):
                continue
            u = unit_of[c]
            if kind(c) not in ("gbk3", "gbk4", "l2"):
                continue
            use = sum(pinlu(unihan, u).values())
            for new in alternatives(unihan, u):
                if new in (reading[c], "none", "r"):
                    continue
                moves.append(((u in pair_units, support(unihan, u, new), use, c), c, new))
        moves.sort()
        for _, c, new in moves:
            if have == target:
                break
            if c in locked:
                continue
            d = adjacency_delta(c, new)
            if d[(b, False)] != want or any(v for k, v in d.items() if k != (b, False)):
                continue
            if pair_units.get(unit_of[c]) and pair_delta(c, new):
                continue
            if not ok_locally(c, new):
                continue
            if VERBOSE:
                print(f"{b} run: {chr(unit_of[c])} {reading[c]} -> {new} {_}")
            reading[c] = new
            locked.add(c)
            have += want
        if have != target:
            raise SystemExit(f"{b}: key-less codes {have}, want {target}")

    return Table(reading)


def verify(table, unit_of, groups, pairs, unihan):
    problems = []

    def check(cond, what):
        if not cond:
            problems.append(what)

    keys = table.keys()
    check(len(keys) == TOTAL_KEYS, f"{len(keys)} keys, want {TOTAL_KEYS}")
    check(min(keys) == FIRST and keys[FIRST] == "kao", "first key")
    check(max(keys) == LAST and keys[LAST] == "yue", "last key")
    check(all(kind(c) in ("gbk3", "gbk4", "l1", "l2") or c == 0xA996 for c in keys),
          "a key outside the character blocks")
    values = collections.Counter(keys.values())
    check(values["none"] == 422, f"{values['none']} none keys")
    check(values["e^"] == 2 and keys.get(0x9A47) == "e^" and keys.get(0xD54F) == "e^", "e^ keys")
    for v in values:
        if v in ("none", "e^"):
            continue
        check(v.isascii() and v.isalpha() and v.islower() and 1 <= len(v) <= 6 and "v" not in v,
              f"value {v!r}")
    check({v for v in values if len(v) == 6} == {"chuang", "shuang", "zhuang"}, "six-letter values")
    for v in ("m", "ng", "o", "ei", "yo"):
        check(v in values, f"value {v} missing")
    # Run form: a key wherever the reading changes, and only there.
    ks = sorted(keys)
    for a, b in zip(ks, ks[1:]):
        if b not in SILENT_KEYS:
            check(keys[a] != keys[b], f"key {b:04X} repeats {a:04X}")
    for b in SILENT_KEYS:
        check(b in keys, f"silent key {b:04X}")
    fig = table.figures()
    for b, want in TARGETS.items():
        for k, v in want.items():
            check(fig[b][k] == v, f"{b} {k} = {fig[b][k]}, want {v}")
    check(fig["sym"]["keys"] == 1, "A996 key")
    # Readings of code ranges.
    for code in range(0xA1A1, 0xA996):
        if kind(code) in ("sym1", "sym5", "user"):
            check(table.read(code) == "bo", f"{code:04X} reads {table.read(code)}")
    for code in range(0xA997, 0xA9FF):
        if kind(code) != "invalid":
            check(table.read(code) == "ling", f"{code:04X} reads {table.read(code)}")
    for lead, r in USER_ROW_READINGS.items():
        for trail in range(0xA1, 0xFF):
            check(table.read((lead << 8) | trail) == r, f"user row {lead:02X} reads {r}")
    for code in range(0xD7FA, 0xD7FF):
        check(table.read(code) == "zuo", "D7FA..D7FE")
    for code, r in list(FIXED.items()) + list(LEVEL1_EXCEPTIONS.items()):
        check(table.read(code) == r, f"{code:04X} reads {table.read(code)}, want {r}")
    code_of = {u: c for c, u in unit_of.items()}
    for ch, r in FIXED_CHARS.items():
        check(table.read(code_of[ord(ch)]) == r, f"{ch} reads {r}")
    for ch in NONE_CHARS:
        check(table.read(code_of[ord(ch)]) == "none", f"{ch} reads none")
    for a, b in SHARED_RUNS:
        check(code_of[ord(b)] not in keys and table.read(code_of[ord(a)]) == table.read(code_of[ord(b)]),
              f"{a}{b} share a run")
    for code in (0x8143, 0x8155, 0x905B, 0xAD9E, 0xB1A1, 0xE640, 0xD8A1, 0xF7FE, 0xA996, 0xA0FE, 0x91F1,
                 0x9DFE, 0xABA0, 0xE5A0, 0xC2BF, 0xC5AE):
        check(code in keys, f"{code:04X} is a key")
    for code in (0x8156, 0x91F2, 0x905C, 0x9E40, 0xAC40, 0xFC40, 0xDADA, 0xB5C4):
        check(code not in keys, f"{code:04X} has no key")
    for code, r in ((0xC2B6, "lu"), (0xC2C0, "lu"), (0xC5AB, "nu"), (0xB5C2, "de"), (0xB5C4, "de"),
                    (0xB3A5, "chang"), (0xCBAE, "shui"), (0xD5E3, "zhe"), (0xD0A1, "xiao"),
                    (0xCFFE, "xiao"), (0xB0A1, "a"), (0xB6A1, "ding"), (0xBAA1, "hai"),
                    (0xD5A1, "zha"), (0xADA1, "none"), (0xAE83, "none")):
        check(table.read(code) == r, f"{code:04X} reads {table.read(code)}, want {r}")
    # Row starts of level 1 are all keys.
    for lead in range(0xB0, 0xD8):
        check(((lead << 8) | 0xA1) in keys, f"level-1 row {lead:02X} starts without a key")
    # Greatest distance from a code to its key, per block.
    worst = collections.Counter()
    for code in ALL_CODES:
        b = kind(code)
        if b not in MAX_KEY_DISTANCE:
            continue
        if code > LAST:
            continue
        k = ks[bisect.bisect_right(ks, code) - 1]
        worst[b] = max(worst[b], code - k)
    for b, v in MAX_KEY_DISTANCE.items():
        check(worst[b] == v, f"{b}: farthest key {worst[b]}, want {v}")
    check(0xA995 - ks[[i for i, k in enumerate(ks) if k <= 0xA995][-1]] == 2199, "symbol distance")
    # Level 2: the key-less codes stand alone and read the character before.
    l2_keyless = [c for c in table.chars if kind(c) == "l2" and c not in keys]
    for c in l2_keyless:
        check(table.chars[table.index[c] - 1] in keys, f"level-2 {c:04X} not alone")
        if c != 0xDADA:
            own = alternatives(unihan, unit_of[c])
            check(table.reading[c] in own, f"level-2 {c:04X} reads {table.reading[c]} not its own")
    # Level 1: the make-up of its 506 keys.
    l1_keys = [c for c in keys if kind(c) == "l1"]
    l1_codes = [c for c in table.chars if kind(c) == "l1"]
    first_of_group, seen = set(), set()
    for c in l1_codes:
        g = groups[c]
        if g not in seen and c not in LEVEL1_EXCEPTIONS:
            first_of_group.add(c)
            seen.add(g)
    make_up = collections.Counter()
    for c in l1_keys:
        prev_code = l1_codes[l1_codes.index(c) - 1] if c != l1_codes[0] else None
        if c in LEVEL1_EXCEPTIONS:
            make_up["exception"] += 1
        elif c in first_of_group:
            make_up["group"] += 1
        elif prev_code in LEVEL1_EXCEPTIONS and groups[prev_code] == groups[c]:
            make_up["return"] += 1
        elif (c & 0xFF) == 0xA1:
            make_up["row"] += 1
        else:
            make_up["other"] += 1
    check(dict(make_up) == {"exception": 45, "group": 393, "return": 34, "row": 34},
          f"level-1 keys {dict(make_up)}")
    for c in (0xB8F8, 0xC1A9, 0xC4D8, 0xC5B6):
        g = groups[c][0]
        check(sum(1 for x in l1_codes if groups[x][0] == g) == 1, f"single group of {c:04X}")
    none_codes = collections.Counter(kind(c) for c in table.chars if table.reading[c] == "none")
    check(none_codes["gbk3"] == 269 and none_codes["gbk4"] == 256, f"none codes {dict(none_codes)}")
    diff = sum(1 for s, t in pairs if table.read(code_of[s]) != table.read(code_of[t]))
    check(diff == DIFFERING_PAIRS, f"{diff} pairs read differently")
    if problems:
        raise SystemExit("pinyin table:\n  " + "\n  ".join(problems))
