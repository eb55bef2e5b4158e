#!/usr/bin/env python3
"""Makes the web player's page: web/page.html with the player built for the
browser (its JavaScript, the WebAssembly inlined) and the data files the
player reads from its program folder put inside it.

Usage: make_page.py PAGE.html PLAYER.js OUT.html DATAFILE...
"""
import base64
import json
import os
import sys


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip())
    page_path, player_path, out_path = sys.argv[1:4]
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    with open(player_path, encoding="utf-8") as f:
        player = f.read()
    if "</script" in player.lower():
        sys.exit(f"make_page.py: {player_path} holds </script and cannot go inside the page")
    data = {}
    for path in sys.argv[4:]:
        with open(path, "rb") as f:
            data[os.path.basename(path)] = base64.b64encode(f.read()).decode("ascii")
    for marker, text in (("<script>/*MRQ_PLAYER*/</script>", "<script>" + player + "</script>"),
                         ('<script id="mrq-data" type="application/json">{}</script>',
                          '<script id="mrq-data" type="application/json">' + json.dumps(data) + "</script>")):
        if page.count(marker) != 1:
            sys.exit(f"make_page.py: {page_path} must hold {marker} once")
        page = page.replace(marker, text)
    part = out_path + ".part"
    with open(part, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(part, out_path)


if __name__ == "__main__":
    main()
