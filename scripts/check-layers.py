#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder its layer may not use.

The layers, lowest first: the platform folders, then the module's subsystems, then the host. A folder
may include its own headers and those of the folders listed for it (and, through them, what they may
include); nothing includes upwards or sideways. Run from anywhere: python3 scripts/check-layers.py
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# folder -> the folders it builds on directly
LAYERS = {
    "platform/rtl": [],
    "platform/winapi": ["platform/rtl"],
    "platform/vcl": ["platform/winapi"],
    "platform/db": ["platform/vcl"],
    "platform/ado": ["platform/db"],
    "platform/dbctrls": ["platform/db"],
    "platform/xmldoc": ["platform/vcl"],
    "platform/oleauto": ["platform/rtl"],
    "platform/oleexcel": ["platform/oleauto"],
    "module/shared": ["platform/ado", "platform/dbctrls", "platform/xmldoc", "platform/oleauto"],
    "module/frame": ["platform/ado", "platform/dbctrls", "platform/xmldoc", "platform/oleauto"],
    "module/accounts": ["module/frame", "module/shared"],
    "module/vouchers": ["module/accounts"],
    "module/books": ["module/vouchers"],
    "module/hostdata": ["module/vouchers"],
    "host/core": ["module/books", "module/hostdata"],
    "host/qt": ["host/core"],
}

# How an include names a folder: "rtl/…" for the platform, "frame/…" for the module, "core/…" for
# the host (each tree puts its own root on the include path).
INCLUDE_ROOTS = {"platform": "platform", "module": "module", "host": "host"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/[^"]+"', re.M)


def reachable(folder):
    seen, todo = set(), [folder]
    while todo:
        f = todo.pop()
        if f in seen:
            continue
        seen.add(f)
        todo.extend(LAYERS[f])
    return seen


def folder_of(include_dir):
    for tree in INCLUDE_ROOTS.values():
        if f"{tree}/{include_dir}" in LAYERS:
            return f"{tree}/{include_dir}"
    return None


def main():
    faults = []
    for folder in LAYERS:
        allowed = reachable(folder)
        for path in sorted((ROOT / folder).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            rel = path.relative_to(ROOT).as_posix()
            for m in INCLUDE.finditer(path.read_text(encoding="utf-8", errors="replace")):
                target = folder_of(m.group(1))
                if target is None or target in allowed:
                    continue
                header = m.group(0).split('"')[1]
                faults.append(f"{rel}: includes {header} ({folder} may not use {target})")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer order (scripts/check-layers.py)")
        return 1
    print("includes keep the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
