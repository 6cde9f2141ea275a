#!/usr/bin/env python3
"""Prints the ratios the benchmarks are judged by, from Google Benchmark JSON files of one run.

Takes the median of repeated runs where there are repetitions. CRC throughput is compared in
CPU time (the machine may be shared); reading the image is compared in wall time, since `cat`
runs in a child process whose CPU time the benchmark does not see.
"""
import json
import sys


def load(paths):
    runs = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for b in json.load(f)["benchmarks"]:
                name = b["run_name"]
                if b.get("run_type") == "aggregate":
                    if b.get("aggregate_name") == "median":
                        runs[name] = b
                elif name not in runs or runs[name].get("run_type") != "aggregate":
                    runs[name] = b
    return runs


def seconds(bench, key):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[bench.get("time_unit", "ns")]
    return bench[key] * scale


def find(runs, prefix):
    for name, bench in runs.items():
        if name.split("/")[0] == prefix:
            return bench
    return None


def crc_figures(runs):
    names = [("ours", "BM_Crc32Tarnwick"), ("ISA-L direct", "BM_Crc32IsalDirect"),
             ("zlib crc32()", "BM_Crc32Zlib"), ("byte table", "BM_Crc32ByteAtATime")]
    found = {label: find(runs, name) for label, name in names}
    if any(b is None for b in found.values()):
        return True
    print("CRC-32 of 64 MiB (median CPU time per pass):")
    speed = {}
    for label, bench in found.items():
        t = seconds(bench, "cpu_time")
        speed[label] = (64 << 20) / t
        print(f"  {label:<13} {t * 1e3:9.2f} ms  {speed[label] / 1e9:7.2f} GB/s")
    vs_isal = speed["ours"] / speed["ISA-L direct"]
    vs_zlib = speed["ours"] / speed["zlib crc32()"]
    ok_isal = vs_isal >= 0.9
    ok_zlib = vs_zlib >= 5.0
    print(f"  ours / ISA-L direct: {vs_isal:.2f}x the speed "
          f"(goal: within 10%) {'met' if ok_isal else 'MISSED'}")
    print(f"  ours / zlib:         {vs_zlib:.2f}x the speed (goal: >= 5x) "
          f"{'met' if ok_zlib else 'MISSED'}")
    print(f"  ours / byte table:   {speed['ours'] / speed['byte table']:.1f}x the speed")
    return ok_isal and ok_zlib


def image_figures(runs):
    cat = find(runs, "BM_CatImage")
    check = find(runs, "BM_SectionCrcs")
    kib = find(runs, "BM_FileCrcInKibBlocks")
    if cat is None or check is None:
        return True
    size = cat.get("bytes_per_second", 0) * seconds(cat, "real_time")
    print(f"Every section CRC of a {size / (1 << 20):.0f} MiB image against "
          "`cat IMAGE > /dev/null` (median wall time):")
    t_cat = seconds(cat, "real_time")
    t_check = seconds(check, "real_time")
    print(f"  cat                   {t_cat * 1e3:9.1f} ms")
    print(f"  section CRCs          {t_check * 1e3:9.1f} ms")
    ratio = t_check / t_cat
    ok = ratio <= 1.5
    print(f"  section CRCs / cat:   {ratio:.2f}x the time (goal: <= 1.5x) "
          f"{'met' if ok else 'MISSED'}")
    if kib is not None:
        t_kib = seconds(kib, "real_time")
        print(f"  whole-file CRC in 1 KiB reads {t_kib * 1e3:9.1f} ms, "
              f"{t_kib / t_cat:.2f}x the time of cat")
    return ok


def main():
    runs = load(sys.argv[1:])
    ok = crc_figures(runs)
    ok = image_figures(runs) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
