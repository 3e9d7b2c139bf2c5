#!/usr/bin/env python3
"""Precision and recall of twin groups against the sources named in the files' names.

look_score.py FILES GROUPS [--findimagedupes]
FILES lists every file of the set, one path a line; a file's source is the part of its
name before "__". GROUPS is pelmora-twins' text output (one path a line, a blank line
between groups), or with --findimagedupes that program's output (one group a line, paths
parted by blanks). Pairs are counted: a pair of files in one group is a hit when both come
from one source; precision = hits / pairs grouped, recall = hits / pairs of one source.
"""
import itertools
import os
import sys


def source(path):
    return os.path.basename(path).split("__")[0]


def main():
    files = [line.rstrip("\n") for line in open(sys.argv[1]) if line.strip()]
    text = open(sys.argv[2]).read()
    if "--findimagedupes" in sys.argv:
        groups = [line.split() for line in text.splitlines() if line.strip()]
    else:
        groups = [block.split("\n") for block in text.strip("\n").split("\n\n") if block.strip()]
    by_source = {}
    for f in files:
        by_source.setdefault(source(f), []).append(f)
    truth = sum(len(g) * (len(g) - 1) // 2 for g in by_source.values())
    grouped = hits = 0
    wrong = []
    for group in groups:
        for a, b in itertools.combinations(group, 2):
            grouped += 1
            if source(a) == source(b):
                hits += 1
            else:
                wrong.append((os.path.basename(a), os.path.basename(b)))
    precision = hits / grouped if grouped else 1.0
    recall = hits / truth if truth else 1.0
    print(f"files {len(files)}, groups {len(groups)}, pairs grouped {grouped}, "
          f"true pairs {truth}, precision {precision:.4f}, recall {recall:.4f}")
    for a, b in wrong[:8]:
        print(f"  wrongly together: {a} {b}")


main()
