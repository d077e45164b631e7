#!/usr/bin/env python3
"""Bundles the fonts of the web build: the faces fontconfig picks on this machine for the
families the game asks for (as the desktop build does at run time), each cut down to the
characters the game can show, and an index from pattern to file (read by the engine's
web/BundledFonts.cpp).

The characters: printable ASCII and Latin (typed names), and every other character in the
texts of the game, the engine, the front end, the game server's replies and the assets'
data files.

Usage: bundle_fonts.py OUT_DIR SOURCE_DIR...
"""
import os
import subprocess
import sys

from fontTools import subset, ttLib

# Family patterns the engine asks fontconfig for ("*": any other family).
PATTERNS = {"Arial": "Arial", "sans-serif:lang=zh-cn": "sans-serif:lang=zh-cn",
            "*": "sans-serif"}
TEXT_SUFFIXES = (".cpp", ".h", ".json", ".plist", ".xml", ".txt", ".tsv", ".csv")


def matched(pattern):
    out = subprocess.run(["fc-match", "-f", "%{file}\t%{index}", pattern],
                         check=True, capture_output=True, text=True).stdout
    path, index = out.split("\t")
    return path, int(index or 0)


def shown_characters(roots):
    chars = set(range(0x20, 0x7F)) | set(range(0xA0, 0x250)) | {0xFFFD, 0x25CF}
    for root in roots:
        for folder, _, files in os.walk(root):
            for name in files:
                if name.endswith(TEXT_SUFFIXES):
                    with open(os.path.join(folder, name), encoding="utf-8",
                              errors="ignore") as f:
                        chars.update(ord(c) for c in f.read() if ord(c) >= 0x80)
    return chars


def cut(path, index, chars, out_path):
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.glyph_names = True
    options.notdef_outline = True
    options.legacy_kern = True  # SDL_ttf kerns with FreeType's 'kern' table
    options.hinting = True
    font = ttLib.TTFont(path, fontNumber=index)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=chars)
    subsetter.subset(font)
    font.save(out_path)


def main():
    out_dir, roots = sys.argv[1], sys.argv[2:]
    os.makedirs(out_dir, exist_ok=True)
    chars = shown_characters(roots)
    files = {}
    lines = []
    for pattern, query in PATTERNS.items():
        path, index = matched(query)
        if (path, index) not in files:
            stem = os.path.splitext(os.path.basename(path))[0]
            name = f"{stem}-{index}.ttf"
            cut(path, index, chars, os.path.join(out_dir, name))
            files[(path, index)] = name
        lines.append(f"{pattern}\t{files[(path, index)]}\t0\n")
    with open(os.path.join(out_dir, "index.tsv"), "w", encoding="utf-8") as f:
        f.writelines(lines)
    for (path, index), name in files.items():
        size = os.path.getsize(os.path.join(out_dir, name))
        print(f"fonts: {path} face {index} -> {name} ({size} bytes, {len(chars)} characters asked)")


if __name__ == "__main__":
    main()
