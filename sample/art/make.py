#!/usr/bin/env python3
"""Writes the sample's generated art into DEST, laid out as the sample's source tree.

    python3 sample/art/make.py DEST

The build's target sample-art runs it into build/<preset>/sample-art whenever a module here
changes; whoever packs the sample copies that folder over a copy of the sources.

Every module of this folder that has a function `generate(dest)` adds its files below DEST, in the
order of their names. The output depends on nothing but this folder: the same run writes the same
bytes, so a release packed twice from one tree is the same release."""

import importlib
import pathlib
import sys


def main(argv):
    if len(argv) != 2:
        print("usage: make.py DEST", file=sys.stderr)
        return 2
    dest = pathlib.Path(argv[1])
    if not dest.is_dir():
        print(f"make.py: {dest} is not a folder", file=sys.stderr)
        return 1
    here = pathlib.Path(__file__).resolve().parent
    sys.path.insert(0, str(here))
    for path in sorted(here.glob("*.py")):
        if path.stem in ("make",) or path.stem.startswith("_"):
            continue
        module = importlib.import_module(path.stem)
        if hasattr(module, "generate"):
            module.generate(dest)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
