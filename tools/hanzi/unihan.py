"""Readings and variants from the Unihan database of Debian's unicode-data."""
import bz2
import collections
import os
import re
import unicodedata

UNIHAN_DIR = os.environ.get("UNIHAN_DIR", "/usr/share/unicode")

_TONE_MARKS = {"\u0304": 1, "\u0301": 2, "\u030c": 3, "\u0300": 4}


def _read(name):
    path = os.path.join(UNIHAN_DIR, f"Unihan_{name}.txt.bz2")
    if not os.path.exists(path):
        raise SystemExit(f"{path} is missing: apt-get install unicode-data")
    fields = collections.defaultdict(dict)
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if not line.startswith("U+"):
                continue
            cp, field, value = line.rstrip("\n").split("\t")
            fields[int(cp[2:], 16)][field] = value
    return fields


class Unihan:
    def __init__(self):
        self.readings = _read("Readings")
        self.variants = _read("Variants")
        self.mappings = _read("OtherMappings")
        self.dictionary = _read("DictionaryLikeData")

    # --- readings -----------------------------------------------------------
    @staticmethod
    def parse_syllable(text):
        """A tonal syllable -> (base, tone). In the base, ü is 'v' and ê is 'E'."""
        tone, base = 5, ""
        for ch in unicodedata.normalize("NFD", text):
            if ch in _TONE_MARKS:
                tone = _TONE_MARKS[ch]
            elif ch == "\u0308":
                base = base[:-1] + "v"
            elif ch == "\u0302":
                base = base[:-1] + "E"
            else:
                base += ch
        return base, tone

    def syllables(self, unit, fields=("kMandarin", "kHanyuPinlu", "kXHC1983",
                                      "kTGHZ2013", "kHanyuPinyin")):
        """Every (base, tone) the dictionaries give, in the order of `fields`."""
        entry = self.readings.get(unit, {})
        out = []
        for field in fields:
            value = entry.get(field)
            if not value:
                continue
            if field == "kHanyuPinlu":
                items = [re.sub(r"\(\d+\)", "", x) for x in value.split()]
            elif field == "kMandarin":
                items = value.split()
            else:
                items = [s for part in value.split() for s in part.split(":")[1].split(",")]
            for item in items:
                parsed = self.parse_syllable(item)
                if parsed not in out:
                    out.append(parsed)
        return out

    def frequency(self, unit):
        """How often the character is written: the sum of its kHanyuPinlu
        counts (a frequency dictionary of modern Chinese), 0 if it has none."""
        value = self.readings.get(unit, {}).get("kHanyuPinlu", "")
        return sum(int(n) for n in re.findall(r"\((\d+)\)", value))

    def usage(self, unit):
        """kFrequency: how often the character is used in traditional text,
        1 (most often) to 5, or 6 when Unihan does not say."""
        return int(self.dictionary.get(unit, {}).get("kFrequency", 6))

    def has(self, unit, field):
        return field in self.readings.get(unit, {})

    # --- variants -----------------------------------------------------------
    def variant_list(self, unit, field):
        value = self.variants.get(unit, {}).get(field)
        if not value:
            return []
        return [int(x.split("<")[0][2:], 16) for x in value.split()]

    def in_big5(self, unit):
        return "kBigFive" in self.mappings.get(unit, {})
