#!/usr/bin/env python3
"""Builds the benchmark's host tree: about TOTAL_MB megabytes in nested
directories, mostly small text files and some 50-300 KB binaries, names in
8.3 form, dates fixed. The same seed gives the same tree byte for byte.

usage: make-tree.py DIR [TOTAL_MB] [SEED]
"""
import os
import random
import sys

def main():
    root = sys.argv[1]
    total = int(float(sys.argv[2]) * 1024 * 1024) if len(sys.argv) > 2 else 40 * 1024 * 1024
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20240601)
    os.makedirs(root, exist_ok=True)

    # Directories up to four levels deep.
    dirs = [""]
    for i in range(max(8, total // (700 * 1024))):
        parent = rng.choice(dirs)
        if parent.count("/") < 4:
            dirs.append(f"{parent}d{i:03d}/")
    words = [b"floppy", b"disk", b"sector", b"cluster", b"track", b"image", b"archive", b"old",
             b"software", b"keep", b"read", b"write", b"copy", b"batch", b"file", b"name"]
    made = 0
    count = 0
    when = 946684800  # 2000-01-01, even seconds
    while made < total:
        where = rng.choice(dirs)
        if rng.random() < 0.05:
            size = rng.randint(50 * 1024, 300 * 1024)
            data = rng.randbytes(size)
            name = f"b{count:05d}.bin"
        else:
            size = int(min(60000, rng.lognormvariate(8.3, 0.9)))
            line = b" ".join(rng.choice(words) for _ in range(12)) + b"\r\n"
            data = (line * (size // len(line) + 1))[:size]
            name = f"t{count:05d}.txt"
        path = os.path.join(root, where, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (when + 2 * count, when + 2 * count))
        made += size
        count += 1
    print(f"{count} files, {made} bytes, {len(dirs)} directories", file=sys.stderr)

main()
