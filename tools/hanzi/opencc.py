"""OpenCC's character tables, as Debian's opencc package ships them.

The pair table takes the standard simplified-traditional correspondence from
Unihan and checks it against OpenCC's own character tables: STCharacters
(simplified -> traditional forms, the usual one first) and TSCharacters
(traditional -> simplified). The packaged tables are compiled dictionaries
(.ocd2); opencc_dict writes them out as text into a temporary folder.
"""
import os
import shutil
import subprocess
import tempfile

OPENCC_DIR = os.environ.get("OPENCC_DIR", "/usr/share/opencc")


def _table(name, folder):
    source = os.path.join(OPENCC_DIR, f"{name}.ocd2")
    if not os.path.exists(source):
        raise SystemExit(f"{source} is missing: bash scripts/setup (installs opencc)")
    if shutil.which("opencc_dict") is None:
        raise SystemExit("opencc_dict is missing: bash scripts/setup (installs opencc)")
    target = os.path.join(folder, f"{name}.txt")
    subprocess.run(["opencc_dict", "-i", source, "-o", target, "-f", "ocd2", "-t", "text"],
                   check=True, stdout=subprocess.DEVNULL)
    table = {}
    with open(target, encoding="utf-8") as f:
        for line in f:
            key, _, values = line.rstrip("\n").partition("\t")
            if len(key) == 1:
                table[ord(key)] = [ord(v) for v in values.split(" ") if len(v) == 1]
    return table


class CharacterTables:
    def __init__(self):
        with tempfile.TemporaryDirectory() as folder:
            self.to_traditional = _table("STCharacters", folder)
            self.to_simplified = _table("TSCharacters", folder)

    def traditional(self, s):
        """OpenCC's traditional forms of s, the usual one first (s itself if none)."""
        return self.to_traditional.get(s, [s])

    def simplified(self, t):
        """OpenCC's simplified form of t (t itself if none)."""
        return self.to_simplified.get(t, [t])[0]
