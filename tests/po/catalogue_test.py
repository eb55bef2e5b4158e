#!/usr/bin/env python3
"""Checks po/en.po against the sources: every message marked in a source of
po/POTFILES has an English text (neither missing nor fuzzy, as msgcmp reads
it), every English text can be shown as the Czech one is (plain ASCII, with
a hot letter exactly where the message has one and the same line breaks),
and no text with Czech letters in the programs' sources is left unmarked.

usage: catalogue_test.py SOURCE_DIR XGETTEXT_COMMAND..."""

import re
import subprocess
import sys
import tempfile
from pathlib import Path


def entries(po_text):
    """(msgid, msgstr, fuzzy) of every entry but the header."""
    result = []
    for block in po_text.split("\n\n"):
        fuzzy = "#, fuzzy" in block
        fields = {}
        key = None
        for line in block.splitlines():
            m = re.match(r'^(msgid|msgstr) (".*")$', line)
            if m:
                key = m.group(1)
                fields[key] = m.group(2)[1:-1]
            elif line.startswith('"') and key:
                fields[key] += line[1:-1]
        if fields.get("msgid"):
            unescape = lambda s: s.encode().decode("unicode_escape").encode("latin-1").decode()
            result.append((unescape(fields["msgid"]), unescape(fields.get("msgstr", "")), fuzzy))
    return result


# Texts with letters beyond ASCII that are not messages: what the code page
# and the keyboard layouts are made of, names the player keeps but shows on
# no screen, and the examples of file names in mrqtool's help.
NOT_MESSAGES = {
    "platform/dos/text_screen.cpp": "the glyphs of the code page's control characters",
    "player/input/keyboard_layouts.cpp": "the letters of the keyboard layouts",
    "player/pictures/picture_loader.cpp": "the picture name kept for a picture without one",
    "player/pictures/tiff_reader.cpp": "the descriptor's words for a compression, which no screen shows",
    "tools/mrqtool/prepare_command.cpp": "file names in the examples of the help",
}
PROGRAM_FOLDERS = ["player", "editor", "setup", "credits", "tools/mrqtool", "platform"]
LITERAL = re.compile(r'(N_\(|_\()?"((?:[^"\\\n]|\\.)*)"')


def unmarked_texts(source):
    """file:line of every string literal with letters beyond ASCII that no
    _() or N_() marks, in the programs' sources."""
    found = []
    for folder in PROGRAM_FOLDERS:
        for path in sorted((source / folder).rglob("*.cpp")):
            name = str(path.relative_to(source))
            if name in NOT_MESSAGES:
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                # Comments are not texts: a line of one, or one after the code.
                code = "" if line.lstrip().startswith("//") else line.split("  //")[0]
                for match in LITERAL.finditer(code):
                    if not match.group(1) and not match.group(2).isascii():
                        found.append(f"{name}:{number}: the text \"{match.group(2)}\" is not marked for translation")
    return found


def hot_letters(text):
    return re.findall(r"~(.)~", text)


def main():
    source = Path(sys.argv[1])
    xgettext = sys.argv[2:]
    sources = [str(source / line) for line in (source / "po/POTFILES").read_text().splitlines()
               if line and not line.startswith("#")]
    faults = []
    with tempfile.TemporaryDirectory() as scratch:
        pot = Path(scratch) / "mrq.pot"
        # xgettext warns of every \r (the toolkit's line break): expected here.
        subprocess.run(xgettext + ["--output=" + str(pot)] + sources, check=True, stderr=subprocess.DEVNULL)
        compare = subprocess.run(["msgcmp", str(source / "po/en.po"), str(pot)], capture_output=True, text=True)
        if compare.returncode != 0:
            faults.append("po/en.po lacks English texts of marked messages:\n" + compare.stderr)
        marked = {msgid for msgid, _, _ in entries(pot.read_text())}
    for msgid, msgstr, fuzzy in entries((source / "po/en.po").read_text()):
        if msgid not in marked:
            faults.append(f"po/en.po: {msgid!r} is marked in no source (obsolete)")
        if fuzzy or not msgstr:
            continue  # msgcmp has named it
        if not msgstr.isascii():
            faults.append(f"po/en.po: the English text of {msgid!r} is not plain ASCII: {msgstr!r}")
        if len(hot_letters(msgid)) != len(hot_letters(msgstr)) or msgstr.count("~") != msgid.count("~"):
            faults.append(f"po/en.po: {msgstr!r} marks its hot letter unlike {msgid!r}")
        if msgstr.count("\r") != msgid.count("\r"):
            faults.append(f"po/en.po: {msgstr!r} breaks its lines unlike {msgid!r}")
        if msgid.startswith(" ") != msgstr.startswith(" ") or msgid.endswith(" ") != msgstr.endswith(" "):
            faults.append(f"po/en.po: {msgstr!r} is joined to its neighbours unlike {msgid!r}")
    faults += unmarked_texts(source)
    for fault in faults:
        print(fault)
    print(f"{len(marked)} marked messages, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
