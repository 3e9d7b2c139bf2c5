#!/usr/bin/env python3
"""Makes a tree of one kind for the content-twins benchmarks (bench/twins_kinds.sh).

Usage: twins_tree.py KIND FOLDER

  small   100,000 files of 1 to 3,000 bytes in 1,000 folders: 40,000 originals, 30,000
          copies of them (some several times), 30,000 impostors of the same size as an
          original but other bytes; sizes collide everywhere, as in a mail or source tree.
  photos  2,000 files of 50 KB to 1.5 MB in 40 folders, each starting with the same
          1 KB camera header: 1,400 originals, 600 copies in other folders.
  videos  200 files of 1 to 20 MB in 10 folders: 120 originals, 50 copies, 30 impostors of
          an original's size that differ from it in one byte of the middle (only a whole
          read tells them apart).

The bytes are slices of a pool of random bytes (made once), so making a tree runs at disk
speed. No empty files and no links: every tool then counts the same groups.
"""
import os
import random
import sys

kind, top = sys.argv[1], sys.argv[2]
rnd = random.Random(32)
pool = memoryview(os.urandom(64 << 20))


def random_bytes(size):
    start = rnd.randrange(len(pool) - size)
    return pool[start:start + size]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make(originals, copies, impostors, folders, sizes, header=b"", middle_only=False):
    made = []
    for i in range(originals):
        data = bytes(header) + bytes(random_bytes(sizes() - len(header)))
        path = f"{top}/d{i % folders:04}/orig{i:06}.bin"
        write(path, data)
        made.append(data)
    for i in range(copies):
        # A few originals copied many times, most once.
        source = made[rnd.randrange(min(len(made), 50))] if i % 10 == 0 else made[i % len(made)]
        write(f"{top}/d{(i * 7 + 3) % folders:04}/copy{i:06}.bin", source)
    for i in range(impostors):
        source = made[rnd.randrange(len(made))]
        if middle_only:
            data = bytearray(source)
            data[len(data) // 2] ^= 0x5A
        else:
            data = bytes(header) + bytes(random_bytes(len(source) - len(header)))
        write(f"{top}/d{(i * 13 + 5) % folders:04}/other{i:06}.bin", data)


if kind == "small":
    make(40_000, 30_000, 30_000, 1000, lambda: rnd.randint(1, 3000))
elif kind == "photos":
    header = b"\xff\xd8\xff\xe1" + bytes(random_bytes(1020))
    make(1_400, 600, 0, 40, lambda: rnd.randint(50_000, 1_500_000), header)
elif kind == "videos":
    make(120, 50, 30, 10, lambda: rnd.randint(1_000_000, 20_000_000), middle_only=True)
else:
    sys.exit(f"unknown kind: {kind}")
