#!/usr/bin/python3
"""Where a process's memory goes, against another's: /proc/PID/smaps of both (kept by the
benchmark in build/bench/run/<platform>-<kind>-<n>/smaps), summed per mapping name (a file, or
[heap], [stack], or "anonymous"), Pss and Private_Dirty in KiB, largest difference first.
  smaps_diff.py PROGRAM_SMAPS FLOOR_SMAPS [ROWS]"""
import re
import sys


def read(path):
    sums, name = {}, None
    for line in open(path):
        head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
        if head:
            name = head[1].strip() or "anonymous"
            # One name for each file's pieces; Wine's PE images are mapped by path too.
            name = re.sub(r" \(deleted\)$", "", name)
            continue
        field = re.match(r"^(Pss|Private_Dirty):\s+(\d+) kB", line)
        if field and name:
            entry = sums.setdefault(name, [0, 0])
            entry[0 if field[1] == "Pss" else 1] += int(field[2])
    return sums


a, b = read(sys.argv[1]), read(sys.argv[2])
rows = int(sys.argv[3]) if len(sys.argv) > 3 else 25
names = sorted(set(a) | set(b), key=lambda n: -abs(a.get(n, [0, 0])[0] - b.get(n, [0, 0])[0]))
print(f"{'Pss':>8} {'floor':>8} {'dirty':>8} {'floor':>8}  mapping (KiB)")
total = [0, 0, 0, 0]
for n in names:
    pa, da = a.get(n, [0, 0])
    pb, db = b.get(n, [0, 0])
    total = [total[0] + pa, total[1] + pb, total[2] + da, total[3] + db]
for n in names[:rows]:
    pa, da = a.get(n, [0, 0])
    pb, db = b.get(n, [0, 0])
    print(f"{pa:8} {pb:8} {da:8} {db:8}  {n}")
print(f"{total[0]:8} {total[1]:8} {total[2]:8} {total[3]:8}  total")
