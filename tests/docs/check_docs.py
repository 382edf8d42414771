#!/usr/bin/env python3
"""Checks the documentation against the tree: every relative link in README.md and docs/
resolves, every program and plug-in under programs/ and tools/ has a manual under
docs/programs/, and every settings key a manual's key table names is read somewhere in the code.
Prints one line per finding and exits 1 when there is any."""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
findings = []

docs = [ROOT / "README.md"] + sorted((ROOT / "docs").rglob("*.md"))

# Relative links: [text](target) and <a href="target">, anchors and web addresses left aside.
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
for doc in docs:
    text = doc.read_text(encoding="utf-8")
    # Code spans and blocks hold examples, not links.
    text = re.sub(r"```.*?```", "", text, flags=re.S)
    text = re.sub(r"`[^`\n]*`", "", text)
    for target in LINK.findall(text):
        if re.match(r"^[a-z][a-z0-9+.-]*:", target) or target.startswith("#"):
            continue
        path = target.split("#", 1)[0]
        if not (doc.parent / path).exists():
            findings.append(f"{doc.relative_to(ROOT)}: link to {target} leads nowhere")

# Programs: a folder that makes a program, a module or a plug-in library (not a folder that
# only holds a library the tests and tools link) is named in backticks in a manual.
manuals = "\n".join(p.read_text(encoding="utf-8") for p in sorted((ROOT / "docs" / "programs").glob("*.md")))
named = set(re.findall(r"`([^`\n]+)`", manuals))
named_words = set()
for span in named:
    named_words.update(re.findall(r"[A-Za-z0-9_.-]+", span))
for top in ("programs", "tools"):
    for folder in sorted((ROOT / top).iterdir()):
        cmake = folder / "CMakeLists.txt"
        if not cmake.is_file():
            continue
        made = re.findall(r"^\s*(?:orvessa_program|orvessa_module|add_library)\s*\(\s*([A-Za-z0-9_.-]+)",
                          cmake.read_text(), re.M)
        if not made:
            continue
        if folder.name not in named_words and not named_words.intersection(made):
            findings.append(f"{top}/{folder.name}: no manual under docs/programs/ names it")

# Settings keys: the first column of a table whose heading cell is "key".
sources = []
for top in ("board", "card", "client", "commander", "common", "custlib", "dbshell", "hardware", "ioserver",
            "platform", "programs", "reports", "tables", "tools", "utilities"):
    for ext in ("*.cpp", "*.h"):
        sources.extend((ROOT / top).rglob(ext))
code = "\n".join(p.read_text(encoding="utf-8", errors="replace") for p in sources).lower()
literals = set(re.findall(r'"((?:[^"\\\n]|\\.)*)"', code))
for manual in sorted((ROOT / "docs" / "programs").glob("*.md")):
    in_key_table = False
    for line in manual.read_text(encoding="utf-8").splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.lstrip().startswith("|") else None
        if cells is None:
            in_key_table = False
            continue
        if cells[0].lower() == "key":
            in_key_table = True
            continue
        if not in_key_table or set(cells[0]) <= set("-: "):
            continue
        # "(e.g. `COM1=Plant`)" is an example of a key, not one.
        for key in re.findall(r"`([^`]+)`", re.sub(r"\(e\.g\.[^)]*\)", "", cells[0])):
            key = re.sub(r"^\[[^\]]+\]\s*", "", key).strip()
            if not key or "<" in key:
                continue
            k = key.lower()
            # A numbered or starred key ("EvCol1", "EvColor *") is made from its stem.
            stem = re.sub(r"\s*(\d+|\*)$", "", k)
            if k in literals or any(k in lit or (stem != k and lit.startswith(stem)) for lit in literals if len(lit) < 200):
                continue
            findings.append(f"{manual.relative_to(ROOT)}: key \"{key}\" is read nowhere in the code")

for f in findings:
    print(f)
sys.exit(1 if findings else 0)
