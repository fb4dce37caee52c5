#!/usr/bin/env python3
"""Lays out the page around a linked web build (run by the build after each link):

  tools/web/package.py --source REPO --out build-web

index.html (from tools/web/), manifest.webmanifest, the icons (drawn by tools/web/icons.py, again
only when it changed), sw.js (the service worker, told this build's files and id) and
build-id.txt (a hash of every file the page needs: a new build, a new id, a new offline copy).
"""
import argparse
import hashlib
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import icons  # noqa: E402

GAME_FILES = ["lifeline.js", "lifeline.wasm", "lifeline.data"]

MANIFEST = {
    "name": "Lifeline",
    "short_name": "Lifeline",
    "description": "A rescue-driving game: reach the accidents and the hospital in time.",
    "start_url": "./",
    "scope": "./",
    "display": "fullscreen",
    "orientation": "landscape",
    "background_color": "#12151c",
    "theme_color": "#12151c",
    "categories": ["games"],
    "icons": [
        {"src": "icons/icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
        {"src": "icons/icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
        {"src": "icons/maskable-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
    ],
}


def write(path, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path + ".tmp", mode) as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    web = os.path.join(args.source, "tools", "web")
    out = args.out
    for name in GAME_FILES:
        if not os.path.isfile(os.path.join(out, name)):
            print(f"package.py: {os.path.join(out, name)} is missing: the game was not linked", file=sys.stderr)
            return 1

    shutil.copyfile(os.path.join(web, "index.html"), os.path.join(out, "index.html.tmp"))
    os.replace(os.path.join(out, "index.html.tmp"), os.path.join(out, "index.html"))
    write(os.path.join(out, "manifest.webmanifest"), json.dumps(MANIFEST, indent=2) + "\n")

    icon_dir = os.path.join(out, "icons")
    drawn = [os.path.join(icon_dir, name) for name, _, _ in icons.ICONS]
    drawer = os.path.join(web, "icons.py")
    if not all(os.path.isfile(p) and os.path.getmtime(p) >= os.path.getmtime(drawer) for p in drawn):
        icons.write_icons(icon_dir)

    files = ["./", "index.html", "manifest.webmanifest"] + GAME_FILES + [
        "icons/" + name for name, _, _ in icons.ICONS]
    digest = hashlib.sha256()
    for name in ["index.html", "manifest.webmanifest"] + GAME_FILES + ["icons/" + n for n, _, _ in icons.ICONS]:
        with open(os.path.join(out, name), "rb") as f:
            digest.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    with open(os.path.join(web, "sw.js")) as f:
        worker = f.read()
    digest.update(worker.encode())
    build_id = digest.hexdigest()[:16]
    worker = worker.replace("'@BUILD_ID@'", json.dumps(build_id)).replace("'@FILES@'", json.dumps(files))
    write(os.path.join(out, "sw.js"), worker)
    write(os.path.join(out, "build-id.txt"), build_id + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
